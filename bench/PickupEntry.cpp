/*
 * Drives bill windows by calling their own handlers and filling their datasets, so that a save
 * runs the window's own code. Entering picks goods by place, starts a bill, adds the lines, then
 * sets the totals; storing comes after that. The dialog handler collects unexpected boxes in
 * m_unexpected, which store() and save() turn into exceptions, while the static steps do not look
 * at it.
 */
#include "PickupEntry.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"

// An empty goods list throws before the dialog handler is installed: the destructor that restores
// the previous one does not run after a throwing constructor.
PickupEntry::PickupEntry(Connection &db) : m_goods(&db)
{
    m_goods.open(QStringLiteral("select good_no, good_costprice from good_master order by good_no"));
    if (m_goods.isEmpty())
        throw DbError(QStringLiteral("the shop has no goods to sell"));
    // The card password prompt and the cash drawer would wait for a person.
    DataModule1->ConfirmCode = false;
    DataModule1->UseCashBox = false;
    m_previous = Dialogs::setHandler([this](const Dialogs::Request &r) {
        if (!r.text.startsWith(QStringLiteral("该客户累计消费已超：")))
            m_unexpected << r.text;
        return Dialogs::Answer{};
    });
    window.show();
}

PickupEntry::~PickupEntry()
{
    window.hide();
    Dialogs::setHandler(m_previous);
}

QString PickupEntry::cardOf(Connection &db, const QString &customer)
{
    return db.scalar(QStringLiteral("select c.card_no from customer_master c join ScoreCard s on "
                                    "s.CardStartNo = c.card_no and s.CardEndNo = c.card_no where c.cust_no = ?"),
                     {customer})
        .toString();
}

QList<int> PickupEntry::billGoods(int bill)
{
    // Neighbours in the list share their index pages, which a small shop's
    // tables hold in a few: three neighbouring lines would time a save that
    // writes fewer pages than the shop's bills do. Bills apart by less than
    // a hundred and sixty-six take no item twice.
    static const std::vector<int> order = [] {
        std::vector<int> places(Popular);
        std::iota(places.begin(), places.end(), 0);
        std::shuffle(places.begin(), places.end(), std::mt19937(20261215u));
        return places;
    }();
    // Popular is 500, so the modulus is 498: bill 165 takes places 495 to 497 of the shuffled
    // order, and bill 166 starts again at 0.
    const int at = (3 * bill) % (Popular - Popular % 3);
    return {order[size_t(at)], order[size_t(at + 1)], order[size_t(at + 2)]};
}

void PickupEntry::enter(const QString &card, const QList<int> &goods)
{
    enterOn(window, m_goods, card, goods, true);
}

void PickupEntry::enterOn(TBillFrame &w, Dataset &goods, const QString &customer, const QList<int> &places,
                          bool paidInFull)
{
    QList<Line> lines;
    for (const int place : places) {
        // On a shop with fewer goods than Popular the place wraps: with 120 goods, place 250
        // becomes 10.
        goods.setRecNo(place % std::min(goods.recordCount(), Popular));
        lines << Line{goods.asString(QStringLiteral("good_no")), 2.0, goods.asMoney(QStringLiteral("good_costprice"))};
    }
    startOn(w, customer);
    enterLinesOn(w, lines, paidInFull);
}

void PickupEntry::startOn(TBillFrame &w, const QString &customer)
{
    w.RzBitBtn7Click();   // nothing while a new bill is open
    w.RzDBButtonEdit1->setText(customer);
    // Setting the text moves no focus, so the exit handler is called by hand.
    w.RzDBButtonEdit1Exit();
}

void PickupEntry::enterLinesOn(TBillFrame &w, const QList<Line> &lines, bool paidInFull)
{
    Money total;
    for (const Line &line : lines) {
        const Money amount = line.price * line.num;
        Dataset *rows = w.ADOQuery2;
        rows->append();
        rows->setValue(QStringLiteral("out_s_good_no"), line.goods);
        rows->setValue(QStringLiteral("out_s_num"), line.num);
        rows->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(line.price));
        rows->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(amount));
        rows->post();
        total += amount;
    }
    // The sum goes on the bill itself; without paidInFull the paid amount is left as the window
    // has it.
    w.ADOQuery1->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(total));
    if (paidInFull)
        w.ADOQuery1->setValue(QStringLiteral("out_s_thispaid"), QVariant::fromValue(total));
}

QString PickupEntry::storeOn(TBillFrame &w)
{
    QString failure;
    if (!w.storeEntered(&failure))
        throw DbError(failure);
    const QString billNo = w.ADOQuery1->asString(QStringLiteral("out_s_no"));
    w.showStored();
    return billNo;
}

QString PickupEntry::save()
{
    const QString billNo = store();
    window.showStored();
    // A box raised by showStored() throws too, though the bill is already stored by then.
    if (!m_unexpected.isEmpty())
        throw DbError(m_unexpected.join(QLatin1Char('\n')));
    return billNo;
}

QString PickupEntry::store()
{
    QString failure;
    // A box raised during entry stops the save before storeEntered is called; one raised inside
    // storeEntered fails it afterwards. The boxes' texts replace the window's own failure text.
    const bool stored = m_unexpected.isEmpty() && window.storeEntered(&failure);
    if (!m_unexpected.isEmpty())
        failure = m_unexpected.join(QLatin1Char('\n'));
    // Emptied before the throw, so that this bill's boxes do not fail the next one.
    m_unexpected.clear();
    if (!stored || !failure.isEmpty())
        throw DbError(failure);
    return window.ADOQuery1->asString(QStringLiteral("out_s_no"));
}
