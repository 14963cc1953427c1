#include "LookupList.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/LikePattern.h"

namespace {
// Piece rows or endings counted, at most, to choose among a fragment's
// pieces or to read its endings: past a few pages a piece is common, and
// counting on would cost more than reading in the list's order.
constexpr int PieceCountLimit = 10 * LookupList::PageRows;

// The endings that begin with the text typed: from it to it followed by the
// last character there is, in byte order.
QString endingsOf(const QString &table, const QString &typed, QVariantList &params)
{
    static const char32_t last = 0x10FFFF;
    params << typed << typed + QString::fromUcs4(&last, 1);
    return QStringLiteral(" From %1 p Where p.Ending >= lower(?) And p.Ending < lower(?)").arg(table);
}
}

void LookupList::open(bool filtered, const QString &text1, const QString &text2)
{
    m_filtered = filtered;
    m_text1 = text1;
    m_text2 = text2;
    m_cursor = {};
    m_piece.clear();
    m_ending.clear();
    const QString &sort = m_rules.sortField;
    const auto is = [](const QString &field, const QString &other) {
        return !field.isEmpty() && field.compare(other, Qt::CaseInsensitive) == 0;
    };
    const auto filterText = [&](const QString &field) -> const QString * {
        return !filtered                         ? nullptr
               : is(field, m_rules.filterField1) ? &text1
               : is(field, m_rules.filterField2) ? &text2
                                                 : nullptr;
    };
    const QString *sortText = filterText(sort);
    const QString *keyText = filterText(m_rules.keyField);
    // Filtered on the sort column, no row with a null one is left to list first.
    if (sort.isEmpty() || sortText)
        m_cursor.nullsDone = true;
    // The endings carry the sort and key columns: both filters run on them.
    const auto onEndings = [&](const QString &field) { return is(field, sort) || is(field, m_rules.keyField); };
    if (sortText && keyText && !keyText->isEmpty() && !m_rules.keyEndings.isEmpty()
        && onEndings(m_rules.filterField1) && onEndings(m_rules.filterField2) && fewEndings(*keyText))
        m_ending = *keyText;
    else if (sortText && !m_rules.sortPieces.isEmpty())
        m_piece = fewestRowsPiece(*sortText);
    // A page is read down an index in the list's order from the cursor on,
    // a typed text's rows down its piece's or its endings': the same plan is
    // best whatever the values, and the server may keep one.
    m_rows->setPlanShared(true);
    if (fetchPage(true))
        m_rows->setPageSource([this] { return fetchPage(false); });
}

QString LookupList::fewestRowsPiece(const QString &typed) const
{
    // Pieces are characters, never halves of one: a name may hold characters
    // beyond the 16-bit range.
    const QList<uint> chars = typed.toUcs4();
    if (chars.size() <= 1)
        return typed;
    QStringList pieces;
    for (qsizetype i = 0; i + 1 < chars.size(); ++i) {
        const char32_t pair[] = {chars[i], chars[i + 1]};
        const QString piece = QString::fromUcs4(pair, 2);
        if (!pieces.contains(piece))
            pieces << piece;
    }
    if (pieces.size() == 1)
        return pieces.first();
    const QString count =
        QStringLiteral("select count(*) from (select 1 from %1 where Piece = ? limit ?) r").arg(m_rules.sortPieces);
    QString best;
    qint64 fewest = PieceCountLimit;
    for (const QString &piece : pieces) {
        const qint64 rows = m_rows->connection()->scalar(count, {piece, fewest}).toLongLong();
        if (best.isEmpty() || rows < fewest) {
            best = piece;
            fewest = rows;
        }
        if (fewest == 0)
            break;
    }
    return best;
}

bool LookupList::fewEndings(const QString &typed) const
{
    QVariantList params;
    const QString count =
        QStringLiteral("select count(*) from (select 1%1 limit ?) r").arg(endingsOf(m_rules.keyEndings, typed, params));
    params << PieceCountLimit;
    return m_rows->connection()->scalar(count, params).toLongLong() < PieceCountLimit;
}

bool LookupList::fetchPage(bool first)
{
    const QString &sortField = m_rules.sortField;
    const QString &keyField = m_rules.keyField;
    // Through the pieces or the endings, the rows shown are the table's, and
    // their order that of the piece rows or the endings, which carry the sort
    // and key values: filters on those run before a row of the table is read,
    // so only the rows shown are. A key that holds the text typed twice has
    // two endings that begin with it: its row is listed once.
    const bool byPiece = !m_piece.isEmpty();
    const bool byEnding = !m_ending.isEmpty();
    const auto column = [&](const QString &field) {
        if (!byPiece && !byEnding)
            return field;
        const bool onPiece = field.compare(sortField, Qt::CaseInsensitive) == 0
            || field.compare(keyField, Qt::CaseInsensitive) == 0;
        return (onPiece ? QStringLiteral("p.") : QStringLiteral("c.")) + field;
    };
    const QString sort = sortField.isEmpty() ? QString() : column(sortField);
    const QString key = column(keyField);
    QStringList fields;
    for (const QString &f : m_rules.fields)
        fields << (byPiece || byEnding ? QStringLiteral("c.") + f : f);
    for (;;) {
        QString sql;
        QVariantList params;
        if (byEnding) {
            sql = QStringLiteral(" Select Distinct %1, %2").arg(sort, key) + endingsOf(m_rules.keyEndings, m_ending, params);
        } else if (byPiece) {
            sql = QStringLiteral(" Select %1 From %2 p Join %3 c On c.%4 = p.%4 Where p.Piece = ?")
                      .arg(fields.join(QLatin1Char(',')), m_rules.sortPieces, m_rules.table, keyField);
            params << m_piece;
        } else {
            sql = QStringLiteral(" Select %1 From %2 Where 1 = 1").arg(fields.join(QLatin1Char(',')), m_rules.table);
        }
        // A row whose filtered column is null drops out once the filter runs,
        // as "like '%%'" matches only values.
        if (m_filtered) {
            sql += QStringLiteral(" And %1 like ?%3 And %2 like ?%3")
                       .arg(column(m_rules.filterField1), column(m_rules.filterField2), QLatin1String(LikeEscape));
            params << containsPattern(m_text1) << containsPattern(m_text2);
        }
        const bool byKeyOnly = sort.isEmpty() || !m_cursor.nullsDone;
        if (!sort.isEmpty())
            sql += QStringLiteral(" And %1 is %2null").arg(sort, m_cursor.nullsDone ? QStringLiteral("not ") : QString());
        if (!m_cursor.key.isNull()) {
            if (byKeyOnly) {
                sql += QStringLiteral(" And %1 > ?").arg(key);
                params << m_cursor.key;
            } else {
                sql += QStringLiteral(" And (%1, %2) > (?, ?)").arg(sort, key);
                params << m_cursor.sort << m_cursor.key;
            }
        }
        const QString order =
            byKeyOnly ? QStringLiteral(" Order By %1").arg(key) : QStringLiteral(" Order By %1, %2").arg(sort, key);
        sql += order + QStringLiteral(" Limit ?");
        params << PageRows;
        if (byEnding)
            sql = QStringLiteral(" Select %1 From (%2) p Join %3 c On c.%4 = p.%4")
                      .arg(fields.join(QLatin1Char(',')), sql, m_rules.table, keyField)
                + order;

        const int before = first ? 0 : m_rows->recordCount();
        if (first)
            m_rows->open(sql, params);
        else
            m_rows->appendRows(sql, params);
        first = false;
        const int got = m_rows->recordCount() - before;
        if (got == PageRows) {
            const int last = m_rows->recordCount() - 1;
            m_cursor.key = m_rows->valueAt(last, m_rows->fieldIndex(keyField));
            if (!byKeyOnly)
                m_cursor.sort = m_rows->valueAt(last, m_rows->fieldIndex(sortField));
            return true;
        }
        if (m_cursor.nullsDone)
            return false;
        // The rows without a sort value are all read: on to the sorted ones.
        m_cursor.nullsDone = true;
        m_cursor.key = QVariant();
    }
}
