#pragma once

#include <QDateTime>

#include "core/ListForm.h"

class Connection;
class QTabWidget;

namespace BirthdayList {
// The customers whose birthday comes from today up to `days` days ahead, both
// days included and across the year's end, with every column. A 29 February
// birthday falls on 28 February in a year without that day.
void open(Dataset &list, const QDateTime &now, int days);
}

// "生日提醒": shown once per run after the first good login when reminders
// are on; no menu key opens it.
class TBirthdayRemindForm : public ListForm
{
    Q_OBJECT
public:
    explicit TBirthdayRemindForm(QWidget *parent = nullptr);
    ~TBirthdayRemindForm() override;

    QTabWidget *PageControl1;
    DataGrid *dxDBGrid1;     // the list, sorted by birthday; the operator may group it
    Dataset *ADOQuery1;

protected:
    void FormShow() override;
};

extern TBirthdayRemindForm *BirthdayRemindForm;
