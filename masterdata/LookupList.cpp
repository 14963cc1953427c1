#include "LookupList.h"

#include "platform/db/Dataset.h"
#include "platform/db/LikePattern.h"

void LookupList::open(bool filtered, const QString &text1, const QString &text2)
{
    m_filtered = filtered;
    m_text1 = text1;
    m_text2 = text2;
    m_cursor = {};
    // Filtered on the sort column, no row with a null one is left to list first.
    const QString &sort = m_rules.sortField;
    if (sort.isEmpty()
        || (filtered && (sort.compare(m_rules.filterField1, Qt::CaseInsensitive) == 0
                         || sort.compare(m_rules.filterField2, Qt::CaseInsensitive) == 0)))
        m_cursor.nullsDone = true;
    if (fetchPage(true))
        m_rows->setPageSource([this] { return fetchPage(false); });
}

bool LookupList::fetchPage(bool first)
{
    const QString &sort = m_rules.sortField;
    const QString &key = m_rules.keyField;
    for (;;) {
        QString sql = QStringLiteral(" Select %1 From %2 Where 1 = 1").arg(m_rules.fields.join(QLatin1Char(',')), m_rules.table);
        QVariantList params;
        // A row whose filtered column is null drops out once the filter runs,
        // as "like '%%'" matches only values.
        if (m_filtered) {
            sql += QStringLiteral(" And %1 like ?%3 And %2 like ?%3")
                       .arg(m_rules.filterField1, m_rules.filterField2, QLatin1String(LikeEscape));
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
        sql += byKeyOnly ? QStringLiteral(" Order By %1").arg(key) : QStringLiteral(" Order By %1, %2").arg(sort, key);
        sql += QStringLiteral(" Limit ?");
        params << PageRows;

        const int before = first ? 0 : m_rows->recordCount();
        if (first)
            m_rows->open(sql, params);
        else
            m_rows->appendRows(sql, params);
        first = false;
        const int got = m_rows->recordCount() - before;
        if (got == PageRows) {
            const int last = m_rows->recordCount() - 1;
            m_cursor.key = m_rows->valueAt(last, m_rows->fieldIndex(key));
            if (!byKeyOnly)
                m_cursor.sort = m_rows->valueAt(last, m_rows->fieldIndex(sort));
            return true;
        }
        if (m_cursor.nullsDone)
            return false;
        // The rows without a sort value are all read: on to the sorted ones.
        m_cursor.nullsDone = true;
        m_cursor.key = QVariant();
    }
}
