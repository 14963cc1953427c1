#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <functional>

#include "platform/db/Connection.h"

// The steps of the embedded engine's plan of a statement, with its values;
// empty with `error` set where the engine cannot explain it.
inline QStringList planSteps(Connection &db, const QString &sql, const QVariantList &params, QString *error = nullptr)
{
    QSqlQuery q(db.database());
    QStringList out;
    q.prepare(QStringLiteral("explain query plan ") + sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return {};
    }
    while (q.next())
        out << q.value(q.record().count() - 1).toString().trimmed();
    return out;
}

// The server's plan of a statement with its values, one line a step, indented
// as the server shows it; empty with `error` set where it cannot explain it.
// The server cannot prepare an explain: the values go into its text, each a
// literal of the type the server infers.
inline QStringList serverPlan(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    QString text = QStringLiteral("explain (costs off) ") + sql;
    for (const QVariant &p : params) {
        const QString value = p.typeId() == QMetaType::QDateTime
            ? p.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            : p.toString();
        text.replace(text.indexOf(QLatin1Char('?')), 1,
                     QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))
                         + QLatin1Char('\''));
    }
    QStringList steps;
    if (!q.exec(text)) {
        if (error)
            *error = q.lastError().text();
        return {};
    }
    while (q.next())
        steps << q.value(q.record().count() - 1).toString();
    return steps;
}

// The statements a call runs that read a table of the database whole (its
// selects and the selects its inserts write), each
// with the step of its plan that does: what a look-up costs on a shop of ten
// years, told without timing it. The server is asked with its sequential
// reads made the last resort, so a plan that has no other way shows one.
inline QStringList wholeReads(Connection &db, const std::function<void()> &call)
{
    QList<std::pair<QString, QVariantList>> ran;
    db.setStatementObserver([&ran](const QString &sql, const QVariantList &params) {
        const QString text = sql.trimmed();
        if (text.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
            || text.startsWith(QLatin1String("with"), Qt::CaseInsensitive)
            || (text.startsWith(QLatin1String("insert"), Qt::CaseInsensitive)
                && text.contains(QLatin1String(" select "), Qt::CaseInsensitive)))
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
        QStringList steps;
        QString error;
        if (server) {
            for (const QString &step : serverPlan(q, sql, params, &error))
                steps << step.trimmed();
        } else {
            steps = planSteps(db, sql, params, &error);
        }
        if (!error.isEmpty()) {
            out << QStringLiteral("%1: cannot explain: %2").arg(sql, error);
            continue;
        }
        for (const QString &step : steps) {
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

