#pragma once

#include "masterdata/MasterWindow.h"
#include "platform/ui/GlobalInstance.h"

class TScoreCardForm;
extern TScoreCardForm *ScoreCardForm;

// "优惠卡资料": the ranges of discount-card numbers in circulation, each with
// its card type and validity.
class TScoreCardForm : public MasterWindow
{
    Q_OBJECT
public:
    explicit TScoreCardForm(QWidget *parent = nullptr);

    // TabSheet1, in tab order
    DBEdit *DBEdit1;                       // 号码起止: CardStartNo
    DBEdit *DBEdit2;                       //           CardEndNo
    DBComboBox *DBComboBox3;               // 类型 CardType, a new type is simply typed
    DBDateEdit *RzDBDateTimePicker1;       // 有效起止: StartTime
    DBDateEdit *RzDBDateTimePicker2;       //           EndTime

public slots:
    void FormCreate() override;

protected:
    void setDefaults() override;
    QWidget *firstField() const override { return DBEdit1; }
    QWidget *keyField() const override { return DBEdit1; }
    QList<Required> requiredFields() const override;
    void addQueryConditions(QString &sql, QVariantList &params) override;

private:
    GlobalInstance<TScoreCardForm> m_instance{ScoreCardForm, this};
};
