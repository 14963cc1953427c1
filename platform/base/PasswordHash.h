#pragma once

#include <QString>

// Salted password hashes (Argon2id, libsodium): the salt and parameters live
// inside the stored text, so one call hashes and one verifies. An empty stored
// value means "no password" and is never produced for a non-empty password.
namespace PasswordHash {

// Throws std::runtime_error when the system cannot hash (out of memory).
QString hash(const QString &password);
// True when the typed password matches the stored hash. An empty stored value
// matches only an empty password.
bool verify(const QString &stored, const QString &typed);
// True for a value made by hash().
bool isHash(const QString &stored);

}
