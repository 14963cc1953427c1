#include "GroupStatic.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QSet>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

#include "ReportControls.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/DbError.h"

TGroupStaticForm *GroupStaticForm = nullptr;

QStringList GoodsTypeStatistics::types(Connection &db)
{
    Dataset found(&db);
    found.open(QStringLiteral("select distinct good_type from good_master where good_type is not null"));
    QStringList types;
    for (found.first(); !found.eof(); found.next())
        types << found.asString(QStringLiteral("good_type"));
    std::sort(types.begin(), types.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return types;
}

void GoodsTypeStatistics::open(Dataset &rows, const QDateTime &from, const QDateTime &to)
{
    Connection &db = *rows.connection();
    const QStringList types = GoodsTypeStatistics::types(db);
    // Types compare without regard to case, as the goods table keeps them.
    QHash<QString, int> typeColumn;
    for (int t = 0; t < types.size(); ++t)
        typeColumn.insert(types[t].toLower(), t);
    const QString range = QStringLiteral("o.%1 and o.out_s_time >= ? and o.out_s_time <= ?").arg(OutStockSql::liveFilter());

    Dataset bills(&db);
    bills.open(QStringLiteral("select o.out_s_no, o.out_s_prepaid_no, o.out_s_cust_no, c.cust_name, o.out_s_type, "
                              "o.out_s_amount, o.out_s_thispaid, %2 as BillOwed, o.out_s_time, o.out_s_empl_no "
                              "from out_stock o left join customer_master c on c.cust_no = o.out_s_cust_no "
                              "where %1 order by o.out_s_no")
                   .arg(range, OutStockSql::owedExpression(QStringLiteral("o."))),
               {from, to});
    Dataset sums(&db);
    sums.open(QStringLiteral("select i.out_s_no, gm.good_type, sum(i.out_s_num) as num, sum(i.out_s_amount) as amount "
                             "from out_stock o join out_stock_item i on i.out_s_no = o.out_s_no "
                             "left join good_master gm on gm.good_no = i.out_s_good_no "
                             "where %1 group by i.out_s_no, gm.good_type")
                  .arg(range),
              {from, to});

    const int first = 5, totalColumn = first + 2 * int(types.size());
    QStringList fields{QStringLiteral("单号"), QStringLiteral("预收单号"), QStringLiteral("客户卡号"),
                       QStringLiteral("姓名"), QStringLiteral("单据类型")};
    QVector<QMetaType> metaTypes(5, QMetaType::fromType<QString>());
    for (const QString &t : types) {
        fields << t + QStringLiteral("数量") << t + QStringLiteral("金额");
        metaTypes << QMetaType::fromType<double>() << QMetaType::fromType<Money>();
    }
    fields << QStringLiteral("总数") << QStringLiteral("总额") << QStringLiteral("本单收款") << QStringLiteral("欠收")
           << QStringLiteral("业务时间") << QStringLiteral("操作员");
    metaTypes << QMetaType::fromType<double>() << QMetaType::fromType<Money>() << QMetaType::fromType<Money>()
              << QMetaType::fromType<Money>() << QMetaType::fromType<QDateTime>() << QMetaType::fromType<QString>();

    QVector<QVector<QVariant>> out;
    QHash<QString, int> rowOf;
    // A transfer's half is listed with the goods it sent, but it sold
    // nothing and took no money: the amount it carries is the goods' value
    // moved between the shop's own sites.
    QSet<int> transfers;
    for (bills.first(); !bills.eof(); bills.next()) {
        QVector<QVariant> r(fields.size());
        for (int c = 0; c < 5; ++c)
            r[c] = bills.value(bills.fieldName(c));
        if (bills.asString(QStringLiteral("out_s_type")).trimmed() == QStringLiteral("调出")) {
            transfers.insert(int(out.size()));
        } else {
            r[totalColumn + 1] = QVariant::fromValue(bills.asMoney(QStringLiteral("out_s_amount")));
            r[totalColumn + 2] = QVariant::fromValue(bills.asMoney(QStringLiteral("out_s_thispaid")));
            r[totalColumn + 3] = QVariant::fromValue(bills.asMoney(QStringLiteral("BillOwed")));
        }
        r[totalColumn + 4] = bills.value(QStringLiteral("out_s_time"));
        r[totalColumn + 5] = bills.value(QStringLiteral("out_s_empl_no"));
        rowOf.insert(bills.asString(QStringLiteral("out_s_no")).toLower(), int(out.size()));
        out << r;
    }
    for (sums.first(); !sums.eof(); sums.next()) {
        const auto row = rowOf.constFind(sums.asString(QStringLiteral("out_s_no")).toLower());
        if (row == rowOf.constEnd())
            continue;
        QVector<QVariant> &r = out[*row];
        const double num = sums.asFloat(QStringLiteral("num"));
        const Money amount = sums.asMoney(QStringLiteral("amount"));
        r[totalColumn] = r[totalColumn].toDouble() + num;
        if (sums.isNull(QStringLiteral("good_type")))
            continue;
        const auto t = typeColumn.constFind(sums.asString(QStringLiteral("good_type")).toLower());
        if (t == typeColumn.constEnd())
            continue;
        const int c = first + 2 * *t;
        r[c] = r[c].toDouble() + num;
        if (!transfers.contains(*row))
            r[c + 1] = QVariant::fromValue((r[c + 1].isNull() ? Money() : r[c + 1].value<Money>()) + amount);
    }
    rows.load(fields, metaTypes, out);
}

TGroupStaticForm::TGroupStaticForm(QWidget *parent) : ListForm(false, parent)
{
    setWindowTitle(QStringLiteral("经营分组统计"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ADOQuery1 = listQuery();
    dxDBGrid1 = listGrid();
    SpeedButton1 = addToolButton(QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    SpeedButton2 = addToolButton(QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    RzMaskEdit1 = ReportControls::dateTimeBox();
    RzMaskEdit2 = ReportControls::dateTimeBox();
    addFilter(0, 0, QStringLiteral("时间起始"), RzMaskEdit1);
    addFilter(0, 2, QStringLiteral("－》》"), RzMaskEdit2);
    packFilters();
    dxDBGrid1->setGroupPanelVisible(true);
    dxDBGrid1->setFooterVisible(true);
    resize(1000, 600);
    setWindowState(Qt::WindowMaximized);
    connect(SpeedButton1, &QToolButton::clicked, this, &TGroupStaticForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TGroupStaticForm::SpeedButton2Click);
    FormCreate();
}

void TGroupStaticForm::FormCreate()
{
    m_clock.add(RzMaskEdit1, [] { return QDate::currentDate().startOfDay(); });
    m_clock.add(RzMaskEdit2, [] { return QDateTime::currentDateTime(); }, ReportControls::ClockDefaults::Set::AtEveryUse);
    m_clock.refresh();
}

void TGroupStaticForm::FormShow()
{
    m_clock.refresh();
}

void TGroupStaticForm::SpeedButton1Click()
{
    m_clock.beforeUse();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        const QDateTime from = ReportControls::readDateTime(RzMaskEdit1->text());
        const QDateTime to = ReportControls::readDateTime(RzMaskEdit2->text());
        // The rows are replaced only once the new ones are complete.
        GoodsTypeStatistics::open(*ADOQuery1, from, to);
        DataModule1->SetupGridSummary(dxDBGrid1, ADOQuery1);
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

void TGroupStaticForm::SpeedButton2Click()
{
    DataModule1->ExportGrid(dxDBGrid1);
}
