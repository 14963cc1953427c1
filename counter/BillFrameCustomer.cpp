// The bill frame's customer entry (member, card, walk-in, password) and its
// ready-time presets.
#include "BillFrame.h"
#include "BillFrameParts.h"

#include <QCheckBox>
#include <QStackedWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include "core/CodeConfirm.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/PickupPreset.h"
#include "masterdata/LookupDialogs.h"
#include "membership/ScoreCards.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

using namespace BillFrameParts;

// --- customer ---

void TBillFrame::RzDBButtonEdit1ButtonClick()
{
    // The code picked goes into the header field, but it counts as unchecked: m_customerOk drops
    // and the box becomes the pending field, so RzDBButtonEdit1Exit still has to accept it before
    // finishEntry lets the bill through.
    if (!m_rules.customer.lookup)
        return;
    TCustomerSelectForm *lookup = TCustomerSelectForm::instance();
    Dialogs::execModal(lookup);
    if (ADOQuery1->isEditing()) {
        setHeader(QStringLiteral("out_s_cust_no"), lookup->key());
        m_customerOk = false;
    }
    RzDBButtonEdit1->setFocus();
    m_pending = RzDBButtonEdit1;
}

// RzDBButtonEdit1Exit writes this figure into RzEdit2 for customers other than the walk-in, and
// shownBalance later reads it back from there.
Money TBillFrame::customerBalance(const QString &custNo)
{
    return DataModule1->GetUnpaidAmount(custNo);
}

// An empty result means "no points card", which is also the answer where the rules take none, so
// callers test only for emptiness. The range look-up serves a code no customer has; the
// single-card look-up serves a code that did find one. Validity is judged by the server's clock,
// not the workstation's.
QString TBillFrame::scoreCardType(const QString &code, bool range)
{
    if (!m_rules.customer.scoreCards)
        return {};
    const QDateTime now = DataModule1->GetServerTime();
    return range ? ScoreCards::typeOfCardInRange(db(), code, now) : ScoreCards::typeOfSingleCard(db(), code, now);
}

// Resolves the typed code to a customer and fills the header, club, price flag and balance from
// him. m_customerOk is dropped first and raised only once a customer or a points card is accepted;
// each early return after that leaves it down, and finishEntry, which also calls this directly,
// then stops the save. A header that is not new is left untouched.
void TBillFrame::RzDBButtonEdit1Exit()
{
    if (Closing || !headerIsNew())
        return;
    m_customerOk = false;
    const QString code = RzDBButtonEdit1->text();
    // A points card follows its customer: the one typed for the customer
    // before does not earn this one's points.
    CardType.clear();
    if (headerIsNew())
        setHeader(QStringLiteral("ScoreCardNo"), QVariant());
    const QString walkIn = CustomerCodes::walkIn();
    try {
        // The left join keeps a customer whose club has no row in Club_master; his PrintPrice then
        // comes back null, which is read below as printing the price.
        static const QString select =
            QStringLiteral(" Select cust_no,cust_name,Cust_club_name,Card_Code,PrintPrice  from customer_master CM "
                           "Left Join Club_master CLBM  On CM.Cust_club_name = CLBM.Club_name ");
        // The brackets make the card state apply to both matches: a customer whose Card_state is
        // not 正常 is not found here even by his customer number.
        static const QString byCard = select + QStringLiteral(" where (cust_no = ? Or Card_No = ?) And Card_state = '正常' ");
        static const QString byCode = select + QStringLiteral(" where cust_no = ? ");
        if (m_rules.customer.cardNumbers)
            DataModule1->OpenQuery(byCard, Publicquery, {code, code}, Connection::Plan::Shared);
        else
            DataModule1->OpenQuery(byCode, Publicquery, {code}, Connection::Plan::Shared);
        if (Publicquery->isEmpty()) {
            const QString type = scoreCardType(code, true);
            if (type.isEmpty()) {
                // m_checking stays up while the message is open, because the box takes the focus
                // and checks such as readyTimeCheck must let that pass instead of opening a second
                // message.
                m_checking = true;
                Dialogs::showMessage(m_rules.customer.unknown);
                m_checking = false;
                focusTo(RzDBButtonEdit1);
                m_pending = RzDBButtonEdit1;
                return;
            }
            // A points card without a member: a walk-in bill that carries the card,
            // priced as the walk-in customer.
            CardType = type;
            setHeader(QStringLiteral("ScoreCardNo"), code);
            setHeader(QStringLiteral("out_s_cust_no"), walkIn);
            // The first query found nothing, so the club and price flag have to be fetched again
            // for the walk-in number the bill now carries.
            DataModule1->OpenQuery(
                QStringLiteral(" Select Cust_club_name,PrintPrice  from customer_master CM Left Join Club_master CLBM "
                               " On CM.Cust_club_name = CLBM.Club_name where cust_no = ? "),
                Publicquery, {walkIn}, Connection::Plan::Shared);
            if (!Publicquery->isEmpty()) {
                ClubName = Publicquery->asString(QStringLiteral("Cust_club_name"));
                PrintPriceFlag = Publicquery->isNull(QStringLiteral("PrintPrice"))
                    || Publicquery->asString(QStringLiteral("PrintPrice")).isEmpty()
                    || Publicquery->asBool(QStringLiteral("PrintPrice"));
            }
        } else {
            // These are copied out before the password prompt and the card look-up run, so what is
            // written to the bill below does not depend on what Publicquery holds by then.
            const QString custNo = Publicquery->asString(QStringLiteral("cust_no"));
            const QString club = Publicquery->asString(QStringLiteral("Cust_club_name"));
            const QString name = Publicquery->asString(QStringLiteral("cust_name"));
            const bool noPrintPrice = Publicquery->isNull(QStringLiteral("PrintPrice"))
                || Publicquery->asString(QStringLiteral("PrintPrice")).isEmpty();
            const bool printPrice = noPrintPrice || Publicquery->asBool(QStringLiteral("PrintPrice"));
            // The walk-in is never asked for a password; others are asked only when both the
            // bill's rule and the ConfirmCode setting call for it.
            if (m_rules.customer.cardPassword && DataModule1->ConfirmCode && custNo != walkIn) {
                TCodeConfirmForm *prompt = TCodeConfirmForm::instance();
                prompt->ExpectedCode = Publicquery->asString(QStringLiteral("Card_Code"));
                m_checking = true;
                Dialogs::execModal(prompt);
                m_checking = false;
                // Without confirmation the customer number is blanked and the method leaves with
                // m_customerOk still down, so the code found cannot stay on the bill.
                if (!prompt->Confirmed) {
                    setHeader(QStringLiteral("out_s_cust_no"), QVariant(QString()));
                    focusTo(RzDBButtonEdit1);
                    m_pending = RzDBButtonEdit1;
                    return;
                }
            }
            const QString type = scoreCardType(code, false);
            if (!type.isEmpty()) {
                CardType = type;
                setHeader(QStringLiteral("ScoreCardNo"), code);
            }
            // The customer's own number is stored, not the text typed: with cardNumbers on, the
            // clerk may have entered a card number that only led to him.
            setHeader(QStringLiteral("out_s_cust_no"), custNo);
            ClubName = club;
            PrintPriceFlag = printPrice;
            if (m_rules.customer.classCaption)
                Label6->setText(club + QStringLiteral("客户"));
            RzEdit1->setText(name);
        }
        // Both branches have written the header by now, so reading it back gives one number to go
        // on with: the walk-in's for a card without a member, otherwise the customer found.
        const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
        m_customerOk = true;
        if (!CustomerCodes::isWalkIn(custNo)) {
            Edit1->setVisible(false);
            m_customerInfo->setCurrentIndex(0);
            RzEdit2->setText(customerBalance(custNo).toString());
            if (m_rules.customer.giftRemind)
                DataModule1->GiftRemind(custNo);
        } else if (m_rules.customer.walkInName) {
            Edit1->setText(QStringLiteral("普客"));
            // A name typed replaces the placeholder rather than following it.
            Edit1->selectAll();
            m_customerInfo->setCurrentWidget(Edit1);
            Edit1->setVisible(true);
            focusTo(Edit1);
            RzEdit2->setText(QStringLiteral("0"));
        } else if (m_rules.customer.walkInZeroBalance) {
            RzEdit2->setText(QStringLiteral("0"));
        }
        // Called once the header, club, price flag and balance belong to this customer, and before
        // the lines are summed again.
        customerEntered(custNo);
        // Another customer pays another way: a payment typed or a waiver
        // ticked for the one before is not his, and what the rule proposes
        // for him is shown.
        const bool another = custNo != m_moneyCustomer;
        m_moneyCustomer = custNo;
        // Leaving the box again with the same customer keeps the typed payment and the waiver;
        // only a change of number resets them. With waiverKept the tick survives even that.
        if (another) {
            m_paidTyped = false;
            if (!m_rules.payment.waiverKept)
                CheckBox1->setChecked(false);
        }
        if (billOpen())
            sumLines(another);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
}

void TBillFrame::setPaidShown(bool shown)
{
    m_paidShown = shown;
    showHeaderField(DBEdit8, shown);
    showHeaderField(DBEdit6, shown);
}

// Takes the balance from the box as displayed, without asking the database again, so it is as old
// as the last customer entry.
Money TBillFrame::shownBalance() const
{
    Money balance;
    Money::tryParse(RzEdit2->text().trimmed(), &balance);
    return balance;
}

// --- ready time ---

bool TBillFrame::readyTimeCheck()
{
    // The ready time of a bill being entered, where the window shows it; a
    // bill loaded to be completed keeps the one it was given.
    if (Closing || m_checking || !m_rules.staff.readyTime || !headerIsNew() || !DBEdit3->isVisibleTo(this))
        return true;
    // Only the days are compared: ready at 08:00 on a bill made at 17:00 the same day passes,
    // while ready on the 9th for a bill of the 10th is refused. A missing or invalid date passes
    // here too.
    const QDate ready = ADOQuery1->asDateTime(QStringLiteral("out_s_readytime")).date();
    const QDate day = ADOQuery1->asDateTime(QStringLiteral("out_s_time")).date();
    if (!ready.isValid() || !day.isValid() || ready >= day)
        return true;
    const QLabel *caption = m_captions.value(DBEdit3);
    const QString format = QStringLiteral("yyyy-MM-dd");
    m_checking = true;
    Dialogs::showMessage(QStringLiteral("%1 %2 不能早于本单的业务日期 %3，请重新输入！")
                             .arg(caption ? caption->text() : QStringLiteral("取送日期"), ready.toString(format),
                                  day.toString(format)));
    m_checking = false;
    // Returning the clerk to the field and marking it pending has it checked again at the next
    // finishing; the false result stops finishEntry at this point.
    focusTo(DBEdit3);
    m_pending = DBEdit3;
    return false;
}

// Clearing the menu deletes the actions it owns along with their connections, so reloading does
// not pile up handlers. Each action captures its index, not a reference to the preset, because a
// reload replaces the list's contents; the index is tested against the current size, and the
// header's state at the moment of the click.
void TBillFrame::loadPresets()
{
    *m_presets = PickupPreset::load(db());
    PopupMenu1->clear();
    for (int i = 0; i < m_presets->size(); ++i) {
        QAction *item = PopupMenu1->addAction(m_presets->at(i).describe);
        connect(item, &QAction::triggered, this, [this, i] {
            if (i < m_presets->size() && headerIsNew())
                applyPreset(m_presets->at(i));
        });
    }
}

void TBillFrame::applyPreset(const PickupPreset &preset)
{
    try {
        // With presetsOnWorkstationDate the time is built on this machine's date alone. Otherwise
        // the server's time is the base, and the ready time already on the bill goes into the
        // calculation as well.
        if (m_rules.staff.presetsOnWorkstationDate) {
            setHeader(QStringLiteral("out_s_readytime"), preset.fixedTimeFrom(QDate::currentDate()));
        } else {
            const QDateTime now = DataModule1->GetServerTime();
            setHeader(QStringLiteral("out_s_readytime"),
                      preset.readyTime(now, ADOQuery1->asDateTime(QStringLiteral("out_s_readytime"))));
        }
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    // A time typed that was no time (left as typed for the save to refuse)
    // gives way to the preset, also when the preset is the time stored.
    DBEdit3->link().refresh();
}

// Where the rules ask for it the presets are read anew before the menu opens, and a failed read
// reports the error and opens no menu. A scripted run still does the loading but skips the popup,
// which would wait for a choice.
void TBillFrame::SpeedButton1MouseUp()
{
    try {
        if (m_rules.staff.presetsAtEachClick)
            loadPresets();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    if (!Dialogs::scripted())
        PopupMenu1->popup(SpeedButton1->mapToGlobal(QPoint(SpeedButton1->width(), SpeedButton1->height())));
}
