#pragma once

#include <QDate>
#include <QString>
#include <functional>

class Connection;

// The size of a generated shop. Bills and customers left at 0 grow with the
// years, so a one-month shop is the ten-year shop's first month in scale.
struct ShopOptions
{
    double years = 10;
    qint64 bills = 0;       // 0: 200,000 a year
    int customers = 0;      // 0: 5,000 a year, at least 200
    int goods = 5000;
    int goodsTypes = 40;
    int sites = 5;
    quint64 seed = 1;
    QDate lastDay;          // the newest bills' day; invalid: yesterday
    // Shapes a real shop has, beside the even spread (0: none). They draw
    // from a random stream of their own: without them the shop is the same.
    qint64 companyBills = 0;    // bills of one company account (BenchShapes::company) over the years
    qint64 busyItemLines = 0;   // lines of one goods item (BenchShapes::busyItem)
    int openPrepaids = 0;       // prepaid orders left open, the newest ones
    int busyDayBills = 0;       // bills of the newest day, over the shop's sites

    qint64 billCount() const;
    int customerCount() const;
};

struct ShopFacts
{
    qint64 bills = 0;
    qint64 lines = 0;
    qint64 voided = 0;
    int customers = 0;
    qint64 companyBills = 0;   // the company account's
    qint64 busyItemLines = 0;  // the busy item's
    QDate firstDay, lastDay;
};

// The workstation of each generated site: computer "BENCH<n>", letter, site name.
namespace BenchSites {
QString computer(int site);
QString head(int site);
QString position(int site);
}

// The customer and the goods item the shapes load: the first member (he
// joined first and holds a points card) and the first goods item.
namespace BenchShapes {
QString company();
QString companyCard();
QString busyItem();
}

// Fills an empty database of the program's schema with a shop's history: sites,
// goods with their counters, employees, members in their classes, and bills of
// every counter kind, each booked exactly as its save books it (the booking
// record included, so a void takes it back), voids renamed as the void window
// does. The same options give the same shop. Progress is told per step of bills.
ShopFacts generateShop(Connection &db, const ShopOptions &options,
                       const std::function<void(qint64 done, qint64 total)> &progress = {});
