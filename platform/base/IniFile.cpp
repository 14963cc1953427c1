/*
 * Parses an ini file into two structures that writeString keeps in step: a hash for look-ups
 * without regard to case, and a list holding sections and keys in the order they first came, for
 * save. Reading goes through the same writeString as later changes, so a repeated key ends with
 * its last value. Comments and blank lines are not kept, so saving drops them.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

IniFile::IniFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_loaded = true;
    QTextStream in(&file);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // Only the first "=" splits, so "a=b=c" gives key "a" the value "b=c"; a line without one,
        // or starting with one, is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.contains(QChar::Null)) {
            m_wellFormed = false;
            continue;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Must come before writeString, which overwrites the earlier value it compares with.
        noteRepeat(section, key, value);
        writeString(section, key, value);
    }
}

// Values 1, 2, 1 for one key leave one entry holding 1 and 2: the second line creates it, the
// third finds 1 already listed.
void IniFile::noteRepeat(const QString &section, const QString &key, const QString &value)
{
    const auto before = m_values.constFind(slot(section, key));
    if (before == m_values.cend() || *before == value)
        return;
    for (Repeated &r : m_repeated) {
        if (r.section.compare(section, Qt::CaseInsensitive) == 0 && r.key.compare(key, Qt::CaseInsensitive) == 0) {
            if (!r.values.contains(value))
                r.values << value;
            return;
        }
    }
    m_repeated.append({section, key, {*before, value}});
}

QString IniFile::slot(const QString &section, const QString &key)
{
    return section.toLower() + QLatin1Char('\n') + key.toLower();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_values.value(slot(section, key), defaultValue);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return m_values.contains(slot(section, key));
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString s = slot(section, key);
    // Asked before the insert; afterwards every key would look known and a new one would never
    // reach m_order.
    const bool known = m_values.contains(s);
    m_values.insert(s, value);
    for (auto &sec : m_order) {
        if (sec.first.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (known) {
            for (auto &kv : sec.second)
                if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
                    kv.second = value;
        } else {
            sec.second.append({key, value});
        }
        return;
    }
    m_order.append({section, {{key, value}}});
}

bool IniFile::save(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const auto &sec : m_order) {
        out << '[' << sec.first << "]\n";
        for (const auto &kv : sec.second)
            out << kv.first << '=' << kv.second << '\n';
        out << '\n';
    }
    // Text still in the stream's buffer must reach the file before commit puts it in place of the
    // old one.
    out.flush();
    return file.commit();
}
