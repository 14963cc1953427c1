#include "PayScore.h"

#include "core/DataModule.h"
#include "masterdata/LookupDialogs.h"
#include "platform/db/Connection.h"

TPayScoreForm *PayScoreForm = nullptr;

namespace PointsPayment {
void pay(Connection &db, const QString &customerNo, int points)
{
    if (points == 0)
        return;
    // A customer saved without totals has none yet: his first payment starts them.
    db.exec(QStringLiteral("update customer_master set PayScore = coalesce(PayScore, 0) + ?, "
                           "LeftScore = coalesce(LeftScore, 0) - ? where cust_no = ?"),
            {points, points, customerNo});
}
}

namespace {
MasterRules payScoreRules()
{
    MasterRules r;
    r.caption = QStringLiteral("积分支付");
    r.table = QStringLiteral("PayScore");
    r.keyField = QStringLiteral("ID");
    r.keyGenerated = true;
    r.entrySelect = QStringLiteral(" select *            from PayScore where 1 = 0");
    r.recordSelect = QStringLiteral(" select *            from PayScore where ID = ?");
    r.queryBase = QStringLiteral(" select p.*, m.cust_name as CustomerName From PayScore p"
                                 " left join customer_master m on m.cust_no = p.CustomerNo  Where 1= 1 ");
    r.queryColumns = {QStringLiteral("p.CustomerNo")};
    r.queryLabels = {QStringLiteral("权益人编号")};
    r.queryGrid = {{"ID", "ID", 0},
                   {"CustomerNo", "权益人编号", 100},
                   {"CustomerName", "权益人", 100},
                   {"PayScore", "支付积分", 80, "0"},
                   {"Memo", "备注", 160},
                   {"Operator", "操作员", 70},
                   {"PayTime", "支付时间", 140, "yyyy-MM-dd hh:mm:ss"}};
    r.successMessage = QStringLiteral("积分支付信息保存成功！");
    r.remembersOldKey = false;
    return r;
}

int points(const QVariant &value)
{
    return value.isNull() ? 0 : value.toInt();
}
}

TPayScoreForm::TPayScoreForm(QWidget *parent) : MasterWindow(payScoreRules(), parent)
{
    PayScoreForm = this;
    RzDBButtonEdit1 = new DBButtonEdit(TabSheet1);
    RzDBButtonEdit1->bind(ADOQuery1, QStringLiteral("CustomerNo"));
    DBEdit3 = lookedUpEdit(QStringLiteral("CustomerNo"),
                           QStringLiteral("select cust_name from customer_master where cust_no = ?"));
    DBEdit1 = boundEdit(QStringLiteral("PayScore"));
    DBEdit2 = boundEdit(QStringLiteral("Memo"));

    addField(QStringLiteral("权益人编号"), RzDBButtonEdit1);
    addField(QStringLiteral("权益人"), DBEdit3);
    addField(QStringLiteral("支付积分"), DBEdit1);
    addField(QStringLiteral("备注"), DBEdit2, true);
    resize(680, 400);

    connect(RzDBButtonEdit1, &DBButtonEdit::buttonClicked, this, &TPayScoreForm::RzDBButtonEdit1ButtonClick);
    FormCreate();
}

TPayScoreForm::~TPayScoreForm()
{
    if (PayScoreForm == this)
        PayScoreForm = nullptr;
}

void TPayScoreForm::setDefaults()
{
    // An edit keeps who took the payment and when.
    ADOQuery1->setValue(QStringLiteral("Operator"), DataModule1->LoginNo);
    ADOQuery1->setValue(QStringLiteral("PayTime"), DataModule1->GetServerTime());
}

QList<MasterWindow::Required> TPayScoreForm::requiredFields() const
{
    return {{RzDBButtonEdit1, QStringLiteral("权益人编号不能为空！")}};
}

void TPayScoreForm::RzDBButtonEdit1ButtonClick()
{
    pickInto(TCustomerSelectForm::instance(), QStringLiteral("CustomerNo"));
}

void TPayScoreForm::writeRecord()
{
    Connection &db = DataModule1->db();
    const QString field = QStringLiteral("PayScore");
    const QString member = ADOQuery1->asString(QStringLiteral("CustomerNo"));
    const int paid = points(ADOQuery1->value(field));
    Transaction tx(db);
    // The totals move before the row is posted: a failure anywhere leaves the
    // row in the edit, as typed, and the database as it was.
    if (ADOQuery1->state() == Dataset::State::Edit) {
        const QString before = Dataset::toText(ADOQuery1->originalValue(QStringLiteral("CustomerNo")));
        const int paidBefore = points(ADOQuery1->originalValue(field));
        if (before == member) {
            PointsPayment::pay(db, member, paid - paidBefore);
        } else {
            // Moved to another member: the first gets his points back.
            PointsPayment::pay(db, before, -paidBefore);
            PointsPayment::pay(db, member, paid);
        }
    } else {
        PointsPayment::pay(db, member, paid);
    }
    ADOQuery1->post();
    try {
        tx.commit();
    } catch (...) {
        ADOQuery1->refresh();
        throw;
    }
}

QString TPayScoreForm::saveFailureMessage(const QString &error) const
{
    return QStringLiteral("发生错误在：") + error + QStringLiteral("，请退出重新输入");
}

void TPayScoreForm::beforeDelete(const QString &)
{
    PointsPayment::pay(DataModule1->db(), ADOQuery1->asString(QStringLiteral("CustomerNo")),
                       -points(ADOQuery1->value(QStringLiteral("PayScore"))));
}

QString TPayScoreForm::deleteFailureMessage(const QString &error) const
{
    return saveFailureMessage(error);
}
