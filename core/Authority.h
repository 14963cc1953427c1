#pragma once

#include "platform/ui/GlobalInstance.h"
#include "platform/ui/WindowBase.h"

class QSplitter;
class QToolButton;
class QTreeWidget;

class TAuthorityForm;
extern TAuthorityForm *AuthorityForm;

// The rights window: the staff on the left, the menu objects as a check tree
// on the right; "设置" stores the chosen employee's marks.
class TAuthorityForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TAuthorityForm(QWidget *parent = nullptr);

    // The toolbar
    QToolButton *SpeedButton1;     // 设置
    QToolButton *SpeedButton2;     // 退出
    QSplitter *RzSplitter1;
    QTreeWidget *RzCheckTreePP;    // the staff, read only
    QTreeWidget *RzCheckTreeObj;   // the menu objects, checkable

    // The code of the employee chosen in the staff tree; empty for none.
    QString selectedLogin() const;

public slots:
    void RzCheckTreePPChange();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void FormShow() override;

private:
    GlobalInstance<TAuthorityForm> m_instance{AuthorityForm, this};
};
