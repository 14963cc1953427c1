#include "UpgradeMarker.h"

#include "Connection.h"
#include "Schema.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <signal.h>

namespace {
// The connection this thread grows the database through, if any.
thread_local const Connection *growing = nullptr;

// Between two asks of a save for the server's lock while an upgrade holds it.
constexpr int WaitStepMs = 100;

UpgradeMarker::WaitShown &waitShown()
{
    static UpgradeMarker::WaitShown make;
    return make;
}

// Beside the database file, so every program on the file finds it.
QString markPath(const Connection &db)
{
    return db.params().file + QStringLiteral(".upgrading");
}
}

namespace UpgradeMarker {

DbError saveRefused()
{
    return DbError(QStringLiteral("保存失败：另一台电脑正在升级数据库（重算统计数据），本次没有保存任何内容，请稍候再保存。"),
                   true);
}

void setWaitShown(WaitShown make)
{
    waitShown() = std::move(make);
}

bool triedEnterSave(Connection &db)
{
    if (db.engine() != Engine::Postgres || growing == &db)
        return true;
    return db.scalar(QStringLiteral("select pg_try_advisory_xact_lock_shared(cast(? as bigint))"), {ServerLock}).toBool();
}

void enterSave(Connection &db)
{
    const auto shared = [&db] { return triedEnterSave(db); };
    if (shared())
        return;
    // Asked again at moments rather than waited for in the server, so that
    // the windows are told how the wait goes.
    const Connection::WaitIndicator &indicator = Connection::waitIndicator();
    if (indicator)
        indicator(true);
    const auto waited = qScopeGuard([&indicator] {
        if (indicator)
            indicator(false);
    });
    const std::unique_ptr<SchemaProgress> shown = waitShown() ? waitShown()() : nullptr;
    const QDeadlineTimer deadline(Connection::BusyWaitMs);
    for (;;) {
        if (shown)
            shown->waiting();
        QThread::msleep(WaitStepMs);
        if (shared())
            return;
        if (deadline.hasExpired())
            throw saveRefused();
    }
}

bool underway(const Connection &db)
{
    if (db.engine() != Engine::Sqlite || growing == &db)
        return false;
    // Only an upgrade makes the mark. Asked by taking the mark for a moment,
    // as a lock is asked, every counter whose wait for a frozen one ended
    // would make one, and two asking together would each take the other's
    // for an upgrade: the mark is read instead, and counts while the program
    // that made it runs.
    const QString path = markPath(db);
    for (int tries = 0; tries < 5; ++tries) {
        if (!QFileInfo::exists(path))
            return false;
        qint64 pid = 0;
        QString host, application;
        if (QLockFile(path).getLockInfo(&pid, &host, &application)) {
            // Another computer's program cannot be asked: its mark counts
            // until an upgrade taking the file removes it (markUnderway).
            if (!host.isEmpty() && host != QSysInfo::machineHostName())
                return true;
            return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
        }
        // Made this very moment, its owner not yet written in it.
        QThread::msleep(10);
    }
    return false;
}

Growing::Growing(Connection &db) : m_db(db), m_outer(growing)
{
    growing = &db;
}

Growing::~Growing()
{
    m_mark.reset();
    growing = m_outer;
}

void Growing::markUnderway()
{
    if (m_db.engine() != Engine::Sqlite || m_mark)
        return;
    auto mark = std::make_unique<QLockFile>(markPath(m_db));
    mark->setStaleLockTime(0);
    if (!mark->tryLock(100)) {
        // This program holds the file's write lock, so no other upgrade runs:
        // a mark still there was left by one that ended without taking it
        // away (on another computer, where its process cannot be asked).
        QFile::remove(markPath(m_db));
        if (!mark->tryLock(100))
            return;   // the others are told of a locked file instead
    }
    m_mark = std::move(mark);
}

}
