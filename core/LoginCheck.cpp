#include "LoginCheck.h"

#include "DataModule.h"
#include "platform/base/PasswordHash.h"

LoginCheck::Result LoginCheck::check(TDataModule1 &dm, Dataset *query, const QString &code, const QString &password)
{
    if (code.isEmpty())
        return Result::EmptyFields;
    dm.OpenQuery(QStringLiteral(" select * from employee_master where empl_no = ? "), query, {code.trimmed()});
    if (password.isEmpty()) {
        // Only a new employee without a password gets in with an empty box;
        // for everybody else it stays the empty-fields refusal.
        if (!query->isEmpty() && query->asString(QStringLiteral("code")).isEmpty())
            return Result::Ok;
        return Result::EmptyFields;
    }
    if (query->isEmpty())
        return Result::NoSuchUser;
    if (!PasswordHash::verify(query->asString(QStringLiteral("code")), password))
        return Result::WrongPassword;
    return Result::Ok;
}
