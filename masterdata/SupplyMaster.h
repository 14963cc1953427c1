#pragma once

#include "platform/ui/GlobalInstance.h"
#include "MasterWindow.h"

class TSupplyMaster_FM;
extern TSupplyMaster_FM *SupplyMaster_FM;

// The supplier window "供货商资料": the suppliers that goods receipts name.
// It opens ready for a new supplier.
class TSupplyMaster_FM : public MasterWindow
{
    Q_OBJECT
public:
    explicit TSupplyMaster_FM(QWidget *parent = nullptr);

    // TabSheet1, in tab order
    DBEdit *DBEdit1;      // 供货商编码 supp_no, the key
    DBEdit *DBEdit2;      // 供货商名字 supp_name
    DBEdit *DBEdit3;      // 联系人 supp_linker
    DBEdit *DBEdit4;      // 工商注册号 supp_firm_no
    DBEdit *DBEdit5;      // 联系地址 supp_address
    DBEdit *DBEdit6;      // 联系电话 supp_phone
    DBEdit *DBEdit7;      // 传真 supp_fax
    DBEdit *DBEdit8;      // 移动电话 supp_mobile

protected:
    void setDefaults() override;
    QWidget *firstField() const override { return DBEdit1; }
    QWidget *keyField() const override { return DBEdit1; }
    QList<Required> requiredFields() const override;
    void fillOptional() override;

private:
    GlobalInstance<TSupplyMaster_FM> m_instance{SupplyMaster_FM, this};
};
