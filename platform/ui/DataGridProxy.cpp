#include "DataGridProxy.h"

#include <algorithm>
#include <numeric>

#include "DataGrid.h"

DataGridProxy::DataGridProxy(DatasetModel *rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows)
{
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        m_ties.clear();
        m_sorted = order();
        takeOrder(passing(m_sorted));
        endResetModel();
    });
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAppended(first, last); });
    connect(rows, &QAbstractItemModel::dataChanged, this, &DataGridProxy::changed);
    connect(rows, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

void DataGridProxy::sort(int column, Qt::SortOrder order)
{
    // The same sort again keeps the rows where they are, as a click on the
    // header already sorted always did; a change of value sorts its row in
    // when it is told.
    if (column == m_sortColumn && order == m_order)
        return;
    // Rows that tie in the new column stay in the order the clerk saw them,
    // as in a spreadsheet: by amount, then by kind, lists each kind by
    // amount. The rows the filter hides take their place under the old sort,
    // for a filter that lets them in again. Rows still as read need nothing
    // kept: a sort from them is a sort after a 查询.
    if (m_sorted.size() != size_t(m_rows->rowCount()))
        m_sorted = this->order();
    m_ties = asRead(m_sorted) ? std::vector<int>() : std::move(m_sorted);
    m_sortColumn = column;
    m_order = order;
    remap();
}

void DataGridProxy::refilter()
{
    // The filter decides which rows show, not their order: the rows as
    // sorted are kept for it.
    if (m_sorted.size() != size_t(m_rows->rowCount()))
        m_sorted = order();
    show(passing(m_sorted));
}

int DataGridProxy::datasetRow(int shownRow) const
{
    return shownRow >= 0 && size_t(shownRow) < m_shown.size() ? m_shown[size_t(shownRow)] : -1;
}

int DataGridProxy::shownRow(int datasetRow) const
{
    return datasetRow >= 0 && size_t(datasetRow) < m_position.size() ? m_position[size_t(datasetRow)] : -1;
}

bool DataGridProxy::asRead(const std::vector<int> &rows) const
{
    if (rows.size() != size_t(m_rows->rowCount()))
        return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] != int(i))
            return false;
    return true;
}

std::vector<int> DataGridProxy::passing(const std::vector<int> &rows) const
{
    if (!accepts)
        return rows;
    std::vector<int> out;
    out.reserve(rows.size());
    for (int r : rows)
        if (accepts(r))
            out.push_back(r);
    return out;
}

std::vector<int> DataGridProxy::order()
{
    const int rows = m_rows->rowCount();
    const bool kept = m_ties.size() == size_t(rows);
    const int column = m_sortColumn;
    if (column < 0 || column >= m_rows->columnCount() || rows == 0) {
        if (kept)
            return m_ties;
        std::vector<int> read(static_cast<size_t>(rows));
        std::iota(read.begin(), read.end(), 0);
        return read;
    }
    // Sorted from the rows as read, as after a 查询, then each run of rows
    // that tie put in the order the sort before left them. Sorted from that
    // order itself, a list read by card number was no longer found in order
    // by card: on 200,000 members a sort by card after a sort by points took
    // 0.15 to 0.25 s, and takes 0.03 s so.
    std::vector<int> list(static_cast<size_t>(rows));
    std::iota(list.begin(), list.end(), 0);
    // A calculated field may read what no signal announces: the keys are
    // made for each sort, never kept.
    const bool numbers = holdsNumbers && holdsNumbers(column);
    const auto cell = [&](int row) { return m_rows->cellValue(row, column); };
    std::vector<char> ties;
    if (!m_keys.inOrder(list, numbers, m_order == Qt::DescendingOrder, cell, kept ? &ties : nullptr)) {
        m_keys.build(rows, numbers, cell);
        std::stable_sort(list.begin(), list.end(), [this](int a, int b) {
            return m_order == Qt::AscendingOrder ? m_keys.less(a, b) : m_keys.less(b, a);
        });
        if (kept)
            ties = m_keys.ties(list, m_order == Qt::DescendingOrder);
        m_keys.clear();
    }
    if (kept)
        keepTies(list, ties);
    return list;
}

void DataGridProxy::keepTies(std::vector<int> &list, const std::vector<char> &ties) const
{
    if (std::find(ties.begin(), ties.end(), 1) == ties.end())
        return;
    // One pass over the order kept drops each row into the next free place
    // of its run: no comparison, whatever the runs' lengths.
    std::vector<int> run(m_ties.size(), -1);   // dataset row -> first place of its run
    std::vector<int> next(list.size());        // first place of a run -> its next free place
    int start = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!ties[i])
            start = int(i);
        run[size_t(list[i])] = start;
        next[i] = int(i);
    }
    for (int r : m_ties)
        if (const int at = run[size_t(r)]; at >= 0)
            list[size_t(next[size_t(at)]++)] = r;
}

void DataGridProxy::takeOrder(std::vector<int> shown)
{
    m_shown = std::move(shown);
    m_position.assign(size_t(m_rows->rowCount()), -1);
    for (size_t i = 0; i < m_shown.size(); ++i)
        m_position[size_t(m_shown[i])] = int(i);
}

void DataGridProxy::remap()
{
    m_sorted = order();
    show(passing(m_sorted));
}

void DataGridProxy::show(std::vector<int> next)
{
    if (next == m_shown)
        return;
    if (next.size() != m_shown.size()) {
        beginResetModel();
        takeOrder(std::move(next));
        endResetModel();
        return;
    }
    // The same rows in another order: the selection and the current row stay
    // on their rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> held;
    held.reserve(before.size());
    for (const QModelIndex &i : before)
        held << datasetRow(i.row());
    takeOrder(std::move(next));
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = shownRow(held[i]);
        after << (row >= 0 ? index(row, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DataGridProxy::rowsAppended(int first, int last)
{
    // A page fetched as the view scrolls on: the rows the filter passes join
    // the end, then a sorted grid sorts them in.
    std::vector<int> joining;
    for (int r = first; r <= last; ++r)
        if (!accepts || accepts(r))
            joining.push_back(r);
    m_position.resize(size_t(last) + 1, -1);
    for (std::vector<int> *every : {&m_ties, &m_sorted})
        if (every->size() == size_t(first))
            for (int r = first; r <= last; ++r)
                every->push_back(r);
    if (!joining.empty()) {
        const int at = int(m_shown.size());
        beginInsertRows({}, at, at + int(joining.size()) - 1);
        for (int r : joining) {
            m_position[size_t(r)] = int(m_shown.size());
            m_shown.push_back(r);
        }
        endInsertRows();
    }
    if (m_sortColumn >= 0)
        remap();
}

void DataGridProxy::changed(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!topLeft.isValid())
        return;
    // A row the filter turned away may pass now, even when none was shown.
    const bool values = roles.isEmpty() || roles.contains(Qt::DisplayRole);
    const bool sortedCells = m_sortColumn >= topLeft.column() && m_sortColumn <= bottomRight.column();
    if (values && (accepts || sortedCells))
        remap();
    if (m_shown.empty())
        return;
    if (topLeft.row() == bottomRight.row()) {
        const int row = shownRow(topLeft.row());
        if (row >= 0)
            emit dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()), roles);
        return;
    }
    emit dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
}

int DataGridProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int DataGridProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows->columnCount();
}

QModelIndex DataGridProxy::index(int row, int column, const QModelIndex &parent) const
{
    // The view asks for an index of each of a long list's rows as it lays
    // them out: no look-up through the rows' own model.
    const bool inside = !parent.isValid() && row >= 0 && size_t(row) < m_shown.size() && column >= 0
                        && column < m_rows->columnCount();
    return inside ? createIndex(row, column) : QModelIndex();
}

QVariant DataGridProxy::data(const QModelIndex &index, int role) const
{
    const int row = index.isValid() ? datasetRow(index.row()) : -1;
    return row < 0 ? QVariant() : m_rows->cellData(row, index.column(), role);
}

QVariant DataGridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_rows->headerData(section, orientation, role);
}

bool DataGridProxy::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rows->canFetchMore({});
}

void DataGridProxy::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        m_rows->fetchMore({});
}
