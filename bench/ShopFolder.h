#pragma once

#include <QString>

#include "platform/db/Connection.h"

// Where a generated shop lives: a program folder whose "ini" names its
// database, the embedded file "QUOM.mdb" in it or a database on a server.
struct ShopFolder
{
    QString path;
    Engine engine = Engine::Sqlite;
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user = QStringLiteral("postgres");
    QString password;
    QString database;   // server: the database's name

    ConnectionParams params() const;
    // Writes "ini/boot.ini" and "ini/install.ini" for the program's start-up.
    void writeIni() const;
    bool exists() const;
    // Makes an empty database (a server database is created; a file is removed).
    void recreate() const;
};
