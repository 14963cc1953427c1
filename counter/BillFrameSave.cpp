// The bill frame's save (number, header, lines, bookings in one
// transaction) and its print.
#include "BillFrame.h"
#include "BillFrameGrid.h"
#include "BillFrameParts.h"

#include <QGridLayout>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "BillReceipt.h"
#include "CashCollect.h"
#include "core/BillBooking.h"
#include "core/BillNumber.h"
#include "core/CustomerClass.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "membership/PointsFormula.h"
#include "membership/ScoreCards.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

using namespace BillFrameParts;

namespace {

// Whole points, half away from zero: a line's points are stored in an integer
// column, which refuses what it cannot hold instead of wrapping it round.
int wholePoints(double value)
{
    const double whole = std::round(value);
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        throw PointsFormula::Error(QStringLiteral("积分超出可记录的范围：%1").arg(value, 0, 'g', 15).toStdString());
    return int(whole);
}

}

// --- collect, save, print ---

bool TBillFrame::checkedForSave(QObject *sender)
{
    try {
        return saveChecks(sender);
    } catch (const std::exception &e) {
        Dialogs::applicationError(notBooked(errorText(e)));
        return false;
    }
}

QString TBillFrame::notBooked(const QString &reason) const
{
    if (!m_cashTaken)
        return reason;
    // The clerk holds the cash the dialog took, or is to hand a refund over:
    // he reads first that the bill does not book it and the drawer stays shut.
    const Money cash = *m_cashTaken;
    return (cash < Money() ? QStringLiteral("退款 %1 未入帐，钱箱未打开：").arg((-cash).toString())
                           : QStringLiteral("收款 %1 未入帐，钱箱未打开：").arg(cash.toString()))
        + reason;
}

void TBillFrame::tellRefusal(const QString &text)
{
    Dialogs::showMessage(notBooked(text));
}

bool TBillFrame::saveChecks(QObject *)
{
    // Nothing to save before the continued bill is found.
    if ((m_rules.number.headerAtContinuation || m_rules.number.headerLoaded) && !billEntered())
        return false;
    auto noCustomer = [this] {
        if (!m_rules.customer.box || !RzDBButtonEdit1->text().trimmed().isEmpty())
            return false;
        tellRefusal(m_rules.customer.missing);
        RzDBButtonEdit1->setFocus();
        m_pending = nullptr;
        return true;
    };
    // A continued bill's number typed without Enter is looked up first: the
    // bill found brings its customer.
    const bool continuedPending = m_continuedBox && m_pending == m_continuedBox && !m_continuedOk;
    if (!continuedPending && noCustomer())
        return false;
    // A number or a date half typed is refused before anything is worked out from it.
    QString error;
    if (DBEdit *bad = DBEdit::firstUntaken(Panel2, &error)) {
        tellRefusal(error);
        bad->setFocus();
        return false;
    }
    if (const QString finer = BillMoney::finerThanCents(headerMoney(payField())); !finer.isEmpty()) {
        tellRefusal(finer);
        paymentField()->setFocus();
        return false;
    }
    // A check that refused (a card password not given) told the operator itself.
    if (!finishEntry() || noCustomer())
        return false;
    for (DBButtonEdit *staff : staffFields())
        if (!staffCodeCheck(staff))
            return false;
    m_pending = nullptr;
    DBEdit4->setFocus();
    if (!sumLines())
        return false;
    // The window's own reason comes before the money's: a bill no longer
    // to be saved is said so before the clerk is sent to mend its payment.
    if (continuedTakenElsewhere())
        return false;
    if (const QString refused = refusal(); !refused.isEmpty()) {
        tellRefusal(refused);
        return false;
    }
    // A points formula the save would refuse for these lines: known now,
    // before any money is taken for the bill.
    if (!pointsWorkOut())
        return false;
    // A walk-in's money above what the bill leaves to pay has no account to
    // go to: the clerk types over what was refused.
    if (!m_money.refusal.isEmpty()) {
        tellRefusal(m_money.refusal);
        toPayment();
        return false;
    }
    if (const QString refused = creditRefusal(); !refused.isEmpty()) {
        // The figures follow the balance the test read, before the clerk
        // reads why: what he saves next is what he then sees.
        sumLines();
        tellRefusal(refused);
        toPayment();
        return false;
    }
    return true;
}

void TBillFrame::toPayment()
{
    // Where the clerk mends a bill the limit or the walk-in's rule refuses:
    // what is paid now, or the waiver.
    QWidget *field = paymentField();
    if (!field->isVisible() || !field->isEnabled())
        return;
    field->setFocus();
    if (auto *box = qobject_cast<QLineEdit *>(field))
        box->selectAll();
}

void TBillFrame::RzBitBtn12Click(QObject *sender)
{
    if (!RzBitBtn12->isEnabled())
        return;
    Saved = 0;
    if ((m_rules.number.headerAtContinuation || m_rules.number.headerLoaded) && !billEntered()) {
        if (m_rules.number.continues.foundAtSave && m_continuedBox && m_pending == m_continuedBox) {
            // The number typed is looked up as Enter would; the bill found is
            // shown and told, and the next save takes it as shown.
            finishEntry();
            if (Closing || billEntered())
                return;   // Cancel on the question closed the window, or the bill is shown
        }
        // No continued bill found since New: nothing to write, and the window
        // rests until New readies the number box again.
        if (!billEntered()) {
            m_pending = nullptr;
            SetBillMode(SavedMode);
            if (m_continuedBox)
                m_continuedBox->setEnabled(false);
            return;
        }
    }
    if (!checkedForSave(sender))
        return;
    if (billOpen()) {
        const bool isNew = billEntered();
        QString failure;
        SaveFailure kind = SaveFailure::Error;
        if (!storeEntered(&failure, &kind)) {
            tellRefusal(kind != SaveFailure::Error                  ? failure
                        : m_rules.number.failureText.isEmpty() ? QStringLiteral("发生错误在：") + failure
                                                                   + QStringLiteral("，请退出重新输入")
                                                             : m_rules.number.failureText);
            // A stored bill being changed stays with the changes typed; a new
            // one stays in entry when the database could not take it for the
            // moment, or the save's own credit test refused it, and then
            // shows the figures of the balance that test read. A bill taken
            // at another counter is given up, as the check before the save
            // gives it up.
            if (kind == SaveFailure::Refused)
                SetBillMode(isNew ? SavedMode : m_mode);
            else if (kind != SaveFailure::Kept)
                SetBillMode(isNew ? m_rules.number.failureMode : m_mode);
            else if (billOpen() && sumLines() && m_creditRefused)
                toPayment();
            return;
        }
        // The bill is stored with the cash the dialog took: the drawer opens
        // now, once, before anything else is shown.
        if (std::exchange(m_cashTaken, std::nullopt))
            CashCollect::openDrawer();
        showStored();
        if (!m_numberNote.isEmpty())
            Dialogs::showMessage(std::exchange(m_numberNote, QString()));
        if (isNew && m_rules.receipt.askToPrint && sender != RzBitBtn13
            && Dialogs::question(QStringLiteral("该单据保存成功！是否打印帐单？")) == QMessageBox::Yes)
            RzBitBtn13Click(sender);
        return;
    }
    SetBillMode(SavedMode);
}

void TBillFrame::showStored()
{
    // Leaving the edit state shows every bound box again, read-only.
    ADOQuery1->setPosted();
    Saved = 1;
    try {
        saved();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
    SetBillMode(SavedMode);
}

QString TBillFrame::drawNumber(Connection &db)
{
    // A continuation's number is free while the bill it continues is open;
    // when it is not, the header's insert fails and the save with it.
    if (m_rules.number.timing == NumberTiming::Continuation)
        return ADOQuery1->asString(QStringLiteral("out_s_prepaid_no")) + m_rules.number.continues.letter;
    // Numbered by the day of the moment the save stamps on the bill.
    const QDate day = ADOQuery1->value(QStringLiteral("out_s_time")).toDateTime().date();
    const QString shown = ADOQuery1->asString(QStringLiteral("out_s_no"));
    // A number shown since New stays when it is of that day and no counter
    // has saved it meanwhile. The prefix is held first, as a number drawn
    // here holds it: a counter sharing the letters saving that number now
    // is waited for, and then seen.
    constexpr int DayAndSequence = 11;
    if (shown.size() >= DayAndSequence
        && shown.mid(shown.size() - DayAndSequence, 8) == day.toString(QStringLiteral("yyyyMMdd"))) {
        BillNumber::lockPrefix(db, shown.left(shown.size() - DayAndSequence));
        if (db.scalar(QStringLiteral("select count(*) from out_stock where out_s_no = ?"), {shown}).toInt() == 0)
            return shown;
    }
    // Drawn here, or drawn at New and taken meanwhile by another counter.
    return DataModule1->NewBillNo(m_rules.number.key, day);
}

bool TBillFrame::storeEntered(QString *failure, SaveFailure *kind)
{
    Connection &db = this->db();
    const QVariant shownNumber = ADOQuery1->value(QStringLiteral("out_s_no"));
    const bool stored = !headerIsNew();
    // A loaded bill is written whole, as a new one is; a saved one being
    // changed writes only its changes.
    const bool changes = stored && !m_rules.number.headerLoaded;
    // The save sets the number, the rounded amounts and the member's values
    // one by one: the bound boxes show the header once it is through, not
    // at each value.
    std::optional<QSignalBlocker> quiet(ADOQuery1);
    // A failed save keeps the header in edit: its boxes show it once more.
    const auto showUnsaved = [&] {
        quiet.reset();
        emit ADOQuery1->valueChanged(ADOQuery1->recNo(), -1);
    };
    m_creditRefused = false;
    try {
        Transaction tx(db, Connection::Planning::SharedFromTheFirstRun);
        holdContinued(db);
        if (!stored && m_rules.number.timing != NumberTiming::Continuation) {
            // The time is read once: a bill typed before midnight and saved
            // after it has the number and the time of one day.
            const QDateTime now = DataModule1->GetServerTime();
            const QDateTime time(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
            // The work time New stamped moves with the bill's; one the
            // operator typed stays his.
            const QVariant stamped = ADOQuery1->value(QStringLiteral("out_s_time"));
            const QVariant handled = ADOQuery1->value(QStringLiteral("HandleTime"));
            setHeader(QStringLiteral("out_s_time"), time);
            if (m_rules.staff.handleTime
                && (handled.isNull() || Dataset::toDateTime(handled) == Dataset::toDateTime(stamped)))
                setHeader(QStringLiteral("HandleTime"), time);
        }
        const QString billNo = stored ? shownNumber.toString() : drawNumber(db);
        // The checks before the save wrote the figures into the header; the
        // credit test counts them on the balance as stored now.
        m_money = BillMoney::compute(moneyRule(), moneyInput(false));
        if (billEntered())
            creditTestAtSave(db);
        setHeader(QStringLiteral("out_s_no"), billNo);
        beforeWrite();
        for (const char *f : {"out_s_amount", "out_s_prepaid", "out_s_addpaid", "out_s_paid", "out_s_thispaid",
                              "out_s_freepaid"})
            if (!ADOQuery1->isNull(QLatin1String(f)))
                setHeader(QLatin1String(f), QVariant::fromValue(headerMoney(QLatin1String(f)).rounded(2)));
        if (payField() != QStringLiteral("out_s_thispaid"))
            setHeader(QStringLiteral("out_s_thispaid"), QVariant::fromValue(headerMoney(payField())));
        setHeader(QStringLiteral("out_s_unpaid"), QVariant::fromValue(m_money.onAccount.rounded(2)));
        ADOQuery1->write();
        if (changes)
            writeChanges(db, billNo);
        else
            writeBody(db, billNo);
        tx.commit();
        // A number shown since New and taken by another counter meanwhile,
        // or of the day before: the clerk learns the number his bill has
        // before he hands it over.
        if (const QString shown = shownNumber.toString(); !stored && !shown.isEmpty() && shown != billNo)
            m_numberNote = QStringLiteral("单据号 %1 已不可用，本单已保存为单据号 %2！").arg(shown, billNo);
    } catch (const SaveRefused &e) {
        ADOQuery1->setValue(QStringLiteral("out_s_no"), shownNumber);
        *failure = QString::fromStdString(e.what());
        if (kind)
            *kind = e.billStaysOpen() ? SaveFailure::Kept : SaveFailure::Refused;
        showUnsaved();
        return false;
    } catch (const std::exception &e) {
        // Nothing of the save is stored: the header is the same unsaved row,
        // without a number drawn in the rolled-back transaction.
        ADOQuery1->setValue(QStringLiteral("out_s_no"), shownNumber);
        *failure = errorText(e);
        // The day's numbers used up, a booking the books refuse, or a disk
        // without room, is said as it is, and the bill stays to be put right.
        if (const auto *error = dynamic_cast<const DbError *>(&e);
            kind && error
            && (error->passing() || error->noRoom() || dynamic_cast<const BillNumber::UsedUp *>(&e)
                || dynamic_cast<const BillBooking::Refused *>(&e)))
            *kind = SaveFailure::Kept;
        showUnsaved();
        return false;
    }
    return true;
}

void TBillFrame::rehearseSave()
{
    // Bills of one line of the first goods item at 1.00, paid: a walk-in's,
    // which runs every statement of a save but a member's, and the bill of a
    // card no member has, which runs a member's but his totals' update (the
    // booking finds no member to book to). No member's row is held; the
    // goods item's rows and the number row of the workstation's letter only
    // while it runs (a save of the same letter at another counter waits
    // that long); the number drawn goes with the rollback.
    if (m_goods.isEmpty() || !m_rules.lines.grid || m_rules.number.headerAtContinuation || m_rules.number.headerLoaded
        || m_rules.number.timing == NumberTiming::Continuation)
        return;
    const QString goods = *std::min_element(m_goods.keyBegin(), m_goods.keyEnd());
    // A question the save would ask ends the rehearsal unanswered.
    const Dialogs::Handler previous = Dialogs::setHandler([](const Dialogs::Request &) -> Dialogs::Answer {
        throw DbError(QStringLiteral("rehearsal"));
    });
    const auto restore = qScopeGuard([&] {
        Dialogs::setHandler(previous);
        CardType.clear();
        m_numberNote.clear();
    });
    const auto bill = [&](const QString &member) {
        openEmpty();
        appendHeader();
        newBillDefaults();
        if (!member.isEmpty()) {
            setHeader(QStringLiteral("out_s_cust_no"), member);
            setHeader(QStringLiteral("ScoreCardNo"), member);
            CardType = member;
        }
        ADOQuery2->append();
        ADOQuery2->setValue(QStringLiteral("out_s_good_no"), goods);
        for (const char *f : {"out_s_price", "out_s_amount"})
            ADOQuery2->setValue(QLatin1String(f), QVariant::fromValue(Money::fromUnits(Money::Scale)));
        ADOQuery2->post();
        for (const QString &f : {QStringLiteral("out_s_amount"), payField()})
            setHeader(f, QVariant::fromValue(Money::fromUnits(Money::Scale)));
        QString failure;
        storeEntered(&failure);
    };
    const QString kind = QString::fromLatin1(metaObject()->className());
    db().rehearse(kind, [&] { bill({}); });
    // A code no one types.
    db().rehearse(kind + QStringLiteral(" member"), [&] { bill(QStringLiteral("\u0001")); });
}

namespace {
// The line fields a save reads, found by name once per bill instead of once
// per field of each line; -1 for a field the lines lack.
struct LineColumns
{
    explicit LineColumns(const Dataset &lines)
        : itemNo(lines.fieldIndex(QStringLiteral("out_s_item_no"))),
          goodNo(lines.fieldIndex(QStringLiteral("out_s_good_no"))), num(lines.fieldIndex(QStringLiteral("out_s_num"))),
          length(lines.fieldIndex(QStringLiteral("Length"))), width(lines.fieldIndex(QStringLiteral("Width"))),
          discount(lines.fieldIndex(QStringLiteral("out_s_discount"))),
          price(lines.fieldIndex(QStringLiteral("out_s_price"))), amount(lines.fieldIndex(QStringLiteral("out_s_amount")))
    {
    }
    int itemNo, goodNo, num, length, width, discount, price, amount;
};

// A points formula that cannot be worked out on a line (text outside its
// grammar, a division by zero, points beyond what a line holds): the save
// fails with it as with any database error, and the check before the save
// refuses the bill with it.
class PointsRefused : public DbError
{
public:
    using DbError::DbError;
};

// The points of one line, the one evaluation both the save and the check
// before it run. Throws PointsRefused.
int pointsOfLine(Connection &db, const Dataset &lines, const LineColumns &c, int row, const QString &cardType)
{
    if (cardType.isEmpty())
        return 0;
    auto field = [&](int column) { return lines.valueAt(row, column); };
    const QString goodsNo = field(c.goodNo).toString();
    const std::optional<QString> formula = PointsFormula::formulaFor(db, goodsNo, cardType);
    if (!formula)
        return 0;
    PointsFormula::LineValues line;
    line.out_s_num = field(c.num).toDouble();
    line.Length = field(c.length).toDouble();
    line.Width = field(c.width).toDouble();
    line.out_s_price = Money::fromVariant(field(c.price)).rounded(3);
    line.out_s_amount = Money::fromVariant(field(c.amount)).rounded(2);
    line.out_s_discount = Money::fromVariant(field(c.discount)).rounded(2);
    try {
        return wholePoints(PointsFormula::evaluate(*formula, line));
    } catch (const PointsFormula::Error &e) {
        throw PointsRefused(QStringLiteral("商品 %1 的积分公式“%2”：%3").arg(goodsNo, *formula, QString::fromUtf8(e.what())));
    }
}

// One line of the grid under the bill's number; without sizes, a grid leaves them unset.
void insertLineRow(Connection &db, const Dataset &lines, const LineColumns &c, int row, const QString &billNo,
                   bool numberedByPosition, bool sizes, const QVariant &score)
{
    auto field = [&](int column) { return lines.valueAt(row, column); };
    const QString itemNo = numberedByPosition ? QString::number(row + 1) : field(c.itemNo).toString();
    const auto size = [&](int column) { return sizes ? QVariant(field(column).toDouble()) : QVariant(); };
    db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, Length, Width, "
                           "out_s_num, out_s_discount, out_s_price, out_s_amount, Score) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {billNo, itemNo, field(c.goodNo).toString(), size(c.length), size(c.width), field(c.num).toDouble(),
             field(c.discount).toDouble(), QVariant::fromValue(Money::fromVariant(field(c.price)).rounded(3)),
             QVariant::fromValue(Money::fromVariant(field(c.amount)).rounded(2)), score});
}
}

void TBillFrame::writeBody(Connection &db, const QString &billNo)
{
    if (m_rules.lines.grid) {
        db.exec(QStringLiteral(" delete from out_stock_item where out_s_no = ? "), {billNo});
        const LineColumns columns(*ADOQuery2);
        const bool byPosition = m_rules.lines.numbers == LineNumbers::Position;
        const bool sizes = lineColumnOf(QStringLiteral("Length")) >= 0;
        const int count = ADOQuery2->recordCount();
        for (int i = 0; i < count; ++i) {
            const int row = m_rules.lines.lastToFirst ? count - 1 - i : i;
            const int score = pointsOfLine(db, *ADOQuery2, columns, row, CardType);
            insertLineRow(db, *ADOQuery2, columns, row, billNo, byPosition, sizes,
                          CardType.isEmpty() ? QVariant() : QVariant(score));
        }
    }
    BillBooking::book(db, billNo, m_rules.profile);
}

bool TBillFrame::pointsWorkOut()
{
    if (!m_rules.lines.grid)
        return true;
    const QString cardType = cardTypeAtSave();
    if (cardType.isEmpty())
        return true;
    const LineColumns columns(*ADOQuery2);
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        try {
            pointsOfLine(db(), *ADOQuery2, columns, row, cardType);
        } catch (const PointsRefused &e) {
            // A formula of the goods over these lines: the line is what the
            // clerk can change, its quantity first.
            tellRefusal(e.message() + QStringLiteral("，请修改明细或积分公式后再保存！"));
            ADOQuery2->setRecNo(row);
            DBGrid1->setFocus();
            toLineColumn(QStringLiteral("out_s_num"));
            return false;
        }
    }
    return true;
}

void TBillFrame::insertLine(Connection &db, const QString &billNo, int row, const QVariant &score)
{
    insertLineRow(db, *ADOQuery2, LineColumns(*ADOQuery2), row, billNo, m_rules.lines.numbers == LineNumbers::Position,
                  lineColumnOf(QStringLiteral("Length")) >= 0, score);
}

void TBillFrame::RzBitBtn13Click(QObject *sender)
{
    if (!RzBitBtn13->isEnabled())
        return;
    if (billOpen())
        RzBitBtn12Click(RzBitBtn13);
    // A save of an earlier showing counts only while its bill is shown.
    if (Saved == 0 || ADOQuery1->isEmpty())
        return;
    Q_UNUSED(sender);
    printReceipt();
}

void TBillFrame::receiptObjects()
{
    if (m_rules.receipt.templateNo == 1)
        BillReceipt::consumeCustomer(ADOQuery1->asString(QStringLiteral("out_s_cust_no")), Edit1->text(),
                                     PrintPriceFlag);
}

void TBillFrame::printReceipt()
{
    // A window that makes its header when the continued bill is found has
    // none to print before.
    if (m_rules.receipt.templateNo <= 0 || ADOQuery1->isEmpty())
        return;
    try {
        BillReceipt::open(ADOQuery1->asString(QStringLiteral("out_s_no")), receiptQuery());
        receiptObjects();
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    BillReceipt::print(m_rules.receipt.templateNo, m_rules.receipt.copies);
}

// --- header layout and receipt steps ---

void TBillFrame::placeHeaderField(QWidget *field, const QString &caption, int row, int column, int columnSpan)
{
    QLabel *l = m_captions.value(field);
    if (!l) {
        l = label(caption, Panel2);
        m_captions.insert(field, l);
    }
    l->setText(caption);
    // A field placed before is moved, not laid twice.
    m_headerGrid->removeWidget(l);
    m_headerGrid->removeWidget(field);
    m_headerGrid->addWidget(l, row, column);
    m_headerGrid->addWidget(field, row, column + 1, 1, columnSpan);
}

void TBillFrame::showHeaderField(QWidget *field, bool visible)
{
    field->setVisible(visible);
    if (QLabel *l = m_captions.value(field))
        l->setVisible(visible);
}

void TBillFrame::setHeaderCaption(QWidget *field, const QString &caption)
{
    if (QLabel *l = m_captions.value(field))
        l->setText(caption);
}

void TBillFrame::receiptBalance()
{
    // As stored after the bill's booking: the one balance the windows show.
    BillReceipt::memberFigures(m_rules.receipt.templateNo, ADOQuery1->asString(QStringLiteral("out_s_cust_no")));
}

QString TBillFrame::cardTypeOf(const QString &card)
{
    return card.isEmpty() ? QString() : ScoreCards::typeOfCardInRange(db(), card, DataModule1->GetServerTime());
}

void TBillFrame::earnPointsWith(const QString &card)
{
    CardType = cardTypeOf(card);
    if (!CardType.isEmpty())
        setHeader(QStringLiteral("ScoreCardNo"), card);
}

void TBillFrame::showContinuedCustomer(const QString &custNo, QLabel *classLabel)
{
    Dataset customer(&db());
    customer.open(QStringLiteral(" select cust_name, cust_club_name from customer_master where cust_no = ? "), {custNo});
    ClubName = customer.isEmpty() ? QString() : customer.asString(QStringLiteral("cust_club_name"));
    PrintPriceFlag = CustomerClass::printsPrices(db(), custNo);
    classLabel->setText(ClubName + QStringLiteral("客户"));
    RzEdit1->setText(customer.isEmpty() ? QString() : customer.asString(QStringLiteral("cust_name")));
    RzEdit2->setText(DataModule1->GetUnpaidAmount(custNo).toString());
    m_heldDeposits = OutStockSql::heldDeposits(db(), custNo);
    m_limit = Money::fromVariant(
        db().scalar(QStringLiteral(" Select rate From  customer_master where cust_no = ? "), {custNo}));
}

void TBillFrame::receiptContact()
{
    const QString custNo = ADOQuery1->asString(QStringLiteral("out_s_cust_no"));
    BillReceipt::setText(m_rules.receipt.templateNo, QStringLiteral("NormalContact"),
                         CustomerCodes::isWalkIn(custNo) ? Edit1->text()
                                                         : QStringLiteral("[ADOQuery1.CustomerName]"));
}
