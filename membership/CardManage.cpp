#include "CardManage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "masterdata/MasterRecord.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDialect.h"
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

bool numberTakenByOther(Connection &db, const QString &customerNo, const QString &changingCustomer)
{
    return db
        .scalar(QStringLiteral("select cust_no from customer_master where cust_no = ? and cust_no <> ?"),
                {customerNo, changingCustomer})
        .isValid();
}

bool cardTakenByOther(Connection &db, const QString &cardNo, const QString &changingCustomer)
{
    return db
        .scalar(QStringLiteral("select cust_no from customer_master where card_no = ? and cust_no <> ?"),
                {cardNo, changingCustomer})
        .isValid();
}

namespace {
// "A range of exactly this one number" on the columns of the prefix given,
// in the byte order the counter recognises card numbers by; the plain
// equalities let the index find the row.
QString oneNumber(const SqlDialect &d, const QString &prefix = QString())
{
    const QString start = prefix + QStringLiteral("CardStartNo"), end = prefix + QStringLiteral("CardEndNo");
    return QStringLiteral("%1 = ? and %2 = ? and %3 = ? and %4 = ?").arg(start, end, d.byteOrder(start), d.byteOrder(end));
}

QVariantList fourTimes(const QString &card)
{
    return {card, card, card, card};
}

// A card is his, so it moves with the change: the old number opens nothing
// any more, and what it earned counts where the new one earns. The ranges of
// exactly the old number (what made it a points card, and whose points go
// to which holder) name the new number; where the new number has such a range
// already, the old one goes, so no bill counts twice. The bills that carry
// the old number carry the new one, so a totals rebuild finds them on the
// ranges that moved.
void moveCard(Connection &db, const QString &customerNo, const QString &oldCard, const QString &newCard)
{
    if (oldCard.isEmpty() || oldCard == newCard)
        return;
    // A number several customers share ("XX" where cards carry no stripe)
    // is nobody's card.
    if (cardTakenByOther(db, oldCard, customerNo))
        return;
    const SqlDialect &d = db.dialect();
    const QString range = oneNumber(d), other = oneNumber(d, QStringLiteral("k."));
    db.exec(QStringLiteral("delete from ScoreCard where %1 and exists (select 1 from ScoreCard k where %2)").arg(range, other),
            fourTimes(oldCard) + fourTimes(newCard));
    db.exec(QStringLiteral("update ScoreCard set CardStartNo = ?, CardEndNo = ? where %1").arg(range),
            QVariantList{newCard, newCard} + fourTimes(oldCard));
    db.exec(QStringLiteral("delete from CardPublish where %1 and exists (select 1 from CardPublish k where %2 "
                           "and k.CustomerNo = CardPublish.CustomerNo)")
                .arg(range, other),
            fourTimes(oldCard) + fourTimes(newCard));
    db.exec(QStringLiteral("update CardPublish set CardStartNo = ?, CardEndNo = ? where %1").arg(range),
            QVariantList{newCard, newCard} + fourTimes(oldCard));
    db.exec(QStringLiteral("update out_stock set ScoreCardNo = ? where ScoreCardNo = ? and %1 = ?")
                .arg(d.byteOrder(QStringLiteral("ScoreCardNo"))),
            {newCard, oldCard, oldCard});
}
}

void apply(Connection &db, const QString &oldNo, const QString &newNo, const QString &newCard, Dataset &log)
{
    // The walk-in customer stands on every anonymous bill: renamed, they
    // would all become one member's debts.
    if (CustomerCodes::isWalkIn(oldNo))
        throw DbError(QStringLiteral("散客资料不能更改！"));
    Transaction tx(db);
    // The number first, then the customer: the order every save takes its locks in.
    log.setValue(QStringLiteral("Card_Change_No"), DataModule1->NewBillNo(QStringLiteral("CardChange")));
    db.exec(QStringLiteral("update customer_master set card_no = card_no where cust_no = ?"), {oldNo});
    const QString oldCard =
        Dataset::toText(db.scalar(QStringLiteral("select card_no from customer_master where cust_no = ?"), {oldNo}));
    // Bills, points payments, card issues and account rows go first, so a new
    // number that another customer holds fails the customer's own update and
    // takes them back with it.
    MasterRecord::repoint(db, QStringLiteral("customer_master"), oldNo, newNo);
    db.exec(QStringLiteral("update customer_master set cust_no = ?, card_no = ? where cust_no = ?"),
            {newNo, newCard, oldNo});
    // A card names him by his card number or, issued to a member before he
    // had one, by his customer number: typed at the counter, either finds him,
    // so both follow him.
    moveCard(db, newNo, oldCard, newCard);
    // Unless his old number is his new card's: the card just moved there stays.
    if (oldNo != newCard)
        moveCard(db, newNo, oldNo, newNo);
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
        // As the customer master keeps it from being deleted.
        if (CustomerCodes::isWalkIn(oldNo)) {
            Dialogs::showMessage(QStringLiteral("散客资料不能更改！"));
            DBEdit1->setFocus();
            return;
        }
        if (CardChange::numberTakenByOther(db, newNo, oldNo)) {
            Dialogs::showMessage(QStringLiteral("该客户编号已被其他客户使用！"));
            DBEdit3->setFocus();
            return;
        }
        if (CardChange::cardTakenByOther(db, newCard, oldNo)) {
            Dialogs::showMessage(QStringLiteral("该卡号已被其他客户使用！"));
            DBEdit4->setFocus();
            return;
        }
        CardChange::apply(db, oldNo, newNo, newCard, *ADOQuery1);
    } catch (const std::exception &e) {
        // What failed, then the engine's own reason (another counter taking
        // the number meanwhile, a lost connection) on a line of its own.
        Dialogs::applicationError(QStringLiteral("换卡失败，客户资料没有任何更改。\n") + errorText(e));
        return;
    }
    Dialogs::showMessage(QStringLiteral("更改成功！"));
}
