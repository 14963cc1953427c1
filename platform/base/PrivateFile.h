#pragma once

#include <QFileDevice>
#include <QString>

// Files only the account running the program may read: the database, its
// backups, the installation's logins.
namespace PrivateFile {

inline constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the file empty, readable and writable by its owner only, when it
// does not exist yet. False when it could not be made.
bool create(const QString &path);

// Takes every permission of other accounts from an existing file; the
// owner's stay. A missing file is left missing.
void restrict(const QString &path);

}
