/*
 * Maps the names the program uses onto files that may be spelled differently on disk. path walks
 * from the root one part at a time; exists and pathForWriting build on it.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ProgramFolder::ProgramFolder(QString root) : m_root(std::move(root))
{
    if (m_root.isEmpty())
        m_root = QCoreApplication::applicationDirPath();
    // Made absolute once, so a later change of working directory does not move a relative root.
    m_root = QDir(m_root).absolutePath();
}

QString ProgramFolder::path(const QString &relative) const
{
    QString normal = relative;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = normal.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = m_root;
    for (const QString &part : parts) {
        // The exact spelling wins; the folder is listed only when that is missing.
        const QString exact = current + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        QString found;
        // A link to nothing is listed only among the "system" entries, and
        // is still the name the program was given.
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        // Below a part that does not exist the listing is empty, so the remaining parts keep their
        // given spelling too.
        current += QLatin1Char('/') + (found.isEmpty() ? part : found);
    }
    return current;
}

bool ProgramFolder::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

QString ProgramFolder::pathForWriting(const QString &relative) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file;
}
