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
    void refilter();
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
    // Every dataset row sorted, rows that tie in order of m_ties.
    std::vector<int> order();
    // Those of the rows the filter passes.
    std::vector<int> passing(const std::vector<int> &rows) const;
    // Each run of rows that tie in the sorted list (ties[i]: list[i] ties
    // with the row before it) in order of m_ties.
    void keepTies(std::vector<int> &list, const std::vector<char> &ties) const;
    bool asRead(const std::vector<int> &rows) const;
    void takeOrder(std::vector<int> shown);
    // The rows sorted and shown worked out again.
    void remap();
    // These rows shown, the selection kept on its rows.
    void show(std::vector<int> next);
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
    // Every dataset row as this sort orders them, those the filter turns
    // away too: the order the next sort's ties keep.
    std::vector<int> m_sorted;
    GridSortKeys m_keys;
};
