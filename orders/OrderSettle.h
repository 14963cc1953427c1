#pragma once

#include <QToolButton>
#include <functional>

#include "OrderList.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/RadioGroup.h"

class QCheckBox;
class QGridLayout;

// The twin counter windows that settle enlarged orders: F5 lists them, F9
// starts taking the payment of the current one, F10 stores it, F11 prints
// the order's receipt. While an order is being settled the list stays on it,
// so the payment goes to the order it was taken for. A member declares what
// differs: the kind it lists, the row and box the payment is typed in, how
// its settlement is written and what a failed one says.
class TOrderSettleForm : public TOrderListForm
{
    Q_OBJECT
public:
    RadioGroup *RadioGroup3;    // 是否扩片, fixed at 是
    RadioGroup *RadioGroup1;    // 是否结帐, fixed at 否
    QToolButton *RzBitBtn5;     // 查询F5
    QToolButton *RzBitBtn3;     // 收款F9
    QToolButton *RzBitBtn12;    // 保存F10
    QToolButton *RzBitBtn13;    // 打印F11
    QToolButton *RzBitBtn14;    // 退出ESC
    // The current order, on the window's Panel3
    DBEdit *DBEdit1;            // 单据号
    DBEdit *DBEdit2;            // 操作员编码
    DBEdit *DBEdit3;            // 业务时间
    DBEdit *DBEdit4;            // 客户编码
    DBEdit *DBEdit5;            // 取送日期
    DBEdit *DBEdit6;            // 单据总额

    ~TOrderSettleForm() override;

    bool settling() const { return m_settling; }

public slots:
    void RzBitBtn5Click();
    void RzBitBtn3Click();
    void RzBitBtn12Click();
    void RzBitBtn13Click();
    void RzBitBtn14Click() { close(); }
    void dxDBGrid1DblClick();

protected:
    struct Declared
    {
        QString caption, kind, payCaption;
        // Writes the settlement in one transaction; false when the order is
        // no longer open (nothing written).
        bool (*settle)(Connection &, const OrderSql::Settlement &);
        // What a failed save says; empty: the engine's own text.
        QString failureText;
    };
    TOrderSettleForm(const Declared &declared, QWidget *parent);

    OrderSql::ListFilter listFilter() const override;
    void FormShow() override;
    bool windowKey(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The panel the settlement is typed in.
    virtual QWidget *settlingPanel() const = 0;
    // Makes the row the payment is typed into ready for the current order.
    virtual void beginPayment() = 0;
    // Adds what the window takes besides the payment (the staff).
    virtual void completeSettlement(OrderSql::Settlement &) {}
    // The settlement written: the window shows it as stored.
    virtual void settlementStored(const SettlementMoney &money, const QDateTime &time) = 0;
    // Drops a settlement begun and not stored.
    virtual void dropPayment() = 0;

    // The row, column and box the payment is typed in, and 优惠 beside it:
    // leaving the box or ticking takes the payment in whole cents and
    // applies the waiver; what is owed follows every figure typed.
    void setPaymentBox(Dataset *data, const QString &field, DBEdit *box, QCheckBox *waiver);
    // 本单欠收 of the rows the payment is typed in: while it is typed, what
    // the settlement leaves owed; otherwise what `stored` reads from the row.
    void addOwedField(Dataset *data, const std::function<Money(const Dataset &, int)> &stored);
    Money typedPayment() const;
    bool waiverTicked() const;
    void paymentTaken();

    // What the settlement comes to as it stands on screen, from the order as
    // it was stored when the payment began; with the customer's stored
    // balance, his balance after it.
    SettlementMoney money(Money balance = {}) const
    {
        return SettlementMoney::of(m_order, typedPayment(), waiverTicked(), balance);
    }

    void setSettling(bool on);

    // The settlement panels: bill fields with their captions in a grid,
    // shown below the filters; what the cashier cannot change is greyed.
    static QGridLayout *panelGrid(QWidget *panel);
    // The grid of the order's panel with the order's fields, the first four
    // placed in its first row; the window places 取送日期 and 单据总额.
    QGridLayout *orderFields(QWidget *panel);
    static DBEdit *boundEdit(QWidget *panel, Dataset *data, const char *field, bool editable,
                             const char *format = nullptr);
    static void placeField(QGridLayout *grid, const QString &caption, QWidget *box, int row, int column, int span = 1);
    // 优惠 and the waived amount beside it.
    static QWidget *waiverBox(QWidget *panel, QCheckBox *check, DBEdit *amount);
    // The money and time fields of bill rows, as the panels show and take them.
    static void declareBillFields(Dataset *data);
    void addPanel(QWidget *panel);

private:
    void applyMoney();

    const Declared m_declared;
    SettlementMoney::Order m_order;
    Dataset *m_paymentData = nullptr;
    QString m_paymentField;
    DBEdit *m_paymentBox = nullptr;
    QCheckBox *m_waiver = nullptr;
    bool m_settling = false;
    QList<QWidget *> m_panels;
};
