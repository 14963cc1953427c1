#pragma once

#include <QComboBox>
#include <QTableWidget>

#include "masterdata/MasterWindow.h"
#include "platform/ui/GlobalInstance.h"

class TPriceSetForm;
extern TPriceSetForm *PriceSetForm;

// "会员定价": all member-class prices of one goods, edited at once. The save
// replaces every row of the goods with the class list shown.
class TPriceSetForm : public MasterWindow
{
    Q_OBJECT
public:
    explicit TPriceSetForm(QWidget *parent = nullptr);

    // TabSheet1, in tab order
    DBButtonEdit *RzDBButtonEdit1;   // 商品编号 GoodsNo, with its find button
    QLineEdit *DBEdit1;              // 商品名称, looked up
    DBEdit *DBEdit7;                 // 操作时间 OperateTime
    DBEdit *DBEdit8;                 // 操作人 Operator
    QTableWidget *ValueListEditor1;  // 会员类别 / 定价; only the prices can be edited
    // TabSheet2
    QComboBox *ComboBox1;            // 客户类别 filter, free text

    // The goods the class list was built for.
    const QString &listGoods() const { return m_listGoods; }

public slots:
    void RzDBButtonEdit1Exit();
    void RzDBButtonEdit1ButtonClick();
    void ADOQuery1AfterScroll();
    // Leaving the goods field builds the class list.
    void DBEdit1Exit() override { RzDBButtonEdit1Exit(); }

protected:
    void setDefaults() override;
    QWidget *firstField() const override { return RzDBButtonEdit1; }
    QWidget *keyField() const override { return RzDBButtonEdit1; }
    QList<Required> requiredFields() const override;
    bool recordAccepted() override;
    void writeRecord() override;
    QString saveFailureMessage(const QString &error) const override;
    QString deleteFailureMessage(const QString &error) const override;
    void addQueryConditions(QString &sql, QVariantList &params) override;
    void recordShown() override { ADOQuery1AfterScroll(); }

private:
    void clearList(const QString &goods);
    void addListRow(const QString &memberClass, const QString &price);
    void addStoredPrices(const QString &goods);
    QString m_listGoods;
    GlobalInstance<TPriceSetForm> m_instance{PriceSetForm, this};
};
