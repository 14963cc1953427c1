#include "GridSortKeys.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <cmath>

#include "platform/db/Dataset.h"
#include "platform/db/Money.h"

namespace {
// QString::localeAwareCompare orders texts by the collation of the system's
// language. Without one (the C locale, or a language the collation library
// cannot open) it compares the characters' codes, and its keys would tell
// no two texts apart.
bool systemCollates()
{
    static const bool collates = [] {
        if (QLocale::system().collation().language() == QLocale::C)
            return false;
        return QCollator::defaultSortKey(u"a").compare(QCollator::defaultSortKey(u"b")) < 0;
    }();
    return collates;
}

bool isNumber(const QVariant &v)
{
    return Dataset::isNumberType(v.metaType());
}
}

void GridSortKeys::clear()
{
    m_keys.clear();
    m_collationKeys.clear();
    m_textStarts.clear();
    m_textPool.clear();
}

void GridSortKeys::build(int rows, bool numberColumn, const std::function<QVariant(int row)> &cell)
{
    clear();
    m_collated = systemCollates();
    m_keys.reserve(size_t(rows));
    if (m_collated)
        m_collationKeys.reserve(size_t(rows));
    else
        m_textStarts.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_keys.push_back(keyOf(cell(r), numberColumn));
}

GridSortKeys::Key GridSortKeys::textKey(const QString &text)
{
    if (text.isEmpty())
        return {Blank, -1, 0};
    if (m_collated) {
        m_collationKeys.push_back(QCollator::defaultSortKey(text));
        return {Text, int(m_collationKeys.size() - 1), 0};
    }
    m_textStarts.push_back(int(m_textPool.size()));
    m_textPool += text;
    return {Text, int(m_textStarts.size() - 1), 0};
}

QStringView GridSortKeys::textOf(int i) const
{
    const int from = m_textStarts[size_t(i)];
    const int to = size_t(i) + 1 < m_textStarts.size() ? m_textStarts[size_t(i) + 1] : int(m_textPool.size());
    return QStringView(m_textPool).mid(from, to - from);
}

GridSortKeys::Key GridSortKeys::keyOf(const QVariant &v, bool numberColumn)
{
    // A null of either engine, whatever its type, and a cell without any
    // value show the same empty cell, and the clerk sees one order of them.
    if (!v.isValid() || v.isNull())
        return {Blank, -1, 0};
    if (isNumber(v)) {
        const double d = v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toDouble() : v.toDouble();
        if (!std::isnan(d))
            return {Number, -1, d};
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString text = v.toString();
        if (numberColumn) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (ok && !std::isnan(d))
                return {Number, -1, d};
        }
        return textKey(text);
    }
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? Key{Number, -1, double(t.toMSecsSinceEpoch())} : Key{Blank, -1, 0};
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? Key{Number, -1, double(d.toJulianDay())} : Key{Blank, -1, 0};
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid() ? Key{Number, -1, double(t.msecsSinceStartOfDay())} : Key{Blank, -1, 0};
    }
    default:
        return textKey(v.toString());
    }
}

bool GridSortKeys::less(int a, int b) const
{
    return lessKey(m_keys[size_t(a)], m_keys[size_t(b)]);
}

std::vector<char> GridSortKeys::ties(const std::vector<int> &rows, bool descending) const
{
    // Sorted, a row is not before the one before it: it ties with it unless after it.
    std::vector<char> out(rows.size(), 0);
    for (size_t i = 1; i < rows.size(); ++i)
        out[i] = !(descending ? less(rows[i], rows[i - 1]) : less(rows[i - 1], rows[i]));
    return out;
}

bool GridSortKeys::inOrder(const std::vector<int> &rows, bool numberColumn, bool descending,
                           const std::function<QVariant(int row)> &cell, std::vector<char> *ties)
{
    clear();
    m_collated = systemCollates();
    if (ties)
        ties->assign(rows.size(), 0);
    Key previous{Blank, -1, 0};
    bool first = true;
    size_t at = 0;
    for (int row : rows) {
        Key key = keyOf(cell(row), numberColumn);
        if (!first && (descending ? lessKey(previous, key) : lessKey(key, previous))) {
            clear();
            return false;
        }
        // Not after the one before, nor before it: the two tie.
        if (ties && !first)
            (*ties)[at] = !(descending ? lessKey(key, previous) : lessKey(previous, key));
        ++at;
        // Only this text is kept, for the next row to compare with.
        if (key.rank == Text) {
            if (m_collated && m_collationKeys.size() > 1)
                m_collationKeys.erase(m_collationKeys.begin());
            else if (!m_collated && m_textStarts.size() > 1) {
                m_textPool.remove(0, m_textStarts.back());
                m_textStarts.assign(1, 0);
            }
            key.text = 0;
        }
        previous = key;
        first = false;
    }
    clear();
    return true;
}

bool GridSortKeys::lessKey(const Key &x, const Key &y) const
{
    if (x.rank != y.rank)
        return x.rank < y.rank;
    switch (x.rank) {
    case Number:
        return x.number < y.number;
    case Text:
        if (m_collated)
            return m_collationKeys[size_t(x.text)].compare(m_collationKeys[size_t(y.text)]) < 0;
        return textOf(x.text).compare(textOf(y.text)) < 0;
    default:
        return false;
    }
}
