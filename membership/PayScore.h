#pragma once

#include "masterdata/MasterWindow.h"

class Connection;

// The member's points totals follow his payments: what a payment pays is
// added to PayScore and taken off LeftScore. A member pays no more than the
// points he has left as stored when the payment is written; a number that
// names no customer moves nothing.
namespace PointsPayment {
// False, and nothing moved, when the member has fewer points left than the
// payment takes. Points given back (a payment below zero) always move.
bool pay(Connection &db, const QString &customerNo, int points);
// The points the member has left, as stored.
double pointsLeft(Connection &db, const QString &customerNo);
// Gives every member back the points his payments took, as their clearing
// does before the payments go: what is left is what the rebuild counts.
void takeBackAll(Connection &db);
// Deletes the payments of every member but the walk-in, as the clearing of
// the members does: left behind, the rebuild would count them against a
// member entered later under the same code, who never spent them.
void forgetMembersPayments(Connection &db);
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
    QString deleteRefusal(const QString &key) override;
    QString deleteFailureMessage(const QString &error) const override;

private:
    // Why the last write was refused, told in place of a database failure.
    QString m_refusal;
};

extern TPayScoreForm *PayScoreForm;
