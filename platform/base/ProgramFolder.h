#pragma once

#include <QString>

// The folder the program keeps its files in ("ini/boot.ini", "Report/...").
// Names are looked up without regard to case, so "Ini/Picture.jpg" and
// "ini/picture.jpg" find the same file, as the shop's installations expect.
class ProgramFolder
{
public:
    explicit ProgramFolder(QString root = QString());

    const QString &root() const { return m_root; }
    // The path of a file or folder under the program folder. Each part of the
    // name is matched against what exists without regard to case; parts that do
    // not exist yet keep the spelling given, so the path can be created.
    QString path(const QString &relative) const;
    bool exists(const QString &relative) const;
    // Creates the folders leading to a file and returns the file's path.
    QString pathForWriting(const QString &relative) const;

private:
    QString m_root;
};
