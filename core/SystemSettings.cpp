#include "SystemSettings.h"

#include "platform/base/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/report/ReportTemplate.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

// A stored number as the window shows it; rows written by older versions may
// carry thousands separators.
int storedInteger(const QVariant &value, int missing)
{
    if (!value.isValid())
        return missing;
    QString text = value.toString().trimmed();
    text.remove(QLatin1Char(','));
    Money m;
    if (!Money::tryParse(text, &m))
        return missing;
    return int(m.rounded(0).units() / Money::Scale);
}

}

SystemSettings SystemSettings::read(Connection &db, const QString &computerNo)
{
    SystemSettings s;
    QSqlQuery q(db.database());
    db.run(q, QStringLiteral(" Select Head, [Position] From Register Where ComputerNo = ? "), {computerNo});
    if (q.next()) {
        s.Head = q.value(0).toString();
        s.Position = q.value(1).toString();
    }
    auto value = [&db](const char *key) {
        return db.scalar(QStringLiteral(" Select [Value] From SysSet Where SysNo = ? "), {QString::fromLatin1(key)});
    };
    auto flag = [&](const char *key, bool missing) {
        const QVariant v = value(key);
        return v.isValid() ? storedInteger(v, 0) != 0 : missing;
    };
    auto integer = [&](const char *key, int missing) { return storedInteger(value(key), missing); };
    auto text = [&](const char *key, const QString &missing) {
        const QVariant v = value(key);
        return v.isValid() ? v.toString() : missing;
    };
    s.UseCashBox = flag("UseCashBox", s.UseCashBox);
    s.ConfirmCode = flag("ConfirmCode", s.ConfirmCode);
    s.NOOrder = flag("NOOrder", s.NOOrder);
    s.UsePF = flag("UsePF", s.UsePF);
    s.JF = integer("JF", s.JF);
    s.Preview = flag("Preview", s.Preview);
    s.PJHead = text("PJHead", QString());
    s.PJTail = text("PJTail", QString());
    s.Copy = integer("Copy", s.Copy);
    s.BirthdayRemind = integer("BirthdayRemind", s.BirthdayRemind);
    s.ZLRemind = integer("ZLRemind", s.ZLRemind);
    s.RemindFrequency = integer("RemindFrequency", s.RemindFrequency);
    s.Remind = flag("Remind", s.Remind);
    s.Refresh = flag("Refresh", s.Refresh);
    s.DefaultJE = integer("DefaultJE", s.DefaultJE);
    s.DefaultJJ = text("DefaultJJ", s.DefaultJJ);
    s.DefaultCXGG = text("DefaultCXGG", s.DefaultCXGG);
    return s;
}

void SystemSettings::save(Connection &db, const QString &computerNo, const SystemSettings &s)
{
    auto put = [&db](const char *key, const QString &value) {
        const QString name = QString::fromLatin1(key);
        db.exec(QStringLiteral(" Delete From SysSet Where SysNo = ? "), {name});
        db.exec(QStringLiteral(" Insert Into SysSet(SysNo, [Value]) Values (?, ?) "), {name, value});
    };
    auto number = [](int v) { return QString::number(v); };
    auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };

    Transaction tx(db);
    put("DefaultJE", number(s.DefaultJE));
    put("DefaultJJ", s.DefaultJJ.trimmed());
    put("DefaultCXGG", s.DefaultCXGG.trimmed());
    db.exec(QStringLiteral(" Update Register Set [Head] = ?, [Position] = ? Where ComputerNo = ? "),
            {s.Head.trimmed(), s.Position.trimmed(), computerNo});
    put("UseCashBox", flag(s.UseCashBox));
    put("ConfirmCode", flag(s.ConfirmCode));
    put("UsePF", flag(s.UsePF));
    put("NOOrder", flag(s.NOOrder));
    put("JF", number(s.JF));
    put("Preview", flag(s.Preview));
    put("Copy", number(s.Copy));
    put("RemindFrequency", number(s.RemindFrequency));
    put("BirthdayRemind", number(s.BirthdayRemind));
    put("ZLRemind", number(s.ZLRemind));
    put("Remind", flag(s.Remind));
    put("Refresh", flag(s.Refresh));
    put("PJHead", s.PJHead.trimmed());
    put("PJTail", s.PJTail.trimmed());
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
    // A class longer than the column holds gets no row; receipts then show
    // unit prices for it, as for any class without a setting.
    Transaction tx(db);
    db.exec(QStringLiteral(" Delete From Club_master Where club_name not in "
                           " (Select distinct cust_club_name From customer_master "
                           "  Where cust_club_name is not null and length(cust_club_name) <> 0) "));
    db.exec(QStringLiteral(" Insert Into Club_master(club_name) "
                           " Select distinct cust_club_name From customer_master "
                           " Where cust_club_name is not null and length(cust_club_name) <> 0 "
                           " and length(cust_club_name) <= 10 "
                           " and cust_club_name not in (Select club_name From Club_master) "));
    tx.commit();
}
