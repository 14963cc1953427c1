#pragma once

#include "masterdata/MasterWindow.h"

class Connection;

// The member's points totals follow his payments: what a payment pays is
// added to PayScore and taken off LeftScore. No limit: LeftScore may go below
// zero, and a number that names no customer moves nothing.
namespace PointsPayment {
void pay(Connection &db, const QString &customerNo, int points);
}

// "积分支付": members pay with their points. Every save and delete moves the
// member's totals in the transaction that writes the row.
class TPayScoreForm : public MasterWindow
{
    Q_OBJECT
public:
    explicit TPayScoreForm(QWidget *parent = nullptr);
    ~TPayScoreForm() override;

    // TabSheet1, in tab order
    DBButtonEdit *RzDBButtonEdit1;   // 权益人编号 CustomerNo, with its find button
    QLineEdit *DBEdit3;              // the member's name, looked up
    DBEdit *DBEdit1;                 // 支付积分 PayScore
    DBEdit *DBEdit2;                 // 备注 Memo

public slots:
    void RzDBButtonEdit1ButtonClick();

protected:
    void setDefaults() override;
    QWidget *firstField() const override { return RzDBButtonEdit1; }
    QWidget *keyField() const override { return RzDBButtonEdit1; }
    QList<Required> requiredFields() const override;
    void writeRecord() override;
    QString saveFailureMessage(const QString &error) const override;
    void beforeDelete(const QString &key) override;
    QString deleteFailureMessage(const QString &error) const override;
};

extern TPayScoreForm *PayScoreForm;
