#pragma once

#include "BillFrame.h"
#include "platform/ui/GlobalInstance.h"

// A header-only bill that puts money on a member's stored balance: the
// amount raises his payments and his balance, and the bill carries minus the
// amount as unpaid. The top-up and the bonus credit are this one window with
// their differences as parameters.
class TMoneyInFront : public TBillFrame
{
    Q_OBJECT
public:
    // The frame's paid-now and unpaid fields under this window's names.
    DBEdit *const DBEdit9;    // 本单收取金额 / 本单优惠金额
    DBEdit *const DBEdit3;    // 本单欠收金额
    QLineEdit *RzEdit3;       // 本期余额

protected:
    enum class ReadyTime {
        BillTime,    // the bill's own time
        OwnRead,     // a read of the server time of its own
    };
    // What the twins differ in besides their rules.
    struct Differences
    {
        QString amountCaption;
        bool unpaidShown;
        ReadyTime readyTime;
    };
    TMoneyInFront(const BillRules &rules, const Differences &differences, QWidget *parent);

    void FormShow() override;
    void newBillDefaults() override;
    void moneyShown(const BillMoneyFigures &figures) override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::named(); }

private:
    ReadyTime m_readyTime;
};

class TOutStockFrontGet_FM;
extern TOutStockFrontGet_FM *OutStockFrontGet_FM;

// "充值业务": the member pays money into his stored balance.
class TOutStockFrontGet_FM : public TMoneyInFront
{
    Q_OBJECT
public:
    explicit TOutStockFrontGet_FM(QWidget *parent = nullptr);
    static const BillRules rules;

private:
    GlobalInstance<TOutStockFrontGet_FM> m_instance{OutStockFrontGet_FM, this};
};

class TOutStockFrontGetSendForm;
extern TOutStockFrontGetSendForm *OutStockFrontGetSendForm;

// "赠送金额": the shop credits a free amount to the member, booked as a top-up is.
class TOutStockFrontGetSendForm : public TMoneyInFront
{
    Q_OBJECT
public:
    explicit TOutStockFrontGetSendForm(QWidget *parent = nullptr);
    static const BillRules rules;

private:
    GlobalInstance<TOutStockFrontGetSendForm> m_instance{OutStockFrontGetSendForm, this};
};
