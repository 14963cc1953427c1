#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <initializer_list>

// A select with its bound values.
struct SqlQuery
{
    QString sql;
    QVariantList params;
};

// Conditions a list appends to its select, each with its own bound values,
// kept in the order they were added.
class SqlConditions
{
public:
    SqlConditions()
    {
        // A list's conditions are made at every refresh: room for the usual
        // few at once, not grown one by one.
        m_conditions.reserve(8);
        m_params.reserve(8);
    }
    void add(const QString &condition, std::initializer_list<QVariant> params = {})
    {
        m_conditions << condition;
        for (const QVariant &p : params)
            m_params << p;
    }
    void add(const QString &condition, const QVariantList &params)
    {
        m_conditions << condition;
        m_params << params;
    }
    bool isEmpty() const { return m_conditions.isEmpty(); }
    // " and (c1) and (c2)", ready to follow "where 1 = 1".
    QString sql() const
    {
        // Joined by hand: a list's text is made at every refresh.
        qsizetype size = 0;
        for (const QString &c : m_conditions)
            size += c.size() + 7;
        QString s;
        s.reserve(size);
        for (const QString &c : m_conditions)
            s += QLatin1String(" and (") + c + QLatin1Char(')');
        return s;
    }
    const QVariantList &params() const { return m_params; }

private:
    QStringList m_conditions;
    QVariantList m_params;
};

// SQL text: "with recursive found(item) as (...)", the distinct values of a
// column that an index leads with (after `equality`, a condition on the
// columns before it, if any), each found from the one before it in one step
// down that index: a list of them costs the values it shows, not the rows of
// the years that hold them. The caller selects "item from found where item
// is not null", and binds the equality's values twice.
inline QString distinctDownIndex(const QString &table, const QString &column, const QString &equality = QString())
{
    const QString where = equality.isEmpty() ? QString() : QStringLiteral(" where %1").arg(equality);
    const QString andWhere = equality.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" where %1 and ").arg(equality);
    return QStringLiteral(" with recursive found(item) as (select min(%2) from %1%3 "
                          " union all select (select min(%2) from %1%4%2 > found.item) "
                          " from found where found.item is not null) ")
        .arg(table, column, where, andWhere);
}
