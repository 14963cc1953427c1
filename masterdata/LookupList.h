#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;

// What one look-up dialog lists and filters.
struct LookupRules
{
    QString caption;
    QString table;
    QString keyField;
    QStringList fields;           // in grid order
    QStringList captions;
    QList<int> widths;            // 0: the default width
    QString filterField1, filterField2;
    QString label1, label2;
    QString sortField;            // empty: in the order of the key
    bool summaryGrid = true;      // group panel and Enter keys; the supplier's is a plain grid
    bool openAtCreation = false;
    // A table of the distinct one- and two-character pieces of the sort
    // column's values, with the sort and key columns as (Piece, sort, key)
    // its key, comparing as "like" does: a filter on the sort column reads
    // the rows of one piece of the text typed, already in sort order, instead
    // of every row until a page is full.
    QString sortPieces;
    // A table of every ending of the key column's values, lower-cased and
    // ordered by their bytes, as (Ending, key) its key, with the sort column:
    // the rows whose key holds a text typed are those of the endings that
    // begin with it. While they are few, a page is read from them, sorted,
    // instead of every row in sort order until a page is full.
    QString keyEndings;
};

// A look-up's list read into a dataset a page at a time in its sort order
// (rows without a sort value first, then by sort value and key): open() reads
// the first page, and the dataset's fetchMore() the next one. Filtered, it
// holds the rows whose two filter columns contain the texts given at open(),
// whatever is typed after.
class LookupList
{
public:
    LookupList(const LookupRules &rules, Dataset *rows) : m_rules(rules), m_rows(rows) {}

    void open(bool filtered, const QString &text1 = {}, const QString &text2 = {});

    // Rows read per page: about three screens of the dialog's grid, so the
    // first showing reads little more than it shows and scrolling on reads
    // the next page before the operator reaches the end.
    static constexpr int PageRows = 40;

private:
    bool fetchPage(bool first);
    QString fewestRowsPiece(const QString &typed) const;
    bool fewEndings(const QString &typed) const;
    // Where the next page starts: past the rows whose sort column is null
    // (they come first), then past the last (sort, key) read.
    struct PageCursor
    {
        bool nullsDone = false;
        QVariant sort, key;
    };
    LookupRules m_rules;
    Dataset *m_rows;
    bool m_filtered = false;
    QString m_text1, m_text2;
    QString m_piece;   // empty: the rows are read from the table itself
    QString m_ending;  // the key text typed, when the rows are read through its endings
    PageCursor m_cursor;
};
