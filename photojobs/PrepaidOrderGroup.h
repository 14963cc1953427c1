#pragma once

#include <QGroupBox>

class Connection;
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
};
