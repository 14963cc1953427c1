#include "PeriodExport.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"

namespace {

std::unique_ptr<Connection> openCopy(const QString &file)
{
    ConnectionParams params;
    params.engine = Engine::Sqlite;
    params.file = file;
    return std::make_unique<Connection>(params);
}

// The server has no file to copy: the copy is built from our declarations and
// filled with every declared table's rows.
void copyRows(Connection &live, Connection &copy)
{
    // Every table as of one moment: read table by table while counters go
    // on saving, a bill could be copied without its lines or a counter
    // without the bill it counts. Set for the session, not inside the
    // transaction: the prepared statements a connection forgets when it
    // runs one already count as the transaction's first.
    const bool snapshot = !live.inTransaction();
    if (snapshot)
        live.exec(QStringLiteral("set session characteristics as transaction isolation level repeatable read, read only"));
    const auto restore = qScopeGuard([&] {
        if (!snapshot)
            return;
        try {
            live.exec(QStringLiteral("set session characteristics as transaction isolation level read committed, "
                                     "read write"));
        } catch (...) {
        }
    });
    Transaction reading(live);
    // Each table is written to the file between two reads of the server.
    live.allowLongPauses();
    Transaction transaction(copy);
    for (const TableDef &table : Schema::instance().tables()) {
        if (!live.hasTable(table.name))
            continue;
        const QString quoted = copy.dialect().quoteIdentifier(table.name);
        // The new file got the seed rows; the live ones replace them.
        copy.exec(QStringLiteral("delete from %1").arg(quoted));
        QSqlQuery rows(live.database());
        live.run(rows, QStringLiteral("select * from %1").arg(live.dialect().quoteIdentifier(table.name)), {});
        QString insert;
        while (rows.next()) {
            const QSqlRecord record = rows.record();
            QVariantList values;
            if (insert.isEmpty()) {
                QStringList columns, marks;
                for (int i = 0; i < record.count(); ++i) {
                    columns << copy.dialect().quoteIdentifier(record.fieldName(i));
                    marks << QStringLiteral("?");
                }
                insert = QStringLiteral("insert into %1(%2) values (%3)")
                             .arg(quoted, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            }
            for (int i = 0; i < record.count(); ++i)
                values << record.value(i);
            copy.exec(insert, values);
        }
    }
    transaction.commit();
    reading.commit();
}

}

PeriodExport::Kept PeriodExport::kept(const QDate &first, const QDate &last,
                                      const std::optional<QStringList> &customers)
{
    Kept k{QStringLiteral("select out_s_no from Out_stock where out_s_time >= ? and out_s_time < ?"),
           {QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0))}};
    if (customers) {
        QStringList marks;
        for (const QString &c : *customers) {
            marks << QStringLiteral("?");
            k.params << c;
        }
        k.select += marks.isEmpty() ? QStringLiteral(" and 1 = 0")
                                    : QStringLiteral(" and out_s_cust_no in (%1)").arg(marks.join(QLatin1Char(',')));
    }
    return k;
}

namespace {
std::unique_ptr<Connection> writeKept(Connection &live, const QString &file, const PeriodExport::Kept &kept)
{
    // The old copy is removed first and a failed copy afterwards: named
    // after the shop's own database file, either would delete that file, and
    // the bills outside the period would be gone at the next start.
    if (DatabaseBackup::isDatabaseFile(live, file))
        throw PeriodExport::CopyFailed(QStringLiteral("%1 是正在使用的数据库文件本身").arg(file));
    try {
        QFile::remove(file);
        if (live.engine() == Engine::Sqlite) {
            QString reason;
            if (!DatabaseBackup::write(live, file, &reason))
                throw PeriodExport::CopyFailed(reason);
        } else {
            try {
                auto built = openCopy(file);
                Schema::instance().grow(*built);
                copyRows(live, *built);
            } catch (const std::exception &e) {
                throw PeriodExport::CopyFailed(errorText(e));
            }
        }
        auto copy = openCopy(file);
        Transaction transaction(*copy);
        copy->exec(QStringLiteral("delete from Out_Stock_item where Out_s_no not in (%1)").arg(kept.select), kept.params);
        // The booking records of the bills that go, which would refuse their
        // numbers in the copy; a receipt's record has no bill and stays.
        copy->exec(QStringLiteral("delete from out_stock_booking where out_s_no in "
                                  "(select out_s_no from Out_Stock where Out_s_no not in (%1))")
                       .arg(kept.select),
                   kept.params);
        copy->exec(QStringLiteral("delete from Out_Stock where Out_s_no not in (%1)").arg(kept.select), kept.params);
        transaction.commit();
        return copy;
    } catch (...) {
        QFile::remove(file);
        throw;
    }
}
}

std::unique_ptr<Connection> PeriodExport::write(Connection &live, const QString &file, const QDate &first,
                                                const QDate &last)
{
    return writeKept(live, file, kept(first, last, std::nullopt));
}

std::unique_ptr<Connection> PeriodExport::write(Connection &live, const QString &file, const QDate &first,
                                                const QDate &last, const QStringList &customers)
{
    return writeKept(live, file, kept(first, last, customers));
}
