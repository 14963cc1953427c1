#pragma once

#include "masterdata/MasterWindow.h"
#include "platform/ui/GlobalInstance.h"

class TCardPublishForm;
extern TCardPublishForm *CardPublishForm;

// "优惠卡权益": which ranges of discount cards were handed to which customer,
// whose points those cards then earn.
class TCardPublishForm : public MasterWindow
{
    Q_OBJECT
public:
    explicit TCardPublishForm(QWidget *parent = nullptr);

    // TabSheet1, in tab order
    DBEdit *DBEdit1;                 // 号码起止: CardStartNo
    DBEdit *DBEdit2;                 //           CardEndNo
    DBButtonEdit *RzDBButtonEdit1;   // 权益人编号 CustomerNo, with its find button
    QLineEdit *DBEdit3;              // the holder's name, looked up

public slots:
    void RzDBButtonEdit1ButtonClick();

protected:
    void setDefaults() override;
    QWidget *firstField() const override { return DBEdit1; }
    QWidget *keyField() const override { return DBEdit1; }
    QList<Required> requiredFields() const override;

private:
    GlobalInstance<TCardPublishForm> m_instance{CardPublishForm, this};
};
