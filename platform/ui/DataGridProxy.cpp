#include "DataGridProxy.h"

#include "DataGrid.h"

DataGridProxy::DataGridProxy(DatasetModel *rows, QObject *parent) : QSortFilterProxyModel(parent), m_rows(rows)
{
    // Connected before the proxy's own handlers, which sort again what
    // changed: the keys are made again first.
    connect(rows, &QAbstractItemModel::modelReset, this, &DataGridProxy::forgetKeys);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &DataGridProxy::forgetKeys);
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    forgetKeys();
            });
    setSourceModel(rows);
}

void DataGridProxy::sort(int column, Qt::SortOrder order)
{
    // A calculated field may read what no signal announces.
    forgetKeys();
    QSortFilterProxyModel::sort(column, order);
}

bool DataGridProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return !accepts || accepts(sourceRow);
}

bool DataGridProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    if (column != m_keysColumn || m_keys.rows() != m_rows->rowCount()) {
        m_keys.build(m_rows->rowCount(), holdsNumbers && holdsNumbers(column),
                     [&](int row) { return m_rows->cellValue(row, column); });
        m_keysColumn = column;
    }
    return m_keys.less(left.row(), right.row());
}

void DataGridProxy::forgetKeys()
{
    m_keys.clear();
    m_keysColumn = -1;
}
