#pragma once

#include <optional>

#include "PrepaidOrderGroup.h"
#include "counter/BillFrame.h"
#include "platform/ui/GlobalInstance.h"

class QGroupBox;
class TGetHandleForm;
extern TGetHandleForm *GetHandleForm;

// "待取整理": finished prepaid work sorted into a bill that waits for the
// customer. The open order is found by its number and shown read-only; the
// bill lists its rolls and its prints without prices, names the staff who
// did the work and is saved under the order's number with "H". The order
// is stamped with the sorting time and is no longer open; nothing else is
// booked: the sorted pick-up prices and books the work.
//
// GroupBox1 holds the order with its number box; GroupBox2 "整理后信息" is
// the frame's header panel: 待取单号, 整理时间, the staff boxes 业务员,
// 修片员, 扩片员 (RzDBButtonEdit2, RzDBButtonEdit3, RzDBButtonEdit5) and the memo.
class TGetHandleForm : public TBillFrame
{
    Q_OBJECT
public:
    explicit TGetHandleForm(QWidget *parent = nullptr);

    static const BillRules rules;

    PrepaidOrderGroup *GroupBox1;   // 预收单据信息
    QLineEdit *OrderNoBox;          // 预收单号: the order's number is typed here
    QLabel *Label15;                // the member class + "客户"
    Dataset *ADOQuery3;             // the order
    QGroupBox *GroupBox2;           // 整理后信息

    // The next showing puts this number into the box after New, in place of
    // the preset (the reminder's double click).
    void presetNumber(const QString &orderNo) { m_preset = orderNo; }

protected:
    void FormShow() override;
    void newBillDefaults() override;
    void continuedFound(const Dataset &order) override;
    QString refusal() override;
    void beforeWrite() override;
    ReceiptQuery receiptQuery() const override { return ReceiptQuery::unnamed(); }
    void receiptObjects() override;
    bool enterIn(QWidget *field) override;

private:
    std::optional<QString> m_preset;

    GlobalInstance<TGetHandleForm> m_instance{GetHandleForm, this};
};
