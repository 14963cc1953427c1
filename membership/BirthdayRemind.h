#pragma once

#include <QDateTime>

#include "core/ListForm.h"

class Connection;
class QTabWidget;

namespace BirthdayList {
// The customers whose birthday this year falls before now + days, with every
// column: no lower bound, so birthdays earlier in the year are listed too. A
// 29 February birthday falls on 28 February in a year without that day.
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
