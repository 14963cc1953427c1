#pragma once

#include "BillList.h"
#include "platform/ui/GlobalInstance.h"

class TSearchForm;
extern TSearchForm *SearchForm;

// "单据检索": finds bills and reprints them.
class TSearchForm : public BillListForm
{
    Q_OBJECT
public:
    explicit TSearchForm(QWidget *parent = nullptr);

    // Opens the search on one bill, with its lines, as the stock ledger does
    // on a double click: the window is created when it is not there yet and
    // shown modally.
    static void ShowBill(const QString &billNo, QWidget *owner = nullptr);

    static const BillListRules rules;

private:
    GlobalInstance<TSearchForm> m_instance{SearchForm, this};
};
