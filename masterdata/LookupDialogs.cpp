/*
 * Offers search dialogs for customers, employees, suppliers and goods, which share one base class
 * and differ in the rules they pass to it. The base builds two filter boxes above a grid; typing
 * starts a short timer, and when it runs out the list is opened again with both texts and its top
 * row selected. Closing the dialog applies a filter still waiting, after which the caller gets the
 * current row's code from key(). Each dialog is created on the first call of its instance() and
 * reused afterwards, so its texts and list carry over between uses.
 */
#include "LookupDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/DataModule.h"

TCustomerSelectForm *CustomerSelectForm = nullptr;
TEmployeeSelectForm *EmployeeSelectForm = nullptr;
TSupplySelectForm *SupplySelectForm = nullptr;
TGoodsSelectForm *GoodsSelectForm = nullptr;

LookupForm::LookupForm(const LookupRules &rules, QWidget *parent) : WindowBase(parent), m_rules(rules)
{
    setWindowTitle(rules.caption);
    resize(540, 410);
    // Enter has its own meaning in each field here.
    setEnterMovesFocus(false);
    ADOQuery1 = new Dataset(&DataModule1->db(), this);
    // The list object works on the same dataset as the grid, so opening it through m_list changes
    // what the grid shows.
    m_list = std::make_unique<LookupList>(rules, ADOQuery1);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(31);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(6, 2, 6, 2);
    Label1 = new QLabel(rules.label1, Panel1);
    Edit1 = new QLineEdit(Panel1);
    Label2 = new QLabel(rules.label2, Panel1);
    Edit2 = new QLineEdit(Panel1);
    panel->addWidget(Label1);
    panel->addWidget(Edit1, 1);
    panel->addSpacing(12);
    panel->addWidget(Label2);
    panel->addWidget(Edit2, 1);

    dxDBGrid1 = new DataGrid(this);
    dxDBGrid1->setDataset(ADOQuery1);
    for (int i = 0; i < rules.fields.size(); ++i)
        dxDBGrid1->addColumn(rules.fields[i], rules.captions.value(i), rules.widths.value(i));
    // The query reads the list in its sort order, page after page; a grid
    // sorting in memory would slide later pages in among the rows shown.
    dxDBGrid1->setGroupPanelVisible(rules.summaryGrid);
    dxDBGrid1->view()->header()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(dxDBGrid1, 1);

    // Each keystroke on a large list would query again: the filter waits for a
    // short pause, and runs at once when the operator presses Enter or leaves.
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(250);
    connect(m_typing, &QTimer::timeout, this, &LookupForm::Edit1Change);
    for (QLineEdit *edit : {Edit1, Edit2}) {
        // Starting a running timer begins its interval anew. Three letters typed 100 ms apart thus
        // cause one query, 250 ms after the last. The empty qOverload picks the start() that takes
        // no argument and keeps the interval set above.
        connect(edit, &QLineEdit::textChanged, m_typing, qOverload<>(&QTimer::start));
        connect(edit, &QLineEdit::returnPressed, this, &LookupForm::filterNow);
        // Enter raises returnPressed and then editingFinished. The first call stops the timer, so
        // the second finds nothing waiting and the query is not run twice.
        connect(edit, &QLineEdit::editingFinished, this, &LookupForm::filterNow);
    }
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &LookupForm::DBGrid1DblClick);
    if (rules.summaryGrid) {
        // Connected after filterNow, and slots run in the order of connection: the filter is
        // applied before the focus moves on. In this mode Enter leads from the first box to the
        // second, then to the grid, and there it closes the dialog.
        connect(Edit1, &QLineEdit::returnPressed, this, &LookupForm::Edit1KeyDown);
        connect(Edit2, &QLineEdit::returnPressed, this, &LookupForm::Edit2KeyDown);
        connect(dxDBGrid1, &DataGrid::enterPressed, this, &QDialog::close);
    }
    // Without this flag the list stays closed until FormShow or a filter opens it.
    if (rules.openAtCreation)
        openList(false);
}

// Applies a waiting filter first, so the code belongs to the texts now in the boxes and not to the
// list before the last keystroke. A closed or empty list gives an empty string, which callers must
// expect.
QString LookupForm::key()
{
    filterNow();
    if (!ADOQuery1->isOpen() || ADOQuery1->isEmpty())
        return {};
    return ADOQuery1->asString(m_rules.keyField);
}

void LookupForm::FormShow()
{
    // A list that is open on the current connection is left as it is, with its filter and selected
    // row. It is read again when it was not opened yet or when the data module has changed its
    // connection.
    if (!ADOQuery1->isOpen() || ADOQuery1->connection() != &DataModule1->db())
        openList(false);
    Edit1->setFocus();
}

void LookupForm::hideEvent(QHideEvent *event)
{
    // The caller reads the current row once the dialog is closed.
    filterNow();
    WindowBase::hideEvent(event);
}

// Does nothing unless a keystroke is still waiting, so it can be called from several places
// without repeating a query.
void LookupForm::filterNow()
{
    if (m_typing->isActive())
        Edit1Change();
}

void LookupForm::Edit1Change()
{
    // Needed when the call comes from filterNow before the time is up; otherwise the timer would
    // fire later and run the same query again.
    m_typing->stop();
    openList(true);
}

void LookupForm::openList(bool filtered)
{
    // The dialog lives for the run, the connection only until the data
    // module opens another: the list is read on the one open now.
    if (ADOQuery1->connection() != &DataModule1->db()) {
        // The dataset is closed on its old connection before it is given the new one.
        ADOQuery1->close();
        ADOQuery1->setConnection(&DataModule1->db());
    }
    // Both texts are passed in either case; the flag tells the list whether this is a filtered
    // opening.
    m_list->open(filtered, Edit1->text(), Edit2->text());
    // The row the operator sees on top is the one handed back untouched.
    const QList<int> rows = dxDBGrid1->shownRows();
    // An empty result leaves nothing to select, and key() then returns an empty string.
    if (!rows.isEmpty())
        dxDBGrid1->selectRow(rows.first());
}

void LookupForm::DBGrid1DblClick()
{
    close();
}

void LookupForm::Edit1KeyDown()
{
    Edit2->setFocus();
}

void LookupForm::Edit2KeyDown()
{
    dxDBGrid1->view()->setFocus();
}

namespace {
// Takes the global pointer by reference, so the value returned is the one the constructor has just
// stored. A dialog class used here must register itself that way; otherwise the result would stay
// null and each call would create another window.
template <typename T>
T *ensure(T *&global)
{
    if (!global)
        new T();   // the constructor stores it; it lives for the run
    return global;
}
}

// The widths pair with the fields by position: 115 for the number, 175 for the name and 0 for the
// class. Rows are found by cust_no or name but sorted by cust_name.
LookupRules TCustomerSelectForm::listRules()
{
    return {.caption = QStringLiteral("客户查找"),
            .table = QStringLiteral("Customer_master"),
            .keyField = QStringLiteral("cust_no"),
            .fields = {QStringLiteral("cust_no"), QStringLiteral("cust_name"), QStringLiteral("cust_club_name")},
            .captions = {QStringLiteral("客户卡号"), QStringLiteral("客户姓名"), QStringLiteral("会员类别")},
            .widths = {115, 175, 0},
            .filterField1 = QStringLiteral("cust_no"),
            .filterField2 = QStringLiteral("Cust_name"),
            .label1 = QStringLiteral("客户编码"),
            .label2 = QStringLiteral("客户名称"),
            .sortField = QStringLiteral("cust_name"),
            .sortPieces = QStringLiteral("customer_name_piece"),
            .keyEndings = QStringLiteral("customer_code_ending")};
}

TCustomerSelectForm::TCustomerSelectForm(QWidget *parent) : LookupForm(listRules(), parent) {}

TCustomerSelectForm *TCustomerSelectForm::instance()
{
    return ensure(CustomerSelectForm);
}

// These values are matched to the members of LookupRules by position, not by name. Many are
// strings, so two of them swapped would still compile and show up only as wrong captions or
// filters.
TEmployeeSelectForm::TEmployeeSelectForm(QWidget *parent)
    : LookupForm({QStringLiteral("员工查找"),
                  QStringLiteral("employee_master"),
                  QStringLiteral("empl_no"),
                  {QStringLiteral("empl_no"), QStringLiteral("empl_name")},
                  {QStringLiteral("编号"), QStringLiteral("名称")},
                  {112, 147},
                  QStringLiteral("empl_no"),
                  QStringLiteral("empl_name"),
                  QStringLiteral("编号"),
                  QStringLiteral("名称")},
                 parent)
{
}

TEmployeeSelectForm *TEmployeeSelectForm::instance()
{
    return ensure(EmployeeSelectForm);
}

TSupplySelectForm::TSupplySelectForm(QWidget *parent)
    : LookupForm({QStringLiteral("供货商查找"), QStringLiteral("supply_master"), QStringLiteral("supp_no"),
                  {QStringLiteral("supp_no"), QStringLiteral("supp_name")},
                  {QStringLiteral("供货商编号"), QStringLiteral("供货商名称")}, {89, 225}, QStringLiteral("supp_no"),
                  QStringLiteral("supp_name"), QStringLiteral("供货商编码"), QStringLiteral("供货商名称"), QString(),
                  false, true},
                 parent)
{
    // A second name for the same grid, not another widget.
    DBGrid1 = dxDBGrid1;
}

TSupplySelectForm *TSupplySelectForm::instance()
{
    return ensure(SupplySelectForm);
}

// The second box filters on good_special, the specification, although the grid also shows
// good_name.
TGoodsSelectForm::TGoodsSelectForm(QWidget *parent)
    : LookupForm({QStringLiteral("商品查找"),
                  QStringLiteral("Good_master"),
                  QStringLiteral("good_no"),
                  {QStringLiteral("good_type"), QStringLiteral("good_no"), QStringLiteral("good_name"),
                   QStringLiteral("good_special")},
                  {QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                   QStringLiteral("商品规格")},
                  {124, 85, 148, 100},
                  QStringLiteral("good_no"),
                  QStringLiteral("good_special"),
                  QStringLiteral("商品编码"),
                  QStringLiteral("规格型号"),
                  QStringLiteral("good_type")},
                 parent)
{
}

TGoodsSelectForm *TGoodsSelectForm::instance()
{
    return ensure(GoodsSelectForm);
}
