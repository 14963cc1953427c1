#include "SystemSettings.h"

#include "CustomerClass.h"
#include "SettingsKeys.h"

#include "platform/base/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlConditions.h"
#include "platform/report/ReportTemplate.h"

#include <QFileInfo>
#include <QSqlQuery>

SystemSettings SystemSettings::read(Connection &db, const QString &computerNo)
{
    SystemSettings s;
    {
        // Done with before the next statement: the server's driver keeps the
        // session busy until its read is finished.
        QSqlQuery q(db.database());
        db.run(q, QStringLiteral(" Select Head, [Position] From Register Where ComputerNo = ? "), {computerNo});
        if (q.next()) {
            s.Head = q.value(0).toString();
            s.Position = q.value(1).toString();
        }
    }
    for (const SettingKey &k : settingKeys()) {
        if (std::holds_alternative<std::monostate>(k.window))
            continue;
        const QVariant found =
            db.scalar(QStringLiteral(" Select [Value] From SysSet Where SysNo = ? "), {QString::fromLatin1(k.key)});
        // A missing row shows the window's own default; a stored value shows
        // as the start-up used it, so that saving the window unchanged
        // stores what the program runs on.
        QString value = QString::fromLatin1(k.windowDefault);
        if (found.isValid()) {
            const QString stored = found.toString();
            value = std::holds_alternative<std::monostate>(k.start) ? stored : usedAtStart(k, stored);
            if (value != stored)
                s.unreadable << QStringLiteral("%1（%2）：“%3”，按 %4 使用")
                                    .arg(QString::fromUtf8(k.caption), QString::fromLatin1(k.key), stored, value);
        }
        std::visit(
            [&](auto field) {
                using F = decltype(field);
                if constexpr (std::is_same_v<F, bool SystemSettings::*>)
                    s.*field = settingFlag(value);
                else if constexpr (std::is_same_v<F, int SystemSettings::*>)
                    s.*field = settingInteger(value);
                else if constexpr (std::is_same_v<F, Money SystemSettings::*>)
                    s.*field = settingMoney(value);
                else if constexpr (std::is_same_v<F, QString SystemSettings::*>)
                    s.*field = value;
            },
            k.window);
    }
    return s;
}

void SystemSettings::save(Connection &db, const QString &computerNo, const SystemSettings &s)
{
    // Numbers and flags go in as plain text numbers: the start-up reads them as such.
    Transaction tx(db);
    for (const SettingKey &k : settingKeys()) {
        if (std::holds_alternative<std::monostate>(k.window))
            continue;
        const QString value = std::visit(
            [&](auto field) -> QString {
                using F = decltype(field);
                if constexpr (std::is_same_v<F, bool SystemSettings::*>)
                    return (s.*field) ? QStringLiteral("1") : QStringLiteral("0");
                else if constexpr (std::is_same_v<F, int SystemSettings::*> || std::is_same_v<F, Money SystemSettings::*>)
                    return settingText(s.*field);
                else if constexpr (std::is_same_v<F, QString SystemSettings::*>)
                    return (s.*field).trimmed();
                else
                    return QString();
            },
            k.window);
        const QString name = QString::fromLatin1(k.key);
        db.exec(QStringLiteral(" Delete From SysSet Where SysNo = ? "), {name});
        db.exec(QStringLiteral(" Insert Into SysSet(SysNo, [Value]) Values (?, ?) "), {name, value});
    }
    db.exec(QStringLiteral(" Update Register Set [Head] = ?, [Position] = ? Where ComputerNo = ? "),
            {s.Head.trimmed(), s.Position.trimmed(), computerNo});
    tx.commit();
}

QStringList stampReceiptHeader(Connection &db, const ProgramFolder &folder, const QString &head, const QString &tail)
{
    QStringList files;
    {
        QSqlQuery q(db.database());
        db.run(q, QStringLiteral(" Select [Value] From SysSet Where SysNo like 'PIAOJU%' Order By SysNo "), {});
        while (q.next())
            files << q.value(0).toString().trimmed();
    }
    QStringList written;
    for (const QString &name : files) {
        if (name.isEmpty())
            continue;
        const QString path = folder.path(QStringLiteral("Report/") + name);
        if (!QFileInfo(path).isFile())
            continue;
        ReportTemplate t = ReportTemplate::load(path);
        if (t.pages.size() > 1) {
            for (int i = 0; i < t.pages.size(); ++i) {
                t.setText(i, QStringLiteral("PJHead%1").arg(i), head);
                t.setText(i, QStringLiteral("PJTail%1").arg(i), tail);
            }
        } else if (t.pages.size() == 1) {
            t.setText(0, QStringLiteral("PJHead"), head);
            t.setText(0, QStringLiteral("PJTail"), tail);
        }
        t.save(path);
        written << path;
    }
    return written;
}

void syncMemberClasses(Connection &db)
{
    // A class longer than the column holds (kept from before the customer
    // window refused one) gets no row; receipts then show unit prices for
    // it, as for any class without a setting. The classes members hold are
    // read down their index, each step seeking the next one, so the window
    // opens in the same time however many members hold them.
    Transaction tx(db);
    db.exec(QStringLiteral(" Delete From Club_master Where club_name is not null and (length(club_name) = 0 "
                           " or not exists (Select 1 From customer_master Where cust_club_name = Club_master.club_name)) "));
    db.exec(distinctDownIndex(QStringLiteral("customer_master"), QStringLiteral("cust_club_name"))
            + QStringLiteral(" Insert Into Club_master(club_name) "
                             " Select item From found Where item is not null and length(item) between 1 and ? "
                             " and item not in (Select club_name From Club_master Where club_name is not null) "),
            {CustomerClass::LongestName});
    tx.commit();
}
