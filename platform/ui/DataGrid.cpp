/*
 * A read-only grid that shows a dataset's rows sorted, filtered and, on request, grouped, with
 * summaries in a footer. Cells come from a table model over the dataset; a proxy decides which
 * rows are shown and in what order. While a group field is set, the view shows a separate tree of
 * items copied from those rows, which has to be rebuilt when values, order, filter or colour
 * change. Rows are passed around as dataset row numbers, whichever model is in view. The view's
 * current row and the dataset's follow each other, with m_syncing breaking the loop.
 */
#include "DataGrid.h"

#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include "DataGridProxy.h"
#include "platform/base/NumberFormat.h"

namespace {
// Gives the dataset row behind a cell, from the table model and from the group items alike. A
// group's heading carries -1.
constexpr int DatasetRowRole = Qt::UserRole + 1;

QString sumShown(const Money &sum, const QString &format)
{
    return formatNumber(sum.toDouble(), format.isEmpty() ? QStringLiteral("0.##") : format);
}
}

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

// Appended rows are announced as an insertion and not as a reset, so the view keeps its place
// while a long list grows. The begin call has to come before the dataset takes the rows in and the
// end call after, hence the two signals.
void DatasetModel::setDataset(Dataset *dataset)
{
    beginResetModel();
    for (const auto &c : m_appending)
        disconnect(c);
    m_appending.clear();
    m_dataset = dataset;
    if (dataset) {
        m_appending << connect(dataset, &Dataset::rowsAboutToBeAppended, this,
                               [this](int first, int last) { beginInsertRows({}, first, last); })
                    << connect(dataset, &Dataset::rowsAppended, this, [this] { endInsertRows(); });
    }
    mapFields();
    endResetModel();
}

// Keeps the pointer, not a copy: the list must outlive its use here, and a change to its columns
// needs another call so that the fields are mapped again.
void DatasetModel::setColumns(QList<DataGridColumn> *columns)
{
    beginResetModel();
    m_columns = columns;
    mapFields();
    endResetModel();
}

void DatasetModel::reset()
{
    beginResetModel();
    mapFields();
    endResetModel();
}

void DatasetModel::rowChanged(int row)
{
    // A change may be told for a row outside the range the model has, which would give the view an
    // invalid index.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::setTextColor(const QColor &color)
{
    // Every search sets it again: told for every row of the list it
    // replaces, the view measured each row's place.
    if (color == m_textColor)
        return;
    m_textColor = color;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

// m_fields runs parallel to the columns, one field index for each. It goes stale when the columns
// or the dataset's fields change, so it is filled inside a model reset, before the view asks for
// cells again.
void DatasetModel::mapFields()
{
    m_fields.clear();
    if (!m_dataset || !m_columns)
        return;
    for (const DataGridColumn &c : *m_columns)
        m_fields << m_dataset->fieldIndex(c.field);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no rows below a cell, so a valid parent gives 0, as does a dataset that is
    // closed.
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->recordCount();
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    // No insertion is announced here; that is left to the dataset's two append signals connected
    // in setDataset().
    if (canFetchMore(parent))
        m_dataset->fetchMore();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_columns ? 0 : int(m_columns->size());
}

QVariant DatasetModel::cellValue(int row, int column) const
{
    if (!m_dataset || !m_columns || column < 0 || column >= m_columns->size())
        return {};
    return m_dataset->valueAt(row, fieldOf(column));
}

// Tries the readings in turn: number format, date format, binary, plain text. A value that does
// not fit one falls through to the next, so a text in a number column is still shown as it stands.
QString DatasetModel::cellText(int row, int column) const
{
    const QVariant v = cellValue(row, column);
    if (v.isNull())
        return {};
    const DataGridColumn &c = (*m_columns)[column];
    const QMetaType type = m_dataset->fieldType(fieldOf(column));
    const QString format = c.formatAt(row);
    // Either the field's type or the value's own is enough: a number field may hand over text, and
    // a field of another type may hold a number. The format is asked for by row, so it can differ
    // down a column.
    if (!format.isEmpty() && (Dataset::isNumberType(type) || Dataset::isNumberType(v.metaType()))) {
        bool ok = v.metaType() == QMetaType::fromType<Money>();
        const double d = ok ? v.value<Money>().toDouble() : v.toDouble(&ok);
        if (ok)
            return formatNumber(d, format);
    }
    // Four y's in the format mark a date column. A value that cannot be read as a date goes on to
    // the plain text below.
    if (c.displayFormat.contains(QLatin1String("yyyy"))) {
        try {
            const QDateTime when = Dataset::toDateTime(v);
            if (when.isValid())
                return when.toString(c.displayFormat);
        } catch (...) {
        }
    }
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(BLOB)");
    return Dataset::toText(v);
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    return index.isValid() ? cellData(index.row(), index.column(), role) : QVariant();
}

QVariant DatasetModel::cellData(int row, int column, int role) const
{
    const bool check = m_columns && column < m_columns->size() && m_columns->at(column).checkBox;
    switch (role) {
    case Qt::DisplayRole:
        // A check box column gives no text, or the stored value would stand beside the box.
        return check ? QVariant() : QVariant(cellText(row, column));
    case Qt::CheckStateRole: {
        if (!check)
            return {};
        const QVariant v = cellValue(row, column);
        // Null, blank, "0" and "false" in whatever case count as off, and other text as on: "
        // False " is off, "2" is on.
        const QString text = v.toString().trimmed().toLower();
        const bool on = !v.isNull() && text != QStringLiteral("0") && text != QStringLiteral("false") && !text.isEmpty();
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case DatasetRowRole:
        return row;
    case Qt::ForegroundRole: {
        const QColor own = m_columns ? (*m_columns)[column].textColor : QColor();
        // The column's own colour wins over the one set for the whole grid. With neither, an empty
        // variant leaves the choice to the view's palette.
        const QColor color = own.isValid() ? own : m_textColor;
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const QVariant v = cellValue(row, column);
        // Goes by the value and not by the field, so a number held as text stands on the left.
        if (Dataset::isNumberType(v.metaType()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_columns && section < m_columns->size())
        return (*m_columns)[section].caption;
    return {};
}

// The footer row: each visible column's summary drawn under its header section.
class DataGridFooter : public QWidget
{
public:
    DataGridFooter(DataGrid *grid, QTreeView *view) : QWidget(grid), m_grid(grid), m_view(view)
    {
        setFixedHeight(fontMetrics().height() + 8);
        // The footer is drawn from the header's geometry but is a widget of its own, so it has to
        // be repainted when sections change size or place or the view scrolls sideways.
        auto again = [this] { update(); };
        connect(view->header(), &QHeaderView::sectionResized, this, again);
        connect(view->header(), &QHeaderView::sectionMoved, this, again);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, again);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().text().color());
        const QHeaderView *header = m_view->header();
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = m_grid->footerText(c);   // worked out when the rows changed
            if (text.isEmpty())
                continue;
            const QRect cell = cellRect(c);
            // A sum cut at the left would read as a smaller one: too wide, it
            // shows that it is cut, and the whole sum is its tool tip.
            p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter,
                       fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
        }
    }

    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip)
            return QWidget::event(e);
        const QPoint at = static_cast<QHelpEvent *>(e)->pos();
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (!m_view->header()->isSectionHidden(c) && cellRect(c).contains(at)
                && !m_grid->footerText(c).isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), m_grid->footerText(c), this);
                return true;
            }
        // Away from a summary, a tip still open from a neighbouring cell is taken down.
        QToolTip::hideText();
        e->ignore();
        return true;
    }

    // Shared by painting and tool tips, so that both agree on where a cell is.
    QRect cellRect(int c) const
    {
        const QHeaderView *header = m_view->header();
        // The viewport's left edge in the footer's own coordinates: both are measured within the
        // grid, then the footer's x is taken off. With an offset of 1, a section at 100 that is 80
        // wide gives a cell at 104, 74 wide.
        const int offset = m_view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
        return {offset + header->sectionViewportPosition(c) + 3, 1, header->sectionSize(c) - 6, height() - 2};
    }

private:
    DataGrid *m_grid;
    QTreeView *m_view;
};

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_model(new DatasetModel(this)), m_proxy(new DataGridProxy(m_model, this)),
      m_groups(new QStandardItemModel(this)), m_view(new QTreeView(this))
{
    // Looks up the dataset and the column at the time of the call, so the answer follows later
    // changes of either.
    m_proxy->holdsNumbers = [this](int c) {
        const Dataset *d = dataset();
        return d && Dataset::isNumberType(d->fieldType(d->fieldIndex(column(c).field)));
    };
    m_model->setColumns(&m_auto);

    m_groupPanel = new QWidget(this);
    auto *groupLayout = new QHBoxLayout(m_groupPanel);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    groupLayout->addWidget(new QLabel(QStringLiteral("分组："), m_groupPanel));
    m_groupBox = new QComboBox(m_groupPanel);
    m_groupBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_groupBox->setMinimumContentsLength(8);
    groupLayout->addWidget(m_groupBox);
    groupLayout->addStretch();
    m_groupPanel->hide();
    // activated comes from the operator's choice alone, so refilling the box in rebuild() does not
    // lead back here. The field is taken out as a string first, because rebuild() clears the box's
    // items.
    connect(m_groupBox, &QComboBox::activated, this, [this](int i) {
        setGroupField(m_groupBox->itemData(i).toString());
    });
    // The box stands above the rows, so Tab reaches it first.
    setTabOrder(m_groupBox, m_view);

    m_view->setModel(m_proxy);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSortingEnabled(true);
    // Turning sorting on sorts at once by the header's current section; -1 takes that back, so no
    // column is the sort column to begin with.
    m_view->sortByColumn(-1, Qt::AscendingOrder);
    m_view->header()->setStretchLastSection(false);
    // With fixed sections a column's index is also its place on screen, which applyColumnLayout()
    // relies on to find the first column shown.
    m_view->header()->setSectionsMovable(false);
    m_view->installEventFilter(this);
    // A double click on a group's heading is not passed on, as no dataset row stands behind it.
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
        if (datasetRowOf(i) >= 0)
            emit doubleClicked();
    });

    m_footer = new DataGridFooter(this, m_view);
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    // Comes last, since it uses the group box, the view's model and the footer made above.
    rebuild();
}

DataGrid::~DataGrid()
{
    // The view goes first, while the columns it asks its cells by are still
    // here: going, it may lay out a sort's rows it had not laid out yet.
    delete m_view;
    m_view = nullptr;
}

void DataGrid::setDataset(Dataset *dataset)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    // The model connects to the dataset before the grid does, and Qt calls slots in the order of
    // connection. On rowsAppended the model has thus ended its insertion by the time groups and
    // footers are worked out.
    m_model->setDataset(dataset);
    if (dataset) {
        m_connections << connect(dataset, &Dataset::rowsChanged, this, &DataGrid::rebuild)
                      << connect(dataset, &Dataset::valueChanged, this, [this](int row) {
                             // A changed value can move its row to another group or alter a
                             // heading's sum, so the groups are rebuilt and not just the one row
                             // redrawn.
                             m_model->rowChanged(row);
                             if (!m_groupField.isEmpty())
                                 rebuildGroups();
                             refreshFooters();
                         })
                      << connect(dataset, &Dataset::rowsAppended, this, [this] {
                             if (!m_groupField.isEmpty())
                                 rebuildGroups();
                             refreshFooters();
                         })
                      << connect(dataset, &Dataset::currentChanged, this, &DataGrid::syncFromDataset);
    }
    rebuild();
}

// The reference points into m_columns and holds until the next column is added or the columns are
// cleared, so finish setting up one column before adding another.
DataGridColumn &DataGrid::addColumn(const QString &field, const QString &caption, int width)
{
    m_columns.append(DataGridColumn{field, caption, width});
    columnsChanged();
    return m_columns.last();
}

// With no columns of its own, the grid goes back to one for each field of the dataset.
void DataGrid::clearColumns()
{
    m_columns.clear();
    m_groupField.clear();
    columnsChanged();
}

// Searches the list in use, automatic or set by the owner, ignoring case. The pointer is lost when
// that list is replaced or grows.
DataGridColumn *DataGrid::column(const QString &field)
{
    for (DataGridColumn &c : m_usingAuto ? m_auto : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    if (DataGridColumn *c = column(field)) {
        c->visible = visible;
        applyColumnLayout();
    }
}

void DataGrid::setFooter(const QString &field, Summary summary, const QString &format)
{
    // A field without a column is ignored, and the footer is then not switched on either.
    if (DataGridColumn *c = column(field)) {
        c->footer = summary;
        c->footerFormat = format;
        setFooterVisible(true);
        refreshFooters();
    }
}

void DataGrid::columnsChanged()
{
    rebuild();
}

QList<DataGridColumn> DataGrid::autoColumns() const
{
    QList<DataGridColumn> columns;
    if (Dataset *d = dataset())
        for (const QString &f : d->fieldNames())
            columns.append(DataGridColumn{f, f});
    return columns;
}

// Brings the parts in step after the columns, the rows or the grouping changed. The order counts:
// first the columns, then the view's model, and after that the widths and the current row, which
// depend on that model.
void DataGrid::rebuild()
{
    const bool wasAuto = m_usingAuto;
    m_usingAuto = m_columns.isEmpty();
    if (m_usingAuto) {
        const QList<DataGridColumn> fresh = autoColumns();
        bool same = fresh.size() == m_auto.size();
        // With the same fields in the same order the automatic list is kept, and with it the
        // visibility, widths and footers set on its columns. One differing field replaces the list
        // and drops those settings.
        for (int i = 0; same && i < fresh.size(); ++i)
            same = fresh[i].field == m_auto[i].field;
        if (!same || !wasAuto)
            m_auto = fresh;
    }
    // Read before the model is reset, so that the header can be given its sort mark again below.
    const int sortColumn = m_proxy->sortColumn();
    const Qt::SortOrder order = m_proxy->sortOrder();
    m_model->setColumns(m_usingAuto ? &m_auto : &m_columns);
    // A group field no column shows any more (new automatic columns) ungroups.
    if (!m_groupField.isEmpty() && !column(m_groupField))
        m_groupField.clear();

    m_groupBox->clear();
    m_groupBox->addItem(QStringLiteral("（不分组）"), QString());
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).visible)
            m_groupBox->addItem(column(c).caption, column(c).field);
    const int g = m_groupBox->findData(m_groupField);
    // A field that is not in the box gives -1, which becomes entry 0, the one for no grouping.
    m_groupBox->setCurrentIndex(qMax(0, g));

    if (m_groupField.isEmpty()) {
        if (m_view->model() != m_proxy)
            m_view->setModel(m_proxy);
        m_view->setRootIsDecorated(false);
        // The rows were sorted as they came; the header is only told.
        if (sortColumn >= 0 && sortColumn < columnCount())
            m_view->header()->setSortIndicator(sortColumn, order);
    } else {
        rebuildGroups();
    }
    // A view given another model gets a new selection model, so this has to follow the switch
    // above. UniqueConnection keeps a rebuild that switched nothing from connecting twice.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::currentRowChanged,
            Qt::UniqueConnection);
    applyColumnLayout();
    syncFromDataset();
    refreshFooters();
}

// Copies the shown rows into a two-level tree, headings on top and rows below. The items hold
// finished text, colour and alignment and know nothing of later changes, which is why callers run
// this again.
void DataGrid::rebuildGroups()
{
    m_groups->clear();
    QStringList headers;
    for (int c = 0; c < columnCount(); ++c)
        headers << column(c).caption;
    m_groups->setHorizontalHeaderLabels(headers);
    // Will be found: rebuild() has already dropped a group field that no column has.
    int groupColumn = -1;
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).field.compare(m_groupField, Qt::CaseInsensitive) == 0)
            groupColumn = c;
    QMap<QString, QList<int>> groups;
    QStringList order;
    // Rows come in the proxy's order, so a group keeps the sort order inside it. Keys B, A, B in
    // rows 0, 1, 2 give B the rows 0 and 2 and A the row 1; sorting the keys then puts A first.
    for (int row : m_proxy->shownRows()) {
        const QString key = m_model->cellText(row, groupColumn);
        if (!groups.contains(key))
            order << key;
        groups[key] << row;
    }
    std::sort(order.begin(), order.end(), [descending = m_groupOrder == Qt::DescendingOrder](const QString &a, const QString &b) {
        return descending ? b.localeAwareCompare(a) < 0 : a.localeAwareCompare(b) < 0;
    });
    for (const QString &key : order) {
        const QList<int> &members = groups[key];
        QString title = QStringLiteral("%1：%2（%3）")
                            .arg(column(groupColumn).caption, key.isEmpty() ? QStringLiteral("（空）") : key)
                            .arg(members.size());
        // Summaries set by the owner replace the sums taken over from the footer.
        if (!m_groupSummaries.isEmpty()) {
            QStringList sums;
            for (const GroupSummary &g : m_groupSummaries)
                sums << g.label + QLatin1Char('=') + sumText(g.field, g.format, members);
            title += QStringLiteral("  ") + sums.join(QStringLiteral(", "));
        } else {
            // A column summed in the footer is summed per group as well.
            for (int c = 0; c < columnCount(); ++c)
                if (column(c).visible && column(c).footer == Summary::Sum)
                    title += QStringLiteral("  %1：%2").arg(column(c).caption, sumText(column(c), members));
        }
        auto *head = new QStandardItem(title);
        // A negative row keeps a click on the heading from moving the dataset.
        head->setData(-1, DatasetRowRole);
        for (int row : members) {
            QList<QStandardItem *> cells;
            for (int c = 0; c < columnCount(); ++c) {
                auto *item = new QStandardItem(m_model->cellText(row, c));
                // Stored in each cell of the row, though the lookups read it from the first
                // column.
                item->setData(row, DatasetRowRole);
                item->setData(m_model->data(m_model->index(row, c), Qt::TextAlignmentRole), Qt::TextAlignmentRole);
                item->setData(m_model->data(m_model->index(row, c), Qt::ForegroundRole), Qt::ForegroundRole);
                cells << item;
            }
            head->appendRow(cells);
        }
        m_groups->appendRow(head);
    }
    m_view->setModel(m_groups);
    m_view->setRootIsDecorated(true);
    // The title runs across the whole width instead of being cut at the first column. New headings
    // have lost this setting, so it is made again on each rebuild, as is the expansion below.
    for (int r = 0; r < m_groups->rowCount(); ++r)
        m_view->setFirstColumnSpanned(r, QModelIndex(), true);
    m_view->expandAll();
    // Clearing the groups dropped the sections' widths and hidden flags.
    applyColumnLayout();
}

void DataGrid::applyColumnLayout()
{
    // Grouped rows sit one level in: the first column shown gets that room
    // back, else its values are cut off.
    int indent = m_view->model() == m_groups ? 2 * m_view->indentation() : 0;
    for (int c = 0; c < columnCount(); ++c) {
        const DataGridColumn &col = column(c);
        m_view->setColumnHidden(c, !col.visible);
        const int width = col.width > 0 ? col.width : 100;
        // With an indentation of 20, a first shown column of width 80 becomes 120 while grouped,
        // and the columns after it keep their own width. A hidden column does not use up the extra
        // room.
        m_view->header()->resizeSection(c, col.visible ? width + indent : width);
        if (col.visible)
            indent = 0;
    }
    m_footer->update();
}

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    for (int c = 0; c < columnCount(); ++c) {
        if (column(c).field.compare(field, Qt::CaseInsensitive) == 0) {
            // Sorts the proxy directly, because while grouped the view's model is the item tree.
            // The groups are rebuilt last, from the new order. An unknown field changes nothing.
            m_proxy->sort(c, order);
            m_view->header()->setSortIndicator(c, order);
            if (!m_groupField.isEmpty())
                rebuildGroups();
            return;
        }
    }
}

void DataGrid::setFooterVisible(bool on)
{
    m_footer->setVisible(on);
}

void DataGrid::setTextColor(const QColor &color)
{
    // Group items carry a copy of the colour, so the model's change alone would not reach them.
    m_model->setTextColor(color);
    if (!m_groupField.isEmpty())
        rebuildGroups();
}

void DataGrid::setGroupPanelVisible(bool on)
{
    m_groupPanel->setVisible(on);
}

void DataGrid::setGroupSummaries(const QList<GroupSummary> &summaries)
{
    m_groupSummaries = summaries;
    if (!m_groupField.isEmpty())
        rebuildGroups();
}

// An empty field ends the grouping. The order is that of the headings; rows within a group follow
// the proxy's sort.
void DataGrid::setGroupField(const QString &field, Qt::SortOrder order)
{
    m_groupField = field;
    m_groupOrder = order;
    rebuild();
}

bool DataGrid::passes(int datasetRow) const
{
    // With no filter or no dataset a row passes.
    const Dataset *d = dataset();
    return !m_filter || !d || m_filter(*d, datasetRow);
}

void DataGrid::setRowFilter(RowFilter filter)
{
    // "All rows" again after every query of a list: the rows shown and
    // their footers are what they were.
    if (!filter && !m_filter)
        return;
    m_filter = std::move(filter);
    if (m_filter)
        m_proxy->accepts = [this](int row) { return passes(row); };
    else
        m_proxy->accepts = nullptr;
    // The groups, the current row and the footers below all read the proxy's shown rows, so it has
    // to filter first.
    m_proxy->refilter();
    if (!m_groupField.isEmpty())
        rebuildGroups();
    syncFromDataset();
    refreshFooters();
}

void DataGrid::setMultiSelect(bool on)
{
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Gives the rows from top to bottom as shown, not in the order they were picked. A selected
// heading has row -1 and matches none of them.
QList<int> DataGrid::selectedRows() const
{
    QList<int> chosen;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    for (int row : shownRows())
        for (const QModelIndex &i : selected)
            if (datasetRowOf(i) == row) {
                chosen << row;
                break;
            }
    return chosen;
}

void DataGrid::selectRows(const QList<int> &datasetRows)
{
    QItemSelection selection;
    for (int r = 0; r < m_view->model()->rowCount(); ++r) {
        const QModelIndex i = m_view->model()->index(r, 0);
        if (datasetRows.contains(datasetRowOf(i)))
            selection.select(i, i);
    }
    // Replaces the selection but leaves the current index alone, so the dataset stays on its row.
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int DataGrid::datasetRowOf(const QModelIndex &viewIndex) const
{
    if (!viewIndex.isValid())
        return -1;
    if (m_view->model() == m_groups) {
        // A heading has a single item, in column 0, and a row's cells carry its number there too,
        // so column 0 answers for both.
        const QVariant row = viewIndex.siblingAtColumn(0).data(DatasetRowRole);
        return row.isValid() ? row.toInt() : -1;
    }
    // In the flat list the proxy turns the place on screen back into a dataset row.
    return m_proxy->datasetRow(viewIndex.row());
}

void DataGrid::currentRowChanged(const QModelIndex &index)
{
    if (m_syncing)
        return;
    const int row = datasetRowOf(index);
    Dataset *d = dataset();
    // While a row is being edited the dataset stays on it, even if the operator moves to another
    // line in the view.
    if (row < 0 || !d || d->isEditing())
        return;
    // Moving the dataset sends currentChanged, which comes back to syncFromDataset(); the flag
    // ends the round there.
    m_syncing = true;
    d->setRecNo(row);
    m_syncing = false;
}

void DataGrid::selectRow(int datasetRow)
{
    Dataset *d = dataset();
    if (d && datasetRow >= 0 && datasetRow < d->recordCount() && !d->isEditing())
        d->setRecNo(datasetRow);
    // Called even when the dataset did not move: the row may have been current already, or an edit
    // may hold the dataset, and the view must show where it stands.
    syncFromDataset();
}

// Moves the view to the dataset's current row, the opposite way to currentRowChanged(). A row the
// filter hides has no place in the view, so the selection is then left as it is.
void DataGrid::syncFromDataset()
{
    Dataset *d = dataset();
    if (m_syncing || !d || d->recNo() < 0)
        return;
    QModelIndex target;
    if (m_view->model() == m_groups) {
        for (int g = 0; g < m_groups->rowCount() && !target.isValid(); ++g) {
            QStandardItem *head = m_groups->item(g);
            for (int r = 0; r < head->rowCount(); ++r)
                if (head->child(r)->data(DatasetRowRole).toInt() == d->recNo()) {
                    target = head->child(r)->index();
                    break;
                }
        }
    } else {
        const int shown = m_proxy->shownRow(d->recNo());
        if (shown >= 0)
            target = m_proxy->index(shown, 0);
    }
    if (!target.isValid())
        return;
    m_syncing = true;
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
    m_syncing = false;
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> columns;
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).visible)
            columns << c;
    return columns;
}

// Dataset row numbers in the order seen on screen. With rows 0 and 2 under B and row 1 under A,
// the grouped list gives 1, 0, 2. Rows under a collapsed heading are included.
QList<int> DataGrid::shownRows() const
{
    QList<int> rows;
    if (m_view->model() == m_groups) {
        for (int g = 0; g < m_groups->rowCount(); ++g) {
            QStandardItem *head = m_groups->item(g);
            for (int r = 0; r < head->rowCount(); ++r)
                rows << head->child(r)->data(DatasetRowRole).toInt();
        }
        return rows;
    }
    const std::vector<int> &shown = m_proxy->shownRows();
    return {shown.begin(), shown.end()};
}

bool DataGrid::hasFooters() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (column(c).footer != Summary::None)
            return true;
    return false;
}

QString DataGrid::footerText(int c) const
{
    // value() gives an empty text for an index out of range, so painting before the texts are
    // worked out does no harm.
    return m_footerTexts.value(c);
}

// Works out the footer texts once, so that painting and tool tips read them without going over the
// rows.
void DataGrid::refreshFooters()
{
    m_footerTexts.clear();
    Dataset *d = dataset();
    // Every column summed in one pass over the rows, each field looked up
    // once: a report of 86 number columns went over its rows 86 times.
    struct Summed
    {
        int field;
        Money sum;
    };
    // A field of -1 marks a column that is not summed. The list of summed columns takes in just
    // those whose field the dataset has.
    QVector<Summed> sums(columnCount(), Summed{-1, {}});
    QVector<int> summed;
    for (int c = 0; c < columnCount(); ++c)
        if (d && column(c).footer == Summary::Sum)
            if ((sums[c].field = d->fieldIndex(column(c).field)) >= 0)
                summed << c;
    // The rows shown: the filter was asked once, when they were sorted.
    const std::vector<int> &shown = m_proxy->shownRows();
    // Counts the rows the filter lets through, which can be fewer than the dataset holds.
    const int rows = int(shown.size());
    for (int r : shown) {
        for (int c : summed) {
            // Money adds exactly; a double sum of many amounts would drift.
            try {
                // A value that cannot be read as an amount is left out, and the rest of the column
                // still adds up.
                sums[c].sum += d->moneyAt(r, sums[c].field);
            } catch (...) {
            }
        }
    }
    // Columns without a summary get an empty text, so that the list index stays the column index.
    for (int c = 0; c < columnCount(); ++c) {
        const DataGridColumn &col = column(c);
        if (col.footer == Summary::None || !d)
            m_footerTexts << QString();
        else if (col.footer == Summary::Count)
            m_footerTexts << formatNumber(rows, col.footerFormat.isEmpty() ? QStringLiteral("0") : col.footerFormat);
        else
            m_footerTexts << sumShown(sums[c].sum, col.footerFormat);
    }
    m_footer->update();
}

QString DataGrid::sumText(const DataGridColumn &col, const QList<int> &rows) const
{
    return sumText(col.field, col.footerFormat, rows);
}

// Sums one field over the given rows, for a group's heading. It leaves out unreadable values as
// the footer does, and a field the dataset lacks gives a sum of zero.
QString DataGrid::sumText(const QString &fieldName, const QString &format, const QList<int> &rows) const
{
    Dataset *d = dataset();
    // Money adds exactly; a double sum of many amounts would drift.
    Money sum;
    const int field = d ? d->fieldIndex(fieldName) : -1;
    for (int r : rows) {
        if (field < 0)
            break;
        try {
            sum += d->moneyAt(r, field);
        } catch (...) {
        }
    }
    return sumShown(sum, format);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter both count. Returning true stops the key here, so the view
        // does not act on it as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            emit enterPressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
