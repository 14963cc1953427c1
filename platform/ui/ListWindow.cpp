/*
 * Builds the common frame of a list window and runs its two queries. The constructor stacks
 * toolbar, filter panel and list area, and ties the list dataset's row changes to
 * listRowChanged(), where a derived window can load its detail. openList() and openDetail() turn
 * an exception into a closed dataset, a message through showError() and a false result. The
 * m_follow flag mutes the row changes while the list is being opened.
 */
#include "ListWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "ToolBar.h"
#include "platform/db/DbError.h"

ListWindow::ListWindow(Connection *db, bool withDetail, QWidget *parent) : WindowBase(parent)
{
    m_list = new Dataset(db, this);

    m_toolBar = new ToolBar(this, ToolBar::Look::Flat);

    m_filterPanel = new QWidget(this);
    m_filterLayout = new QGridLayout(m_filterPanel);
    m_filterLayout->setContentsMargins(8, 6, 8, 6);
    m_filterLayout->setHorizontalSpacing(8);
    m_filterLayout->setVerticalSpacing(6);

    m_listArea = new QWidget(this);
    auto *area = new QVBoxLayout(m_listArea);
    area->setContentsMargins(0, 0, 0, 0);
    m_listGrid = new DataGrid(m_listArea);
    m_listGrid->setDataset(m_list);
    if (withDetail) {
        m_detail = new Dataset(db, this);
        m_detailGrid = new DataGrid(m_listArea);
        m_detailGrid->setDataset(m_detail);
        auto *split = new QSplitter(Qt::Vertical, m_listArea);
        split->addWidget(m_listGrid);
        split->addWidget(m_detailGrid);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        split->setChildrenCollapsible(false);
        area->addWidget(split);
    } else {
        area->addWidget(m_listGrid);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_filterPanel);
    layout->addWidget(m_listArea, 1);

    connect(m_list, &Dataset::currentChanged, this, [this] {
        if (m_follow)
            listRowChanged();
    });
}

QTabWidget *ListWindow::listOnPage(const QString &caption)
{
    auto *pages = new QTabWidget(this);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    // The area leaves the window's layout for the page; the pages then go in last, below toolbar
    // and filters.
    m_listArea->setParent(page);
    pageLayout->addWidget(m_listArea);
    pages->addTab(page, caption);
    layout()->addWidget(pages);
    return pages;
}

QToolButton *ListWindow::addToolButton(const QString &text, QStyle::StandardPixmap icon)
{
    // A click leaves the filter being typed in as it is; Tab and Space press
    // it without the mouse.
    return m_toolBar->add(text, ToolBar::TakesFocus::ByTab, icon);
}

QLabel *ListWindow::addFilter(int row, int column, const QString &label, QWidget *control, int span)
{
    auto *l = new QLabel(label, m_filterPanel);
    l->setBuddy(control);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control->setParent(m_filterPanel);
    // Each filter column takes two layout columns, label and control. At column 1 with a span of 2
    // the label lies in 2 and the control in 3 to 5, over the next filter's label cell too.
    m_filterLayout->addWidget(l, row, column * 2);
    m_filterLayout->addWidget(control, row, column * 2 + 1, 1, span * 2 - 1);
    m_filterLayout->setColumnStretch(column * 2 + 1, 1);
    if (!m_firstFilter)
        m_firstFilter = control;
    return l;
}

void ListWindow::showEvent(QShowEvent *event)
{
    WindowBase::showEvent(event);
    // The filters join the focus chain after the lists, which would take the
    // first keys typed into an opened window: the first filter box takes them,
    // unless the window already holds a focus of its own.
    if (!m_firstFilter || focusWidget())
        return;
    // A filter made of several widgets may take no focus itself, so the walk goes on through its
    // children in the chain and ends at the first widget outside it.
    for (QWidget *w = m_firstFilter; w; w = w->nextInFocusChain()) {
        if (w != m_firstFilter && !m_firstFilter->isAncestorOf(w))
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

void ListWindow::packFilters()
{
    // Call this after the last addFilter(), which gives its control column a stretch again. Two
    // filters side by side fill columns 0 to 3, and the empty column 4 takes the spare width.
    const int used = m_filterLayout->columnCount();
    for (int c = 0; c < used; ++c)
        m_filterLayout->setColumnStretch(c, 0);
    m_filterLayout->setColumnStretch(used, 1);
}

void ListWindow::setColumns(DataGrid *grid, const QList<ListColumn> &columns)
{
    grid->clearColumns();
    for (const ListColumn &c : columns) {
        DataGridColumn &column = grid->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption), c.width);
        if (c.format)
            column.displayFormat = QString::fromUtf8(c.format);
        column.footer = c.footer;
        column.checkBox = c.checkBox;
        // Copied once the cell format is settled, so that a footer reads like the cells above it.
        column.footerFormat = column.displayFormat;
    }
    grid->columnsChanged();
    grid->setFooterVisible(grid->hasFooters());
}

bool ListWindow::openList(const QString &sql, const QVariantList &params)
{
    // The former value is put back, not true, so a window that had switched following off keeps it
    // off. Row changes during the open are dropped and not made up for: the caller loads the first
    // row's detail itself.
    const bool follow = m_follow;
    m_follow = false;
    bool ok = true;
    try {
        m_list->open(sql, params);
    } catch (const std::exception &e) {
        // Closed while row changes are still muted, so that a failed select does not set off a
        // detail load.
        m_list->close();
        showError(errorText(e));
        ok = false;
    }
    m_follow = follow;
    return ok;
}

bool ListWindow::reopenList()
{
    return openList(m_list->sql(), m_list->params());
}

bool ListWindow::openDetail(const QString &sql, const QVariantList &params)
{
    // False without a message here: the window has no detail to open.
    if (!m_detail)
        return false;
    try {
        m_detail->open(sql, params);
    } catch (const std::exception &e) {
        m_detail->close();
        showError(errorText(e));
        return false;
    }
    return true;
}

void ListWindow::closeDetail()
{
    if (m_detail)
        m_detail->close();
}

void ListWindow::showError(const QString &text)
{
    Dialogs::applicationError(text);
}
