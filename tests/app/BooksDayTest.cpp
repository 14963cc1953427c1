#include <QListWidget>

#include "core/BillSearchSql.h"
#include "core/SystemSet.h"
#include "platform/report/Report.h"
#include "reports/CustomerHistory.h"
#include "tests/app/BooksDayOrderSteps.h"

namespace {

// One shop day of every bill kind, worked through the program's own windows
// by keys and clicks, with voids among the saves. Whatever a save or a void
// books, the shop's books must agree at the end (and after each step): a
// member's stored totals with the sums over his live bills and with the
// totals rebuild, the stock counters with the rebuild, the goods ledger and
// the stock statistics, the closing report with the money taken, and each
// bill's 欠收 between its window, its row and its receipt.
class BooksDayTest : public BooksDayOrderSteps
{
protected:
    // ---- the books -------------------------------------------------------

    static QString asMoney(const QVariant &v) { return Money::fromVariant(v).toString(); }

    // Two figures that must agree. After a step only what the step itself
    // moved apart is told, so a fault is named where it happens; at the
    // day's end (whole) every difference left is told.
    void agree(const std::string &where, const QString &what, double stored, double counted, const char *storedName,
               const char *countedName, bool whole, bool money)
    {
        const auto text = [money](double v) {
            return (money ? Money::parse(QString::number(v, 'f', 4)).toString() : QString::number(v)).toStdString();
        };
        const auto [storedBefore, countedBefore] = lastFigures.value(what);
        lastFigures[what] = {stored, counted};
        if (whole)
            EXPECT_EQ(text(stored), text(counted))
                << where << ": " << what.toStdString() << ", " << storedName << " (left) against " << countedName
                << " (right)";
        else if (text(stored - storedBefore) != text(counted - countedBefore))
            ADD_FAILURE() << where << ": " << what.toStdString() << " moved by " << text(stored - storedBefore)
                          << " in " << storedName << " but by " << text(counted - countedBefore) << " in "
                          << countedName << " (now " << text(stored) << " against " << text(counted) << ")";
    }

    // 1. Each member's stored totals are the sums over his live bills.
    void expectMembersByTheirBills(const std::string &where, bool whole)
    {
        Dataset members(&db());
        members.open(QStringLiteral("select cust_no, ConsumeAmount, PaidAmount, FreeAmount, LeftAmount "
                                    "from customer_master where cust_no <> '999999999' order by cust_no"));
        for (members.first(); !members.eof(); members.next()) {
            const QString cust = members.asString(QStringLiteral("cust_no"));
            Dataset sums(&db());
            sums.open(QStringLiteral("select sum(out_s_amount) as a, sum(out_s_thispaid) as p, "
                                     "sum(out_s_freepaid) as f, -sum(out_s_unpaid) as u from out_stock "
                                     "where out_s_cust_no = ? and lower([Delete]) = 'online'"),
                      {cust});
            const struct { const char *total, *sum, *caption; } pairs[] = {
                {"ConsumeAmount", "a", "Σ out_s_amount"}, {"PaidAmount", "p", "Σ out_s_thispaid"},
                {"FreeAmount", "f", "Σ out_s_freepaid"}, {"LeftAmount", "u", "−Σ out_s_unpaid"}};
            for (const auto &p : pairs)
                agree(where, QStringLiteral("member %1 %2").arg(cust, QLatin1String(p.total)),
                      Money::fromVariant(members.value(QLatin1String(p.total))).toDouble(),
                      Money::fromVariant(sums.value(QLatin1String(p.sum))).toDouble(), "stored",
                      (std::string(p.caption) + " over his live bills").c_str(), whole, true);
        }
    }

    double counter(const QString &goods, const QString &site, const char *column)
    {
        return number(QStringLiteral("select %1 from GoodsCheck where Good_no = ? and [Position] = ?")
                          .arg(QLatin1String(column)),
                      {goods, site});
    }

    // 2. The stock statistics of the day and the goods ledger count what the
    // counters count: the counters stood at 0 when the day began.
    void expectStockReadsAsTheCounters(const std::string &where, bool whole)
    {
        const QDateTime last = DataModule1->GetServerTime().addSecs(60);
        Dataset g(&db());
        g.open(QStringLiteral("select Good_no, [Position] from GoodsCheck order by Good_no, [Position]"));
        for (g.first(); !g.eof(); g.next()) {
            const QString goods = g.asString(QStringLiteral("Good_no")), site = g.asString(QStringLiteral("Position"));
            const QString name = QStringLiteral("goods %1 at %2 ").arg(goods, site);
            const StockReadSql::PeriodSums sums = StockReadSql::periodSums(db(), site, dayStart, last);
            const struct { const char *column, *caption; const QHash<QString, double> &sum; } pairs[] = {
                {"InNum", "库存统计's 购进 of the day", sums.received},
                {"PosNum", "库存统计's 销售 of the day", sums.issued},
                {"WorkShopNum", "库存统计's 车间 of the day", sums.workshop},
                {"BadNum", "库存统计's 报损 of the day", sums.spoiled},
            };
            for (const auto &p : pairs)
                agree(where, name + QLatin1String(p.column), counter(goods, site, p.column), p.sum.value(goods),
                      "GoodsCheck", p.caption, whole, false);
            const double stock = counter(goods, site, "InNum") + counter(goods, site, "WorkShopNum")
                - counter(goods, site, "PosNum") - counter(goods, site, "BadNum");
            const StockReadSql::Totals ledger = StockReadSql::totalsBefore(db(), goods, site, last);
            agree(where, name + QStringLiteral("stock"), stock, ledger.inNum - ledger.outNum,
                  "In + WorkShop − Pos − Bad of GoodsCheck", "the goods ledger's in − out", whole, false);
        }
    }

    // Every total and counter the rebuild writes, keyed by row and column.
    QMap<QString, QString> snapshot()
    {
        QMap<QString, QString> out;
        const QStringList totals{"ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount",
                                 "GetScore",      "PayScore",   "LeftScore"};
        Dataset c(&db());
        c.open(QStringLiteral("select cust_no, %1 from customer_master order by cust_no").arg(totals.join(u',')));
        for (c.first(); !c.eof(); c.next())
            for (int i = 0; i < totals.size(); ++i)
                out[QStringLiteral("member %1 %2").arg(c.asString(QStringLiteral("cust_no")), totals[i])] =
                    i < 4 ? Money::fromVariant(c.value(totals[i])).toString() : QString::number(c.asFloat(totals[i]));
        const QStringList counters{"InNum", "PosNum", "BadNum", "WorkShopNum"};
        Dataset g(&db());
        g.open(QStringLiteral("select Good_no, [Position], %1 from GoodsCheck order by Good_no, [Position]")
                   .arg(counters.join(u',')));
        for (g.first(); !g.eof(); g.next())
            for (const QString &column : counters)
                out[QStringLiteral("goods %1 at %2 %3")
                        .arg(g.asString(QStringLiteral("Good_no")), g.asString(QStringLiteral("Position")), column)] =
                    QString::number(g.asFloat(column));
        return out;
    }

    // 1, 2. The rebuild finds every total and counter as the saves left them.
    // It runs in a transaction rolled back: the booking records stay as the
    // saves and clearings wrote them, for the steps after it to take back.
    void expectRebuildChangesNothing()
    {
        const QMap<QString, QString> before = snapshot();
        QMap<QString, QString> after;
        {
            Transaction counted(db());
            ResetTotals::run(db());
            after = snapshot();
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(it.value().toStdString(), after.value(it.key()).toStdString())
                << it.key().toStdString()
                << " as the saves booked it (left) and as the totals rebuild counts it (right)";
    }

    // 3. 日结报表 of the day, of all bills (0), those owing (1, 欠帐) or
    // credited (2, 充值): each row's bill number with its 实收 and its 欠收.
    struct ReportRow
    {
        Money cash, owed;
    };
    QMap<QString, ReportRow> dayReport(int owing, QDate day = {})
    {
        TDayReportForm w;
        const QDate today = day.isValid() ? day : DataModule1->GetServerTime().date();
        w.RadioGroup3->setItemIndex(0);   // 日结报表
        w.RadioGroup1->setItemIndex(owing);
        w.RadioGroup2->setItemIndex(1);   // not by operator: the whole shop
        w.RzMaskEdit1->setText(today.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        w.RzMaskEdit2->setText(QDateTime(today, QTime(23, 59, 59)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QMap<QString, ReportRow> rows;
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("日结报表"), [&](QDialog *) {
            Dataset *d = DataModule1->receiptPrinter().ADOQuery2;
            const auto at = [d](int r, const char *f) { return Money::fromVariant(d->valueAt(r, d->fieldIndex(QLatin1String(f)))); };
            for (int r = 0; r < d->recordCount(); ++r)
                rows.insert(Dataset::toText(d->valueAt(r, d->fieldIndex(QStringLiteral("out_s_no")))),
                            {at(r, "out_s_thispaid"), at(r, "out_s_unpaid")});
            return 0;
        })};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << "日结报表 not shown";
        return rows;
    }
    Money dayReportCash()
    {
        Money cash;
        for (const ReportRow &r : dayReport(0))
            cash = cash + r.cash;
        return cash;
    }

    // The report's 欠收 of each bill is the one its window and receipt
    // showed, and its 欠帐 and 充值 lists hold the bills that leave money
    // owed or credited.
    void expectReportOwedAlike()
    {
        const QMap<QString, ReportRow> all = dayReport(0), owing = dayReport(1), credited = dayReport(2);
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            const Money owed = storedOwed(it.key());
            EXPECT_EQ(it->owed.toString().toStdString(), owed.toString().toStdString())
                << "bill " << it.key().toStdString() << ": 本单欠收 on 日结报表 (left) against its bill's (right)";
            EXPECT_EQ(owing.contains(it.key()), owed > Money())
                << "bill " << it.key().toStdString() << " owing " << owed.toString().toStdString()
                << (owing.contains(it.key()) ? " is" : " is not") << " on the 欠帐 list";
            EXPECT_EQ(credited.contains(it.key()), owed < Money())
                << "bill " << it.key().toStdString() << " owing " << owed.toString().toStdString()
                << (credited.contains(it.key()) ? " is" : " is not") << " on the 充值 list";
        }
    }

    Money taken() const
    {
        Money sum;
        for (const Bill &b : day)
            if (!b.voided)
                sum = sum + b.taken;
        return sum;
    }

    // A figure as a window or a receipt shows it, in the stored figure's form.
    static std::string asShown(const QString &text)
    {
        Money m;
        return (Money::tryParse(text.trimmed(), &m) ? m.toString() : text).toStdString();
    }

    // 5. 消费历史 of a member for a day: the account rows (number, 欠收 and
    // the running debt), the printed statement's rows (number, 已收, 欠收)
    // and its sums.
    struct Statement
    {
        QMap<QString, Money> owed;   // each listed bill's 欠收
        QStringList all;             // every figure, to compare two printings by
    };
    Statement statement(const QString &cust, QDate day = {})
    {
        if (!day.isValid())
            day = DataModule1->GetServerTime().date();
        TCustomerHistoryForm w;
        w.Edit1->setText(cust);
        w.DateTimePicker1->setDate(day);
        w.DateTimePicker2->setDate(day);
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        Statement out;
        Dataset *rows = w.ADOQuery1;
        for (int r = 0; r < rows->recordCount(); ++r) {
            const auto at = [&](const char *f) { return rows->valueAt(r, rows->fieldIndex(QLatin1String(f))); };
            out.owed.insert(at("out_s_no").toString(), Money::fromVariant(at("out_s_unpaid")));
            out.all << QStringLiteral("%1 %2 %3").arg(at("out_s_no").toString(), asMoney(at("out_s_unpaid")),
                                                      asMoney(at("cust_unamount")));
        }
        out.all << w.Edit3->text() << w.Edit4->text();
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("客户对帐单"), [&](QDialog *) {
            Dataset *d = DataModule1->receiptPrinter().ADOQuery1;
            for (int r = 0; r < d->recordCount(); ++r) {
                const auto at = [&](const char *f) { return d->valueAt(r, d->fieldIndex(QLatin1String(f))); };
                out.all << QStringLiteral("%1 %2 %3").arg(at("out_s_no").toString(), asMoney(at("out_s_paid")),
                                                          asMoney(at("out_s_unpaid")));
            }
            for (const char *m : {"SQQK", "BQZE", "BQSK", "BQQK", "QMQK"})
                out.all << DataModule1->receiptPrinter().frReportFree->findObject(0, QLatin1String(m))->text;
            return 0;
        })};
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << "客户对帐单 of " << cust.toStdString() << " not shown";
        return out;
    }

    // Each member's statement lists his bills with the 欠收 their receipts say.
    void expectStatementsOwedAlike()
    {
        for (const QString &cust : Dataset::firstColumn(
                 db(), QStringLiteral("select distinct out_s_cust_no from out_stock where out_s_cust_no <> '999999999' "
                                      "and out_s_cust_no in (select cust_no from customer_master) "
                                      "and lower([Delete]) = 'online' and out_s_time >= ?"),
                 {dayStart})) {
            const Statement st = statement(cust);
            for (auto it = st.owed.cbegin(); it != st.owed.cend(); ++it)
                EXPECT_EQ(it->toString().toStdString(), storedOwed(it.key()).toString().toStdString())
                    << "bill " << it.key().toStdString() << ": 欠收 on " << cust.toStdString()
                    << "'s 消费历史 (left) against its bill's (right)";
        }
    }

    // A member without credit beyond his deposits picks an order up: the
    // pick-up takes its own order's rest, the other order's deposit unspent.
    void pickUpItsOwnRest(const char *step, const QString &order)
    {
        const auto m = [&](const char *column, const QString &no) {
            return Money::fromVariant(
                db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)), {no}));
        };
        const QString no = prepaidPickUp(step, order);
        EXPECT_EQ(m("out_s_thispaid", no).toString().toStdString(),
                  (m("out_s_amount", no) - m("out_s_paid", no)).toString().toStdString())
            << "pick-up " << no.toStdString() << " of " << order.toStdString()
            << ": what it took (left) against its own rest (right)";
    }

    // 4. Each bill's 欠收 alike in its window, its receipt, its stored row,
    // the lists and the statement: the one rule, what the bill put on the
    // member's account (out_s_unpaid) less what it used of the deposit it
    // carried in (out_s_paid), which the deposit's own bill credited: at
    // most what it put on the account.
    Money storedOwed(const QString &billNo)
    {
        Dataset row(&db());
        row.open(QStringLiteral("select out_s_paid, out_s_unpaid from out_stock where out_s_no = ?"), {billNo});
        const Money onAccount = row.asMoney(QStringLiteral("out_s_unpaid")),
                    deposit = row.asMoney(QStringLiteral("out_s_paid"));
        if (onAccount <= Money() || deposit <= Money())
            return onAccount;
        return onAccount <= deposit ? Money() : onAccount - deposit;
    }

    void expectOwedAlike(const Bill &b)
    {
        const std::string stored = storedOwed(b.no).toString().toStdString();
        const std::string name = b.step.toStdString() + " bill " + b.no.toStdString();
        if (b.shown) {
            EXPECT_EQ(asShown(*b.shown), stored)
                << name << ": 欠收 shown by the window after the save (left) against the stored bill's (right)";
        }
        if (!b.voided) {
            const SqlQuery q = BillSearchSql::oneBill(b.no);
            Dataset listed(&db());
            listed.open(q.sql, q.params);
            EXPECT_EQ(listed.asMoney(QStringLiteral("BillOwed")).toString().toStdString(), stored)
                << name << ": 本单欠收 in the bill search's list (left) against the stored bill's (right)";
        }
        if (b.printed) {
            EXPECT_EQ(asShown(*b.printed), stored)
                << name << ": 本单欠收 on its receipt (left) against the stored bill's (right)";
        }
    }

    // The balance a receipt prints (KHYE) is the member's stored one after the bill.
    void expectPrintedBalance(const Bill &b)
    {
        if (!b.printedBalance || b.customer == QLatin1String("999999999") || b.printedBalance->isEmpty())
            return;
        const QString stored = asMoney(
            db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = ?"), {b.customer}));
        EXPECT_EQ(asShown(*b.printedBalance), stored.toStdString())
            << b.step.toStdString() << " bill " << b.no.toStdString() << ": 账户余额 (KHYE) on its receipt (left) "
            << "against member " << b.customer.toStdString() << "'s stored balance after the save (right)";
    }

    // The settings window's 数据清理 empties the tables ticked, after its backup.
    void clearTestData(const QStringList &tables)
    {
        TSystemSetForm w;
        for (const QString &name : tables) {
            const auto found = w.CheckListBox1->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            found.first()->setCheckState(Qt::Checked);
        }
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否确认删除所选表中所有记录信息？", QMessageBox::Yes},
                              ExpectedDialog::saveFile(QStringLiteral("另存为"),
                                                       folder->file(tables.first() + QStringLiteral(".bak"))),
                              {QMessageBox::NoIcon, AppTitle, "数据库备份成功"},
                              {QMessageBox::NoIcon, AppTitle, "清除成功！"}};
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << "clearing " << tables.join(u',').toStdString();
    }

    QMap<QString, std::pair<double, double>> lastFigures;   // the two figures agree() last saw
};

}

TEST_P(BooksDayTest, ADayOfEveryBillKindKeepsTheBooks)
{
    QString filmJobNo, prepaidNo, sortedOrderNo, ordinaryOrderNo, prepaidOrderNo, slipSettlementNo, topUpNo,
        walkInSaleNo, settlementPickUpNo, earlierOrderNo;
    QString bigDepositOrderNo, laterSortedOrderNo, noCreditOrderNo;
    QDate sortingDay;
    QStringList sortingDayPrinted;
    QStringList twoOrders;
    // A prepaid order's day, printed before its settlement on a later day.
    QDate earlierDay;
    QMap<QString, ReportRow> earlierReport;
    QStringList earlierStatement;
    // A day's 日结报表 rows and members' 消费历史 as printed.
    const auto printed = [&](QDate printedDay, const QStringList &members) {
        QStringList out;
        const QMap<QString, ReportRow> rows = dayReport(0, printedDay);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out << QStringLiteral("%1 %2 %3").arg(it.key(), it->cash.toString(), it->owed.toString());
        for (const QString &member : members)
            out += statement(member, printedDay).all;
        return out;
    };
    const auto earlierDayPrinted = [&] { return printed(earlierDay, {QStringLiteral("M002")}); };
    // Steps of the day in turn; each names what it did.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"入库", [&] { stockReceipt({{"P5", "100"}, {"F7", "50"}, {"0135", "200"}}); }},
        {"充值", [&] { topUp("充值", QStringLiteral("M001"), QStringLiteral("200")); }},
        {"赠送金额", [&] { bonus("赠送金额", QStringLiteral("M001"), QStringLiteral("50")); }},
        {"直接取件 member with balance", [&] {
             pickUp("直接取件 member with balance", QStringLiteral("M001"), {{"P5", "4"}});
         }},
        {"直接取件 member on account", [&] {
             pickUp("直接取件 member on account", QStringLiteral("M002"), {{"P5", "2"}}, QStringLiteral("0"));
         }},
        {"直接取件 walk-in", [&] {
             walkInSaleNo = pickUp("直接取件 walk-in", QStringLiteral("999999999"), {{"F7", "4"}});
         }},
        {"直接取件 member to walk-in and back", [&] {
             pickUp("直接取件 member to walk-in and back", QStringLiteral("M001"), {{"P5", "2"}}, QString(),
                    {QStringLiteral("999999999"), QStringLiteral("M001")});
         }},
        {"直接取件 member to walk-in", [&] {
             const QString no = pickUp("直接取件 member to walk-in", QStringLiteral("M001"), {{"P5", "2"}}, QString(),
                                       {QStringLiteral("999999999")});
             // No account holds a walk-in's debt: he pays the whole bill.
             EXPECT_EQ(asMoney(stored("out_s_unpaid", no)), QStringLiteral("0.00"));
             EXPECT_EQ(find(no)->taken.toString(), asMoney(stored("out_s_amount", no)));
         }},
        {"直接取件 walk-in return through the drawer", [&] {
             const QString no = walkInReturnThroughTheDrawer("直接取件 walk-in return through the drawer",
                                                            {{"F7", "-2"}}, "-5.00");
             EXPECT_EQ(asMoney(stored("out_s_thispaid", no)), QStringLiteral("-5.00"));
             EXPECT_EQ(asMoney(stored("out_s_unpaid", no)), QStringLiteral("0.00"));
         }},
        {"直接取件 last quantity in its cell", [&] {
             // 2 at 15.00 shown once worked out, never the 15.00 of one.
             const QString no = pickUpLastQuantityTyped("直接取件 last quantity in its cell", QStringLiteral("M002"),
                                                        {{"F7", "2"}, {"P5", "2"}}, QStringLiteral("30.00"));
             EXPECT_EQ(asMoney(stored("out_s_amount", no)), QStringLiteral("35.00"));
         }},
        {"直接取件 by size", [&] {
             // 10 × 12 inches: 0.0774 m² at 15.00.
             const QString no = pickUpBySize("直接取件 by size", QStringLiteral("M002"), QStringLiteral("P5"),
                                             {QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("英寸")},
                                             QStringLiteral("0.0774"));
             EXPECT_EQ(asMoney(stored("out_s_amount", no)), QStringLiteral("1.16"));
         }},
        {"前台销售 with Enter on the empty line", [&] {
             saleAfterAnExtraEnter("前台销售 with Enter on the empty line", QStringLiteral("M001"), {{"F7", "1"}, {"P5", "1"}});
         }},
        {"前台销售 walk-in return paid out beyond it", [&] {
             const QString no = saleReturnPaidOutBeyond("前台销售 walk-in return paid out beyond it", {{"F7", "-2"}},
                                                        QStringLiteral("-6"), QStringLiteral("-5"));
             EXPECT_EQ(asMoney(stored("out_s_thispaid", no)), QStringLiteral("-5.00"));
             EXPECT_EQ(asMoney(stored("out_s_unpaid", no)), QStringLiteral("0.00"));
         }},
        {"直接取件 walk-in typed over a member", [&] {
             const QString no = pickUpWalkInTypedOver("直接取件 walk-in typed over a member", QStringLiteral("M001"),
                                                      {{"P5", "1"}});
             EXPECT_EQ(stored("out_s_cust_no", no), QStringLiteral("999999999"));
             EXPECT_EQ(asMoney(stored("out_s_unpaid", no)), QStringLiteral("0.00"));
             EXPECT_EQ(asMoney(stored("out_s_thispaid", no)), QStringLiteral("15.00"));
         }},
        {"前台销售 on account", [&] {
             pointOfSaleOnAccount("前台销售 on account", QStringLiteral("M002"), {{"F7", "2"}});
         }},
        {"赠送", [&] { gift("赠送", QStringLiteral("M001"), {{"F7", "1"}}); }},
        {"冲片业务", [&] {
             filmJobNo = filmJob("冲片业务", QStringLiteral("M001"), {{"P5", "2"}}, QStringLiteral("10"));
         }},
        {"冲片取件", [&] { filmPickUp("冲片取件", filmJobNo, {{"F7", "2"}}); }},
        {"快捷冲片开单", [&] { quickTicket("快捷冲片开单"); }},
        {"预收业务", [&] { prepaidNo = prepaidOrder("预收业务", QStringLiteral("M002")); }},
        {"预收取件", [&] { prepaidPickUp("预收取件", prepaidNo); }},
        {"预收业务 to sort", [&] { sortedOrderNo = prepaidOrder("预收业务 to sort", QStringLiteral("M001")); }},
        {"待取整理", [&] { sorting("待取整理", sortedOrderNo); }},
        {"整理取件", [&] { sortedPickUp("整理取件", sortedOrderNo); }},
        {"订单管理 正常", [&] {
             ordinaryOrderNo = order("订单管理 正常", QStringLiteral("正常"), QStringLiteral("M001"), {{"P5", "3"}},
                                     QStringLiteral("20"));
         }},
        {"desks 正常", [&] { desks(ordinaryOrderNo); }},
        {"订单结帐", [&] { settleOrder("订单结帐", ordinaryOrderNo, QStringLiteral("25")); }},
        {"订单管理 预收", [&] {
             prepaidOrderNo = order("订单管理 预收", QStringLiteral("预收"), QStringLiteral("M002"), {{"P5", "4"}},
                                    QStringLiteral("30"));
         }},
        {"desks 预收", [&] { desks(prepaidOrderNo); }},
        {"预收结帐", [&] { settlementPickUpNo = settlePrepaid("预收结帐", prepaidOrderNo); }},
        {"订单管理 预收 of an earlier day", [&] {
             earlierOrderNo = order("订单管理 预收 of an earlier day", QStringLiteral("预收"), QStringLiteral("M002"),
                                    {{"P5", "2"}}, QStringLiteral("10"));
             desks(earlierOrderNo);
             // Taken five days ago: its deposit is that day's money, not today's.
             earlierDay = DataModule1->GetServerTime().date().addDays(-5);
             db().exec(QStringLiteral("update out_stock set out_s_time = ? where out_s_no = ?"),
                       {QDateTime(earlierDay, QTime(11, 0)), earlierOrderNo});
             find(earlierOrderNo)->taken = Money();
             // The books are counted from that day on: its goods left the counter then.
             dayStart = earlierDay.startOfDay();
             earlierReport = dayReport(0, earlierDay);
             EXPECT_EQ(earlierReport.value(earlierOrderNo).owed.toString(), QStringLiteral("-10.00"))
                 << "the order's day shows its deposit as credit";
             earlierStatement = earlierDayPrinted();
         }},
        {"预收结帐 on a later day", [&] {
             settlePrepaid("预收结帐 on a later day", earlierOrderNo);
             // No later bill rewrites an earlier one: the order's day reads as it did.
             EXPECT_EQ(earlierDayPrinted().join(u'\n').toStdString(), earlierStatement.join(u'\n').toStdString())
                 << "日结报表 and 消费历史 of the order's day after its settlement (left) and before (right)";
         }},
        {"预收业务 twice for one member", [&] {
             // 赵六 leaves two deposits and holds no other credit.
             addMember(QStringLiteral("M003"));
             db().exec(QStringLiteral("update customer_master set ConsumeAmount = 0, PaidAmount = 0, FreeAmount = 0, "
                                      "LeftAmount = 0, GetScore = 0, PayScore = 0, LeftScore = 0, cust_accounts = 0, "
                                      "cust_name = '赵六', rate = 0 where cust_no = 'M003'"));
             twoOrders = {prepaidOrder("预收业务 twice for one member", QStringLiteral("M003")),
                          prepaidOrder("预收业务 twice for one member", QStringLiteral("M003"))};
         }},
        {"预收取件 of the first of two orders", [&] { pickUpItsOwnRest("预收取件 of the first of two orders", twoOrders[0]); }},
        {"预收取件 of the second of two orders", [&] {
             pickUpItsOwnRest("预收取件 of the second of two orders", twoOrders[1]);
             EXPECT_EQ(asMoney(db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = 'M003'"))),
                       QStringLiteral("0.00"));
         }},
        // A sale through the drawer whose first confirmation meets the
        // balance another counter spent meanwhile: refused without a drawer,
        // then stored as asked again.
        {"充值 赵六", [&] { topUp("充值 赵六", QStringLiteral("M003"), QStringLiteral("20")); }},
        {"直接取件 with the drawer after a balance spent elsewhere", [&] {
             const QString no = pickUpThroughTheDrawerAfterABalanceSpent(
                 "直接取件 with the drawer after a balance spent elsewhere", QStringLiteral("M003"), {{"P5", "2"}},
                 {{"P5", "1"}}, "10.00", "收款 10.00 未入帐，钱箱未打开：该客户额度不足，不容许欠款！", "25.00");
             EXPECT_EQ(asMoney(stored("out_s_thispaid", no)), QStringLiteral("25.00"));
             EXPECT_EQ(asMoney(db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = 'M003'"))),
                       QStringLiteral("0.00"));
         }},
        // ---- a deposit beyond its pick-up, a sorting bill picked up on a
        // later day, a settlement refused over the limit ----
        {"预收业务 with a deposit beyond its pick-up", [&] {
             bigDepositOrderNo = prepaidOrderWithDeposit("预收业务 with a deposit beyond its pick-up",
                                                         QStringLiteral("M002"), QStringLiteral("100"));
         }},
        {"预收取件 below its deposit", [&] {
             const Money before = Money::fromVariant(
                 db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = 'M002'")));
             // A roll of 12.00 and 8 prints at 4.09: 44.72, nothing paid, the
             // rest of the deposit kept on his balance.
             const QString no = prepaidPickUpPaying("预收取件 below its deposit", bigDepositOrderNo, QStringLiteral("8"),
                                                    QStringLiteral("4.09"), QStringLiteral("0"));
             EXPECT_EQ(asMoney(stored("out_s_amount", no)), QStringLiteral("44.72"));
             EXPECT_EQ(asMoney(stored("out_s_paid", no)), QStringLiteral("100.00"));
             EXPECT_EQ(asMoney(stored("out_s_unpaid", no)), QStringLiteral("44.72"));
             EXPECT_EQ(storedOwed(no).toString(), QStringLiteral("0.00"));
             EXPECT_EQ((Money::fromVariant(db().scalar(
                            QStringLiteral("select LeftAmount from customer_master where cust_no = 'M002'")))
                        - before)
                           .toString(),
                       QStringLiteral("-44.72"));
             EXPECT_FALSE(dayReport(2).contains(no)) << "the pick-up of " << no.toStdString() << " counts as 充值";
             expectStatementAddsUp("预收取件 below its deposit", QStringLiteral("M002"));
         }},
        {"待取整理 on an earlier day", [&] {
             laterSortedOrderNo = prepaidOrder("预收业务 sorted on an earlier day", QStringLiteral("M001"));
             const QString sortingNo = sorting("待取整理 on an earlier day", laterSortedOrderNo);
             // Taken and sorted three days ago.
             sortingDay = DataModule1->GetServerTime().date().addDays(-3);
             db().exec(QStringLiteral("update out_stock set out_s_time = ?, HandleTime = ? where out_s_no = ?"),
                       {QDateTime(sortingDay, QTime(10, 0)), QDateTime(sortingDay, QTime(10, 0)), laterSortedOrderNo});
             db().exec(QStringLiteral("update out_stock set out_s_time = ?, HandleTime = ? where out_s_no = ?"),
                       {QDateTime(sortingDay, QTime(15, 0)), QDateTime(sortingDay, QTime(10, 0)), sortingNo});
             find(laterSortedOrderNo)->taken = Money();
             // A bill that books nothing owes nothing, wherever it is listed.
             const SqlQuery q = BillSearchSql::oneBill(sortingNo);
             Dataset listed(&db());
             listed.open(q.sql, q.params);
             EXPECT_EQ(listed.asMoney(QStringLiteral("BillOwed")).toString(), QStringLiteral("0.00"))
                 << "单据检索's 本单欠收 of the sorting bill";
             const GroupDay group = groupStatic(sortingDay);
             EXPECT_TRUE(group.owed.contains(sortingNo)) << "经营分组统计 does not list the sorting bill";
             EXPECT_EQ(group.owed.value(sortingNo).toString(), QStringLiteral("0.00"))
                 << "经营分组统计's 欠收 of the sorting bill";
             sortingDayPrinted = printed(sortingDay, {QStringLiteral("M001")}) + group.money;
         }},
        {"整理取件 on a later day", [&] {
             sortedPickUp("整理取件 on a later day", laterSortedOrderNo);
             // The sorting day's money stays put: its bill leaves the day with nothing.
             EXPECT_EQ((printed(sortingDay, {QStringLiteral("M001")}) + groupStatic(sortingDay).money)
                           .join(u'\n')
                           .toStdString(),
                       sortingDayPrinted.join(u'\n').toStdString())
                 << "日结报表, 消费历史 and 经营分组统计's money of the sorting day after its pick-up (left) and before (right)";
         }},
        {"订单管理 预收 for a member without credit", [&] {
             noCreditOrderNo = order("订单管理 预收 for a member without credit", QStringLiteral("预收"),
                                     QStringLiteral("M003"), {{"P5", "2"}}, QStringLiteral("10"));
             desks(noCreditOrderNo);
         }},
        {"预收结帐 refused over the limit, then paid", [&] {
             settlePrepaidRefusedThenPaid("预收结帐 refused over the limit, then paid", noCreditOrderNo,
                                          QStringLiteral("0"));
             EXPECT_EQ(asMoney(db().scalar(QStringLiteral("select LeftAmount from customer_master where cust_no = 'M003'"))),
                       QStringLiteral("0.00"));
         }},
        {"签单业务", [&] { billOnAccount("签单业务", QStringLiteral("M002"), QStringLiteral("P5"), QStringLiteral("1")); }},
        {"签单", [&] { creditSlip("签单", QStringLiteral("M001"), QStringLiteral("P5"), QStringLiteral("3")); }},
        {"签单结帐", [&] {
             slipSettlementNo = slipSettlement("签单结帐", QStringLiteral("M001"), QStringLiteral("P5"),
                                               QStringLiteral("2"), QStringLiteral("20"));
         }},
        {"调拨", [&] { transfer(QStringLiteral("门市2"), {{"P5", "5"}}); }},
        // A second site: 门市2's counter sends goods back, and 门市1's, which
        // received them, adds to that transfer. Each site's counters, the
        // ledger and 库存统计 are checked after each step as every step's.
        {"调拨 from 门市2", [&] {
             receivedTransferNo = transferFrom(QStringLiteral("门市2"), QStringLiteral("门市1"), {{"P5", "2"}});
         }},
        {"调拨 from 门市2 changed at 门市1", [&] {
             changeReceivedTransfer(receivedTransferNo, {{"F7", "1"}});
             expectRebuildChangesNothing();
             expectSearchMoneyIsTheSales();
         }},
        {"废片登记", [&] {
             TBadForm w;
             stockBill("废片登记", w, QStringLiteral("P5"), QStringLiteral("1"));
         }},
        {"车间出量", [&] {
             TWorkShopForm w;
             stockBill("车间出量", w, QStringLiteral("P5"), QStringLiteral("10"));
         }},
        {"积分支付", [&] { payPoints(QStringLiteral("M001"), QStringLiteral("2")); }},
        {"充值 to void", [&] { topUpNo = topUp("充值 to void", QStringLiteral("M002"), QStringLiteral("100")); }},
        {"退单 充值", [&] { voidBill(topUpNo); }},
        {"退单 直接取件", [&] { voidBill(walkInSaleNo); }},
        {"退单 预收结帐's 取件", [&] {
             voidBill(settlementPickUpNo);
             // The order is back where it was before its settlement.
             TOrderYSCheckForm w;
             w.show();
             w.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             QTest::keyClick(&w, Qt::Key_F5);
             EXPECT_TRUE(pick(w.ADOQuery1, prepaidOrderNo))
                 << "预收结帐 does not list order " << prepaidOrderNo.toStdString() << " again after its pick-up "
                 << "was voided; it stands " << stored("out_s_type", prepaidOrderNo).toStdString() << "/"
                 << stored("DJState", prepaidOrderNo).toStdString();
         }},
        {"退单 签单结帐", [&] { voidBill(slipSettlementNo); }},
    };

    for (const auto &[name, run] : steps) {
        run();
        expectMembersByTheirBills(std::string("after ") + name, false);
        expectStockReadsAsTheCounters(std::string("after ") + name, false);
        for (const Bill &b : day)
            if (b.step == QString::fromUtf8(name)) {
                expectOwedAlike(b);
                expectPrintedBalance(b);
            }
    }

    // The day's end.
    expectMembersByTheirBills("at the day's end", true);
    expectStockReadsAsTheCounters("at the day's end", true);
    expectRebuildChangesNothing();
    expectReportOwedAlike();
    expectStatementsOwedAlike();
    EXPECT_EQ(dayReportCash().toString().toStdString(), taken().toString().toStdString())
        << "日结报表's 实收 for the day (left) against the money the windows took, less what voids gave back (right)";

    // The program started again on the day's shop: each bill window it opens
    // rehearses its save on the new session, and leaves the books, the
    // day's report and the members' statements as they were.
    const QStringList members{QStringLiteral("M001"), QStringLiteral("M002"), QStringLiteral("M003")};
    const QStringList todayPrinted = printed(QDate(), members);
    db().switchTo(std::make_unique<Connection>(db().params()), [] {});
    QStringList ends;
    db().setStatementObserver([&ends](const QString &sql, const QVariantList &) {
        if (sql == QLatin1String("commit") || sql == QLatin1String("rollback"))
            ends << sql;
    });
    const auto opened = [](auto &&w) {
        w.show();
        QApplication::processEvents();
    };
    opened(TOutStockFront_FM());
    opened(TPOSFrontForm());
    opened(TSignMoneyForm());
    opened(TSIGNForm());
    opened(TCPYWForm());
    opened(TOutStockFrontPrepaid_FM());
    opened(TOrderForm());
    opened(TBadForm());
    opened(TWorkShopForm());
    db().setStatementObserver({});
    EXPECT_GE(ends.count(QStringLiteral("rollback")), 2) << "no window rehearsed its save";
    EXPECT_FALSE(ends.contains(QStringLiteral("commit")));
    EXPECT_EQ(printed(QDate(), members).join(u'\n').toStdString(), todayPrinted.join(u'\n').toStdString())
        << "日结报表 and 消费历史 of the day after a new session's windows opened (left) and before (right)";
    expectMembersByTheirBills("after a new session's windows opened", true);
    expectStockReadsAsTheCounters("after a new session's windows opened", true);
    expectRebuildChangesNothing();
    // The day's bills as they stand, to read the failures by.
    const bool dayFailed = HasFailure();
    if (dayFailed)
        for (const Bill &b : day) {
            Dataset row(&db());
            // A voided bill carries its number and six characters more.
            row.open(QStringLiteral("select out_s_type, out_s_cust_no, out_s_amount, out_s_prepaid, out_s_paid, "
                                    "out_s_addpaid, out_s_thispaid, out_s_freepaid, out_s_unpaid, [Delete] from out_stock "
                                    "where out_s_no = ? or out_s_no like ?"),
                     {b.no, b.no + QStringLiteral("______")});
            QStringList cells{b.step, b.no};   // then the columns, 欠收 shown, printed, KHYE, cash taken
            for (int i = 0; i < row.fieldCount(); ++i)
                cells << Dataset::toText(row.value(row.fieldName(i)));
            cells << b.shown.value_or("-") << b.printed.value_or("-") << b.printedBalance.value_or("-")
                  << b.taken.toString();
            std::cout << cells.join(QStringLiteral(" | ")).toStdString() << std::endl;
        }
    if (dayFailed)
        return;

    // The test data cleared in two steps: the stock counters and the members
    // first, the program started again, then the documents. After each step
    // what is left is what the rebuild counts, and nothing refuses for rows
    // already gone.
    clearTestData({QStringLiteral("GOODSCHECK"), QStringLiteral("CUSTOMER_MASTER")});
    startDataModule();
    DataModule1->LoginNo = QStringLiteral("E01");
    expectStockReadsAsTheCounters("with the counters made again at the start", true);
    expectRebuildChangesNothing();
    // The goods cleared too, and a member and a goods item the day's bills
    // name entered again before the documents go: what the bills booked on
    // the old ones is not taken back from the new.
    clearTestData({QStringLiteral("GOOD_MASTER")});
    enterAgain(QStringLiteral("M001"), QStringLiteral("F7"));
    clearTestData({QStringLiteral("OUT_STOCK"), QStringLiteral("OUT_STOCK_ITEM"), QStringLiteral("IN_STOCK"),
                   QStringLiteral("IN_STOCK_ITEM")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_booking")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GoodsCheck where InNum <> 0 or PosNum <> 0 or BadNum <> 0 "
                                   "or WorkShopNum <> 0")),
              0);
    expectEnteredAgainUntouched(QStringLiteral("M001"), QStringLiteral("F7"));
    expectMembersByTheirBills("with the documents cleared", true);
    expectStockReadsAsTheCounters("with the documents cleared", true);
    expectRebuildChangesNothing();
}

QUOM_INSTANTIATE_ENGINES(BooksDayTest);
