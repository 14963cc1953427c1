#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

// What a grid's sort compares for one column, made once for every row of it
// before the sort: a sort of n rows compares n log n times, and a cell
// converted at each comparison (a code parsed as a number, then compared as
// text) cost a list of 200,000 members seconds.
//
// The order is the one the grid has always shown: in a column of numbers
// (decided once, by the field's type) a text that reads as a number sorts as
// that number, other text after the numbers; a number (an amount too) is a
// number whatever its column; text sorts as QString::localeAwareCompare
// orders it; an empty cell comes before any value, whatever holds it: empty
// text, a null of either engine, or no value at all (a calculated field
// that gives none, a row worked out in code that leaves the cell unset).
class GridSortKeys
{
public:
    // The cells of rows 0 .. rows - 1 of one column.
    void build(int rows, bool numberColumn, const std::function<QVariant(int row)> &cell);
    void clear();
    int rows() const { return int(m_keys.size()); }
    // Row a before row b in ascending order; rows that compare equal keep
    // their order (the sort is stable).
    bool less(int a, int b) const;
    // For each of the rows, sorted (descending: the other way round),
    // whether it ties with the row before it.
    std::vector<char> ties(const std::vector<int> &rows, bool descending) const;
    // Whether the rows stand in the order already (descending: the other
    // way round), each key made and compared with the one before, none kept:
    // a list is mostly read in the order it is shown in. When they do and
    // ties is given, it says for each row whether it ties with the one before.
    bool inOrder(const std::vector<int> &rows, bool numberColumn, bool descending,
                 const std::function<QVariant(int row)> &cell, std::vector<char> *ties = nullptr);

private:
    // The order of the kinds of cell among themselves.
    enum Rank : quint8 { Blank, Number, Text };
    struct Key
    {
        Rank rank;
        int text;        // Text: the index of its text or collation key
        double number;   // Number
    };
    Key keyOf(const QVariant &v, bool numberColumn);
    bool lessKey(const Key &x, const Key &y) const;
    Key textKey(const QString &text);
    QStringView textOf(int i) const;

    std::vector<Key> m_keys;
    // Texts are compared through the collation's keys where the system's
    // language has a collation; in the C locale the engine's order is that
    // of the characters' codes, and the texts themselves are compared.
    bool m_collated = false;
    std::vector<QCollatorSortKey> m_collationKeys;
    // The texts one after the other in one block, text i from its start to
    // the next one's: a sort reads them where the rows were read, not
    // wherever the heap had room for each.
    std::vector<int> m_textStarts;
    QString m_textPool;
};
