#include "PrivateFile.h"

#include <QFile>

namespace {
constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

bool PrivateFile::create(const QString &path)
{
    if (QFile::exists(path))
        return true;
    QFile file(path);
    // Made with its permissions in one step: there is no moment in which
    // another account could open it.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly);
}

void PrivateFile::restrict(const QString &path)
{
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (QFile::exists(path) && (now & Others))
        QFile::setPermissions(path, now & ~Others);
}
