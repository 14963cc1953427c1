#pragma once

#include "platform/base/IniFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Money.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class GroupBar;
class ReceiptPrinter;
class QMenuBar;
class QTreeWidget;

// One row of table TableInfo held in memory: what numbers a kind of document,
// or which columns make a tree.
struct TableInfoStruct
{
    QString TableName;
    QString PrimaryKey;
    QString Head;
    QString ObjNo;
    QString ObjCaption;
    QString ObjParentNo;
    TableInfoStruct *Next = nullptr;
};

struct TableInfo
{
    TableInfoStruct *Head = nullptr;
    TableInfoStruct *Cursor = nullptr;
    TableInfoStruct *Tail = nullptr;
};

// What an installation keeps outside the database: the database logins and
// the service operator's code. Read from "ini/install.ini"; never shown or logged.
struct InstallSettings
{
    QString AccessPassword = QStringLiteral("qeprumsa");
    QString ServerUser = QStringLiteral("sa");
    QString ServerPassword = QStringLiteral("tekvop");
    QString ServiceCode = QStringLiteral("KWEZ");
    QString AdminCode = QStringLiteral("admin");
    QString AdminPassword = QStringLiteral("admin");

    static InstallSettings read(const ProgramFolder &folder);
};

// The one shared object every window works through: the connection, the two
// scratch queries, the settings, the operator, this workstation's letter and
// site, and the numbering table.
class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString computerNo;   // empty: this machine's identifier
    };

    // Runs the start-up sequence; failures are shown and leave the later
    // members at their empty values (see usable()).
    explicit TDataModule1(const QString &programFolder, QObject *parent = nullptr);
    TDataModule1(const QString &programFolder, const Options &options, QObject *parent = nullptr);
    ~TDataModule1() override;

    // Components
    std::unique_ptr<Connection> ADOConnection1;
    Dataset *ADOQFree = nullptr;
    Dataset *ADOQPub = nullptr;
    // Opened at run time on a copy of the database by the windows that work
    // on a period's copy; empty otherwise.
    std::unique_ptr<Connection> ADOConnection2;

    // Members, in declaration order
    int DateOffset = 0;
    QString ComputerNo;
    Money DefaultJE;
    QString DefaultJJ;
    QString DefaultCXGG;
    int JF = 0;
    bool UseCashBox = false;
    bool ConfirmCode = false;
    int PrintCopies = 0;
    int UsePF = 0;
    int NOOrder = 0;
    int Refresh = 0;
    int Remind = 0;
    int BirthdayRemind = 0;
    int ZLRemind = 0;
    int RemindFrequency = 0;
    bool Preview = false;
    QString COPYRIGHT;
    QString TreeSeparator;
    QString LoginNo;
    QString Version;
    QString Head;
    QString Position;
    bool UseHead = false;
    QString DBType;
    TableInfo TableInfoList;
    QStringList TableNames;

    // plan: Shared for a read that finds its rows by a key (a customer, a
    // bill), whose best plan is the same for any values; the dataset's own
    // choice stays for its other reads.
    void OpenQuery(const QString &sql, Dataset *query, const QVariantList &params = {},
                   Connection::Plan plan = Connection::Plan::ForTheseValues);
    void ExecuteSQL(const QString &sql, Dataset *query, const QVariantList &params = {});
    QDateTime GetServerTime();
    // Called inside a save's transaction, the number is reserved until the
    // commit: see BillNumber::next().
    // The day is the server's today unless given (a save numbers its bill
    // by the moment it stamps on it).
    QString NewBillNo(const QString &key, const QDate &day = QDate());
    // Moves the program to the database file, as start-up would have opened
    // it: the file must hold our tables; it grows to the current schema, and
    // the numbering table, settings and this workstation's site are read from
    // it. Every window's datasets close. The start-up settings are not
    // changed, so the next start opens the former database again. Throws
    // DbError with the former database still in use.
    void SwitchDatabase(const QString &file);
    // The TableInfo node of a key, compared in upper case; nullptr when missing.
    TableInfoStruct *FindTableInfo(const QString &key);

    // A customer's cumulative consumption and stored balance; 0 for the
    // walk-in customer and for a code no customer has.
    Money GetConsumeAmount(const QString &custNo);
    Money GetUnpaidAmount(const QString &custNo);
    // Shows the gift reminder when the customer's payments on live bills have
    // just passed a multiple of 200 RMB with his newest bill.
    void GiftRemind(const QString &custNo);
    // Asks for a file and writes a backup of the database there: true after a
    // backup, false when the operator cancels; throws DbError when it fails.
    bool BackupDatabase();
    // Writes a backup of the database to the path without asking; false when
    // no complete backup was written, the reason in *reason.
    bool BackupDatabaseTo(const QString &path, QString *reason = nullptr);

    // Menus and rights. The menu bar and the side bar show the AppObject
    // tree as far as UserObject grants it to the login; every leaf calls
    // onClick with the clicked menu action or side-bar item.
    using MenuClickHandler = std::function<void(QObject *sender)>;
    void BuildMainMenu(QMenuBar *menu, const MenuClickHandler &onClick, const QString &loginNo);
    void BuildGroupBar(GroupBar *groupBar, const MenuClickHandler &onClick, const QString &loginNo);
    // Fills a tree view with the tree-shaped table named by key (its TableInfo
    // row names the code, caption and parent columns); each node keeps its
    // code as Qt::UserRole data.
    void FillObjectTree(QTreeWidget *nodes, const QString &key);
    // The check marks of a tree filled with "AppObject" from the rights of
    // one login; an empty login only clears them.
    void LoadUserRights(QTreeWidget *tree, const QString &login);
    // Replaces the rights of a login by the object codes, in one transaction,
    // and tells the operator how it went. A save that would leave no
    // employee able to open the rights window is refused whole.
    void SaveUserRights(const QString &login, const QStringList &objects);
    // The codes of a rights tree's checked and partly checked nodes, in tree order.
    static QStringList CheckedObjects(QTreeWidget *tree);
    // How many employees, besides the one given, hold the rights window's own
    // key. A change that takes it from the last of them locks the shop out of
    // its administration.
    int RightsKeyHolders(const QString &besides = QString());

    // Grids: export to a workbook or an HTML table, and the automatic summary grid.
    void ExportGrid(class DataGrid *grid);
    void SetupGridSummary(class DataGrid *grid, Dataset *dataSource);

    // The run's receipt printer, made (and its templates loaded) on first use:
    // at start-up, before the settings window that shows it.
    ReceiptPrinter &receiptPrinter();

    const ProgramFolder &programFolder() const { return m_folder; }
    const InstallSettings &install() const { return m_install; }
    Connection &db() const { return *ADOConnection1; }
    // The service operator's code, which lifts the date limits of searches and reports.
    bool isServiceOperator() const { return LoginNo == m_install.ServiceCode; }
    // False when start-up stopped early and left no connection, workstation
    // letter or site: the program cannot write a bill then and must not go on.
    bool usable() const;
    const QString &startupError() const { return m_startupError; }

    static QString defaultCopyright();
    // The words of DBType in "ini/boot.ini" the program starts on; any other
    // stops the start.
    static const QStringList &knownDBTypes();

    // A workstation's letter and site, from its Register row; its first start
    // adds the row with "D" and "门市1".
    struct Workstation
    {
        QString Head;
        QString Position;
    };
    static Workstation registerWorkstation(Connection &db, const QString &computerNo);

private:
    void DataModuleCreate();
    // "ini/boot.ini" read; empty when there is no such file. Throws DbError,
    // naming the file, when it is there but cannot be read as settings.
    static IniFile readBootFile(const QString &bootFile);
    ConnectionParams connectionParams(const IniFile &boot) const;
    void openConnection(const ConnectionParams &params);
    // The numbering table, the settings and this workstation's row, read at
    // start-up and again after a switch of database.
    void LoadDatabase();
    void LoadTableInfo();
    void LoadSettings();
    void clearTableInfo();
    QString computerIdentifier() const;
    // Table and column names read from TableInfo go into SQL text: anything
    // but a plain identifier throws DbError with the given text.
    static QString plainIdentifier(const QString &name, const QString &error);
    // The AppObject rows UserObject grants a login, read once for the menu
    // bar and the side bar: the groups, and the items by their parent's code
    // in upper case, each list in ObjOrder.
    struct GrantedObject
    {
        QString ObjNo;
        QString ObjCaption;
        QString ObjShortCut;
    };
    struct GrantedObjects
    {
        QList<GrantedObject> top;
        QHash<QString, QList<GrantedObject>> children;
    };
    GrantedObjects grantedObjects(const QString &loginNo);

    ProgramFolder m_folder;
    Options m_options;
    InstallSettings m_install;
    QString m_startupError;
    bool m_started = false;   // every start-up step ran
    std::unique_ptr<ReceiptPrinter> m_receiptPrinter;
};

extern TDataModule1 *DataModule1;
