#pragma once

#include <QList>
#include <QString>

#include "counter/OutStockFront.h"
#include "platform/db/Dataset.h"
#include "platform/db/Money.h"
#include "platform/ui/Dialogs.h"

class Connection;

// A direct pick-up window worked as at the counter: a member's points card,
// three lines of goods, the amount paid in full, saved by the window's own
// save. The data module must be started; the window is shown offscreen.
// The gift reminder a member's bill may raise is answered as the operator
// does; any other box fails the save that follows it.
class PickupEntry
{
public:
    explicit PickupEntry(Connection &db);
    ~PickupEntry();

    // The single-number points card a member holds; empty when he has none.
    static QString cardOf(Connection &db, const QString &customer);

    // The popular items: the first of the goods list, as the generated
    // shop's bills sell them most.
    static constexpr int Popular = 500;
    // The places in the goods list of a timed bill's three lines: popular
    // items spread over the list as the generated shop's bills take them,
    // the same for bill n on every shop.
    static QList<int> billGoods(int bill);

    // A new bill for the card's holder with the goods items at these places
    // of the goods list (among the popular items, so that every run
    // chooses among the same).
    void enter(const QString &card, const QList<int> &goods);
    // Throws the save's failure; returns the bill's number.
    QString save();
    // The save's first half (TBillFrame::storeEntered): the window shows the
    // stored bill at its showStored().
    QString store();

    // Three lines of the goods at these places entered in any bill window
    // for the customer (code or card) as at the counter; paid in full or
    // left owing, as the window's kind has it. A new bill is started first.
    static void enterOn(TBillFrame &w, Dataset &goods, const QString &customer, const QList<int> &places,
                        bool paidInFull);
    // A bill line as the clerk types it: the goods code, the quantity and
    // the price, the amount their product.
    struct Line
    {
        QString goods;
        double num = 0;
        Money price;
    };
    // The two steps of enterOn: a new bill started for the customer, then
    // these lines entered and the amount paid or left owing.
    static void startOn(TBillFrame &w, const QString &customer);
    static void enterLinesOn(TBillFrame &w, const QList<Line> &lines, bool paidInFull);
    // The window's own save step; throws its failure, returns the bill's number.
    static QString storeOn(TBillFrame &w);
    Dataset &goods() { return m_goods; }

    TOutStockFront_FM window;

private:
    Dataset m_goods;
    Dialogs::Handler m_previous;
    QStringList m_unexpected;
};
