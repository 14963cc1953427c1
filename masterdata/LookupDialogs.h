#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <memory>

#include "LookupList.h"
#include "platform/ui/GlobalInstance.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/WindowBase.h"

// A modal list to pick one record by typing part of its code or of a second
// column; the caller reads the key of the current row after it closes,
// however it was closed. The list, the filter texts and the current row stay
// as they were between showings.
//
// A shop holds tens of thousands of customers: the list is read a page at a
// time in its sort order, the next page when the operator scrolls to its end,
// and typing queries after a short pause (Enter or leaving the box at once).
class LookupForm : public WindowBase
{
    Q_OBJECT
public:
    // Panel1
    QWidget *Panel1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit2;
    DataGrid *dxDBGrid1;    // the list
    Dataset *ADOQuery1;

    // The key of the current row as text, once the filter typed last has run;
    // empty when the list is.
    QString key();
    const LookupRules &rules() const { return m_rules; }

public slots:
    // Runs the filter of the two boxes now.
    void Edit1Change();
    // Runs a filter still waiting for the pause after typing.
    void filterNow();
    // Enter in the filter boxes of the summary grids walks on to the list.
    void Edit1KeyDown();
    void Edit2KeyDown();
    void DBGrid1DblClick();

protected:
    LookupForm(const LookupRules &rules, QWidget *parent);
    void FormShow() override;
    void hideEvent(QHideEvent *event) override;

private:
    void openList(bool filtered);
    LookupRules m_rules;
    std::unique_ptr<LookupList> m_list;
    QTimer *m_typing;   // the pause after a keystroke
};

class TCustomerSelectForm;
extern TCustomerSelectForm *CustomerSelectForm;

class TCustomerSelectForm : public LookupForm
{
    Q_OBJECT
public:
    explicit TCustomerSelectForm(QWidget *parent = nullptr);
    // The dialog of the run, created by whoever asks first.
    static TCustomerSelectForm *instance();
    // What it lists: read by code that runs its filter without the dialog.
    static LookupRules listRules();

private:
    GlobalInstance<TCustomerSelectForm> m_instance{CustomerSelectForm, this};
};

class TEmployeeSelectForm;
extern TEmployeeSelectForm *EmployeeSelectForm;

class TEmployeeSelectForm : public LookupForm
{
    Q_OBJECT
public:
    explicit TEmployeeSelectForm(QWidget *parent = nullptr);
    static TEmployeeSelectForm *instance();

private:
    GlobalInstance<TEmployeeSelectForm> m_instance{EmployeeSelectForm, this};
};

class TSupplySelectForm;
extern TSupplySelectForm *SupplySelectForm;

class TSupplySelectForm : public LookupForm
{
    Q_OBJECT
public:
    explicit TSupplySelectForm(QWidget *parent = nullptr);
    static TSupplySelectForm *instance();
    DataGrid *DBGrid1;   // a plain read-only grid

private:
    GlobalInstance<TSupplySelectForm> m_instance{SupplySelectForm, this};
};

class TGoodsSelectForm;
extern TGoodsSelectForm *GoodsSelectForm;

class TGoodsSelectForm : public LookupForm
{
    Q_OBJECT
public:
    explicit TGoodsSelectForm(QWidget *parent = nullptr);
    static TGoodsSelectForm *instance();

private:
    GlobalInstance<TGoodsSelectForm> m_instance{GoodsSelectForm, this};
};
