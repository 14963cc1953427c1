#pragma once

#include <QGroupBox>
#include <functional>

#include "platform/db/Money.h"

class Connection;
class TBillFrame;
class Dataset;
class QLabel;
class QLineEdit;

// "预收单据信息": the prepaid order a pick-up or a sorting continues, shown
// read-only over its own dataset, with the box its number is typed into and
// the customer's name and balance boxes of the bill window beside it.
class PrepaidOrderGroup : public QGroupBox
{
    Q_OBJECT
public:
    // The captions the windows give the number, the ready time and the deposit.
    struct Captions
    {
        QString number, readyTime, deposit;
    };
    PrepaidOrderGroup(Connection &db, QLineEdit *customerName, QLineEdit *balance, const Captions &captions,
                      QWidget *parent);

    QLineEdit *OrderNoBox;   // the order's number is typed here
    QLabel *Label15;         // the member class + "客户"
    Dataset *ADOQuery3;      // the order

    // Empty, waiting for a number.
    void clear();
    // Shows the order of that number.
    void showOrder(const QString &orderNo);

    // Appends the order's work to the bill's lines: each roll posted, priced
    // by the function when there is one, then the line of its prints left
    // open in the grid's goods column. False when the order asks for no prints.
    static bool appendWork(TBillFrame &bill, const QString &orderNo,
                           const std::function<Money(const QString &goods)> &price = {});
};
