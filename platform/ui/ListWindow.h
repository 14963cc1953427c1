#pragma once

#include <QColor>
#include <QList>
#include <QStyle>

#include "DataGrid.h"
#include "ToolBar.h"
#include "WindowBase.h"

class Connection;
class QGridLayout;
class QLabel;
class QSplitter;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// One column of a list, as a window declares it.
struct ListColumn
{
    const char *field;
    const char *caption;
    int width = 0;                    // pixels; 0: the grid's default
    const char *format = nullptr;     // numbers and dates in the cells
    Summary footer = Summary::None;   // shown under the column, in the cell format
    bool checkBox = false;            // a yes/no field as a box
};

// The base of the windows that list rows of one query: a toolbar, a panel of
// filters, the list grid with its footers and, where the window has one, a
// detail grid that follows the list's current row. The member builds its
// select from its filters; the base opens it, keeps the detail from loading
// while the list is reopened, shows database errors, exports and previews
// the list.
class ListWindow : public WindowBase
{
    Q_OBJECT
public:
    QWidget *toolBar() const { return m_toolBar; }
    QWidget *filterPanel() const { return m_filterPanel; }
    Dataset *listQuery() const { return m_list; }
    DataGrid *listGrid() const { return m_listGrid; }
    // nullptr in a window without details.
    Dataset *detailQuery() const { return m_detail; }
    DataGrid *detailGrid() const { return m_detailGrid; }

    // Opens the list on a select. The detail does not follow the list while
    // it is reopened. A database error is shown and leaves the list closed;
    // false then.
    bool openList(const QString &sql, const QVariantList &params = {});
    // The list's last select again.
    bool reopenList();
    // Opens the detail on a select; an error is shown and leaves it closed.
    bool openDetail(const QString &sql, const QVariantList &params = {});
    void closeDetail();

    // Writes the list as the operator sees it to a file of his choice.
    virtual void exportList() = 0;
    // Shows the list as the operator sees it in the print preview.
    virtual void previewList() = 0;

protected:
    ListWindow(Connection *db, bool withDetail, QWidget *parent);

    QToolButton *addToolButton(const QString &text, QStyle::StandardPixmap icon);
    // A label and its control in the filter panel's grid; a span of more than
    // one takes the following cells of the row.
    QLabel *addFilter(int row, int column, const QString &label, QWidget *control, int span = 1);
    // The filter panel's own layout, for what is more than a label and a control.
    QGridLayout *filterLayout() const { return m_filterLayout; }
    // For filters of fixed width: they stand side by side from the left and
    // the room left over goes after the last of them.
    void packFilters();
    // The place of the list and the detail; the member may put them in a page of its own.
    QWidget *listArea() const { return m_listArea; }
    // Puts the list area on the one page of a page control of its own,
    // under the window's other controls.
    QTabWidget *listOnPage(const QString &caption);
    static void setColumns(DataGrid *grid, const QList<ListColumn> &columns);

    // The list's current row changed while the detail follows it.
    virtual void listRowChanged() {}
    bool detailFollows() const { return m_follow; }
    void setDetailFollows(bool on) { m_follow = on; }
    // How a database error reaches the operator.
    virtual void showError(const QString &text);
    void showEvent(QShowEvent *event) override;

private:
    ToolBar *m_toolBar;
    QWidget *m_filterPanel;
    QGridLayout *m_filterLayout;
    QWidget *m_listArea;
    Dataset *m_list;
    DataGrid *m_listGrid;
    Dataset *m_detail = nullptr;
    DataGrid *m_detailGrid = nullptr;
    bool m_follow = true;
    QWidget *m_firstFilter = nullptr;
};
