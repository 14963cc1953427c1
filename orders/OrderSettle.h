#pragma once

#include <QToolButton>

#include "OrderList.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/RadioGroup.h"

class QCheckBox;
class QGridLayout;

// The twin counter windows that settle enlarged orders: F5 lists them, F9
// starts taking the payment of the current one, F10 stores it, F11 prints
// the order's receipt. While an order is being settled the list stays on it,
// so the payment goes to the order it was taken for.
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

    bool settling() const { return m_settling; }

public slots:
    void RzBitBtn5Click();
    void RzBitBtn3Click();
    void RzBitBtn12Click();
    void RzBitBtn13Click();
    void RzBitBtn14Click() { close(); }
    void dxDBGrid1DblClick();

protected:
    TOrderSettleForm(const QString &caption, const QString &kind, const QString &payCaption, QWidget *parent);

    OrderSql::ListFilter listFilter() const override;
    void FormShow() override;
    bool windowKey(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    enum class Stored { Yes, Gone, Failed };
    // The panel the settlement is typed in.
    virtual QWidget *settlingPanel() const = 0;
    // The payment proposed for the current order.
    virtual void beginPayment() = 0;
    // Stores the settlement of the current order; Failed has told why.
    virtual Stored storeSettlement() = 0;
    // Drops a settlement begun and not stored.
    virtual void dropPayment() = 0;
    // The payment as typed and whether 优惠 is ticked.
    virtual Money typedPayment() const = 0;
    virtual bool waiverTicked() const = 0;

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
    static DBEdit *boundEdit(QWidget *panel, Dataset *data, const char *field, bool editable,
                             const char *format = nullptr);
    static void placeField(QGridLayout *grid, const QString &caption, QWidget *box, int row, int column, int span = 1);
    // 优惠 and the waived amount beside it.
    static QWidget *waiverBox(QWidget *panel, QCheckBox *check, DBEdit *amount);
    // The money and time fields of bill rows, as the panels show and take them.
    static void declareBillFields(Dataset *data);
    void addPanel(QWidget *panel);

private:
    SettlementMoney::Order m_order;
    const QString m_kind;
    bool m_settling = false;
    QList<QWidget *> m_panels;
};
