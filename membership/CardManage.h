#pragma once

#include <QString>

#include "platform/ui/WindowBase.h"

class Connection;
class Dataset;
class DBEdit;
class QTabWidget;
class QToolButton;

// A member's card replaced: a new card number and perhaps a new customer
// number. Everything that names the customer follows the new number, and
// everything that names his card (the one-number card ranges, their holders,
// the bills earned on it) follows the new card, in the transaction that
// writes the change's log row. The walk-in customer is never changed.
namespace CardChange {

// The customer holding the card; empty when nobody does.
QString ownerOfCard(Connection &db, const QString &cardNo);
bool customerExists(Connection &db, const QString &customerNo);
// Whether a customer other than the one changing has the number.
bool numberTakenByOther(Connection &db, const QString &customerNo, const QString &changingCustomer);
// Whether a customer other than the one changing holds the card.
bool cardTakenByOther(Connection &db, const QString &cardNo, const QString &changingCustomer);
// The customer o becomes n with card c; the log row being entered is numbered
// and posted. One transaction: throws DbError and leaves everything as it was.
void apply(Connection &db, const QString &oldNo, const QString &newNo, const QString &newCard, Dataset &log);

}

// "卡片管理": the card change and its log.
class TCardManageForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TCardManageForm(QWidget *parent = nullptr);
    ~TCardManageForm() override;

    QTabWidget *RzPageControl1;
    // TabSheet1: 换卡管理, bound to ADOQuery1
    QWidget *TabSheet1;
    DBEdit *DBEdit1;             // 原客户编号 Cust_No_S
    DBEdit *DBEdit2;             // 原客户卡号 Card_No_S, masked
    DBEdit *DBEdit3;             // 现客户编号 Cust_No_D
    DBEdit *DBEdit4;             // 现客户卡号 Card_No_D, masked
    DBEdit *DBEdit5;             // 经手人 HandleNo
    DBEdit *DBEdit6;             // 更换时间 Change_Time
    QToolButton *SpeedButton1;   // 更改
    Dataset *ADOQuery1;          // the log, only appended to

public slots:
    void ADOQuery1NewRecord();
    void DBEdit2KeyPress();
    void SpeedButton1Click();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Unless a record is being entered, a new one.
    void beginRecord();
};

extern TCardManageForm *CardManageForm;
