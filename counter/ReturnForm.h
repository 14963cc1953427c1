#pragma once

#include "BillList.h"
#include "platform/ui/GlobalInstance.h"

class TReturnForm;
extern TReturnForm *ReturnForm;

// "退单业务": finds bills, reprints them and voids the current one.
class TReturnForm : public BillListForm
{
    Q_OBJECT
public:
    explicit TReturnForm(QWidget *parent = nullptr);

    QToolButton *RzBitBtn2;   // 退单处理

    static const BillListRules rules;

public slots:
    void RzBitBtn2Click();
    void CheckBox1Click() override;

private:
    GlobalInstance<TReturnForm> m_instance{ReturnForm, this};
};
