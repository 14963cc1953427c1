#include "UpgradeMarker.h"

#include "Connection.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <ctime>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

// When a program started, in clock ticks of the computer's present boot:
// with its number, what tells it from a later program that the system gave
// the same number once the first had ended. Empty when it cannot be read.
QByteArray startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The program's name comes second, in parentheses, and may hold blanks
    // and parentheses of its own; the start is the 22nd field of the line.
    const qsizetype name = line.lastIndexOf(')');
    if (name < 0)
        return {};
    const QList<QByteArray> fields = line.mid(name + 1).simplified().split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// When a program of that start began, on the computer's clock in
// nanoseconds since 1970: the start is counted from the boot, suspended
// time included. 0 when it cannot be told.
qint64 startedAt(const QByteArray &start)
{
    bool number = false;
    const qint64 ticks = start.toLongLong(&number);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{}, sinceBoot{};
    if (!number || perSecond <= 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0
        || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return 0;
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return ns(now) - ns(sinceBoot) + ticks / perSecond * 1000000000 + ticks % perSecond * 1000000000 / perSecond;
}

// The mark's lines: the layout of a lock file, which earlier builds read
// (number, program, computer, machine, boot), and the program's start.
QByteArray markText()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray::number(pid) + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8()
        + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n' + startOf(pid) + '\n';
}

// Whether the program that made a mark of these lines, written at that
// moment (nanoseconds since 1970), still runs.
bool stillRuns(const QList<QByteArray> &mark, qint64 written)
{
    const qint64 pid = mark.value(0).toLongLong();
    // Another computer's program cannot be asked: its mark counts until an
    // upgrade taking the file removes it (markUnderway).
    const QByteArray host = mark.value(2);
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        return true;
    // Made before this computer last started: power lost in an upgrade.
    const QByteArray boot = mark.value(4);
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // The number may belong to another program since: then it started later.
    const QByteArray started = mark.value(5), now = startOf(pid);
    if (now.isEmpty())
        return true;
    if (!started.isEmpty())
        return started == now;
    // Earlier builds wrote no start, but a program started after its mark
    // was written cannot have made it. The start is known to a tick, before
    // the true one, so the program that wrote the mark is never taken for a
    // later one.
    const qint64 at = startedAt(now);
    return at == 0 || at <= written;
}

// Whether the mark beside the file names a program that still upgrades it.
bool markCounts(const QString &path)
{
    for (int tries = 0; tries < 5; ++tries) {
        QFile mark(path);
        if (!mark.open(QIODevice::ReadOnly))
            return false;
        struct stat status;
        if (::fstat(mark.handle(), &status) != 0)
            return true;   // as if written now: only a program older than now counts
        const QList<QByteArray> lines = mark.readAll().split('\n');
        if (lines.value(0).toLongLong() > 0)
            return stillRuns(lines, qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec);
        // Made this very moment by an earlier build, its owner not yet
        // written in it.
        QThread::msleep(10);
    }
    return false;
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
            shown->waiting(SchemaProgress::Holder::Upgrade);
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
    return markCounts(markPath(db));
}

bool upgradeHolds(Connection &db)
{
    if (db.engine() == Engine::Sqlite)
        return markCounts(markPath(db));
    // Saves share the lock; only an upgrade holds it whole.
    return db
        .scalar(QStringLiteral("select exists (select 1 from pg_locks where locktype = 'advisory' and granted "
                               "and mode = 'ExclusiveLock' and pid <> pg_backend_pid() and objsubid = 1 "
                               "and database = (select oid from pg_database where datname = current_database()) "
                               "and cast(classid as bigint) * 4294967296 + cast(objid as bigint) = cast(? as bigint))"),
                {ServerLock})
        .toBool();
}

Growing::Growing(Connection &db) : m_db(db), m_outer(growing)
{
    growing = &db;
}

Growing::~Growing()
{
    if (!m_mark.isEmpty()) {
        // Only its own: once the write lock went, another upgrade may have
        // put its mark in place of this one.
        QFile mark(markPath(m_db));
        if (mark.open(QIODevice::ReadOnly) && mark.readAll() == m_mark) {
            mark.close();
            mark.remove();
        }
    }
    growing = m_outer;
}

void Growing::markUnderway()
{
    if (m_db.engine() != Engine::Sqlite || !m_mark.isEmpty())
        return;
    // This program holds the file's write lock, so no other upgrade runs: a
    // mark still there was left by one that ended without taking it away,
    // and this one takes its place whole, never read half written.
    const QByteArray text = markText();
    QSaveFile mark(markPath(m_db));
    if (!mark.open(QIODevice::WriteOnly) || mark.write(text) != text.size() || !mark.commit())
        return;   // the others are told of a locked file instead
    m_mark = text;
}

}
