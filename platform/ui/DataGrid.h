#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/base/NumberFormat.h"
#include "platform/db/Dataset.h"

class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;
class DataGridFooter;

enum class Summary { None, Sum, Count };

// A sum each group's title shows as "label=sum", the sum in the format,
// whether a column shows the field or not.
struct GroupSummary
{
    QString field;
    QString label;
    QString format;
};

// One column of a grid: the field it shows, its caption and width, and the
// footer it carries. The formats are number formats such as "0.00", "#.##"
// or "共0条" (text around the digits is kept).
struct DataGridColumn
{
    QString field;
    QString caption;
    int width = 0;             // pixels; 0: the view's default
    bool visible = true;
    QString displayFormat;     // numbers in the cells
    Summary footer = Summary::None;
    QString footerFormat;
    bool checkBox = false;     // a yes/no field shown as a ticked or empty box
    QColor textColor;          // the column's text; invalid: the grid's own
    // Editable grids only
    bool readOnly = false;
    bool typedAsShown = false; // a number typed is taken as its row's format shows it
    QStringList pickList;      // a drop-down of these values
    bool editButton = false;   // an ellipsis button in the cell editor
    // A format of a dataset row's own, where rows hold figures of different
    // precision; empty, or none given: displayFormat.
    std::function<QString(int row)> rowFormat;

    QString formatAt(int row) const
    {
        if (rowFormat)
            if (QString own = rowFormat(row); !own.isEmpty())
                return own;
        return displayFormat;
    }
};

// The rows of a dataset as a read-only table, one model column per grid column.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);
    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }
    void setColumns(QList<DataGridColumn> *columns);
    void reset();
    // One dataset row changed in memory.
    void rowChanged(int row);
    // Every cell's text; an invalid colour: the view's own.
    void setTextColor(const QColor &color);
    const QColor &textColor() const { return m_textColor; }

    int rowCount(const QModelIndex &parent = {}) const override;
    // A dataset fetched a page at a time gets its next page when the view
    // scrolls to its end.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text a cell shows; the row is a dataset row.
    QString cellText(int row, int column) const;
    QVariant cellValue(int row, int column) const;
    // data() of a dataset row, without a model index made for it.
    QVariant cellData(int row, int column, int role) const;

private:
    // Looks the columns' fields up once, not for every cell painted or sorted.
    void mapFields();
    int fieldOf(int column) const { return m_fields.value(column, -1); }

    QPointer<Dataset> m_dataset;
    QList<QMetaObject::Connection> m_appending;
    QList<DataGridColumn> *m_columns = nullptr;
    QVector<int> m_fields;
    QColor m_textColor;
};

// A read-only, row-selecting grid over a dataset, on Qt's model/view: bound
// columns with captions and widths, sorting by a header click, hidden columns,
// a footer with sums and counts, and grouping by a column chosen in the group
// panel. The selected row is the dataset's current row, both ways.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_model->dataset(); }

    // Without columns the grid shows every field under its own name.
    DataGridColumn &addColumn(const QString &field, const QString &caption, int width = 0);
    void clearColumns();
    int columnCount() const { return int(shown().size()); }
    DataGridColumn &column(int i) { return shown()[i]; }
    const DataGridColumn &column(int i) const { return shown()[i]; }
    // nullptr when no column shows the field.
    DataGridColumn *column(const QString &field);
    void setColumnVisible(const QString &field, bool visible);
    void setFooter(const QString &field, Summary summary, const QString &format);
    // Applies changes made to the columns through column().
    void columnsChanged();

    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void setFooterVisible(bool on);
    void setGroupPanelVisible(bool on);
    // The colour of every cell's text (a list of voided rows shows red); an
    // invalid colour gives the view's own back.
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_model->textColor(); }
    // Groups the rows by the field's value, the groups in the given order;
    // an empty field ungroups.
    void setGroupField(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    const QString &groupField() const { return m_groupField; }
    // The sums a group's title shows, joined by ", ", in place of the sums
    // of the columns summed in the footer; empty: those again.
    void setGroupSummaries(const QList<GroupSummary> &summaries);

    QTreeView *view() const { return m_view; }

    // Shows only the rows the filter passes (the balance filters of the
    // account lists); footers, groups and exports follow the rows shown.
    // An empty filter shows every row again.
    using RowFilter = std::function<bool(const Dataset &, int row)>;
    void setRowFilter(RowFilter filter);

    // Rows may be chosen several at once (Ctrl and Shift with a click).
    void setMultiSelect(bool on);
    // The dataset rows chosen, in the order shown.
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &datasetRows);

    // What the grid shows, for printing and export.
    QList<int> visibleColumns() const;
    // Dataset rows in the order shown (sorting and groups applied).
    QList<int> shownRows() const;
    QString cellText(int datasetRow, int column) const { return m_model->cellText(datasetRow, column); }
    QVariant cellValue(int datasetRow, int column) const { return m_model->cellValue(datasetRow, column); }
    bool hasFooters() const;
    QString footerText(int column) const;
    // Selects the dataset row (and makes it the dataset's current row).
    void selectRow(int datasetRow);

signals:
    void doubleClicked();
    void enterPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildGroups();
    void applyColumnLayout();
    void syncFromDataset();
    void currentRowChanged(const QModelIndex &index);
    int datasetRowOf(const QModelIndex &viewIndex) const;
    QString sumText(const DataGridColumn &column, const QList<int> &datasetRows) const;
    QString sumText(const QString &field, const QString &format, const QList<int> &datasetRows) const;
    // Works the footer texts out when rows or columns change; painting only draws them.
    void refreshFooters();
    QList<DataGridColumn> autoColumns() const;
    QList<DataGridColumn> &shown() { return m_usingAuto ? m_auto : m_columns; }
    const QList<DataGridColumn> &shown() const { return m_usingAuto ? m_auto : m_columns; }

    bool passes(int datasetRow) const;

    QList<DataGridColumn> m_columns;
    QList<DataGridColumn> m_auto;
    RowFilter m_filter;
    bool m_usingAuto = true;
    QString m_groupField;
    QList<GroupSummary> m_groupSummaries;
    Qt::SortOrder m_groupOrder = Qt::AscendingOrder;
    DatasetModel *m_model;
    class DataGridProxy *m_proxy;
    QStandardItemModel *m_groups;
    QTreeView *m_view;
    DataGridFooter *m_footer;
    QWidget *m_groupPanel;
    QComboBox *m_groupBox;
    QStringList m_footerTexts;
    QList<QMetaObject::Connection> m_connections;
    bool m_syncing = false;
};
