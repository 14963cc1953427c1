/*
 * Prints bills by business day from a report template, from one window with a day tab and a month
 * tab. A click turns the chosen tab's hand-over time and dates into a filter, loads the template,
 * makes one page visible, fills one of the receipt printer's datasets and then shows the report.
 * Pages, data and period text must all be set before showReport() is called. The pickers follow
 * the clock through m_clock until somebody changes them.
 */
#include "MonthReport.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "BillReportRows.h"
#include "FreeReport.h"
#include "ReportControls.h"
#include "core/DataModule.h"
#include "core/ReceiptPrinter.h"
#include "platform/db/DbError.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

TMonthReportForm *MonthReportForm = nullptr;

namespace {

QLineEdit *handOverBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    // The mask asks for digits and no more, so 25:00:00 can be typed; readHandOver() turns such a
    // time down.
    box->setInputMask(QStringLiteral("99:99:99;_"));
    box->setText(QStringLiteral("16:00:00"));
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00:00:000")) + 16);
    return box;
}

// One tab: the hand-over time and the range of days or months.
QWidget *tab(QLineEdit *handOver, QDateEdit *from, QDateEdit *to)
{
    // The page starts without a parent and is taken over by addTab(). The layouts likewise move
    // the box and the pickers from the form into their group boxes.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *time = new QGroupBox(QStringLiteral("时间设定"), page);
    auto *timeLayout = new QHBoxLayout(time);
    timeLayout->addWidget(new QLabel(QStringLiteral("交接时间"), time));
    timeLayout->addWidget(handOver);
    timeLayout->addStretch();
    auto *range = new QGroupBox(QStringLiteral("日期起始"), page);
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(new QLabel(QStringLiteral("日期起始"), range));
    rangeLayout->addWidget(from);
    rangeLayout->addWidget(new QLabel(QStringLiteral("＝＝》》"), range));
    rangeLayout->addWidget(to);
    rangeLayout->addStretch();
    layout->addWidget(time);
    layout->addWidget(range);
    layout->addStretch();
    return page;
}

QTime readHandOver(const QString &text)
{
    // An impossible time becomes a DbError, the type that the click handler catches and shows.
    const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        throw DbError(QStringLiteral("“%1”不是有效的时间").arg(text));
    return time;
}

}

TMonthReportForm::TMonthReportForm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("营业报表"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("查询打印"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PageControl1 = new QTabWidget(this);
    RzMaskEdit1 = handOverBox(this);
    RzDateTimePicker1 = ReportControls::datePicker(this, QStringLiteral("yyyy-MM-dd"));
    RzDateTimePicker2 = ReportControls::datePicker(this, QStringLiteral("yyyy-MM-dd"));
    RzMaskEdit3 = handOverBox(this);
    // These pickers show year and month but still hold a full date; the click handler ignores its
    // day.
    RzDateTimePicker3 = ReportControls::datePicker(this, QStringLiteral("yyyy-MM"));
    RzDateTimePicker4 = ReportControls::datePicker(this, QStringLiteral("yyyy-MM"));
    TabSheet1 = tab(RzMaskEdit1, RzDateTimePicker1, RzDateTimePicker2);
    TabSheet2 = tab(RzMaskEdit3, RzDateTimePicker3, RzDateTimePicker4);
    PageControl1->addTab(TabSheet1, QStringLiteral("日报表"));
    PageControl1->addTab(TabSheet2, QStringLiteral("月报表"));
    PageControl1->setCurrentWidget(TabSheet2);

    auto *layout = new QVBoxLayout(this);
    auto *panel1 = new QHBoxLayout;
    panel1->addWidget(SpeedButton1);
    panel1->addStretch();
    layout->addLayout(panel1);
    layout->addWidget(PageControl1);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMonthReportForm::SpeedButton1Click);
    FormCreate();
}

void TMonthReportForm::FormCreate()
{
    // Added with the default Set::AtOpening, so untouched pickers are renewed when the window is
    // shown and not before each print.
    for (QDateEdit *d : {RzDateTimePicker1, RzDateTimePicker2, RzDateTimePicker3, RzDateTimePicker4})
        m_clock.add(d, [] { return QDate::currentDate(); });
    m_clock.refresh();
}

void TMonthReportForm::FormShow()
{
    m_clock.refresh();
}

void TMonthReportForm::SpeedButton1Click()
{
    const bool days = PageControl1->currentWidget() == TabSheet1;
    try {
        // Each tab has its own hand-over box. Reading it first means that a bad time ends the
        // click before the template is loaded or a query is run.
        const QTime handOver = readHandOver((days ? RzMaskEdit1 : RzMaskEdit3)->text());
        BillReportRows::Filter filter;
        // A range of business days starts after the hand-over time of the day
        // before: a bill at exactly that time belongs to that earlier day.
        filter.fromExclusive = true;
        if (days) {
            // With a hand-over at 16:00:00, the range from the 3rd to the 4th takes the bills
            // after 16:00:00 on the 2nd, up to 16:00:00 on the 4th.
            filter.from = BillReportRows::businessDayStart(RzDateTimePicker1->date(), handOver);
            filter.to = BillReportRows::businessDayEnd(RzDateTimePicker2->date(), handOver);
        } else {
            // The day kept in a month picker is dropped: the range starts at day 1 of the first
            // month and ends at day 1 of the last month plus one month less one day. For February
            // of a leap year that is 1 March less a day, the 29th; December rolls over the year in
            // the same way.
            const QDate first = RzDateTimePicker3->date(), last = RzDateTimePicker4->date();
            filter.from = BillReportRows::businessDayStart(QDate(first.year(), first.month(), 1), handOver);
            filter.to = BillReportRows::businessDayEnd(
                QDate(last.year(), last.month(), 1).addMonths(1).addDays(-1), handOver);
        }
        // Loaded before the queries, so without a template the datasets stay as they were. The
        // loader has already told the operator, hence the silent return.
        Report *report = FreeReport::load(QStringLiteral("MonthReport.frf"));
        if (!report)
            return;
        // The template's page 0 belongs to the day report and page 1 to the month report; further
        // pages are hidden. A template must keep that order.
        for (int p = 0; p < report->pageCount(); ++p)
            report->page(p).visible = p == (days ? 0 : 1);
        ReceiptPrinter &printer = DataModule1->receiptPrinter();
        const SqlDialect &dialect = DataModule1->db().dialect();
        // The day report fills ADOQuery2 with bills and the month report ADOQuery3 with sums per
        // day. The other dataset is left as it was, since the page of the other report is hidden.
        if (days) {
            const SqlQuery rows = BillReportRows::businessDayRows(dialect, filter, handOver);
            DataModule1->OpenQuery(rows.sql, printer.ADOQuery2, rows.params);
        } else {
            const SqlQuery sums = BillReportRows::businessDaySums(dialect, filter, handOver);
            DataModule1->OpenQuery(sums.sql, printer.ADOQuery3, sums.params);
        }
        FreeReport::showPeriod(*report, filter.from, filter.to);
        report->showReport(this);
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
}
