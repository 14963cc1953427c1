#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A Windows-style ini file: "[section]" headers and "key=value" lines.
// Sections and keys are matched without regard to case; a missing file,
// section or key gives the caller's default, never an error.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &fileName);

    bool loaded() const { return m_loaded; }
    // Opened, and every line is blank, a comment, a [section] or key=value:
    // not so for a file of other bytes, whose stray "=" would give settings
    // nobody wrote.
    bool readable() const { return m_loaded && m_wellFormed; }
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    bool contains(const QString &section, const QString &key) const;
    // Keys the file gives more than once with different values, in the order
    // of the file: which of them the writer meant, the file cannot say.
    struct Repeated
    {
        QString section, key;
        QStringList values;
    };
    const QList<Repeated> &repeated() const { return m_repeated; }

    void writeString(const QString &section, const QString &key, const QString &value);
    bool save(const QString &fileName) const;

private:
    static QString slot(const QString &section, const QString &key);
    void noteRepeat(const QString &section, const QString &key, const QString &value);
    QHash<QString, QString> m_values;
    QList<QPair<QString, QList<QPair<QString, QString>>>> m_order;
    QList<Repeated> m_repeated;
    bool m_loaded = false;
    bool m_wellFormed = true;
};
