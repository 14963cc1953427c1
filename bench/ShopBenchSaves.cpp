#include "ShopBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <functional>
#include <memory>

#include "BareEngine.h"
#include "PickupEntry.h"
#include "core/DataModule.h"
#include "core/BillBooking.h"
#include "orders/Sign.h"
#include "orders/Signmoney.h"
#include "photojobs/Bad.h"
#include "photojobs/HandleCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"


namespace {

// A save is timed to its commit, as the bare engine's replay of its
// statements is. The window's turn to the stored bill that follows it
// runs no statement (every bound box shown again read-only, the entry
// panel and grid disabled): it is timed apart, before the next bill's
// entry, without a bare counterpart. The first run's turn, which builds
// what the window keeps for later turns, is not counted, like the
// first run of every operation.
class StoredShown
{
public:
    explicit StoredShown(TBillFrame &w) : m_window(w) {}
    void stored(int run) { m_run = run; }
    void show()
    {
        if (m_run < 0)
            return;
        QElapsedTimer clock;
        clock.start();
        m_window.showStored();
        if (m_run > 0)
            m_ns << clock.nsecsElapsed();
        m_run = -1;
    }
    OperationTimings timings(const QString &name) const { return {name, m_ns, {}, 0, true}; }

private:
    TBillFrame &m_window;
    int m_run = -1;
    QList<qint64> m_ns;
};

}

// A direct pick-up of three lines for a member who earns points, entered
// in the window as at the counter and saved by the window's own save.
// The bare engine writes the same bill under a number of its own.
QList<OperationTimings> ShopBench::pickupSave(const QString &card)
{
    PickupEntry entry(DataModule1->db());
    QString billNo;
    StoredShown shown(entry.window);
    OperationTimings t = measure(
        QStringLiteral("direct pick-up save, 3 lines"),
        [&](int i) {
            shown.show();
            entry.enter(card, PickupEntry::billGoods(i));
        },
        [&](Script script, int i) { return replayGoods(substitute(script, billNo, billNo + QStringLiteral("R")), i); },
        [&](int i) {
            billNo = entry.store();
            shown.stored(i);
        });
    shown.show();
    return {t, shown.timings(QStringLiteral("direct pick-up window after its save"))};
}

// The same save as the first of a counter's session: the program connects
// anew, as at its start, opens the window, enters the bill and saves it,
// every statement of the save new to the session. Only the save is timed,
// without a bare engine beside it: the bare engine keeps its statements.
OperationTimings ShopBench::firstSaveOfASession(const QString &card)
{
    const QString name = QStringLiteral("direct pick-up save, first of a session");
    if (!wanted(name))
        return {name, {}, {}};
    Connection &db = DataModule1->db();
    // The saves' replays run on the program's connection: let go of its
    // statements before the connection goes, and borrow the next one after.
    m_writeReplay.reset();
    QList<qint64> ns;
    for (int i = 0; i <= m_runs; ++i) {
        db.switchTo(std::make_unique<Connection>(db.params()), [] {});
        PickupEntry entry(db);
        entry.enter(card, PickupEntry::billGoods(i));
        QElapsedTimer clock;
        clock.start();
        entry.store();
        if (i > 0)   // the first run warms the caches
            ns << clock.nsecsElapsed();
    }
    m_writeReplay = BareEngine::borrow(db.database());
    return {name, ns, {}, 0, true};
}

// A bill of three lines on account for the first sample's member: the
// money window books nothing, so this is the bill's own writing.
OperationTimings ShopBench::accountSave(const QList<Sample> &samples)
{
    DataModule1->ConfirmCode = false;
    TSignMoneyForm w;
    return billSave(QStringLiteral("bill on account save, 3 lines"), w, samples.first().customer, false);
}

// A credit slip of three lines for the first sample's member: besides the
// bill, the site's sold counters and the member's open quantities, in place.
OperationTimings ShopBench::slipSave(const QList<Sample> &samples)
{
    TSIGNForm w;
    return billSave(QStringLiteral("credit slip save, 3 lines"), w, samples.first().customer, false);
}

// Three lines entered in the window as at the counter, the customer by
// the code given, saved by the window's own save step. The bare engine
// writes the same bill under a number of its own.
OperationTimings ShopBench::billSave(const QString &name, TBillFrame &w, const QString &customer, bool paidInFull)
{
    Dataset goods(&DataModule1->db());
    goods.open(QStringLiteral("select good_no, good_costprice from good_master order by good_no"));
    // The gift reminder would wait for a person: it is answered as staff
    // answer it. Any other box stops the benchmark with its text.
    struct Answering
    {
        Dialogs::Handler previous = Dialogs::setHandler([](const Dialogs::Request &r) -> Dialogs::Answer {
            if (r.kind != Dialogs::Kind::Information)
                throw DbError(r.text);
            return {};
        });
        ~Answering() { Dialogs::setHandler(previous); }
    } answering;
    w.show();
    OperationTimings t = windowSave(
        name, w,
        [&](int i) {
            w.RzBitBtn7Click();   // nothing while a new bill is open
            w.RzDBButtonEdit1->setText(customer);
            w.RzDBButtonEdit1Exit();
            Money total;
            for (int line = 0; line < 3; ++line) {
                goods.setRecNo(PickupEntry::billGoods(i)[line] % std::min(goods.recordCount(), PickupEntry::Popular));
                const Money price = goods.asMoney(QStringLiteral("good_costprice"));
                const Money amount = Money::fromUnits(price.units() * 2);
                w.ADOQuery2->append();
                w.ADOQuery2->setValue(QStringLiteral("out_s_good_no"), goods.asString(QStringLiteral("good_no")));
                w.ADOQuery2->setValue(QStringLiteral("out_s_num"), 2.0);
                w.ADOQuery2->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(price));
                w.ADOQuery2->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(amount));
                w.ADOQuery2->post();
                total += amount;
            }
            w.ADOQuery1->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(total));
            if (paidInFull)
                w.ADOQuery1->setValue(QStringLiteral("out_s_thispaid"), QVariant::fromValue(total));
        });
    w.hide();
    return t;
}

// A sorted pick-up of three lines for a member, found by its order's
// number in the window and saved by the window's own save: the sorting
// bill turned in place, re-priced and booked as a sale. Each run sorts an
// order of its own first, untimed; the bare engine turns a sorting bill
// of its own, sorted alike, under the number with "R": a bill missing
// there would spare it the turning's writes.
OperationTimings ShopBench::sortedPickupSave(const QList<Sample> &samples)
{
    Connection &db = DataModule1->db();
    Dataset goods(&db);
    goods.open(QStringLiteral("select good_no from good_master order by good_no"));
    DataModule1->UseCashBox = false;
    THandleCheckForm w;
    w.show();
    // Numbers of their own on every run of the benchmark against the same
    // shop: a round of a few operations can take less than a second.
    const QString series = QStringLiteral("SB%1N").arg(QDateTime::currentMSecsSinceEpoch() % 10000000000LL);
    OperationTimings t = windowSave(
        QStringLiteral("sorted pick-up save, 3 lines"), w,
        [&](int i) {
            const QString order = series + QString::number(i);
            const QString sorted = order + QStringLiteral("H");
            const QString customer = samples[i % samples.size()].customer;
            const QDateTime now = DataModule1->GetServerTime();
            auto bill = [&](const QString &no, const QString &kind, const QVariant &orderNo) {
                db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_type, out_s_cust_no, out_s_time, "
                                       "[Position], out_s_amount, out_s_paid, out_s_thispaid, out_s_unpaid, "
                                       "out_s_prepaid_no, HandleTime) values (?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?)"),
                        {no, kind, customer, now, DataModule1->Position, orderNo, now});
            };
            bill(order, QStringLiteral("预收"), QVariant());
            for (const QString &no : {sorted, sorted + QStringLiteral("R")}) {
                bill(no, QStringLiteral("待取"), order);
                const QList<int> places = PickupEntry::billGoods(no == sorted ? i : replayBill(i));
                for (int line = 0; line < 3; ++line) {
                    goods.setRecNo(places[line] % std::min(goods.recordCount(), PickupEntry::Popular));
                    db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, "
                                           "out_s_num, out_s_discount, out_s_price, out_s_amount) "
                                           "values (?, ?, ?, 2, 1, 0, 0)"),
                            {no, QStringLiteral("0000%1").arg(line + 1), goods.asString(QStringLiteral("good_no"))});
                }
                BillBooking::book(db, no, BookingProfile::Nothing);
            }
            w.RzBitBtn7Click();
            w.OrderNoBox->setText(order);
            w.OrderNoBox->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(w.OrderNoBox, &enter);
            if (w.ADOQuery1->isEmpty())
                throw DbError(QStringLiteral("the sorted pick-up did not find %1").arg(sorted));
        });
    w.hide();
    return t;
}

// A bill entered untimed by the step, then saved by its window's own
// save, timed; the bare engine writes the same bill under a number of its own.
OperationTimings ShopBench::windowSave(const QString &name, TBillFrame &w, const std::function<void(int)> &enter)
{
    QString billNo;
    StoredShown shown(w);
    OperationTimings t = measure(
        name,
        [&](int i) {
            shown.show();
            enter(i);
        },
        [&](Script script, int i) { return replayGoods(substitute(script, billNo, billNo + QStringLiteral("R")), i); },
        [&](int i) {
            QString failure;
            if (!w.storeEntered(&failure))
                throw DbError(failure);
            billNo = w.ADOQuery1->asString(QStringLiteral("out_s_no"));
            shown.stored(i);
        });
    shown.show();
    return t;
}

// Spoiled prints of three lines entered in their window and saved by its
// own save: a number of the workshop sequence, the lines, the counters.
OperationTimings ShopBench::spoiledSave()
{
    Dataset goods(&DataModule1->db());
    goods.open(QStringLiteral("select good_no from good_master order by good_no"));
    TBadForm w;
    w.show();
    OperationTimings t = windowSave(
        QStringLiteral("spoiled-print save, 3 lines"), w,
        [&](int i) {
            w.RzBitBtn7Click();
            for (int line = 0; line < 3; ++line) {
                goods.setRecNo(PickupEntry::billGoods(i)[line] % std::min(goods.recordCount(), PickupEntry::Popular));
                w.ADOQuery2->append();
                w.ADOQuery2->setValue(QStringLiteral("out_s_good_no"), goods.asString(QStringLiteral("good_no")));
                w.ADOQuery2->setValue(QStringLiteral("out_s_num"), 1.5);
                w.ADOQuery2->post();
            }
        });
    w.hide();
    return t;
}
