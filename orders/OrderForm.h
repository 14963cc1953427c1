#pragma once

#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TOrderForm;
extern TOrderForm *OrderForm;

// "订单管理": print orders taken at the counter for the production desks.
// One window serves both menu keys: a normal order is paid when it is
// settled, a prepaid one ("预收") takes a deposit now, which the owed field
// shows as credit.
class TOrderForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TOrderForm(QWidget *parent = nullptr);

    static const BillRules rules;

    // The kind New writes, "正常" or "预收"; the deposit and owed fields
    // show only for "预收". Set by the menu key before each showing.
    QString BillType = QStringLiteral("正常");
    void setBillType(const QString &type);

protected:
    void newBillDefaults() override;

private:
    GlobalInstance<TOrderForm> m_instance{OrderForm, this};
};
