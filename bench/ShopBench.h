#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "BareEngine.h"
#include "Benchmark.h"

class Connection;
class TBillFrame;
class TDataModule1;
struct SqlQuery;

// A bill of the shop's last month: the benchmark's look-ups and saves work
// on these members and bills.
struct Sample
{
    QString no, customer;
    QDateTime time;
};

qint64 medianOf(QList<qint64> v);

// One shop's run of the benchmark (benchmarkShop): its operations are timed
// in the program and replayed on the bare engine. The reads a clerk waits on
// are in ShopBenchReads.cpp, the saves in ShopBenchSaves.cpp.
class ShopBench
{
public:
    ShopBench(const QString &folder, int runs);
    ~ShopBench();
    ShopTimings run(const QString &label);

    // The operations named by benchmarkOnly and benchmarkSkip.
    static QStringList only, skipped;
    static bool wanted(const QString &name);

private:
    using Adapt = std::function<Script(Script, int)>;
    static constexpr qint64 SteadyNs = 200'000'000;
    static constexpr int MaxSamples = 5000;

    // With a timed step, the program step prepares each run untimed and unobserved.
    OperationTimings measure(const QString &name, const std::function<void(int)> &program, const Adapt &adapt = {},
                             const std::function<void(int)> &timed = {});
    static void restartLog(Connection &db);
    static Script substitute(Script script, const QString &from, const QString &to);
    // The bare engine saves bill i on goods of its own, as cold in the page
    // cache as the program's were: replaying the program's goods at once, it
    // would find their index pages just read.
    static int replayBill(int i) { return i + 83; }
    Script replayGoods(Script script, int i) const;
    QString quietestCounter();
    void startUp(ShopTimings &out);

    // ShopBenchReads.cpp
    // Live direct pick-ups of members since from, spread over the period;
    // with lines, only bills of that many lines.
    static QList<Sample> memberBills(Connection &db, const QDateTime &from, int count, int lines = 0);
    static void reportPage(const SqlQuery &q);
    static QDateTime halfWayBack(Connection &db, const QString &customer);
    OperationTimings memberEntry(const QString &name, const QString &card);
    QList<OperationTimings> windowOpenings();
    static QString pointsCard(Connection &db, const QList<Sample> &samples);
    QList<OperationTimings> lookup(const QList<Sample> &samples);

    // ShopBenchQueries.cpp
    QList<OperationTimings> windowQueries(const QDateTime &newest);

    // ShopBenchSaves.cpp
    QList<OperationTimings> pickupSave(const QString &card);
    OperationTimings firstSaveOfASession(const QString &card);
    OperationTimings accountSave(const QList<Sample> &samples);
    OperationTimings slipSave(const QList<Sample> &samples);
    OperationTimings billSave(const QString &name, TBillFrame &w, const QString &customer, bool paidInFull);
    OperationTimings sortedPickupSave(const QList<Sample> &samples);
    OperationTimings windowSave(const QString &name, TBillFrame &w, const std::function<void(int)> &enter);
    OperationTimings spoiledSave();

    QString m_folder;
    int m_runs;
    std::unique_ptr<TDataModule1> m_module;
    std::unique_ptr<BareEngine> m_replay;        // reads, on a connection of its own
    std::unique_ptr<BareEngine> m_writeReplay;   // saves, on the program's connection
    QStringList m_goodsCodes;   // the popular items, in the goods list's order
};
