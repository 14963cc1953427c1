/*
 * Turns a failed database call into a sentence telling the staff what to check. of() takes the
 * engine's own text and code and hands them to serverReason() for the server or to fileReason()
 * for the embedded engine; when these know no cause they return an empty string, and so does of().
 * diskFull() answers its one question from the codes alone. Nothing is kept between calls.
 */
#include "FailureReason.h"

#include "Connection.h"

#include <QDir>
#include <QSqlError>
#include <cerrno>
#include <sqlite3.h>

namespace {

bool saysAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// The server tells most of these before a session exists, when it has no
// code to give: its words are the only sign, and they are tried after the
// code.
QString serverReason(const ConnectionParams &p, const QString &state, const QString &text)
{
    // Both phrases are needed: "does not exist" alone is also said of a missing table or role.
    if (state == QLatin1String("3D000") || (saysAny(text, {"database \""}) && saysAny(text, {"does not exist"})))
        return QStringLiteral("数据库服务器 %1 上没有名为“%2”的数据库。请检查 ini/boot.ini 中 Initial_Catalog 的数据库名称。")
            .arg(FailureReason::address(p), p.database);
    // The whole class of codes counts, 28000 as well as 28P01. The words 'role "' catch a login
    // name the server does not know.
    if (state.startsWith(QLatin1String("28"))
        || saysAny(text, {"password authentication failed", "authentication failed", "no password supplied",
                          "no pg_hba.conf entry", "role \""}))
        return QStringLiteral("数据库服务器 %1 拒绝了登录用户“%2”。请检查安装设置 ini/install.ini 中的 ServerUser 和 "
                              "ServerPassword 是否是服务器上的登录名和密码。")
            .arg(FailureReason::address(p), p.user);
    if (state == QLatin1String("53100"))
        return QStringLiteral("数据库服务器的磁盘已满，数据库无法写入，本次操作没有完成。请清理服务器磁盘的空间后重试。");
    if (state == QLatin1String("42501") || saysAny(text, {"permission denied for"}))
        return QStringLiteral("数据库服务器 %1 上的登录用户“%2”没有读写本系统数据表的权限。请在服务器上给该用户授予数据库“%3”"
                              "中各表的权限，或检查安装设置 ini/install.ini 中的 ServerUser。")
            .arg(FailureReason::address(p), p.user, p.database);
    if (saysAny(text, {"is starting up", "not yet accepting connections", "in recovery mode"}))
        return QStringLiteral("数据库服务器 %1 正在启动，还不能连接。请稍等一两分钟后重试。").arg(FailureReason::address(p));
    if (state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || saysAny(text, {"is shutting down", "terminating connection due to administrator command"}))
        return QStringLiteral("数据库服务器 %1 正在关闭或重新启动，本次操作没有完成，也没有保存任何内容。请等服务器重新启动后重试。")
            .arg(FailureReason::address(p));
    // Tried last, since these words only say that no server answered; a server that gave a reason
    // of its own has been matched above. "No such file or directory" is said of a missing local
    // socket.
    if (saysAny(text, {"connection refused", "could not connect", "could not translate host name",
                       "name or service not known", "timeout expired", "no route to host", "network is unreachable",
                       "no such file or directory"}))
        return QStringLiteral("在 %1 没有找到数据库服务器。请检查 ini/boot.ini 中 Data_Source 的服务器地址和端口，"
                              "服务器是否开机、数据库服务是否已启动，以及网络是否连通。")
            .arg(FailureReason::address(p));
    return {};
}

QString fileReason(const ConnectionParams &p, int code, int systemError)
{
    const QString file = QDir::toNativeSeparators(p.file);
    // The engine says "disk I/O error" of a write the disk had no room for
    // (its shared-memory file, at the start).
    if ((code & 0xff) == SQLITE_IOERR && systemError == ENOSPC)
        code = SQLITE_FULL;
    // The low byte is the primary result code, with the extended detail above it: 526 is 14 + 2 *
    // 256, and so counts as SQLITE_CANTOPEN.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("文件 %1 不是本系统能打开的数据库，可能已损坏或被其他文件替换。请检查该文件，或用备份的数据库文件恢复。")
            .arg(file);
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("程序不能读写数据库文件 %1 或它所在的文件夹。请检查该文件和文件夹是否存在，以及运行程序的用户"
                              "能否读写它们（数据库旁的 -wal、-shm 文件也要能建立）。")
            .arg(file);
    case SQLITE_FULL:
        return QStringLiteral("数据库文件 %1 所在的磁盘已满，数据库无法写入，本次操作没有完成。请清理该磁盘的空间后重试。")
            .arg(file);
    // An I/O error with any other system code ends here too, without a reason.
    default:
        return {};
    }
}

}

QString FailureReason::address(const ConnectionParams &params)
{
    // Without a port the host stands alone; with one it reads like "host:5432".
    return params.port > 0 ? QStringLiteral("%1:%2").arg(params.host).arg(params.port) : params.host;
}

bool FailureReason::diskFull(const ConnectionParams &params, const QSqlError &error, int systemError)
{
    // The server reports a full disk by its own code, so systemError plays no part here.
    if (params.engine == Engine::Postgres)
        return error.nativeErrorCode() == QLatin1String("53100");
    // A code that is no number becomes 0, which matches neither test below.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_FULL || (code == SQLITE_IOERR && systemError == ENOSPC);
}

QString FailureReason::of(const ConnectionParams &params, const QSqlError &error, int systemError)
{
    // The database's own words come first, as serverReason() searches them; the error's general
    // text serves only when there are none.
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    const QString reason = params.engine == Engine::Postgres
        ? serverReason(params, error.nativeErrorCode(), detail)
        : fileReason(params, error.nativeErrorCode().toInt(), systemError);
    if (reason.isEmpty())
        return {};
    // simplified() brings a message of several lines onto one, so the detail stays a single line
    // under the reason.
    return reason + QStringLiteral("\n（数据库的原文：%1）").arg(detail.simplified());
}
