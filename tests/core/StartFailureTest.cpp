// The start as a shop meets it when something is wrong: the engine's file
// or server, the start-up settings, the disk, told in the shop's words with
// what to check, and no database made where none belongs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include "platform/base/IniFile.h"
#include "platform/db/DbError.h"
#include "tests/support/CoreFixture.h"

namespace {
class StartFailureTest : public EngineTest
{
};

void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void writeBytes(const QString &file, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &b : bytes) {   // the same bytes every run, NULs and line ends among them
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = char(x);
    }
    writeFile(file, bytes);
}

// The start-up settings the folder was made with.
QByteArray bootSettings(const TestProgramFolder &folder)
{
    QFile boot(folder.file(QStringLiteral("ini/boot.ini")));
    return boot.open(QIODevice::ReadOnly) ? boot.readAll() : QByteArray();
}

void setInstallKey(const TestProgramFolder &folder, const QString &key, const QString &value)
{
    IniFile install(folder.file(QStringLiteral("ini/install.ini")));
    install.writeString(QStringLiteral("Install"), key, value);
    install.save(folder.file(QStringLiteral("ini/install.ini")));
}
}

namespace {
// A server at 127.0.0.1 that answers every connection as a server starting
// or stopping does: with the error it sends before any session, then gone.
class RefusingServer
{
public:
    explicit RefusingServer(const char *message) : m_message(message)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&at), size);
        ::listen(m_socket, 4);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&at), &size);
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RefusingServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    static bool readAll(int fd, char *into, size_t size)
    {
        while (size > 0) {
            const ssize_t got = ::read(fd, into, size);
            if (got <= 0)
                return false;
            into += got, size -= size_t(got);
        }
        return true;
    }
    void answer(int fd)
    {
        for (;;) {
            char head[8];
            if (!readAll(fd, head, sizeof head))
                return;
            const quint32 length = qFromBigEndian<quint32>(head), code = qFromBigEndian<quint32>(head + 4);
            if (code == 80877103u || code == 80877104u) {   // asks for encryption: none here
                ::write(fd, "N", 1);
                continue;
            }
            QByteArray rest(int(length) - 8, Qt::Uninitialized);
            if (!readAll(fd, rest.data(), size_t(rest.size())))
                return;
            QByteArray fields;
            for (const QByteArray &f : {QByteArray("SFATAL"), QByteArray("VFATAL"), QByteArray("C57P03"), "M" + m_message})
                fields += f + '\0';
            fields += '\0';
            QByteArray reply("E");
            char size[4];
            qToBigEndian<quint32>(quint32(fields.size() + 4), size);
            reply += QByteArray(size, 4) + fields;
            ::write(fd, reply.constData(), size_t(reply.size()));
            return;
        }
    }
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int fd = ::accept(m_socket, nullptr, nullptr);
            if (fd < 0)
                continue;
            answer(fd);
            ::close(fd);
        }
    }
    QByteArray m_message;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};
}

// A start that cannot go on says why in a sentence of its own for each
// common cause, and what to check; the engine's words follow as detail.
TEST_P(StartFailureTest, EachCommonCauseIsToldWhatToCheck)
{
    struct Case
    {
        const char *cause;
        std::function<void(TestProgramFolder &)> make;
        std::function<QString(const TestProgramFolder &)> told;
    };
    const auto server = [](const TestProgramFolder &f) { return f.params().host + u':' + QString::number(f.params().port); };
    const RefusingServer starting("the database system is starting up");
    const RefusingServer stopping("the database system is shutting down");
    const QList<Case> serverCases = {
        {"no server at the address",
         [](TestProgramFolder &f) { f.setBootKey(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("127.0.0.1:1")); },
         [](const TestProgramFolder &) {
             return QStringLiteral("无法打开数据库：在 127.0.0.1:1 没有找到数据库服务器。请检查 ini/boot.ini 中 Data_Source 的服务器地址和端口，");
         }},
        {"a port after a comma, as the server's tools write it",
         [](TestProgramFolder &f) { f.setBootKey(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("127.0.0.1,1")); },
         [](const TestProgramFolder &) { return QStringLiteral("无法打开数据库：在 127.0.0.1:1 没有找到数据库服务器。"); }},
        {"a port that is no number",
         [](TestProgramFolder &f) { f.setBootKey(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("127.0.0.1:54o2")); },
         [](const TestProgramFolder &) {
             return QStringLiteral("程序没有启动：ini/boot.ini 中 Data_Source 的端口“54o2”不是有效的端口号（1 至 65535）。请改正后重新启动。");
         }},
        {"a login the server does not know",
         [](TestProgramFolder &f) { setInstallKey(f, QStringLiteral("ServerUser"), QStringLiteral("sa")); },
         [server](const TestProgramFolder &f) {
             return QStringLiteral("无法打开数据库：数据库服务器 %1 拒绝了登录用户“sa”。请检查安装设置 ini/install.ini 中的 ServerUser 和 ServerPassword")
                 .arg(server(f));
         }},
        {"a database the server lacks",
         [](TestProgramFolder &f) { f.setBootKey(QStringLiteral("server"), QStringLiteral("Initial_Catalog"), QStringLiteral("quom_no_such_shop")); },
         [server](const TestProgramFolder &f) {
             return QStringLiteral("无法打开数据库：数据库服务器 %1 上没有名为“quom_no_such_shop”的数据库。请检查 ini/boot.ini 中 Initial_Catalog")
                 .arg(server(f));
         }},
        {"a server starting up",
         [&starting](TestProgramFolder &f) {
             f.setBootKey(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("127.0.0.1:%1").arg(starting.port()));
         },
         [&starting](const TestProgramFolder &) {
             return QStringLiteral("无法打开数据库：数据库服务器 127.0.0.1:%1 正在启动，还不能连接。请稍等一两分钟后重试。").arg(starting.port());
         }},
        {"a server shutting down",
         [&stopping](TestProgramFolder &f) {
             f.setBootKey(QStringLiteral("server"), QStringLiteral("Data_Source"), QStringLiteral("127.0.0.1:%1").arg(stopping.port()));
         },
         [&stopping](const TestProgramFolder &) {
             return QStringLiteral("无法打开数据库：数据库服务器 127.0.0.1:%1 正在关闭或重新启动，本次操作没有完成，也没有保存任何内容。").arg(stopping.port());
         }},
        {"a login without rights on the shop's tables",
         [](TestProgramFolder &f) {
             {
                 TDataModule1::Options options;
                 options.computerNo = QStringLiteral("TEST-PC");
                 TDataModule1 first(f.path(), options);   // the shop's tables, made by their owner
             }
             Connection shop(f.params());
             shop.exec(QStringLiteral("drop role if exists quom_no_rights"));
             shop.exec(QStringLiteral("create role quom_no_rights login password 'no-rights'"));
             setInstallKey(f, QStringLiteral("ServerUser"), QStringLiteral("quom_no_rights"));
             setInstallKey(f, QStringLiteral("ServerPassword"), QStringLiteral("no-rights"));
         },
         [server](const TestProgramFolder &f) {
             return QStringLiteral("数据库服务器 %1 上的登录用户“quom_no_rights”没有读写本系统数据表的权限。").arg(server(f));
         }},
    };
    const QList<Case> fileCases = {
        {"a file that is no database",
         [](TestProgramFolder &f) { writeBytes(f.file(QStringLiteral("QUOM.mdb")), 8192); },
         [](const TestProgramFolder &f) {
             return QStringLiteral("无法打开数据库：文件 %1 不是本系统能打开的数据库，可能已损坏或被其他文件替换。").arg(f.file(QStringLiteral("QUOM.mdb")));
         }},
        {"a file the program cannot open",
         [](TestProgramFolder &f) { QDir().mkpath(f.file(QStringLiteral("QUOM.mdb"))); },
         [](const TestProgramFolder &f) {
             return QStringLiteral("无法打开数据库：程序不能读写数据库文件 %1 或它所在的文件夹。").arg(f.file(QStringLiteral("QUOM.mdb")));
         }},
    };
    // Whatever the engine: the start-up file itself.
    const QList<Case> bootCases = {
        {"a start-up file that is no settings",
         [](TestProgramFolder &f) { writeBytes(f.file(QStringLiteral("ini/boot.ini")), 4096); },
         [](const TestProgramFolder &f) {
             return QStringLiteral("程序没有启动：启动设置文件 %1 无法读取，其内容不是设置。").arg(f.file(QStringLiteral("ini/boot.ini")));
         }},
        {"a folder where the start-up file belongs",
         [](TestProgramFolder &f) {
             QFile::remove(f.file(QStringLiteral("ini/boot.ini")));
             QDir().mkpath(f.file(QStringLiteral("ini/boot.ini")));
         },
         [](const TestProgramFolder &f) {
             return QStringLiteral("程序没有启动：启动设置文件 %1 是一个文件夹，不是文件。请把它移走，放回启动设置文件（可从其他收银电脑"
                                   "复制一份），然后重新启动。")
                 .arg(f.file(QStringLiteral("ini/boot.ini")));
         }},
        {"a link to a start-up file on a share that is not there",
         [](TestProgramFolder &f) {
             QFile::remove(f.file(QStringLiteral("ini/boot.ini")));
             ASSERT_TRUE(QFile::link(f.file(QStringLiteral("share/boot.ini")), f.file(QStringLiteral("ini/boot.ini"))));
         },
         [](const TestProgramFolder &f) {
             return QStringLiteral("程序没有启动：启动设置文件 %1 的路径上，%1 是一个链接，它指向的 %2 不存在（可能是共享文件夹或"
                                   "网络盘没有连接）。请接通该位置，或放回启动设置文件（可从其他收银电脑复制一份），然后重新启动。")
                 .arg(f.file(QStringLiteral("ini/boot.ini")), f.file(QStringLiteral("share/boot.ini")));
         }},
        {"a link to a link to a start-up file on a share that is not there",
         [](TestProgramFolder &f) {
             QFile::remove(f.file(QStringLiteral("ini/boot.ini")));
             ASSERT_TRUE(QDir().mkpath(f.file(QStringLiteral("links"))));
             ASSERT_TRUE(QFile::link(QStringLiteral("../share/boot.ini"), f.file(QStringLiteral("links/boot.ini"))));
             ASSERT_TRUE(QFile::link(f.file(QStringLiteral("links/boot.ini")), f.file(QStringLiteral("ini/boot.ini"))));
         },
         [](const TestProgramFolder &f) {
             return QStringLiteral("程序没有启动：启动设置文件 %1 的路径上，%1 是一个链接，它指向的 %2 不存在（可能是共享文件夹或"
                                   "网络盘没有连接）。请接通该位置，或放回启动设置文件（可从其他收银电脑复制一份），然后重新启动。")
                 .arg(f.file(QStringLiteral("ini/boot.ini")), f.file(QStringLiteral("share/boot.ini")));
         }},
        {"the server settings in a file where the folder ini belongs",
         [](TestProgramFolder &f) {
             const QByteArray settings = bootSettings(f);
             QDir(f.file(QStringLiteral("ini"))).removeRecursively();
             writeFile(f.file(QStringLiteral("ini")), settings);
         },
         [](const TestProgramFolder &f) {
             return QStringLiteral("程序没有启动：启动设置文件 %1 的路径上，%2 是一个文件，不是文件夹。请把它移走，建立文件夹 %2 "
                                   "并把启动设置文件放进去（可从其他收银电脑复制一份），然后重新启动。")
                 .arg(f.file(QStringLiteral("ini/boot.ini")), f.file(QStringLiteral("ini")));
         }},
        {"the engine word given twice, the last one another",
         [](TestProgramFolder &f) {
             const QRegularExpression word(QStringLiteral("DBType=\\w+\n"));
             writeFile(f.file(QStringLiteral("ini/boot.ini")),
                       QString::fromUtf8(bootSettings(f)).replace(word, QStringLiteral("DBType=SQLSERVER\nDBType=ACCESS\n")).toUtf8());
         },
         [](const TestProgramFolder &f) {
             return QStringLiteral("程序没有启动：启动设置文件 %1 中 [LoginInfo] 的 DBType 写了不止一次，而且写法不同"
                                   "（SQLSERVER、ACCESS）。请只留下正确的一行，然后重新启动。")
                 .arg(f.file(QStringLiteral("ini/boot.ini")));
         }},
    };
    QList<Case> cases = engine() == Engine::Postgres ? serverCases : fileCases;
    cases << bootCases;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cause);
        TestProgramFolder folder(engine());
        c.make(folder);
        if (HasFatalFailure())
            return;
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, c.told(folder))};
        TDataModule1::Options options;
        options.computerNo = QStringLiteral("TEST-PC");
        TDataModule1 dm(folder.path(), options);
        EXPECT_EQ(boxes.seenKinds(), QList<Dialogs::Kind>{Dialogs::Kind::ApplicationError});
        EXPECT_FALSE(dm.usable());
        // The engine's own words follow a sentence about what the engine met.
        const bool ours = c.told(folder).startsWith(QStringLiteral("程序没有启动"));
        EXPECT_EQ(boxes.seen().join(QString()).contains(QStringLiteral("（数据库的原文：")), !ours);
        // A start stopped by its settings makes no new local database.
        if (ours) {
            EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("QUOM.mdb"))));
        }
    }
}

namespace {
// This thread's files opened as an ordinary account opens them, for the
// time of a scope, when the tests run as the administrator, who may read
// any file.
class AsOrdinaryAccount
{
public:
    AsOrdinaryAccount() : m_administrator(::geteuid() == 0)
    {
        if (m_administrator)
            ::setfsuid(65534);
    }
    ~AsOrdinaryAccount()
    {
        if (m_administrator)
            ::setfsuid(0);
    }

private:
    bool m_administrator;
};
}

// A start-up file the program's account may not read, or in a folder it
// may not enter, is said to be so: neither taken for a missing file, which
// would start a new local database, nor for one of other contents.
TEST_P(StartFailureTest, AStartUpFileThatMayNotBeReadIsSaidSo)
{
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
        | QFile::ExeOther;
    const struct { const char *cause, *shut; QFile::Permissions rights; } cases[] = {
        {"the file", "ini/boot.ini", QFile::WriteOwner},
        {"its folder", "ini", QFile::ReadOwner | QFile::WriteOwner},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cause);
        TestProgramFolder folder(engine());
        QFile::remove(folder.file(QStringLiteral("QUOM.mdb")));
        ASSERT_TRUE(QFile::setPermissions(folder.path(), open));
        ASSERT_TRUE(QFile::setPermissions(folder.file(QStringLiteral("ini")), open));
        ASSERT_TRUE(QFile::setPermissions(folder.file(QString::fromLatin1(c.shut)), c.rights));
        ScriptedDialogs boxes{ExpectedDialog(
            QMessageBox::Critical, AppTitle,
            QStringLiteral("程序没有启动：本程序没有读取启动设置文件 %1 的权限。请让电脑的管理员允许本程序所用的帐户读取该文件及其"
                           "所在的文件夹，然后重新启动。")
                .arg(folder.file(QStringLiteral("ini/boot.ini"))))};
        {
            AsOrdinaryAccount account;
            TDataModule1::Options options;
            options.computerNo = QStringLiteral("TEST-PC");
            TDataModule1 dm(folder.path(), options);
            EXPECT_FALSE(dm.usable());
        }
        EXPECT_EQ(boxes.seenKinds(), QList<Dialogs::Kind>{Dialogs::Kind::ApplicationError});
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("QUOM.mdb"))));
        QFile::setPermissions(folder.file(QString::fromLatin1(c.shut)), open);
    }
}

// A boot.ini that is there names the engine: one that names none stops the
// start as an unreadable one does, rather than start a server shop's counter
// on a new local database. The engine's word is read whatever its case.
TEST_P(StartFailureTest, AStartUpFileThatNamesNoEngineStopsTheStart)
{
    const char *forms[] = {"", "\n\n  \n", "[LoginInfo]\n", "[LoginInfo]\nDBType=\n",
                           "[server]\nData_Source=127.0.0.1\nInitial_Catalog=QUOM\n"};
    for (const char *form : forms) {
        SCOPED_TRACE(form);
        TestProgramFolder folder(engine());
        const QString boot = folder.file(QStringLiteral("ini/boot.ini"));
        {
            QFile f(boot);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(form);
        }
        QFile::remove(folder.file(QStringLiteral("QUOM.mdb")));
        ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Critical, AppTitle,
                                             QStringLiteral("程序没有启动：启动设置文件 %1 没有写明使用哪种数据库（[LoginInfo] 中的 "
                                                            "DBType，ACCESS、SQLSERVER 或 ORACLE）。请检查或恢复该文件（可从其他收银电脑"
                                                            "复制一份），然后重新启动。")
                                                 .arg(QDir::toNativeSeparators(boot)))};
        TDataModule1::Options options;
        options.computerNo = QStringLiteral("TEST-PC");
        TDataModule1 dm(folder.path(), options);
        EXPECT_FALSE(dm.usable());
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("QUOM.mdb"))));
    }
}

// The engine word of "ini/boot.ini", whatever its case: each word the
// program knows starts the engine it names, given once or twice in two
// cases, and every other word stops the start naming the file and the words
// it takes, as an empty one does, rather than start a server shop's counter
// on a new local database. Only a missing file starts on the embedded file.
TEST_P(StartFailureTest, EachEngineWordStartsItsEngineAndAnyOtherStopsTheStart)
{
    const bool server = engine() == Engine::Postgres;
    const struct
    {
        const char *word;   // nullptr: no start-up file at all
        const char *dbType;   // what the start runs on; nullptr: it stops
        Engine runsOn;
        const char *again = nullptr;   // the word of a second DBType line
    } cases[] = {
        {nullptr, "ACCESS", Engine::Sqlite},
        {"ACCESS", "ACCESS", Engine::Sqlite},
        {"access", "ACCESS", Engine::Sqlite},
        {"ORACLE", "ORACLE", Engine::Sqlite},
        {" Oracle ", "ORACLE", Engine::Sqlite},
        {"SQLSERVER", server ? "SQLSERVER" : nullptr, Engine::Postgres},
        {"SqlServer", server ? "SQLSERVER" : nullptr, Engine::Postgres},
        {"SQLSERVER", server ? "SQLSERVER" : nullptr, Engine::Postgres, "sqlserver"},
        {"access", "ACCESS", Engine::Sqlite, "ACCESS"},
        {"Oracle", "ORACLE", Engine::Sqlite, " ORACLE"},
        {"PostgreSQL", nullptr, {}},
        {"POSTGRES", nullptr, {}},
        {"MYSQL", nullptr, {}},
        {"SQLSEVER", nullptr, {}},
        {"\"SQLSERVER\"", nullptr, {}},
        {"INFORMIX", nullptr, {}},
    };
    for (const auto &c : cases) {
        // The embedded engine's folder names no server to start on.
        if (c.word && !c.dbType && QString::fromLatin1(c.word).compare(QLatin1String("SQLSERVER"), Qt::CaseInsensitive) == 0)
            continue;
        SCOPED_TRACE(c.word ? c.word : "no start-up file");
        SCOPED_TRACE(c.again ? c.again : "");
        TestProgramFolder folder(engine());
        const QString boot = folder.file(QStringLiteral("ini/boot.ini"));
        if (c.word)
            folder.setBootKey(QStringLiteral("LoginInfo"), QStringLiteral("DBType"), QString::fromLatin1(c.word));
        else
            QFile::remove(boot);
        if (c.again) {
            const QRegularExpression line(QStringLiteral("(DBType=[^\n]*\n)"));
            const QString twice = QString::fromUtf8(bootSettings(folder))
                                      .replace(line, QStringLiteral("\\1DBType=%1\n").arg(QString::fromLatin1(c.again)));
            ASSERT_EQ(twice.count(QStringLiteral("DBType=")), 2) << twice.toStdString();
            writeFile(boot, twice.toUtf8());
        }
        ScriptedDialogs boxes;   // a start that goes on shows nothing
        if (!c.dbType)
            boxes.expect(ExpectedDialog(
                QMessageBox::Critical, AppTitle,
                QStringLiteral("程序没有启动：启动设置文件 %1 中的 DBType=%2 不是本程序认识的数据库类型（[LoginInfo] 中的 DBType "
                               "应为 ACCESS、SQLSERVER 或 ORACLE）。请改正或恢复该文件（可从其他收银电脑复制一份），然后重新启动。")
                    .arg(QDir::toNativeSeparators(boot), QString::fromLatin1(c.word))));
        TDataModule1::Options options;
        options.computerNo = QStringLiteral("TEST-PC");
        TDataModule1 dm(folder.path(), options);
        if (!c.dbType) {
            EXPECT_FALSE(dm.usable());
            EXPECT_EQ(boxes.seenKinds(), QList<Dialogs::Kind>{Dialogs::Kind::ApplicationError});
            EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("QUOM.mdb"))));
            continue;
        }
        ASSERT_TRUE(dm.usable()) << dm.startupError().toStdString();
        EXPECT_EQ(dm.DBType, QString::fromLatin1(c.dbType));
        EXPECT_EQ(dm.db().engine(), c.runsOn);
        EXPECT_EQ(dm.DateOffset, c.runsOn == Engine::Postgres ? -2 : 0);
        EXPECT_EQ(dm.COPYRIGHT, TDataModule1::defaultCopyright());
        EXPECT_EQ(QFile::exists(folder.file(QStringLiteral("QUOM.mdb"))), c.runsOn == Engine::Sqlite);
    }
}

namespace {
// The mark an earlier build left beside the embedded file for its upgrade:
// the lines of a lock file, without the program's start, written at a
// moment given.
void writeOlderMark(const TestProgramFolder &folder, qint64 pid, const QDateTime &written)
{
    QFile mark(folder.file(QStringLiteral("QUOM.mdb.upgrading")));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mark.write(QByteArray::number(pid) + "\nquom\n" + QSysInfo::machineHostName().toUtf8() + '\n'
               + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n');
    mark.flush();
    ASSERT_TRUE(mark.setFileTime(written, QFileDevice::FileModificationTime));
}

// The text of the upgrade's window while one is shown.
QString upgradeWindowText()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("正在升级数据库…"))
            if (const auto *label = w->findChild<QLabel *>())
                return label->text();
    return {};
}
}

// A start that must upgrade the database while another counter holds it
// (in a save, or stopped inside one) waits, and says what for: a counter,
// not an upgrade, unless the mark beside the embedded file names a program
// that may have made it. An earlier build's mark tells no program's start:
// a program given its number later is younger than the mark and made none.
// Once the counter lets go, the start upgrades and goes on to the login.
TEST_P(StartFailureTest, AStartThatMustUpgradeSaysWhatItWaitsFor)
{
    const QString busy = QStringLiteral("正在升级数据库…\n数据库正被另一台收银电脑占用，本机的数据库升级等它用完后自动开始，"
                                        "请勿关闭程序。");
    const QString upgrading = QStringLiteral("正在升级数据库…\n另一台电脑正在升级数据库，本机等待其完成后自动继续，请勿关闭程序。");
    QProcess younger;
    younger.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(younger.waitForStarted());
    const auto stopped = qScopeGuard([&younger] {
        younger.kill();
        younger.waitForFinished();
    });
    const struct
    {
        const char *cause;
        qint64 markedPid;   // 0: no mark
        qint64 markedSecondsAgo;
        QString told;
    } cases[] = {
        {"a counter's save", 0, 0, busy},
        {"a counter's save, and an earlier build's mark of a program started since", younger.processId(), 3600, busy},
        {"a counter's save, and an earlier build's mark of a program started before it", QCoreApplication::applicationPid(),
         0, upgrading},
    };
    TDataModule1::Options options;
    options.computerNo = QStringLiteral("TEST-PC");
    for (const auto &c : cases) {
        if (c.markedPid && engine() != Engine::Sqlite)
            continue;   // the server's lock tells an upgrade by itself
        SCOPED_TRACE(c.cause);
        TestProgramFolder folder(engine());
        {
            TDataModule1 first(folder.path(), options);
            ASSERT_TRUE(first.usable()) << first.startupError().toStdString();
        }
        Connection counter(folder.params());
        // An upgrade due: a kept table missing with its triggers.
        for (const char *event : {"_insert", "_delete", "_update"})
            counter.exec(counter.dialect().dropTriggerStatement(QStringLiteral("tr_out_stock_open") + QLatin1String(event),
                                                                QStringLiteral("out_stock")));
        counter.exec(QStringLiteral("drop table open_prepaid_orders"));
        if (c.markedPid) {
            writeOlderMark(folder, c.markedPid, QDateTime::currentDateTime().addSecs(-c.markedSecondsAgo));
            if (HasFatalFailure())
                return;
        }
        counter.begin();
        counter.exec(QStringLiteral("update Register set Head = Head"));
        // Looked at while the start waits, which lets the window be drawn.
        QString told;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            told = upgradeWindowText();
            if (told.isEmpty())
                return;
            look.stop();
            counter.rollback();
        });
        look.start(20);
        ScriptedDialogs boxes;   // the start shows nothing else
        TDataModule1 dm(folder.path(), options);
        EXPECT_EQ(told, c.told) << told.toStdString();
        ASSERT_TRUE(dm.usable()) << dm.startupError().toStdString();
        EXPECT_FALSE(counter.inTransaction());
        EXPECT_TRUE(dm.db().hasTable(QStringLiteral("open_prepaid_orders")));
        EXPECT_EQ(upgradeWindowText(), QString());
        // The start's own mark went with its upgrade, and the earlier one with it.
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("QUOM.mdb.upgrading"))));
    }
}

namespace {
// A disk of its own under a program's folder, of a few megabytes, that the
// test fills to the last byte: mounted where the tests may mount one.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &path) : m_path(path)
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=16m") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    void fill()
    {
        QFile filler(QDir(m_path).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        for (int size = 1 << 20; size >= 1; size /= 2)
            while (filler.write(block.left(qMin<int>(size, block.size()))) > 0)
                ;
    }
    void makeRoom() { QFile::remove(QDir(m_path).filePath(QStringLiteral("filler"))); }

private:
    QString m_path;
    bool m_mounted = false;
};
}

// A full disk under the embedded file, met at the start or by a save: the
// staff read that the disk is full and what to do, not the engine's English;
// a save refused so keeps its bill (its error says no room), and the same
// save goes through once there is room.
TEST_P(StartFailureTest, AFullDiskAtTheStartOrAtASaveIsToldInTheShopsWords)
{
    if (engine() != Engine::Sqlite)
        GTEST_SKIP() << "the server's disk is the server's";
    TestProgramFolder folder(engine());
    QMap<QString, QByteArray> ini;
    for (const char *name : {"ini/boot.ini", "ini/install.ini"}) {
        QFile f(folder.file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ini.insert(QLatin1String(name), f.readAll());
    }
    SmallDisk disk(folder.path());
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk may be mounted here";
    QDir().mkpath(folder.file(QStringLiteral("ini")));
    for (auto it = ini.cbegin(); it != ini.cend(); ++it) {
        QFile f(folder.file(it.key()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    TDataModule1::Options options;
    options.computerNo = QStringLiteral("TEST-PC");
    {
        TDataModule1 first(folder.path(), options);
        ASSERT_TRUE(first.usable()) << first.startupError().toStdString();
    }
    const QString full = QStringLiteral("数据库文件 %1 所在的磁盘已满，数据库无法写入，本次操作没有完成。请清理该磁盘的空间后重试。")
                             .arg(folder.file(QStringLiteral("QUOM.mdb")));
    disk.fill();
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, QStringLiteral("无法打开数据库：") + full)};
        TDataModule1 dm(folder.path(), options);
        EXPECT_FALSE(dm.usable());
    }
    disk.makeRoom();
    TDataModule1 dm(folder.path(), options);
    ASSERT_TRUE(dm.usable()) << dm.startupError().toStdString();
    disk.fill();
    const auto save = [&dm] {
        Transaction tx(dm.db());
        dm.db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) "
                                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                    "select printf('FULL-PC-%04d-%s', i, hex(randomblob(16))), 'D', '门市1' from n"));
        tx.commit();
    };
    try {
        save();
        ADD_FAILURE() << "the full disk took the rows";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(full)) << e.message().toStdString();
        EXPECT_TRUE(e.noRoom());
    }
    disk.makeRoom();
    EXPECT_NO_THROW(save());
}

// A disk that fills and a file the program may not write, met by a save on
// the embedded file: the staff are told which, not the engine's English.
TEST_P(StartFailureTest, AFullDiskOrAReadOnlyFileIsToldWhatToCheck)
{
    if (engine() != Engine::Sqlite)
        GTEST_SKIP() << "the server's disk and rights are the server's";
    TestProgramFolder folder(engine());
    {
        TDataModule1::Options options;
        options.computerNo = QStringLiteral("TEST-PC");
        TDataModule1 started(folder.path(), options);
        ASSERT_TRUE(started.usable()) << started.startupError().toStdString();
    }
    const QString file = folder.file(QStringLiteral("QUOM.mdb"));
    const struct
    {
        const char *setting;
        QString told;
    } cases[] = {
        {"pragma max_page_count = 1",
         QStringLiteral("数据库文件 %1 所在的磁盘已满，数据库无法写入，本次操作没有完成。请清理该磁盘的空间后重试。").arg(file)},
        {"pragma query_only = 1", QStringLiteral("程序不能读写数据库文件 %1 或它所在的文件夹。").arg(file)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        Connection writer(folder.params());
        writer.exec(QString::fromLatin1(c.setting));
        try {
            Transaction tx(writer);
            // Counters enough to need pages the file does not have.
            writer.exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) "
                                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                       "select printf('FULL-PC-%04d-%s', i, hex(randomblob(16))), 'D', '门市1' from n"));
            tx.commit();
            ADD_FAILURE() << "nothing refused the write";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().startsWith(c.told)) << e.message().toStdString();
        }
    }
}

QUOM_INSTANTIATE_ENGINES(StartFailureTest);
