/*
 * Sets up the window that records which customer holds which range of discount cards, one
 * CardPublish row per range. The rules from cardPublishRules go to MasterWindow, while the
 * constructor builds the fields, binds them to ADOQuery1 and then calls FormCreate. The customer
 * number sits in one dataset field, which the find button fills and from which the holder's name
 * is looked up. The overrides supply the operator and time of a new row and the fields that may
 * not stay empty.
 */
#include "CardPublish.h"

#include "core/DataModule.h"
#include "masterdata/LookupDialogs.h"

TCardPublishForm *CardPublishForm = nullptr;

namespace {
// A free function, because the base class receives the rules before any member of the form exists.
MasterRules cardPublishRules()
{
    MasterRules r;
    r.caption = QStringLiteral("优惠卡权益");
    r.table = QStringLiteral("CardPublish");
    r.keyField = QStringLiteral("ID");
    r.keyGenerated = true;
    r.entrySelect = QStringLiteral(" select *            from CardPublish where 1 = 0");
    r.recordSelect = QStringLiteral(" select *            from CardPublish where ID = ?");
    // The left join keeps a range in the list when its CustomerNo matches no customer; the name is
    // then null.
    r.queryBase = QStringLiteral(" select c.*, m.cust_name as CustomerName From CardPublish c"
                                 " left join customer_master m on m.cust_no = c.CustomerNo  Where 1= 1 ");
    r.queryColumns = {QStringLiteral("c.CustomerNo")};
    r.queryLabels = {QStringLiteral("权益人编号")};
    r.queryGrid = {{"ID", "ID", 0},
                   {"CustomerNo", "权益人编号", 100},
                   {"CustomerName", "权益人", 100},
                   {"CardStartNo", "号码起始", 110},
                   {"CardEndNo", "号码截至", 110},
                   {"Operator", "操作员", 70},
                   {"CardPublishTime", "分发时间", 140, "yyyy-MM-dd hh:mm:ss"}};
    r.successMessage = QStringLiteral("权益信息保存成功！");
    r.failureMessage = QStringLiteral("权益信息保存失败，请稍后再试。");
    r.remembersOldKey = false;
    return r;
}
}

TCardPublishForm::TCardPublishForm(QWidget *parent) : MasterWindow(cardPublishRules(), parent)
{
    DBEdit1 = boundEdit(QStringLiteral("CardStartNo"));
    DBEdit2 = boundEdit(QStringLiteral("CardEndNo"));
    RzDBButtonEdit1 = new DBButtonEdit(TabSheet1);
    RzDBButtonEdit1->bind(ADOQuery1, QStringLiteral("CustomerNo"));
    DBEdit3 = lookedUpEdit(QStringLiteral("CustomerNo"),
                           QStringLiteral("select cust_name from customer_master where cust_no = ?"));

    addField(QStringLiteral("号码起止"), sideBySide(DBEdit1, QStringLiteral("至"), DBEdit2), true);
    addField(QStringLiteral("权益人编号"), RzDBButtonEdit1);
    addField(QStringLiteral("权益人"), DBEdit3);
    resize(680, 400);

    connect(RzDBButtonEdit1, &DBButtonEdit::buttonClicked, this, &TCardPublishForm::RzDBButtonEdit1ButtonClick);
    FormCreate();
}


void TCardPublishForm::setDefaults()
{
    // Set when the row is begun; an edit keeps who handed the cards out and when.
    ADOQuery1->setValue(QStringLiteral("Operator"), DataModule1->LoginNo);
    ADOQuery1->setValue(QStringLiteral("CardPublishTime"), DataModule1->GetServerTime());
}

QList<MasterWindow::Required> TCardPublishForm::requiredFields() const
{
    // Both ends are needed even for a single card, which is entered as a range such as 1001 to
    // 1001.
    return {{DBEdit1, QStringLiteral("号码起始不能为空！")},
            {DBEdit2, QStringLiteral("号码截至不能为空！")},
            {RzDBButtonEdit1, QStringLiteral("权益人编号不能为空！")}};
}

void TCardPublishForm::RzDBButtonEdit1ButtonClick()
{
    pickInto(TCustomerSelectForm::instance(), QStringLiteral("CustomerNo"));
}
