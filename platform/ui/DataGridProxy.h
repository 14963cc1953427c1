#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "GridSortKeys.h"

class DatasetModel;

// A grid's rows as shown: the dataset rows the grid's filter passes, sorted
// by keys made once for the column sorted (GridSortKeys), rows that tie in
// it in the order they were shown in before the sort. It holds the
// order as a list of dataset rows, worked out in one pass when the rows,
// the filter or the sort change: Qt's sort-filter proxy made a model index
// and a mapping look-up for each of a sort's n log n comparisons, and cost a
// list of 200,000 members more than reading it.
class DataGridProxy : public QAbstractTableModel
{
public:
    DataGridProxy(DatasetModel *rows, QObject *parent);
    std::function<bool(int)> accepts;
    // The column's field holds numbers: a text in it that reads as a number
    // sorts as that number.
    std::function<bool(int column)> holdsNumbers;

    // The filter changed: the rows it passes are worked out again.
    void refilter() { remap(); }
    void sort(int column, Qt::SortOrder order) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_order; }

    // Dataset rows in the order shown.
    const std::vector<int> &shownRows() const { return m_shown; }
    int datasetRow(int shownRow) const;
    // -1: the filter turns the row away.
    int shownRow(int datasetRow) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    std::vector<int> order();
    // Every dataset row in the order ties keep, those the filter turns away
    // too unless passing.
    std::vector<int> tieOrder(bool passing) const;
    // The rows given, sorted; rows that tie keep their order.
    std::vector<int> sorted(std::vector<int> list);
    void takeOrder(std::vector<int> shown);
    // The rows shown worked out again, the selection kept on its rows.
    void remap();
    void rowsAppended(int first, int last);
    void changed(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    DatasetModel *m_rows;
    int m_sortColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    std::vector<int> m_shown;      // shown row -> dataset row
    std::vector<int> m_position;   // dataset row -> shown row, -1 when filtered out
    // Every dataset row as the sort before this one ordered them; another
    // size than the rows' (none before the first sort): as read.
    std::vector<int> m_ties;
    GridSortKeys m_keys;
};
