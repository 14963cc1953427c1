/*
 * Lets the operator choose one of three reports, a bill filter and a period, and previews the
 * result. The constructor builds the controls, then FormCreate registers the default times, which
 * needs both time boxes to exist. Printing turns the choices into one filter, loads a template
 * into the shared report object, opens the matching query in a dataset of the receipt printer and
 * shows the preview.
 */
#include "DayReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "BillReportRows.h"
#include "FreeReport.h"
#include "ReportControls.h"
#include "core/BillSearchSql.h"
#include "core/DataModule.h"
#include "core/ReceiptPrinter.h"
#include "platform/db/DbError.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

TDayReportForm *DayReportForm = nullptr;

TDayReportForm::TDayReportForm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("日结报表"));
    RadioGroup3 = new RadioGroup(QStringLiteral("日报分类"),
                                 {QStringLiteral("日结报表"), QStringLiteral("器材销售"), QStringLiteral("预收未取件")}, this);
    RadioGroup1 = new RadioGroup(QStringLiteral("日报分类"),
                                 {QStringLiteral("所有"), QStringLiteral("欠帐"), QStringLiteral("充值")}, this);
    RadioGroup2 = new RadioGroup(QStringLiteral("操作员分组打印"), {QStringLiteral("是"), QStringLiteral("否")}, this);
    RadioGroup3->setItemIndex(0);
    RadioGroup1->setItemIndex(0);
    // Starts on 否, so the closing report is not narrowed to the logged-in operator unless 是 is
    // picked.
    RadioGroup2->setItemIndex(1);
    RzMaskEdit1 = ReportControls::dateTimeBox(this);
    RzMaskEdit2 = ReportControls::dateTimeBox(this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("打印"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText(QStringLiteral("退出"));
    for (QToolButton *b : {SpeedButton1, SpeedButton2}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(80);
    }
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup3);
    layout->addWidget(RadioGroup1);
    layout->addWidget(RadioGroup2);
    auto *times = new QHBoxLayout;
    times->addWidget(new QLabel(QStringLiteral("时间起始"), this));
    times->addWidget(RzMaskEdit1);
    times->addWidget(new QLabel(QStringLiteral("－》》"), this));
    times->addWidget(RzMaskEdit2);
    times->addStretch();
    layout->addLayout(times);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, &TDayReportForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TDayReportForm::SpeedButton2Click);
    FormCreate();
}

void TDayReportForm::FormCreate()
{
    // The defaults run from today's midnight to the present moment; only the end box is registered
    // with AtEveryUse.
    m_clock.add(RzMaskEdit1, [] { return QDate::currentDate().startOfDay(); });
    m_clock.add(RzMaskEdit2, [] { return QDateTime::currentDateTime(); }, ReportControls::ClockDefaults::Set::AtEveryUse);
    m_clock.refresh();
}

void TDayReportForm::FormShow()
{
    m_clock.refresh();
}

void TDayReportForm::SpeedButton1Click()
{
    // Must come before the boxes are read below, as it works on the same boxes the filter is
    // filled from.
    m_clock.beforeUse();
    try {
        Connection &db = DataModule1->db();
        BillReportRows::Filter filter;
        filter.from = ReportControls::readDateTime(RzMaskEdit1->text());
        // Ordinary operators reach back ten days before the newest bill at most.
        if (!DataModule1->isServiceOperator()) {
            // The limit counts from the newest bill, not from today: with a newest bill of 20
            // March 15:00, a start of 1 March becomes 10 March 15:00. An invalid newest time
            // leaves the start as typed.
            const QDateTime newest = BillSearchSql::newestBillTime(db);
            if (newest.isValid() && newest.addDays(-10) > filter.from) {
                filter.from = newest.addDays(-10);
                // Written back so that the box shows the start the report really uses.
                RzMaskEdit1->setText(ReportControls::dateTimeText(filter.from));
            }
        }
        filter.to = ReportControls::readDateTime(RzMaskEdit2->text());
        // Any index other than 1 and 2 means all bills.
        filter.owing = RadioGroup1->ItemIndex() == 1   ? BillReportRows::Owing::Owed
                       : RadioGroup1->ItemIndex() == 2 ? BillReportRows::Owing::Credited
                                                       : BillReportRows::Owing::All;
        ReceiptPrinter &printer = DataModule1->receiptPrinter();
        switch (RadioGroup3->ItemIndex()) {
        case 0: {
            // Loading comes before the query, so a failed template ends here without opening any
            // rows; load has already told the operator why.
            Report *report = FreeReport::load(QStringLiteral("DayReport.frf"));
            if (!report)
                return;
            const bool ownBills = RadioGroup2->ItemIndex() == 0;
            // Only this report sets the operator code; the equipment sales ignore the 是/否 choice.
            if (ownBills)
                filter.operatorCode = DataModule1->LoginNo;
            // A template of two pages holds one layout per choice: 是 shows page 0 and hides page
            // 1, 否 the reverse. A template of a single page is left alone, since 否 would otherwise
            // hide its only page.
            if (report->pageCount() > 1) {
                report->page(0).visible = ownBills;
                report->page(1).visible = !ownBills;
            }
            const SqlQuery rows = BillReportRows::dayRows(filter);
            // The closing report's rows go to ADOQuery2, while the other two reports use
            // ADOQuery1.
            DataModule1->OpenQuery(rows.sql, printer.ADOQuery2, rows.params);
            FreeReport::showPeriod(*report, filter.from, filter.to);
            report->showReport(this);
            break;
        }
        case 1: {
            Report *report = FreeReport::load(QStringLiteral("QCSale.frf"));
            if (!report)
                return;
            const SqlQuery lines = BillReportRows::equipmentLines(filter);
            DataModule1->OpenQuery(lines.sql, printer.ADOQuery1, lines.params);
            FreeReport::showPeriod(*report, filter.from, filter.to);
            report->showReport(this);
            break;
        }
        case 2: {
            Report *report = FreeReport::load(QStringLiteral("YSWQJ.frf"));
            if (!report)
                return;
            // Takes no filter: neither the period nor the 欠帐/充值 choice narrows these orders, hence
            // no period is printed either.
            const SqlQuery open = BillReportRows::openPrepaid();
            DataModule1->OpenQuery(open.sql, printer.ADOQuery1, open.params);
            report->showReport(this);
            break;
        }
        }
    } catch (const DbError &e) {
        // Covers database errors from the newest-bill lookup as well as from the report queries.
        Dialogs::applicationError(e.message());
    }
}

void TDayReportForm::SpeedButton2Click()
{
    close();
}
