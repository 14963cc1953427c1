#include "DataModule.h"
#include "BillNumber.h"
#include "CoreSchema.h"
#include "GoodsCheckSql.h"
#include "ReceiptPrinter.h"
#include "SchemaUpgrade.h"
#include "SettingsKeys.h"
#include "UpgradeProgress.h"

#include <QFile>
#include <QScopeGuard>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/PrivateFile.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/ui/Dialogs.h"

TDataModule1 *DataModule1 = nullptr;

InstallSettings InstallSettings::read(const ProgramFolder &folder)
{
    InstallSettings s;
    const QString file = folder.path(QStringLiteral("ini/install.ini"));
    // It holds the server's login in clear: no other account may read it.
    PrivateFile::restrict(file);
    const IniFile ini(file);
    const QString section = QStringLiteral("Install");
    s.AccessPassword = ini.readString(section, QStringLiteral("AccessPassword"), s.AccessPassword);
    s.ServerUser = ini.readString(section, QStringLiteral("ServerUser"), s.ServerUser);
    s.ServerPassword = ini.readString(section, QStringLiteral("ServerPassword"), s.ServerPassword);
    s.ServiceCode = ini.readString(section, QStringLiteral("ServiceCode"), s.ServiceCode);
    s.AdminCode = ini.readString(section, QStringLiteral("AdminCode"), s.AdminCode);
    s.AdminPassword = ini.readString(section, QStringLiteral("AdminPassword"), s.AdminPassword);
    return s;
}

TDataModule1::TDataModule1(const QString &programFolder, QObject *parent)
    : TDataModule1(programFolder, Options{}, parent)
{
}

TDataModule1::TDataModule1(const QString &programFolder, const Options &options, QObject *parent)
    : QObject(parent), m_folder(programFolder), m_options(options), m_install(InstallSettings::read(m_folder))
{
    ADOQFree = new Dataset(nullptr, this);
    ADOQPub = new Dataset(nullptr, this);
    DataModule1 = this;
    registerCoreSchema();
    try {
        DataModuleCreate();
    } catch (const std::exception &e) {
        m_startupError = errorText(e);
        Dialogs::applicationError(m_startupError);
    }
}

TDataModule1::~TDataModule1()
{
    // Its datasets read through the connection, which goes with the module.
    m_receiptPrinter.reset();
    clearTableInfo();
    delete ADOQFree;
    delete ADOQPub;
    ADOQFree = ADOQPub = nullptr;
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

ReceiptPrinter &TDataModule1::receiptPrinter()
{
    if (!m_receiptPrinter)
        m_receiptPrinter = std::make_unique<ReceiptPrinter>(*this);
    return *m_receiptPrinter;
}

QString TDataModule1::defaultCopyright()
{
    return QStringLiteral("数码冲印业务管理系统");
}

bool TDataModule1::usable() const
{
    return m_started && ADOConnection1 && ADOConnection1->isOpen();
}

void TDataModule1::DataModuleCreate()
{
    TreeSeparator = QStringLiteral("  ");
    TableNames.clear();

    const QString bootFile = m_folder.path(QStringLiteral("ini/boot.ini"));
    const IniFile boot = readBootFile(bootFile);
    // No file at all is a new installation, on the embedded file; a file that
    // is there names the engine. Without a word, or with one that names no
    // engine the program knows (a typo, another product's name, the word in
    // quotes), a server shop's counter would start on a new local database
    // of its own, its bills kept apart from the shop's.
    DBType = boot.readString(QStringLiteral("LoginInfo"), QStringLiteral("DBType"),
                             boot.loaded() ? QString() : QStringLiteral("ACCESS"));
    const QString word = DBType.trimmed().toUpper();
    if (word.isEmpty())
        throw DbError(QStringLiteral("程序没有启动：启动设置文件 %1 没有写明使用哪种数据库（[LoginInfo] 中的 DBType，"
                                     "ACCESS、SQLSERVER 或 ORACLE）。请检查或恢复该文件（可从其他收银电脑复制一份），"
                                     "然后重新启动。")
                          .arg(QDir::toNativeSeparators(bootFile)));
    if (!knownDBTypes().contains(word))
        throw DbError(QStringLiteral("程序没有启动：启动设置文件 %1 中的 DBType=%2 不是本程序认识的数据库类型"
                                     "（[LoginInfo] 中的 DBType 应为 ACCESS、SQLSERVER 或 ORACLE）。请改正或恢复该文件"
                                     "（可从其他收银电脑复制一份），然后重新启动。")
                          .arg(QDir::toNativeSeparators(bootFile), DBType));
    DBType = word;
    const ConnectionParams params = connectionParams(boot);
    // The server is reached at once; the embedded file opens with the first query.
    if (params.engine == Engine::Postgres) {
        openConnection(params);
        DateOffset = -2;
    }
    COPYRIGHT = boot.readString(QStringLiteral("SystemSet"), QStringLiteral("COPYRIGHT"), defaultCopyright());

    if (!ADOConnection1)
        openConnection(params);
    ComputerNo = computerIdentifier();
    LoadDatabase();

    LoginNo = m_install.ServiceCode;
    UseHead = true;
    m_started = true;
}

const QStringList &TDataModule1::knownDBTypes()
{
    static const QStringList words{QStringLiteral("ACCESS"), QStringLiteral("SQLSERVER"), QStringLiteral("ORACLE")};
    return words;
}

namespace {
// Where a file's name leads nowhere for a reason other than a missing file:
// a link on the way whose target is not there, or a file where the name
// needs a folder.
struct BrokenPath
{
    QString at;
    bool link = false;
    bool file = false;
};

BrokenPath brokenPath(const QString &fileName)
{
    const QStringList parts = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        at += QLatin1Char('/') + parts[i];
        const QByteArray name = QFile::encodeName(at);
        struct stat status;
        if (::stat(name.constData(), &status) == 0) {
            if (i + 1 < parts.size() && !S_ISDIR(status.st_mode))
                return {at, false, true};
            continue;
        }
        struct stat own;
        return {at, ::lstat(name.constData(), &own) == 0 && S_ISLNK(own.st_mode), false};
    }
    return {};
}

// Where a link leads at the end of its chain: a link to a link to a share
// that is not there names the share, which is what is missing, not the link
// between. Stops where a name is no link, or at a chain longer than the
// system itself follows (a loop).
QString finalTarget(const QString &link)
{
    QString at = link;
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(at);
        struct stat own;
        if (::lstat(name.constData(), &own) != 0 || !S_ISLNK(own.st_mode))
            return at;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (size <= 0)
            return at;
        // A relative target is taken from the link's own folder.
        at = QDir::cleanPath(QFileInfo(at).absoluteDir().filePath(QFile::decodeName(target.left(size))));
    }
    return at;
}

// Two spellings of one engine word, in capitals or not, name one engine:
// the start takes the word whatever its case. Any other key given twice
// counts as written.
bool conflicting(const IniFile::Repeated &r)
{
    if (r.section.compare(QLatin1String("LoginInfo"), Qt::CaseInsensitive) != 0
        || r.key.compare(QLatin1String("DBType"), Qt::CaseInsensitive) != 0)
        return true;
    QStringList words;
    for (const QString &value : r.values)
        words << value.trimmed().toUpper();
    words.removeDuplicates();
    return words.size() > 1;
}
}

IniFile TDataModule1::readBootFile(const QString &bootFile)
{
    const QString shown = QDir::toNativeSeparators(bootFile);
    const QByteArray name = QFile::encodeName(bootFile);
    // Only a file that is not there means the defaults (a new installation).
    // One the program may not see or read, or something else of that name,
    // says nothing of the engine, and a guess would start a server shop's
    // counter on a new local database.
    const auto refused = [&shown](int error) {
        if (error == EACCES || error == EPERM)
            return DbError(QStringLiteral("程序没有启动：本程序没有读取启动设置文件 %1 的权限。请让电脑的管理员允许本程序"
                                          "所用的帐户读取该文件及其所在的文件夹，然后重新启动。")
                               .arg(shown));
        return DbError(QStringLiteral("程序没有启动：启动设置文件 %1 无法读取（%2）。请检查或恢复该文件（可从其他收银电脑"
                                      "复制一份），然后重新启动。")
                           .arg(shown, QString::fromLocal8Bit(std::strerror(error))));
    };
    struct stat status;
    if (::stat(name.constData(), &status) != 0) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            throw refused(error);
        // A link to a share that is not there, or a file where a folder of
        // the name belongs, hides the settings rather than lacks them.
        const BrokenPath broken = brokenPath(bootFile);
        if (broken.link)
            throw DbError(QStringLiteral("程序没有启动：启动设置文件 %1 的路径上，%2 是一个链接，它指向的 %3 不存在（可能是共享"
                                         "文件夹或网络盘没有连接）。请接通该位置，或放回启动设置文件（可从其他收银电脑复制一份），"
                                         "然后重新启动。")
                              .arg(shown, QDir::toNativeSeparators(broken.at),
                                   QDir::toNativeSeparators(finalTarget(broken.at))));
        if (broken.file)
            throw DbError(QStringLiteral("程序没有启动：启动设置文件 %1 的路径上，%2 是一个文件，不是文件夹。请把它移走，建立"
                                         "文件夹 %2 并把启动设置文件放进去（可从其他收银电脑复制一份），然后重新启动。")
                              .arg(shown, QDir::toNativeSeparators(broken.at)));
        if (error == ENOENT)
            return IniFile();
        throw refused(error);
    }
    if (!S_ISREG(status.st_mode))
        throw DbError((S_ISDIR(status.st_mode)
                           ? QStringLiteral("程序没有启动：启动设置文件 %1 是一个文件夹，不是文件。")
                           : QStringLiteral("程序没有启动：启动设置文件 %1 不是普通文件。"))
                              .arg(shown)
                      + QStringLiteral("请把它移走，放回启动设置文件（可从其他收银电脑复制一份），然后重新启动。"));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw refused(errno);
    ::close(fd);
    IniFile boot(bootFile);
    if (!boot.loaded())
        throw refused(EIO);
    if (!boot.readable())
        throw DbError(QStringLiteral("程序没有启动：启动设置文件 %1 无法读取，其内容不是设置。请检查或恢复该文件（可从其他收银电脑"
                                     "复制一份），然后重新启动。")
                          .arg(shown));
    // Whichever value were taken, the counter might start on another
    // database than the one the shop meant.
    for (const IniFile::Repeated &r : boot.repeated()) {
        if (!conflicting(r))
            continue;
        throw DbError(QStringLiteral("程序没有启动：启动设置文件 %1 中 [%2] 的 %3 写了不止一次，而且写法不同（%4）。请只留下"
                                     "正确的一行，然后重新启动。")
                          .arg(shown, r.section, r.key, r.values.join(QStringLiteral("、"))));
    }
    return boot;
}

void TDataModule1::LoadDatabase()
{
    LoadTableInfo();
    LoadSettings();

    const Workstation workstation = registerWorkstation(db(), ComputerNo);
    Head = workstation.Head;
    Position = workstation.Position;

    GoodsCheckSql::addMissingEverywhere(db());
}

TDataModule1::Workstation TDataModule1::registerWorkstation(Connection &db, const QString &computerNo)
{
    const QString findRow = QStringLiteral(" Select Head, [Position] From Register Where ComputerNo = ? ");
    if (!db.scalar(findRow, {computerNo}).isValid()) {
        // Two programs starting at once on a new computer both find no row:
        // the later insert leaves the earlier one's row, and both read it.
        db.exec(QStringLiteral(" Insert Into Register(ComputerNo, Head, [Position]) Values (?, ?, ?) "
                               " on conflict (ComputerNo) do nothing "),
                {computerNo, QStringLiteral("D"), QStringLiteral("门市1")});
    }
    QSqlQuery q(db.database());
    db.run(q, findRow, {computerNo});
    if (!q.next())
        throw DbError(QStringLiteral("无法登记本机 %1 的站点").arg(computerNo));
    return {Dataset::toText(q.value(0)), Dataset::toText(q.value(1))};
}

void TDataModule1::SwitchDatabase(const QString &file)
{
    // The embedded engine would make an empty database of a missing file.
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("无法打开数据库：文件 %1 不存在。").arg(file));
    ConnectionParams params;
    params.engine = Engine::Sqlite;
    params.file = file;
    auto target = std::make_unique<Connection>(params);
    // Growing takes a database without our tables for a new one and seeds it:
    // another program's file, or an empty one, is refused untouched instead.
    for (const char *table : {"TableInfo", "SysSet", "Register", "out_stock"}) {
        if (!target->hasTable(QLatin1String(table)))
            throw DbError(QStringLiteral("文件 %1 不是本系统的数据库。").arg(file));
    }
    UpgradeProgress progress;
    Schema::instance().grow(*target, &progress);
    try {
        // What start-up and the login read from the database, read again from
        // the new one, so numbers, settings and the site are that database's.
        ADOConnection1->switchTo(std::move(target), [this] {
            LoadDatabase();
            SchemaUpgrade::run(*this);
        });
    } catch (...) {
        try {
            LoadDatabase();
        } catch (...) {
        }
        throw;
    }
}

ConnectionParams TDataModule1::connectionParams(const IniFile &boot) const
{
    ConnectionParams params;
    if (DBType == QLatin1String("SQLSERVER")) {
        const QString source = boot.readString(QStringLiteral("server"), QStringLiteral("Data_Source"),
                                               QStringLiteral("127.0.0.1"));
        params.engine = Engine::Postgres;
        params.host = source.trimmed();
        // "host:port", or "host,port" as the server's own tools write it; a
        // bare address of the newer kind is all colons and no port.
        qsizetype split = source.lastIndexOf(QLatin1Char(','));
        if (split < 0 && source.count(QLatin1Char(':')) == 1)
            split = source.indexOf(QLatin1Char(':'));
        if (split > 0) {
            bool number = false;
            const QString port = source.mid(split + 1).trimmed();
            params.port = port.toInt(&number);
            if (!number || params.port < 1 || params.port > 65535)
                throw DbError(QStringLiteral("程序没有启动：ini/boot.ini 中 Data_Source 的端口“%1”不是有效的端口号（1 至 65535）。"
                                             "请改正后重新启动。")
                                  .arg(port));
            params.host = source.left(split).trimmed();
        }
        params.database = boot.readString(QStringLiteral("server"), QStringLiteral("Initial_Catalog"), QStringLiteral("QUOM"));
        params.applicationName = boot.readString(QStringLiteral("server"), QStringLiteral("workstation_id"),
                                                 QStringLiteral("127.0.0.1"));
        params.user = m_install.ServerUser;
        params.password = m_install.ServerPassword;
    } else {
        // "ACCESS" and "ORACLE": the embedded database file.
        params.engine = Engine::Sqlite;
        params.file = m_folder.path(QStringLiteral("QUOM.mdb"));
    }
    return params;
}

void TDataModule1::openConnection(const ConnectionParams &params)
{
    ADOConnection1 = std::make_unique<Connection>(params);
    ADOQFree->setConnection(ADOConnection1.get());
    ADOQPub->setConnection(ADOConnection1.get());
    // A database made by an earlier build gains what was declared since,
    // in a window when that takes a while or another program does it.
    UpgradeProgress progress;
    Schema::instance().grow(*ADOConnection1, &progress);
}

void TDataModule1::clearTableInfo()
{
    TableInfoStruct *node = TableInfoList.Head;
    while (node) {
        TableInfoStruct *next = node->Next;
        delete node;
        node = next;
    }
    TableInfoList = {};
}

void TDataModule1::LoadTableInfo()
{
    clearTableInfo();
    OpenQuery(QStringLiteral(" Select * From TableInfo "), ADOQFree);
    for (ADOQFree->first(); !ADOQFree->eof(); ADOQFree->next()) {
        auto *node = new TableInfoStruct;
        node->TableName = ADOQFree->asString(QStringLiteral("TableName"));
        node->PrimaryKey = ADOQFree->asString(QStringLiteral("PrimaryKey"));
        node->Head = ADOQFree->asString(QStringLiteral("Head"));
        node->ObjNo = ADOQFree->asString(QStringLiteral("ObjNo"));
        node->ObjParentNo = ADOQFree->asString(QStringLiteral("ObjParentNo"));
        node->ObjCaption = ADOQFree->asString(QStringLiteral("ObjCaption"));
        if (TableInfoList.Tail)
            TableInfoList.Tail->Next = node;
        else
            TableInfoList.Head = node;
        TableInfoList.Tail = node;
    }
    TableInfoList.Cursor = TableInfoList.Head;
}

void TDataModule1::LoadSettings()
{
    for (const SettingKey &k : settingKeys()) {
        if (std::holds_alternative<std::monostate>(k.start))
            continue;
        const QString name = QString::fromLatin1(k.key);
        OpenQuery(QStringLiteral(" Select * From SysSet Where SysNo = ? "), ADOQFree, {name});
        const QString stored =
            ADOQFree->isEmpty() ? QString::fromLatin1(k.startDefault) : ADOQFree->asString(QStringLiteral("Value"));
        // The settings window names the value and stores it readable again.
        const QString value = usedAtStart(k, stored);
        if (value != stored)
            qWarning("setting %s: '%s' is unreadable, %s used", k.key, qPrintable(stored), k.startDefault);
        std::visit(
            [&](auto field) {
                using F = decltype(field);
                if constexpr (std::is_same_v<F, bool TDataModule1::*>)
                    this->*field = settingFlag(value);
                else if constexpr (std::is_same_v<F, int TDataModule1::*>)
                    this->*field = settingInteger(value);
                else if constexpr (std::is_same_v<F, Money TDataModule1::*>)
                    this->*field = settingMoney(value);
                else if constexpr (std::is_same_v<F, QString TDataModule1::*>)
                    this->*field = value;
            },
            k.start);
    }
}

QString TDataModule1::computerIdentifier() const
{
    if (!m_options.computerNo.isEmpty())
        return m_options.computerNo;
    // The host name is what the shop's staff see and recognise in the settings
    // window; the machine id stands in when a machine has none.
    QString name = QSysInfo::machineHostName();
    if (name.isEmpty() || name == QLatin1String("localhost"))
        name = QString::fromLatin1(QSysInfo::machineUniqueId());
    return name.left(50);
}

void TDataModule1::OpenQuery(const QString &sql, Dataset *query, const QVariantList &params, Connection::Plan plan)
{
    query->setConnection(ADOConnection1.get());
    const bool shared = query->planShared();
    const auto restore = qScopeGuard([query, shared] { query->setPlanShared(shared); });
    query->setPlanShared(shared || plan == Connection::Plan::Shared);
    query->open(sql, params);
}

void TDataModule1::ExecuteSQL(const QString &sql, Dataset *query, const QVariantList &params)
{
    query->setConnection(ADOConnection1.get());
    query->exec(sql, params);
}

QDateTime TDataModule1::GetServerTime()
{
    if (!ADOConnection1)
        throw DbError(QStringLiteral("数据库未连接"));
    return ADOConnection1->serverTime();
}

TableInfoStruct *TDataModule1::FindTableInfo(const QString &key)
{
    for (TableInfoList.Cursor = TableInfoList.Head; TableInfoList.Cursor;
         TableInfoList.Cursor = TableInfoList.Cursor->Next) {
        if (TableInfoList.Cursor->TableName.compare(key, Qt::CaseInsensitive) == 0)
            return TableInfoList.Cursor;
    }
    return nullptr;
}

QString TDataModule1::plainIdentifier(const QString &name, const QString &error)
{
    // Table and column come from TableInfo, not from the operator, but they
    // still name SQL: letters, digits and "_", not starting with a digit.
    auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (name.isEmpty() || !letter(name.front()))
        throw DbError(error);
    for (const QChar c : name)
        if (!letter(c) && !(c >= u'0' && c <= u'9'))
            throw DbError(error);
    return name;
}

QString TDataModule1::NewBillNo(const QString &key, const QDate &day)
{
    const TableInfoStruct *info = FindTableInfo(key);
    if (!info)
        throw DbError(QStringLiteral("编号表 TableInfo 中没有 %1 的编号规则").arg(key));
    const QString invalid = QStringLiteral("编号表 TableInfo 中 %1 的编号规则无效").arg(key);
    const QString column = plainIdentifier(info->PrimaryKey, invalid);
    const QString table =
        plainIdentifier(key.compare(QLatin1String("WORKSHOP"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Out_stock") : key,
                        invalid);

    const QString prefix = (UseHead ? Head : QString()) + info->Head;
    // Follow-up and voided numbers are longer and take no part in the count,
    // except in the Oracle form, which never had the length condition.
    return BillNumber::next(db(), table, column, prefix, day.isValid() ? day : db().serverDate(),
                            DBType.compare(QLatin1String("ORACLE"), Qt::CaseInsensitive) == 0);
}
