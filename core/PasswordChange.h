#pragma once

#include <QString>

class Connection;

// The deciding and writing half of the password change, without widgets.
namespace PasswordChange {
// Length of a password as the shop's systems count it: bytes in the Chinese
// code page, so a Chinese character counts two.
int byteLength(const QString &password);
// Stores the salted hash of the new password, blanks around it removed.
void store(Connection &db, const QString &login, const QString &newPassword);
}
