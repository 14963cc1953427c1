#pragma once

#include "platform/ui/GlobalInstance.h"
#include "MasterWindow.h"

class TGoodMaster_FM;
extern TGoodMaster_FM *GoodMaster_FM;

// The goods window "商品资料": every item and service the shop sells, with
// the list price the counter charges.
class TGoodMaster_FM : public MasterWindow
{
    Q_OBJECT
public:
    explicit TGoodMaster_FM(QWidget *parent = nullptr);

    // TabSheet1, in tab order
    DBEdit *DBEdit1;            // 商品编码 good_no, the key
    DBEdit *DBEdit2;            // 商品条码 good_tm
    DBEdit *DBEdit3;            // 商品名字 good_name
    DBEdit *DBEdit4;            // 规格型号 good_special
    DBEdit *DBEdit5;            // 成本/定价 good_costprice
    DBComboBox *DBComboBox1;    // 单位 good_unit
    DBComboBox *DBComboBox2;    // 商品类型 good_type
    DBComboBox *DBComboBox3;    // 分组类别 good_brand

public slots:
    void FormCreate() override;

protected:
    void setDefaults() override;
    QWidget *firstField() const override { return DBEdit1; }
    QWidget *keyField() const override { return DBEdit1; }
    QList<Required> requiredFields() const override;
    void fillOptional() override;
    void beforeDelete(const QString &key) override;
    void writeRecord() override;

private:
    GlobalInstance<TGoodMaster_FM> m_instance{GoodMaster_FM, this};
};
