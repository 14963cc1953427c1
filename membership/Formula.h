#pragma once

#include "masterdata/MasterWindow.h"
#include "platform/ui/GlobalInstance.h"

class TFormulaForm;
extern TFormulaForm *FormulaForm;

// "积分公式": per goods and card type, the formula that works out the points
// of a bill line.
class TFormulaForm : public MasterWindow
{
    Q_OBJECT
public:
    explicit TFormulaForm(QWidget *parent = nullptr);

    // TabSheet1, in tab order
    DBComboBox *DBComboBox3;         // 类型 CardType, only the card types there are
    DBButtonEdit *RzDBButtonEdit1;   // 商品编号 GoodsNo, with its find button
    QLineEdit *DBEdit1;              // the goods name, looked up
    DBEdit *DBEdit2;                 // 积分公式 Formula

public slots:
    void FormCreate() override;
    void RzDBButtonEdit1ButtonClick();

protected:
    QWidget *firstField() const override { return DBComboBox3; }
    QWidget *keyField() const override { return DBComboBox3; }
    QList<Required> requiredFields() const override;
    bool recordAccepted() override;

private:
    GlobalInstance<TFormulaForm> m_instance{FormulaForm, this};
};
