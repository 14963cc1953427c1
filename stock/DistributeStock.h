#pragma once

#include "StockBillFrame.h"
#include "platform/ui/GlobalInstance.h"

class TDistributeStockForm;
extern TDistributeStockForm *DistributeStockForm;

// "调拨管理": goods moved from this site (调出位置) to another (调入位置). A
// transfer is a "调入" receipt at the receiving site and a "调出" bill at the
// sending site, each naming the other, saved and deleted together.
class TDistributeStockForm : public TStockBillFrame
{
    Q_OBJECT
public:
    explicit TDistributeStockForm(QWidget *parent = nullptr);

    static const StockBillRules rules;

protected:
    QString refusal() override;
    void beforeHeader(Connection &db, bool first) override;
    void writeBody(Connection &db, const QString &receiptNo, bool first) override;
    void deleteBody(Connection &db, const QString &receiptNo) override;
    void searchFilter(InStockSql::Filter &filter) override;
    void headerShown() override;

private:
    QString m_sendingNo;   // drawn in the first save's transaction
    GlobalInstance<TDistributeStockForm> m_instance{DistributeStockForm, this};
};
