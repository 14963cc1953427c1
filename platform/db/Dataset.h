#pragma once

#include "Money.h"
#include "RowTable.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class Connection;

// The rows of one query held in memory, with a current-row cursor and field
// access by name (names match without regard to case, as the engines differ
// in the case they report). Statements take their values as bound parameters.
//
// With an update table and its key set, the dataset is also an edit buffer:
// append() or edit() a row, setValue() its fields, then post() writes it back
// as one INSERT or UPDATE by key, or cancel() restores it. With cached
// updates the rows are edited in memory only: post() and deleteRecord() touch
// no table, and the owner writes the rows with statements of its own.
//
// Calculated fields follow the table's fields; their values are worked out
// from the row whenever they are read, so they are never stale.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(Connection *db = nullptr, QObject *parent = nullptr);

    // A dataset closes when its connection switches to another database.
    void setConnection(Connection *db);
    Connection *connection() const { return m_db; }

    // Discards what the dataset held, then runs the select and keeps its rows.
    // Throws DbError; the dataset is then closed.
    void open(const QString &sql, const QVariantList &params = {});
    // Adds the rows of a select with the same fields after the ones held; the
    // current row stays. Throws DbError.
    void appendRows(const QString &sql, const QVariantList &params = {});
    // Rows fetched a page at a time: the source appends the next page with
    // appendRows() and says whether more may follow. open() and close() end it.
    using PageSource = std::function<bool()>;
    void setPageSource(PageSource next);
    bool canFetchMore() const { return m_open && bool(m_pageSource); }
    void fetchMore();
    // Discards what the dataset held and runs a statement without rows.
    void exec(const QString &sql, const QVariantList &params = {});
    // Opens on rows worked out in our code (running sums, columns built from
    // the shop's data) instead of a select: the fields, their types, the rows.
    void load(QStringList fields, QVector<QMetaType> types, QVector<QVector<QVariant>> rows);
    void load(QStringList fields, QVector<QMetaType> types, RowTable rows);
    // Runs a select as open() would and gives its rows, in the select's
    // column order and each with `extra` null cells after: for rows worked
    // out in code from a select's, then load()ed. A cell is made as it is
    // first read, so columns only passed on cost no conversion. Throws DbError.
    static RowTable rowsOf(Connection &db, const QString &sql, const QVariantList &params, int extra = 0);
    // The first column of a select's rows as text, in the select's order.
    static QStringList firstColumn(Connection &db, const QString &sql, const QVariantList &params = {});
    void close();
    bool isOpen() const { return m_open; }
    // Declares that the reads of this dataset find their rows by a key (a
    // bill, its lines), so their best plan is the same for any values: the
    // server may then run them on one plan it made once. Other reads are
    // planned for the values of each run, as a range's best plan follows
    // its length.
    void setPlanShared(bool on) { m_planShared = on; }
    bool planShared() const { return m_planShared; }
    // Runs the last select again, keeping the cursor on the same row number where it can.
    void refresh();
    const QString &sql() const { return m_sql; }
    const QVariantList &params() const { return m_params; }

    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int column) const { return m_fields.value(column); }
    const QStringList &fieldNames() const { return m_fields; }
    // The n-th column of that name (0 = first), or -1.
    int fieldIndex(const QString &name, int occurrence = 0) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_current; }   // 0-based; -1 when empty
    void setRecNo(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Current row; a missing field throws DbError naming it.
    QVariant value(const QString &field) const;
    QVariant valueAt(int row, int column) const;
    bool isNull(const QString &field) const;
    QString asString(const QString &field) const;
    // Integer and float reads are strict: text that is not a number throws.
    int asInteger(const QString &field) const;
    double asFloat(const QString &field) const;
    // A value as asFloat reads it: null is 0, and what is no number is refused.
    static double floatOf(const QVariant &value);
    Money asMoney(const QString &field) const;
    QDateTime asDateTime(const QString &field) const;
    bool asBool(const QString &field) const;
    // asMoney() of any row, by column: for loops over many rows.
    Money moneyAt(int row, int column) const;

    // A field worked out from its row (a sum, a name looked up by code). It
    // stays declared across open(); it is never written to a table.
    using Calculation = std::function<QVariant(const Dataset &, int row)>;
    // reads: the fields the calculation reads, so that a change of another
    // field does not show it again; empty where it may read any.
    void addCalculatedField(const QString &name, QMetaType type, Calculation calculate, QStringList reads = {});
    bool isCalculated(int column) const { return column >= m_fields.size() - int(m_calculated.size()); }
    // Changes whenever the fields may have moved (opened, closed, a
    // calculated one added): a column remembered at an older one is looked up again.
    quint64 fieldsVersion() const { return m_fieldsVersion; }
    // The type a field takes whatever the engine reports, kept across open():
    // an empty result says little about its columns, yet what the operator
    // types must become numbers and dates.
    void setFieldType(const QString &name, QMetaType type);

    // Type of a column as the engine reported it; on the embedded engine,
    // where declared types are loose, the type of the values it holds.
    QMetaType fieldType(int column) const;
    static bool isNumberType(QMetaType type);

    // Edit buffer
    void setUpdateTable(const QString &table, const QStringList &keyFields);
    const QString &updateTable() const { return m_table; }
    void setCachedUpdates(bool on) { m_cached = on; }
    bool cachedUpdates() const { return m_cached; }
    // The one key field is numbered by the engine: an inserted row reads its
    // number back, so it can be edited or deleted by key right after.
    void setKeyGenerated(bool on) { m_keyGenerated = on; }
    State state() const;
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Adds an empty row at the end and makes it current; newRecord() lets the
    // owner fill its defaults.
    void append();
    // Starts editing the current row; nothing happens on an empty dataset.
    void edit();
    // Writes the row being edited: an INSERT of its non-null fields, or an
    // UPDATE of the fields that changed where the key has its original value.
    // Throws DbError and stays in its state, so the typed values survive.
    void post();
    // The write of post() without leaving the edit state: a save writes the
    // row inside its transaction and calls setPosted() only after the commit,
    // so a rolled-back save leaves the row as unsaved as it was.
    void write();
    void setPosted();
    void cancel();
    // Deletes the current row from the table by its key, then from the rows.
    void deleteRecord();
    // Only while editing. Text for a number or date field is converted, and
    // empty text becomes null.
    void setValue(const QString &field, const QVariant &value);
    // The value the current row had when edit() started (the key as loaded).
    QVariant originalValue(const QString &field) const;
    // What a posted row was while it was edited, so that a transaction the
    // database refuses at its commit can hand the operator back his typing.
    struct EditBuffer
    {
        State state = State::Browse;
        int row = -1;
        QVector<QVariant> values, original;
    };
    EditBuffer editBuffer() const;
    void resumeEdit(const EditBuffer &buffer);

    // Conversions shared with the edit buffer and the grid.
    static QString toText(const QVariant &value);
    static QDateTime toDateTime(const QVariant &value);
    static QDate toDate(const QVariant &value);
    // Throws DbError for what is no amount.
    static Money toMoney(const QVariant &value);

signals:
    void opened();
    void closed();
    void currentChanged(int row);
    void rowsChanged();
    // Rows first..last added at the end by appendRows().
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    void stateChanged(Dataset::State state);
    void newRecord();
    void beforePost();
    // A field of a row changed in memory (column -1: the whole row).
    void valueChanged(int row, int column);

protected:
    int requireField(const QString &field) const;
    void setRows(QStringList fields, RowTable rows);

    Connection *m_db = nullptr;
    QMetaObject::Connection m_switchLink;
    QString m_sql;
    QVariantList m_params;
    QStringList m_fields;
    RowTable m_rows;
    int m_current = -1;
    bool m_open = false;
    bool m_eof = true;
    bool m_bof = true;

private:
    struct CalculatedField
    {
        QString name;
        QMetaType type;
        Calculation calculate;
        QStringList reads;
    };
    void setState(State state);
    QVariant convertForField(int column, const QVariant &value) const;
    void applyDeclaredTypes();
    int tableFieldCount() const { return int(m_fields.size() - m_calculated.size()); }
    // The calculated fields of the row that read the column changed (-1: all).
    void emitCalculatedChanged(int row, int changed = -1);
    void fieldsMoved();

    QList<CalculatedField> m_calculated;
    PageSource m_pageSource;
    QHash<QString, QMetaType> m_declaredTypes;   // by lower-case name
    // Each field's first column by its name whatever its case, made at the
    // first look-up after the fields change: a save reads a header of dozens
    // of fields by name, one by one. The name asked is hashed and compared
    // folded character by character: a folded copy of it cost an allocation
    // at every look-up.
    struct FieldName
    {
        QString name;
        // The names are ASCII but for a rare alias: folded here without
        // Qt's tables, which the others still go through.
        static char16_t foldedAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
        static bool same(const QString &a, const QString &b)
        {
            const qsizetype n = a.size();
            if (n == b.size()) {
                const auto *x = reinterpret_cast<const char16_t *>(a.utf16());
                const auto *y = reinterpret_cast<const char16_t *>(b.utf16());
                qsizetype i = 0;
                for (; i < n && x[i] < 128 && y[i] < 128; ++i) {
                    if (foldedAscii(x[i]) != foldedAscii(y[i]))
                        return false;
                }
                if (i == n)
                    return true;
            }
            return a.compare(b, Qt::CaseInsensitive) == 0;
        }
        friend bool operator==(const FieldName &a, const FieldName &b) { return same(a.name, b.name); }
        friend size_t qHash(const FieldName &key, size_t seed = 0)
        {
            size_t h = seed;
            for (const QChar c : key.name)
                h = h * 31 + (c.unicode() < 128 ? foldedAscii(c.unicode()) : c.toCaseFolded().unicode());
            return h;
        }
    };
    mutable QHash<FieldName, int> m_fieldColumns;
    mutable bool m_fieldColumnsKnown = false;
    quint64 m_fieldsVersion = 0;
    bool m_cached = false;

    QVector<QMetaType> m_types;
    QString m_table;
    // The update table's decimals of each field, looked up at the first write
    // after an opening: a header of dozens of fields is written at each save.
    QVector<int> m_amountScales;
    QStringList m_keyFields;
    bool m_keyGenerated = false;
    bool m_planShared = false;
    State m_state = State::Inactive;
    QVector<QVariant> m_original;
};
