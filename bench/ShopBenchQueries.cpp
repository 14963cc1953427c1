#include "ShopBench.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdio>

#include "core/DataModule.h"
#include "counter/SearchForm.h"
#include "platform/ui/DateField.h"
#include "reports/CustomerAnylysis.h"
#include "reports/GroupStatic.h"
#include "reports/ReportControls.h"

// The 查询 of the three windows whose lists run long, as the clerk waits for
// it: the button's step (rows read, the grid filled and sorted, its footers
// summed) and the events it posts, in a window made and shown untimed. The
// bare engine beside it reads the same rows. The search runs over the month
// before the shop's newest bill as the service operator searches it (a
// clerk's reaches back three days from the newest bill, after a round one
// of the benchmark's own), over every operator's bills; 经营分组统计 over
// the same month; 客户往来帐目分析 lists every member, then sorts the list.
QList<OperationTimings> ShopBench::windowQueries(const QDateTime &newest)
{
    QList<OperationTimings> out;
    const QDateTime monthAgo = newest.addDays(-30);
    {
        TSearchForm w;
        w.show();
        QApplication::processEvents();
        w.Edit3->clear();
        w.DateTimePicker1->setDate(monthAgo.date());
        w.DateTimePicker2->setDate(newest.date());
        out << measure(QStringLiteral("单据检索: a month's 查询"), [&](int) {
            w.RzBitBtn15Click();
            QApplication::processEvents();
        });
        if (w.ADOQuery1->isEmpty())
            std::fprintf(stderr, "单据检索 found no bill\n");
    }
    {
        TGroupStaticForm w;
        w.show();
        QApplication::processEvents();
        w.RzMaskEdit1->setText(ReportControls::dateTimeText(monthAgo));
        w.RzMaskEdit2->setText(ReportControls::dateTimeText(newest));
        out << measure(QStringLiteral("经营分组统计: a month's 查询"), [&](int) {
            w.SpeedButton1Click();
            QApplication::processEvents();
        });
    }
    {
        TCustomerAnylysisForm w;
        w.show();
        QApplication::processEvents();
        w.PageControl1->setCurrentWidget(w.TabSheet1);
        const auto query = [&] {
            w.SpeedButton1Click();
            QApplication::processEvents();
        };
        out << measure(QStringLiteral("客户往来帐目分析: 查询"), [&](int) { query(); });
        // A click on a column's header, as the clerk sorts the list: straight
        // after the 查询 (the rows as read, by card), and after a sort by
        // another column, whose order the rows that tie in the new one keep.
        // The window's own sort by card, the 查询 and the sort before are
        // made untimed at each run, and drawn. A sort is drawn in the second
        // pass over the events: the view lays the rows out on a timer, which
        // asks for the drawing in turn.
        const auto sortOn = [&](const char *field) {
            w.dxDBGrid2->sortBy(QString::fromLatin1(field));
            QApplication::processEvents();
            QApplication::processEvents();
        };
        const struct { const char *name, *before, *field; } sorts[] = {
            {"客户往来帐目分析: 客户名称 sorted after 查询", nullptr, "cust_name"},
            {"客户往来帐目分析: 客户名称 sorted after 积分", "JF", "cust_name"},
            {"客户往来帐目分析: 积分 sorted after 查询", nullptr, "JF"},
            {"客户往来帐目分析: 积分 sorted after 客户名称", "cust_name", "JF"},
            {"客户往来帐目分析: 客户卡号 sorted after 积分", "JF", "cust_no"},
        };
        for (const auto &s : sorts)
            out << measure(
                QString::fromUtf8(s.name),
                [&](int) {
                    sortOn("cust_no");
                    query();
                    QApplication::processEvents();
                    if (s.before)
                        sortOn(s.before);
                },
                {}, [&](int) { sortOn(s.field); });
    }
    return out;
}
