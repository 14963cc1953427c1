/*
 * Writes a backup into a temporary file beside the target and renames it into place only once the
 * copy is complete. write refuses the live database file, creates the temporary file, then hands
 * it to SQLite's backup interface or to pg_dump, depending on the engine. When the copy or the
 * rename fails, the temporary file is removed again. The caller is blocked until the copy ends.
 */
#include "Backup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDriver>
#include <cstdio>
#include <sqlite3.h>

#include "Connection.h"
#include "platform/base/PrivateFile.h"

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool backupSqlite(Connection &db, const QString &target, QString *error)
{
    const QVariant handle = db.database().driver()->handle();
    // The variant stores the pointer itself, so its type is checked before constData is read as a
    // sqlite3*.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return fail(error, QStringLiteral("连接上没有可备份的数据库"));
    sqlite3 *source = *static_cast<sqlite3 *const *>(handle.constData());
    if (!source)
        return fail(error, QStringLiteral("数据库连接已关闭"));

    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle: its message must be read before the close,
        // and it has to be closed. Closing null does nothing.
        const QString text = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(copy);
        return fail(error, text);
    }
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(copy));
        sqlite3_close(copy);
        return fail(error, text);
    }
    // All pages in one step: the copy is one snapshot of the database.
    rc = sqlite3_backup_step(backup, -1);
    // Finish releases the backup whatever the step returned; only SQLITE_DONE means all pages were
    // copied, so a busy or locked result fails without a retry.
    sqlite3_backup_finish(backup);
    const QString text = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errstr(rc));
    if (sqlite3_close(copy) != SQLITE_OK && text.isEmpty())
        return fail(error, QStringLiteral("备份文件无法关闭"));
    if (rc != SQLITE_DONE)
        return fail(error, text);
    return true;
}

bool dumpPostgres(Connection &db, const QString &target, QString *error)
{
    const ConnectionParams &p = db.params();
    QProcess dump;
    // The password travels in the environment of the child only, never on its
    // command line, where every user of the machine could read it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password inherited from the program's own environment must not stand in for one missing
    // from the connection's settings.
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!p.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
    dump.setProcessEnvironment(env);
    dump.setProcessChannelMode(QProcess::SeparateChannels);
    dump.setStandardOutputFile(QProcess::nullDevice());
    // With --no-password, pg_dump fails instead of waiting at a prompt.
    const QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                           QStringLiteral("--host=%1").arg(p.host),  QStringLiteral("--port=%1").arg(p.port),
                           QStringLiteral("--username=%1").arg(p.user), QStringLiteral("--file=%1").arg(target),
                           QStringLiteral("--dbname=%1").arg(p.database)};
    dump.start(QStringLiteral("pg_dump"), args);
    if (!dump.waitForStarted())
        return fail(error, QStringLiteral("无法运行 pg_dump（%1）").arg(dump.errorString()));
    // No time limit: the default of 30 seconds would give up on a long dump.
    dump.waitForFinished(-1);
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        return fail(error, QString::fromLocal8Bit(dump.readAllStandardError()).trimmed());
    return true;
}

}

bool DatabaseBackup::isDatabaseFile(const Connection &db, const QString &file)
{
    if (db.engine() != Engine::Sqlite)
        return false;
    // canonicalFilePath resolves symbolic links and is empty for a missing file; without the
    // isEmpty test two missing files would count as the same.
    const QString live = QFileInfo(db.params().file).canonicalFilePath();
    return !live.isEmpty() && QFileInfo(file).canonicalFilePath() == live;
}

bool DatabaseBackup::write(Connection &db, const QString &file, QString *error)
{
    if (file.isEmpty())
        return fail(error, QStringLiteral("没有指定备份文件名"));
    // Renaming the copy over the open database file would cut the connection
    // off from the file the next start opens: every later save would be lost.
    if (isDatabaseFile(db, file))
        return fail(error, QStringLiteral("%1 是正在使用的数据库文件本身").arg(file));
    // Process 4321 writes shop.db to shop.db.4321.part, so two running programs do not share a
    // file, and staying in the same folder suits the rename.
    const QString part = file + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    // PrivateFile::create accepts an existing file as it is, so a leftover with wider permissions
    // has to go first.
    QFile::remove(part);
    // The copy holds what the database holds: only the shop's account reads it.
    if (!PrivateFile::create(part))
        return fail(error, QStringLiteral("无法创建文件 %1").arg(part));
    const bool done = db.engine() == Engine::Sqlite ? backupSqlite(db, part, error) : dumpPostgres(db, part, error);
    if (!done) {
        QFile::remove(part);
        return false;
    }
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(part);
        return fail(error, QStringLiteral("无法替换文件 %1").arg(file));
    }
    return true;
}
