#pragma once

#include <QGroupBox>
#include <QTabWidget>

#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/ui/RadioGroup.h"

class TOutStockFrontPrepaid_FM;
extern TOutStockFrontPrepaid_FM *OutStockFrontPrepaid_FM;

// "预收业务": a prepaid print order. The customer leaves film rolls, names the
// print goods and the requirements and pays a deposit; the bill carries the
// deposit and no lines, and what is ordered goes to PrepaidItem, from which
// the sorting and the pick-up later build their bills. A member's deposit
// goes onto his stored balance.
//
// The rolls are this window's own grid and dataset (DBGrid1 and ADOQuery2 of
// the order window); the frame's line grid stays unused. The deposit box is
// the frame's DBEdit9, bound to out_s_prepaid.
class TOutStockFrontPrepaid_FM : public TBillFrame
{
    Q_OBJECT
public:
    explicit TOutStockFrontPrepaid_FM(QWidget *parent = nullptr);

    static const BillRules rules;

    // group 收卷信息
    QGroupBox *GroupBox1;
    DBGrid *RollGrid;
    Dataset *RollItems;            // PrepaidItem rows, held in memory until the save
    // group 冲洗照片
    QGroupBox *GroupBox2;
    DBButtonEdit *RzButtonEdit1;   // 冲洗编号
    QLineEdit *Edit2;              // the print goods' name and 规格
    // group 其他要求: one tab per requirement type, a radio group on each
    QGroupBox *GroupBox3;
    QTabWidget *RzPageControl1;
    QList<RadioGroup *> RequireGroups;

    qint64 RollCount = 0;

    enum RollColumn { RollGoodsNo = 2, RollName = 3, RollSpecial = 4, RollNum = 5 };

public slots:
    void DBGrid1KeyPress();            // Enter in the roll grid
    void DBGrid1Exit();                // the deposit, when the roll grid is left
    void RzButtonEdit1Change();        // print goods look-up
    void RzButtonEdit1ButtonClick();   // goods look-up dialog
    void RzRadioGroup1Click();         // the memo

protected:
    void newBillDefaults() override;
    QString refusal() override;
    void writeBody(Connection &db, const QString &billNo) override;
    QWidget *paymentField() const override { return DBEdit9; }
    void receiptObjects() override;
    bool memberKey(QKeyEvent *event) override;
    bool finishOwnEntry() override;
    QStringList shownOwn() const override;
    QString ownChangeTold() const override;

private:
    void buildOrderGroups();
    void buildRequirements();
    void orderTabs();
    // Rolls, deposit and memo after a change of the rolls.
    void deposit();
    // The deposit, where a count of rolls it cannot take has the current
    // line's number taken back.
    bool depositOrTakeBack();
    void memo();
    void rollQuantityEntered();
    bool printGoods(const QString &code, QString *nameAndSpecial);
    // The roll line being typed in posted, or dropped when nothing was typed in it.
    void settleRolls();
    void refuseRoll(int row, int column, const QString &text);
    bool m_rollTouched = false;   // the appended roll line was typed in

    GlobalInstance<TOutStockFrontPrepaid_FM> m_instance{OutStockFrontPrepaid_FM, this};
};
