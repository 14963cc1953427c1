#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <functional>

#include "platform/db/Connection.h"

// The statements a call runs that read a table of the database whole, each
// with the step of its plan that does: what a look-up costs on a shop of ten
// years, told without timing it. The server is asked with its sequential
// reads made the last resort, so a plan that has no other way shows one.
inline QStringList wholeReads(Connection &db, const std::function<void()> &call)
{
    QList<std::pair<QString, QVariantList>> ran;
    db.setStatementObserver([&ran](const QString &sql, const QVariantList &params) {
        if (sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)
            || sql.trimmed().startsWith(QLatin1String("with"), Qt::CaseInsensitive))
            ran.append({sql, params});
    });
    call();
    db.setStatementObserver({});
    const bool server = db.engine() == Engine::Postgres;
    QSqlQuery q(db.database());
    if (server)
        q.exec(QStringLiteral("set enable_seqscan = off"));
    QStringList out;
    for (const auto &[sql, params] : ran) {
        bool explained;
        if (server) {
            // The server cannot prepare an explain: the test's own values go
            // into its text, each a literal of the type the server infers.
            QString text = QStringLiteral("explain ") + sql;
            for (const QVariant &p : params) {
                const QString value = p.typeId() == QMetaType::QDateTime
                    ? p.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    : p.toString();
                text.replace(text.indexOf(QLatin1Char('?')), 1,
                             QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))
                                 + QLatin1Char('\''));
            }
            explained = q.exec(text);
        } else {
            q.prepare(QStringLiteral("explain query plan ") + sql);
            for (const QVariant &p : params)
                q.addBindValue(p);
            explained = q.exec();
        }
        if (!explained) {
            out << QStringLiteral("%1: cannot explain: %2").arg(sql, q.lastError().text());
            continue;
        }
        while (q.next()) {
            const QString step = q.value(q.record().count() - 1).toString().trimmed();
            // The embedded engine scans the rows a recursive step found
            // ("found") and nothing else without reading a table whole.
            const bool whole = server ? step.contains(QLatin1String("Seq Scan on "))
                                      : step.startsWith(QLatin1String("SCAN ")) && !step.startsWith(QLatin1String("SCAN found"))
                    && !step.startsWith(QLatin1String("SCAN CONSTANT ROW"));
            if (whole)
                out << QStringLiteral("%1 <- %2").arg(step, sql);
        }
    }
    if (server)
        q.exec(QStringLiteral("reset enable_seqscan"));
    return out;
}

// The steps of the embedded engine's plan of a statement, with its values.
inline QStringList planSteps(Connection &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db.database());
    QStringList out;
    if (!q.prepare(QStringLiteral("explain query plan ") + sql))
        return {q.lastError().text()};
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        return {q.lastError().text()};
    while (q.next())
        out << q.value(q.record().count() - 1).toString().trimmed();
    return out;
}
