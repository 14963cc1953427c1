#pragma once

#include <QString>

class Dataset;
class TDataModule1;

// Who may log in: the deciding half of the login window, without widgets.
namespace LoginCheck {
enum class Result { EmptyFields, NoSuchUser, WrongPassword, Ok };
// code as typed (trimmed here), password as typed. An employee without a
// stored password logs in with an empty password box; every other empty box
// is refused. Looks the employee up on query.
Result check(TDataModule1 &dm, Dataset *query, const QString &code, const QString &password);
}
