#pragma once

#include <QSortFilterProxyModel>
#include <functional>

#include "GridSortKeys.h"

class DatasetModel;

// A grid's rows as shown: sorted by keys made once for the column sorted
// (GridSortKeys), without the rows the grid's filter turns away.
class DataGridProxy : public QSortFilterProxyModel
{
public:
    DataGridProxy(DatasetModel *rows, QObject *parent);
    std::function<bool(int)> accepts;
    // The column's field holds numbers: a text in it that reads as a number
    // sorts as that number.
    std::function<bool(int column)> holdsNumbers;
    void refilter() { invalidateFilter(); }
    void sort(int column, Qt::SortOrder order) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void forgetKeys();
    DatasetModel *m_rows;
    mutable GridSortKeys m_keys;
    mutable int m_keysColumn = -1;
};
