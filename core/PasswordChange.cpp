/*
 * Measures a password in code-page bytes and writes its hash to the employee's row; the two
 * functions share no state.
 */
#include "PasswordChange.h"

#include "platform/base/PasswordHash.h"
#include "platform/db/Connection.h"

int PasswordChange::byteLength(const QString &password)
{
    int bytes = 0;
    // "ab中" counts 1 + 1 + 2 = 4.
    for (const char32_t c : password.toUcs4())
        bytes += c < 0x80 ? 1 : c < 0x10000 ? 2 : 4;
    return bytes;
}

void PasswordChange::store(Connection &db, const QString &login, const QString &newPassword)
{
    db.exec(QStringLiteral(" update employee_master set code = ? where empl_no = ? "),
            {PasswordHash::hash(newPassword.trimmed()), login});
}
