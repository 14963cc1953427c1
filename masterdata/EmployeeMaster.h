#pragma once

#include "platform/ui/GlobalInstance.h"
#include "MasterWindow.h"

class TEmployeeMaster_FM;
extern TEmployeeMaster_FM *EmployeeMaster_FM;

// The employee window "员工资料": the shop's staff, who are also the
// program's operators. Login passwords and the place in the staff tree are
// kept by the password and rights windows, never here.
class TEmployeeMaster_FM : public MasterWindow
{
    Q_OBJECT
public:
    explicit TEmployeeMaster_FM(QWidget *parent = nullptr);

    // TabSheet1, in tab order
    DBEdit *DBEdit1;            // 职员编码 empl_no, the key
    DBEdit *DBEdit2;            // 职员名字 empl_name
    DBComboBox *DBComboBox1;    // 性别 empl_mender
    DBEdit *DBEdit3;            // 身份证号码 empl_id
    DBEdit *DBEdit4;            // 联系电话 empl_phone
    DBEdit *DBEdit5;            // 联系地址 empl_address
    DBEdit *DBEdit6;            // 移动电话 empl_mobile
    DBDateEdit *DBDateEdit1;    // 生日 empl_birthday; Enter saves

protected:
    bool windowKey(QKeyEvent *event) override;
    void setDefaults() override;
    QWidget *firstField() const override { return DBEdit1; }
    QWidget *keyField() const override { return DBEdit1; }
    QList<Required> requiredFields() const override;
    QString deleteRefusal(const QString &key) override;
    void beforeDelete(const QString &key) override;

private:
    GlobalInstance<TEmployeeMaster_FM> m_instance{EmployeeMaster_FM, this};
};
