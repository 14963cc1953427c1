#include "SearchForm.h"

#include "core/WindowDispatch.h"
#include "platform/ui/Dialogs.h"

TSearchForm *SearchForm = nullptr;

// The search counts balances one second past a sale, so a bill keeps its own
// amounts whatever part of its second it was written in.
const BillListRules TSearchForm::rules{
    .caption = QStringLiteral("单据检索"),
    .prepaidCaption = "原预收款单号",
    .operatorFilter = true,
    .toNextMidnight = false,
    .siteColumn = true,
    .scoreColumn = true,
    .linesOfFirstBill = true,
    .reprint = {.query = ReceiptQuery::named(true), .saleSecondsLater = 1},
};

TSearchForm::TSearchForm(QWidget *parent) : BillListForm(rules, parent) {}

void TSearchForm::ShowBill(const QString &billNo, QWidget *owner)
{
    windowOf(SearchForm).window(owner);
    const SqlQuery q = BillSearchSql::oneBill(billNo);
    if (SearchForm->openList(q.sql, q.params))
        SearchForm->ADOQuery1AfterScroll();
    Dialogs::execModal(SearchForm);
}
