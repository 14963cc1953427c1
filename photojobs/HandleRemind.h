#pragma once

#include "core/ListForm.h"
#include "platform/ui/GlobalInstance.h"

class QTabWidget;
class QToolButton;
class THandleRemindForm;
extern THandleRemindForm *HandleRemindForm;

// "整理提醒": the open prepaid orders not sorted yet whose ready time is past
// or within the reminder's days (the ZLRemind setting). It writes nothing; a
// double click sorts the order of the row.
class THandleRemindForm : public ListForm
{
    Q_OBJECT
public:
    explicit THandleRemindForm(QWidget *parent = nullptr);

    QToolButton *SpeedButton1;   // 刷新
    QTabWidget *PageControl1;
    DataGrid *dxDBGrid2;         // the list, grouped as the operator chooses
    Dataset *ADOQuery1;

public slots:
    void SpeedButton1Click();
    void dxDBGrid2DblClick();

protected:
    // Enter on a row sorts its order as the double click does.
    bool windowKey(QKeyEvent *event) override;
    // A double click on a list without rows opens the sorting window empty.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GlobalInstance<THandleRemindForm> m_instance{HandleRemindForm, this};
};
