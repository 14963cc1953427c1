#include <QAbstractButton>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "ReportsFixture.h"
#include "core/BillBooking.h"
#include "core/OrderSql.h"
#include "reports/DayReport.h"
#include "reports/MonthReport.h"
#include "platform/report/ReportTemplate.h"
#include "reports/ReportControls.h"
#include "tests/support/PdfFiles.h"

namespace {
class DayReportTest : public ReportsTest
{
protected:
    // Clicks 打印 and answers the preview titled caption; the rows of the
    // dataset as the preview saw them.
    QStringList print(TDayReportForm &w, const char *caption, Dataset *data, const QStringList &fields)
    {
        QStringList seen;
        ScriptedDialogs boxes{ExpectedDialog::modal(QString::fromUtf8(caption), [&](QDialog *) {
            seen = rows(*data, fields);
            return 0;
        })};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        return seen;
    }
    static QString box(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

    // The one-line texts of the report as laid out now that are wider than
    // their box, measured as the PDF and the printer draw them.
    QStringList cutTexts()
    {
        constexpr double dpi = 600, perMm = dpi / 25.4;
        QImage probe(1, 1, QImage::Format_ARGB32);
        probe.setDotsPerMeterX(qRound(dpi / 0.0254));
        probe.setDotsPerMeterY(qRound(dpi / 0.0254));
        QStringList cut;
        for (const LaidOutPage &page : freeReport().prepare().pages)
            for (const PageItem &item : page.items) {
                if (item.kind != ReportObjectKind::Text || item.wrap)
                    continue;
                const double room = item.rect.width() - (item.frame ? 1.0 : 0.0);
                if (QFontMetricsF(reportFont(item), &probe).horizontalAdvance(item.text) / perMm > room)
                    cut << item.text;
            }
        return cut;
    }
};

TEST_P(DayReportTest, OrdinaryOperatorsReachBackTenDaysBeforeTheNewestBill)
{
    const QDateTime newest = at(11, 30, "15:20:07");
    const struct { const char *login; bool bills; const char *newestLive; QDateTime expected; } cases[] = {
        {"E01", true, "Online", newest.addDays(-10)},
        {"E01", true, "Offline", newest.addDays(-10)},   // a void bill counts for the limit
        {"KWEZ", true, "Online", newest.addDays(-30)},
        {"E01", false, "Online", newest.addDays(-30)},
    };
    TDayReportForm w;
    w.RadioGroup3->setItemIndex(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.login) + (c.bills ? " bills " : " no bills ") + c.newestLive);
        db().exec(QStringLiteral("delete from out_stock"));
        if (c.bills) {
            bill({.no = "OLD", .time = newest.addDays(-40)});
            bill({.no = "NEW", .time = newest, .live = c.newestLive});
        }
        DataModule1->LoginNo = QString::fromLatin1(c.login);
        w.RzMaskEdit1->setText(box(newest.addDays(-30)));
        print(w, "预收未取件", printer().ADOQuery1, {});
        EXPECT_EQ(w.RzMaskEdit1->text(), box(c.expected));
    }
}

TEST_P(DayReportTest, ClosingReportChoosesBillsAndOperatorPage)
{
    DataModule1->LoginNo = QStringLiteral("O'Neil");
    goods("Q1", QStringLiteral("器材"));
    // Owing and credit are what each bill leaves owed: its amount less what was paid.
    bill({.no = "B1", .time = at(11, 29, "09:00:00"), .amount = "5", .thisPaid = "4.99", .unpaid = "0.01",
          .clerk = "O'Neil"});
    line("B1", "1", "Q1", 1, "5");
    bill({.no = "B2", .time = at(11, 29, "10:00:00"), .unpaid = "0"});
    bill({.no = "B3", .kind = "收款", .time = at(11, 29, "11:00:00"), .thisPaid = "20", .unpaid = "-20", .clerk = "O'Neil"});
    bill({.no = "B4", .time = at(11, 29, "12:00:00"), .amount = "18", .thisPaid = "15", .unpaid = "3"});   // at the end time
    line("B4", "1", "Q1", 2, "9");
    bill({.no = "B5", .time = at(11, 29, "12:00:01")});

    TDayReportForm w;
    w.RzMaskEdit1->setText(QStringLiteral("2005-11-29 00:00:00"));
    w.RzMaskEdit2->setText(QStringLiteral("2005-11-29 12:00:00"));
    DataModule1->LoginNo = QStringLiteral("KWEZ");
    const struct { int which, operatorPage; QStringList expected; } cases[] = {
        {0, 1, {"B1", "B2", "B3", "B4"}}, {1, 1, {"B1", "B4"}}, {2, 1, {"B3"}}, {0, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.which * 10 + c.operatorPage);
        w.RadioGroup1->setItemIndex(c.which);
        w.RadioGroup2->setItemIndex(c.operatorPage);
        EXPECT_EQ(print(w, "日结报表", printer().ADOQuery2, {"out_s_no"}), c.expected);
        EXPECT_EQ(freeReport().page(0).visible, c.operatorPage == 0);
        EXPECT_EQ(freeReport().page(1).visible, c.operatorPage == 1);
    }

    // The operator's own bills, whatever his code holds.
    DataModule1->LoginNo = QStringLiteral("O'Neil");
    w.RadioGroup1->setItemIndex(0);
    w.RadioGroup2->setItemIndex(0);
    EXPECT_EQ(print(w, "日结报表", printer().ADOQuery2, {"out_s_no"}), (QStringList{"B1", "B3"}));

    // The equipment list ends before the end time and follows 欠帐 but not the operator.
    w.RadioGroup3->setItemIndex(1);
    EXPECT_EQ(print(w, "器材销售", printer().ADOQuery1, {"out_s_no", "good_name", "out_s_num"}),
              QStringList{"B1 Q1品 1.00"});
    w.RzMaskEdit2->setText(QStringLiteral("2005-11-29 12:00:01"));
    w.RadioGroup1->setItemIndex(1);
    EXPECT_EQ(print(w, "器材销售", printer().ADOQuery1, {"out_s_no"}), (QStringList{"B1", "B4"}));
}

// The window is kept for the run. A box nobody changed shows the time of each
// opening, so the day's report printed later reaches the sales since; boxes
// the operator typed keep what was typed. The paper names its period and,
// printed to a file from the preview, reads as printed.
TEST_P(DayReportTest, EachOpeningReachesTheSalesSinceAndThePaperNamesItsPeriod)
{
    TDayReportForm w;
    w.show();
    const QDateTime firstEnd = ReportControls::readDateTime(w.RzMaskEdit2->text());
    EXPECT_EQ(w.RzMaskEdit1->text(), box(QDate::currentDate().startOfDay()));
    w.hide();
    const QDateTime sale = firstEnd.addSecs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTime() >= sale; }, 3000));
    bill({.no = "G100", .time = sale, .amount = "12", .thisPaid = "12"});

    w.show();
    const QString period = QStringLiteral("期间：%1 -->> %2").arg(w.RzMaskEdit1->text(), w.RzMaskEdit2->text());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("day.pdf"));
    {
        ScriptedDialogs boxes{printToFile(QStringLiteral("日结报表"), file)};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    EXPECT_EQ(rows(*printer().ADOQuery2, {"out_s_no"}), QStringList{"G100"});
    EXPECT_TRUE(ownerOnly(file));
    const QString text = pdfText(file);
    EXPECT_EQ(charactersMissing(text, freeReport().prepare().texts()), QString()) << text.toStdString();
    for (const QString &word : {QStringLiteral("日结报表"), unspaced(period), QStringLiteral("G100"), QStringLiteral("合计1单")})
        EXPECT_TRUE(unspaced(text).contains(word)) << word.toStdString() << "\n" << text.toStdString();

    for (QLineEdit *typed : {w.RzMaskEdit1, w.RzMaskEdit2}) {
        typed->setFocus();
        typed->selectAll();
        QTest::keyClicks(typed, QStringLiteral("20051129100000"));
    }
    w.hide();
    w.show();
    EXPECT_EQ(w.RzMaskEdit1->text(), QStringLiteral("2005-11-29 10:00:00"));
    EXPECT_EQ(w.RzMaskEdit2->text(), QStringLiteral("2005-11-29 10:00:00"));
    w.hide();
}

// The window stays open while another counter saves a sale: the end nobody
// typed is the time of the print, and the sale is on the paper.
TEST_P(DayReportTest, AnUntouchedEndIsTheTimeOfEachPrint)
{
    TDayReportForm w;
    w.show();
    const QDateTime sale = ReportControls::readDateTime(w.RzMaskEdit2->text()).addSecs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTime() >= sale; }, 3000));
    bill({.no = "G101", .time = sale, .amount = "12", .thisPaid = "12"});
    EXPECT_EQ(print(w, "日结报表", printer().ADOQuery2, {"out_s_no"}), QStringList{"G101"});
    EXPECT_GE(ReportControls::readDateTime(w.RzMaskEdit2->text()), sale);
    w.hide();
}

TEST_P(DayReportTest, AnOrderSettledLaterCountsItsMoneyOnTheDayItIsTaken)
{
    customer("M001", "王芳");
    bill({.no = "N1", .time = at(11, 28, "10:00:00"), .amount = "100"});
    bill({.no = "P1", .kind = "预收", .time = at(11, 28, "11:00:00"), .amount = "300", .thisPaid = "100",
          .unpaid = "-100"});
    db().exec(QStringLiteral("update out_stock set DJState = '订单', KPState = ? where out_s_no in ('N1', 'P1')"),
              {true});
    for (const char *no : {"N1", "P1"})
        BillBooking::book(db(), QString::fromLatin1(no), BookingProfile::Sale);

    TDayReportForm w;
    DataModule1->LoginNo = QStringLiteral("KWEZ");
    w.RadioGroup2->setItemIndex(1);
    auto day = [&](int d) {
        w.RzMaskEdit1->setText(box(at(11, d, "00:00:00")));
        w.RzMaskEdit2->setText(box(at(11, d, "23:59:59")));
        return print(w, "日结报表", printer().ADOQuery2, {"out_s_no", "out_s_amount", "out_s_thispaid"});
    };
    const QStringList orderDay = day(28);
    EXPECT_EQ(orderDay, (QStringList{"N1 100.00 0.00", "P1 300.00 100.00"}));
    // The deposit stands as credit on its day; the normal order owes nothing yet.
    w.RadioGroup1->setItemIndex(2);
    const QStringList orderDayCredit = day(28);
    EXPECT_EQ(orderDayCredit, QStringList{"P1 300.00 100.00"});
    w.RadioGroup1->setItemIndex(1);
    EXPECT_EQ(day(28), QStringList());
    w.RadioGroup1->setItemIndex(0);

    ASSERT_TRUE(OrderSql::settle(db(), {.billNo = QStringLiteral("N1"), .paid = Money::parse(QStringLiteral("100")),
                                        .cashier = QStringLiteral("E01"), .time = at(11, 30, "15:00:00")}));
    ASSERT_TRUE(OrderSql::settlePrepaid(db(), {.billNo = QStringLiteral("P1"),
                                               .paid = Money::parse(QStringLiteral("150")), .waive = true,
                                               .cashier = QStringLiteral("E01"), .time = at(11, 30, "16:00:00")}));
    // The closing report of the settlement day holds what the till took that day.
    EXPECT_EQ(day(30), (QStringList{"N1A 0.00 100.00", "P1A 0.00 150.00"}));
    const auto cash = [&](int d) {
        day(d);
        Money sum;
        Dataset &rows = *printer().ADOQuery2;
        for (int r = 0; r < rows.recordCount(); ++r)
            sum += Money::fromVariant(rows.valueAt(r, rows.fieldIndex(QStringLiteral("out_s_thispaid"))));
        return sum.toString();
    };
    EXPECT_EQ(cash(30), QStringLiteral("250.00"));
    // The order's day still shows the money taken that day, and nothing more.
    EXPECT_EQ(day(28), orderDay);
    EXPECT_EQ(cash(28), QStringLiteral("100.00"));
    // Nothing is owed: neither pick-up is on the day's 欠帐 list; the order's
    // day keeps its figures, the deposit's credit among them.
    w.RadioGroup1->setItemIndex(1);
    EXPECT_EQ(day(30), QStringList());
    w.RadioGroup1->setItemIndex(2);
    EXPECT_EQ(day(28), orderDayCredit);
    w.RadioGroup1->setItemIndex(1);
    EXPECT_EQ(day(28), QStringList());
}

TEST_P(DayReportTest, OpenPrepaidOrdersWhateverTheirDateAndAMissingTemplateIsTold)
{
    bill({.no = "P1", .kind = "预收", .time = at(1, 3), .sended = 1});
    bill({.no = "P2", .kind = "预收", .live = "Offline", .sended = 1});
    bill({.no = "P3", .kind = "预收", .sended = 0});
    TDayReportForm w;
    w.RadioGroup3->setItemIndex(2);
    EXPECT_EQ(print(w, "预收未取件", printer().ADOQuery1, {"out_s_no"}), QStringList{"P1"});

    QFile::remove(DataModule1->programFolder().path(QStringLiteral("Report/DayReport.frf")));
    w.RadioGroup3->setItemIndex(0);
    ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "报表模板不存在：DayReport.frf"}};
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
}

TEST_P(DayReportTest, BusinessDayReportsCoverWholeDaysAndMonths)
{
    bill({.no = "A", .time = QDateTime(QDate(2008, 1, 31), QTime(16, 0, 0))});
    bill({.no = "B", .time = QDateTime(QDate(2008, 1, 31), QTime(16, 0, 1)), .amount = "3"});
    bill({.no = "C", .time = QDateTime(QDate(2008, 2, 29), QTime(16, 0, 0)), .amount = "4"});
    bill({.no = "D", .time = QDateTime(QDate(2008, 2, 29), QTime(16, 0, 1))});
    goods("T1", QStringLiteral("传统冲印"));
    line("B", "1", "T1", 2, "3");
    TMonthReportForm w;
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
    w.RzDateTimePicker3->setDate(QDate(2008, 2, 17));
    w.RzDateTimePicker4->setDate(QDate(2008, 2, 3));
    QStringList seen, printed;
    {
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("营业报表"), [&](QDialog *) {
            seen = rows(*printer().ADOQuery3, {"GroupColumn", "Sout_s_amount", "Snum1", "Samount1", "Samount2"});
            printed = freeReport().prepare().texts();
            return 0;
        })};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    // A day without goods of a group shows 0 there, as the total row does.
    EXPECT_EQ(seen, (QStringList{"2008-02-01 3.00 0.00 0.00 3.00", "2008-02-29 4.00 0.00 0.00 0.00"}));
    const qsizetype day = printed.indexOf(QStringLiteral("2008-02-29"));
    ASSERT_GE(day, 0);
    EXPECT_EQ(printed.mid(day + 1, 4), (QStringList{"0", "0.00", "0", "0.00"}));
    EXPECT_FALSE(freeReport().page(0).visible);
    EXPECT_TRUE(freeReport().page(1).visible);
    // The paper names the bill times it covers: the months from the first to the last.
    EXPECT_TRUE(printed.contains(QStringLiteral("期间：2008-01-31 16:00:00 -->> 2008-02-29 16:00:00"))) << printed.join('|').toStdString();

    // 日报表 with its own hand-over time; the other tab's box plays no part.
    w.PageControl1->setCurrentWidget(w.TabSheet1);
    w.RzMaskEdit3->setText(QStringLiteral("  :  :  "));
    w.RzMaskEdit1->setText(QStringLiteral("00:00:00"));
    w.RzDateTimePicker1->setDate(QDate(2008, 2, 1));
    w.RzDateTimePicker2->setDate(QDate(2008, 2, 29));
    {
        ScriptedDialogs boxes{ExpectedDialog::modal(QStringLiteral("营业报表"), [&](QDialog *) {
            seen = rows(*printer().ADOQuery2, {"out_s_no", "GroupColumn"});
            return 0;
        })};
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    }
    EXPECT_EQ(seen, (QStringList{"A 2008-02-01", "B 2008-02-01"}));

    // A hand-over time left blank is no time: nothing is shown.
    w.RzMaskEdit1->setText(QStringLiteral("  :  :  "));
    ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "“")};
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
}

// A month of a busy shop: totals of seven figures, six-figure counts.
TEST_P(DayReportTest, LargeTotalsPrintWholeInTheirColumns)
{
    goods("D1", QStringLiteral("数码冲印"));
    for (const char *no : {"B1", "B2", "B3"}) {
        bill({.no = no, .customer = "M0000176", .time = at(11, 29, "09:00:00"), .amount = "3333333.33",
              .thisPaid = "3333333.33", .unpaid = "-333333.33"});
        line(no, "1", "D1", 66666, "333333.33");
    }
    // The texts cut, blank-separated.
    const auto printed = [&](QAbstractButton *button, const char *caption) {
        QStringList cut;
        ScriptedDialogs boxes{ExpectedDialog::modal(QString::fromUtf8(caption), [&](QDialog *) {
            cut = cutTexts();
            return 0;
        })};
        QTest::mouseClick(button, Qt::LeftButton);
        return cut.join(QLatin1Char(' ')).toStdString();
    };

    TDayReportForm day;
    day.RzMaskEdit1->setText(QStringLiteral("2005-11-29 00:00:00"));
    day.RzMaskEdit2->setText(QStringLiteral("2005-11-29 23:59:59"));
    DataModule1->LoginNo = QStringLiteral("KWEZ");
    for (int operatorPage : {0, 1}) {
        day.RadioGroup2->setItemIndex(operatorPage);
        EXPECT_EQ(printed(day.SpeedButton1, "日结报表"), "") << operatorPage;
    }

    TMonthReportForm month;
    month.RzDateTimePicker3->setDate(QDate(2005, 11, 1));
    month.RzDateTimePicker4->setDate(QDate(2005, 11, 1));
    EXPECT_EQ(printed(month.SpeedButton1, "营业报表"), "");
    month.PageControl1->setCurrentWidget(month.TabSheet1);
    month.RzDateTimePicker1->setDate(QDate(2005, 11, 28));
    month.RzDateTimePicker2->setDate(QDate(2005, 11, 30));
    EXPECT_EQ(printed(month.SpeedButton1, "营业报表"), "");
}

QUOM_INSTANTIATE_ENGINES(DayReportTest);
}

// A framed text loses half a millimetre on each side; a Chinese character is
// one em wide.
TEST(DayReportTemplate, BillKindsPrintWholeInTheirColumn)
{
    const struct { const char *file; int columns; } templates[] = {{"DayReport.frf", 2}, {"MonthReport.frf", 1}};
    for (const auto &f : templates) {
        SCOPED_TRACE(f.file);
        const ReportTemplate t =
            ReportTemplate::load(QStringLiteral(QUOM_RESOURCES_DIR "/Report/") + QString::fromLatin1(f.file));
        int columns = 0;
        for (const ReportPage &page : t.pages)
            for (const ReportBand &band : page.bands)
                for (const ReportObject &o : band.objects)
                    if (o.text == QLatin1String("[ADOQuery2.out_s_type]")) {
                        ++columns;
                        const double em = (o.size > 0 ? o.size : t.size) * 25.4 / 72;
                        EXPECT_GE(o.w - 1, 4 * em) << page.name.toStdString();   // 预收已取, 签单结帐
                    }
        EXPECT_EQ(columns, f.columns);
    }
}
