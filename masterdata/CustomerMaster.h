#pragma once

#include "platform/ui/GlobalInstance.h"
#include "MasterWindow.h"

class TCustomerMaster_FM;
extern TCustomerMaster_FM *CustomerMaster_FM;

// The customer window "客户资料": the customer record with its photo, its
// member class and its card password.
class TCustomerMaster_FM : public MasterWindow
{
    Q_OBJECT
public:
    explicit TCustomerMaster_FM(QWidget *parent = nullptr);

    // TabSheet1, in tab order
    DBEdit *DBEdit2;              // 卡内编码 card_no, shown as "*"
    DBEdit *DBEdit1;              // 客户编码 cust_no, the key
    DBEdit *DBEdit3;              // 客户名字 cust_name
    DBComboBox *DBComboBox1;      // 会员类别 cust_club_name
    DBEdit *DBEdit4;              // 身份证号码 cust_id
    DBComboBox *DBComboBox2;      // 性别 cust_mender
    DBEdit *DBEdit5;              // 联系地址 cust_address
    DBEdit *DBEdit6;              // 联系电话 cust_phone
    DBDateEdit *DBDateEdit1;      // 生日 cust_birthday
    DBEdit *DBEdit7;              // 移动电话 cust_mobile
    QLineEdit *DBEdit8;           // 客户密码: typed in clear, stored as a salted hash, never shown
    DBEdit *DBEdit9;              // 额度 rate
    DBRadioGroup *DBRadioGroup1;  // 卡号状态 card_state: 正常, 禁用
    PictureBox *Image1;           // 照片
    QToolButton *SpeedButton8;    // 添加图片
    QToolButton *SpeedButton9;    // 清除图片
    DBEdit *DBEdit10;             // OICQ号码 OICQ
    DBEdit *DBEdit11;             // 电子邮箱 EMAIL
    DBEdit *DBEdit12;             // 备注 CustMemo
    DBComboBox *DBComboBox3;      // 卡类型 card_type (hidden)
    // TabSheet2
    QLabel *Label19;              // 客户数量：
    QString PhotoFile;            // a picture chosen for the record, stored by the next save

public slots:
    void SpeedButton8Click();
    void SpeedButton9Click();

protected:
    void FormShow() override;
    void setDefaults() override;
    QWidget *firstField() const override { return DBEdit2; }
    QWidget *keyField() const override { return DBEdit1; }
    QList<Required> requiredFields() const override;
    bool recordAccepted() override;
    void fillOptional() override;
    bool afterWrite() override;
    void afterQuery() override;
    void recordShown() override;

private:
    void buildTabSheet1();
    void buildGrid();
    // The class box offers the classes members hold that have no blank.
    void offerClasses();

private:
    GlobalInstance<TCustomerMaster_FM> m_instance{CustomerMaster_FM, this};
};


// The customer's photo as stored: a first byte "B" is a Windows bitmap,
// anything else a JPEG; two bytes or fewer are no picture.
const char *storedPictureFormat(const QByteArray &bytes);
