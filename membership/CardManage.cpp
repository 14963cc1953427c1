#include "CardManage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "masterdata/MasterRecord.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Dialogs.h"

TCardManageForm *CardManageForm = nullptr;

namespace CardChange {

QString ownerOfCard(Connection &db, const QString &cardNo)
{
    return Dataset::toText(
        db.scalar(QStringLiteral(" Select cust_no from customer_master where (Card_No = ?)"), {cardNo}));
}

bool customerExists(Connection &db, const QString &customerNo)
{
    return db.scalar(QStringLiteral("select cust_no from customer_master where cust_no = ?"), {customerNo}).isValid();
}

bool cardTakenByOther(Connection &db, const QString &cardNo, const QString &changingCustomer)
{
    return db
        .scalar(QStringLiteral("select cust_no from customer_master where card_no = ? and cust_no <> ?"),
                {cardNo, changingCustomer})
        .isValid();
}

void apply(Connection &db, const QString &oldNo, const QString &newNo, const QString &newCard, Dataset &log)
{
    Transaction tx(db);
    // Bills, points payments, card issues and account rows go first, so a new
    // number that another customer holds fails the customer's own update and
    // takes them back with it.
    MasterRecord::repoint(db, QStringLiteral("customer_master"), oldNo, newNo);
    db.exec(QStringLiteral("update customer_master set cust_no = ?, card_no = ? where cust_no = ?"),
            {newNo, newCard, oldNo});
    log.setValue(QStringLiteral("Card_Change_No"), DataModule1->NewBillNo(QStringLiteral("CardChange")));
    log.post();
    try {
        tx.commit();
    } catch (...) {
        log.refresh();
        throw;
    }
}

}

TCardManageForm::TCardManageForm(QWidget *parent) : WindowBase(parent)
{
    CardManageForm = this;
    setWindowTitle(QStringLiteral("卡片管理"));
    ADOQuery1 = new Dataset(&DataModule1->db(), this);
    ADOQuery1->setUpdateTable(QStringLiteral("cardChange"), {QStringLiteral("Card_Change_No")});

    RzPageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    RzPageControl1->addTab(TabSheet1, QStringLiteral("换卡管理"));
    auto *form = new QFormLayout(TabSheet1);
    form->setContentsMargins(24, 18, 24, 18);
    form->setVerticalSpacing(10);
    const struct { DBEdit **edit; const char *label, *field; } fields[] = {
        {&DBEdit1, "原客户编号", "Cust_No_S"}, {&DBEdit2, "原客户卡号", "Card_No_S"},
        {&DBEdit3, "现客户编号", "Cust_No_D"}, {&DBEdit4, "现客户卡号", "Card_No_D"},
        {&DBEdit5, "经手人", "HandleNo"},      {&DBEdit6, "更换时间", "Change_Time"}};
    for (const auto &f : fields) {
        auto *edit = *f.edit = new DBEdit(TabSheet1);
        edit->bind(ADOQuery1, QString::fromLatin1(f.field));
        form->addRow(QString::fromUtf8(f.label), edit);
    }
    // Card numbers are shown to nobody standing at the counter.
    for (DBEdit *card : {DBEdit2, DBEdit4}) {
        card->setEchoMode(QLineEdit::Password);
        card->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    DBEdit6->setEnabled(false);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("更改"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setMinimumWidth(88);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RzPageControl1);
    layout->addLayout(buttons);
    resize(420, 320);

    connect(ADOQuery1, &Dataset::newRecord, this, &TCardManageForm::ADOQuery1NewRecord);
    connect(SpeedButton1, &QToolButton::clicked, this, &TCardManageForm::SpeedButton1Click);
}

TCardManageForm::~TCardManageForm()
{
    if (CardManageForm == this)
        CardManageForm = nullptr;
}

void TCardManageForm::FormShow()
{
    if (!ADOQuery1->isOpen())
        ADOQuery1->open(QStringLiteral("select * From cardChange where 1 = 0"));
    beginRecord();
    DBEdit1->setFocus();
}

void TCardManageForm::beginRecord()
{
    if (!ADOQuery1->isEditing())
        ADOQuery1->append();
}

void TCardManageForm::ADOQuery1NewRecord()
{
    ADOQuery1->setValue(QStringLiteral("Change_Time"), DataModule1->GetServerTime());
    ADOQuery1->setValue(QStringLiteral("HandleNo"), DataModule1->LoginNo);
}

bool TCardManageForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->parent() == TabSheet1) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The last change stays on screen until the operator types the next one.
        if (!ADOQuery1->isEditing() && !key->text().isEmpty() && key->text().at(0).isPrint())
            beginRecord();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == DBEdit2) {
            DBEdit2KeyPress();
            // Only a found owner lets Enter walk on.
            if (DBEdit2->text().isEmpty())
                return true;
        }
    }
    return WindowBase::eventFilter(watched, event);
}

void TCardManageForm::DBEdit2KeyPress()
{
    const QString card = DBEdit2->text();
    const QString owner = CardChange::ownerOfCard(DataModule1->db(), card);
    if (owner.isEmpty()) {
        Dialogs::showMessage(QStringLiteral("该会员编码不存！"));
        if (ADOQuery1->isEditing())
            ADOQuery1->setValue(QStringLiteral("Card_No_S"), QVariant());
        DBEdit2->clear();
        DBEdit2->setFocus();
        return;
    }
    beginRecord();
    ADOQuery1->setValue(QStringLiteral("Card_No_S"), card);
    ADOQuery1->setValue(QStringLiteral("Cust_No_S"), owner);
}

void TCardManageForm::SpeedButton1Click()
{
    // The change on screen is written already; the next one begins with typing.
    if (!ADOQuery1->isEditing())
        return;
    const struct { DBEdit *edit; const char *message; } required[] = {
        {DBEdit1, "原客户编号不能为空。"}, {DBEdit3, "现客户编号不能为空。"}, {DBEdit4, "现客户卡号不能为空。"}};
    for (const auto &r : required) {
        if (r.edit->text().isEmpty()) {
            Dialogs::showMessage(QString::fromUtf8(r.message));
            r.edit->setFocus();
            return;
        }
    }
    Connection &db = DataModule1->db();
    const QString oldNo = DBEdit1->text(), newNo = DBEdit3->text(), newCard = DBEdit4->text();
    try {
        if (!CardChange::customerExists(db, oldNo)) {
            Dialogs::showMessage(QStringLiteral("该会员编码不存！"));
            DBEdit1->setFocus();
            return;
        }
        if (CardChange::cardTakenByOther(db, newCard, oldNo)) {
            Dialogs::showMessage(QStringLiteral("该卡号已被其他客户使用！"));
            DBEdit4->setFocus();
            return;
        }
        CardChange::apply(db, oldNo, newNo, newCard, *ADOQuery1);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    Dialogs::showMessage(QStringLiteral("更改成功！"));
}
