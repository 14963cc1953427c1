/*
 * Shows the quantity and value in stock of each goods item on two pages, one for all time and one
 * for a period. The all-time rows bring their totals with them, while the period page lists goods
 * and looks up their sums in m_sums by goods code. Calculated fields turn both into stock and
 * value. FormCreate only fills the filters; SpeedButton6Click loads the page in front, and must
 * fill m_sums before it opens ADOQuery2. A double click on either grid opens the ledger of the
 * current item.
 */
#include "GoodsStock.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "SiteBox.h"
#include "StockStatic.h"
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ToolBar.h"

TGoodsStockForm *GoodsStockForm = nullptr;

namespace {

double number(const Dataset &d, int row, const char *field)
{
    // A null total counts as 0, so one missing figure does not blank the whole stock.
    return d.valueAt(row, d.fieldIndex(QLatin1String(field))).toDouble();
}

// The stock's value: the quantity as a four-decimal amount times the list
// price, cut toward zero at the fourth decimal.
QVariant stockValue(const Dataset &d, int row, double quantity)
{
    const Money price = Money::fromVariant(d.valueAt(row, d.fieldIndex(QStringLiteral("good_costprice"))));
    // Both factors are in ten-thousandths, so their product is divided once by the scale, and only
    // after multiplying, to keep the decimals. Quantity 0.3333 at price 1.25 gives 3333 * 12500 /
    // 10000 = 4166, that is 0.4166.
    return QVariant::fromValue(Money::fromUnits(Money::fromDouble(quantity).units() * price.units() / Money::Scale));
}

// Twelve columns seen whole, 库存 and 库存金额 last, on a 1024 × 768 screen.
void addColumns(DataGrid *grid, const QList<std::tuple<const char *, const char *, const char *, bool, int>> &columns)
{
    // A null format leaves the column's own display format alone; its footer, if it is summed,
    // then falls back to three optional decimals.
    for (const auto &[field, caption, format, sum, width] : columns) {
        DataGridColumn &c = grid->addColumn(QLatin1String(field), QString::fromUtf8(caption), width);
        if (format)
            c.displayFormat = QLatin1String(format);
        if (sum) {
            c.footer = Summary::Sum;
            c.footerFormat = format ? QLatin1String(format) : QStringLiteral("0.###");
        }
    }
    // The formats and footers are set through the reference after addColumn has returned, so the
    // grid is told of them once, at the end.
    grid->columnsChanged();
    grid->setGroupPanelVisible(true);
    grid->setFooterVisible(true);
}

}

TGoodsStockForm::TGoodsStockForm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("库存统计"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    resize(1000, 640);
    openMaximised();
    ADOQuery1 = new Dataset(&DataModule1->db(), this);
    ADOQuery2 = new Dataset(&DataModule1->db(), this);
    // The types are declared before the first open, so the calculated fields and the grid work
    // with doubles and Money whatever the driver returns.
    for (const char *f : {"TInNum", "TPosNum", "TBadNum", "TWorkShopNum"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<double>());
    ADOQuery1->setFieldType(QStringLiteral("good_costprice"), QMetaType::fromType<Money>());
    ADOQuery2->setFieldType(QStringLiteral("good_costprice"), QMetaType::fromType<Money>());
    // Received plus workshop, less counter issues and spoiled: 10 in, 2 workshop, 5 issued and 1
    // spoiled leave 6.
    const auto allTimeStock = [](const Dataset &d, int row) {
        return number(d, row, "TInNum") + number(d, row, "TWorkShopNum") - number(d, row, "TPosNum")
            - number(d, row, "TBadNum");
    };
    // The lambda is captured by value because it is a local of this constructor, while the field
    // is calculated long after the constructor has ended.
    ADOQuery1->addCalculatedField(QStringLiteral("kc"), QMetaType::fromType<double>(),
                                  [allTimeStock](const Dataset &d, int row) { return QVariant(allTimeStock(d, row)); });
    // Works the stock out again instead of reading kc, so the value does not depend on the order
    // in which the fields are calculated.
    ADOQuery1->addCalculatedField(QStringLiteral("kcje"), QMetaType::fromType<Money>(),
                                  [allTimeStock](const Dataset &d, int row) { return stockValue(d, row, allTimeStock(d, row)); });
    // Pairs each column of the period grid with the member of PeriodSums that feeds it. The
    // pointer is applied to m_sums at the time of calculation, so each search's new sums are
    // picked up without registering the fields again.
    const struct { const char *name; QHash<QString, double> StockReadSql::PeriodSums::*sums; } period[] = {
        {"gj", &StockReadSql::PeriodSums::received}, {"WS", &StockReadSql::PeriodSums::workshop},
        {"xs", &StockReadSql::PeriodSums::issued},   {"BS", &StockReadSql::PeriodSums::spoiled},
    };
    for (const auto &p : period)
        ADOQuery2->addCalculatedField(QLatin1String(p.name), QMetaType::fromType<double>(),
                                      [this, sums = p.sums](const Dataset &d, int row) { return periodSum(m_sums.*sums, d, row); });
    // A code missing from a hash counts as 0 here: 8 received and 3 issued, with no workshop or
    // spoiled entry, give 5.
    const auto periodStock = [this](const Dataset &d, int row) {
        const QString code = d.valueAt(row, d.fieldIndex(QStringLiteral("good_no"))).toString();
        return m_sums.received.value(code) + m_sums.workshop.value(code) - m_sums.issued.value(code)
            - m_sums.spoiled.value(code);
    };
    ADOQuery2->addCalculatedField(QStringLiteral("kc"), QMetaType::fromType<double>(),
                                  [periodStock](const Dataset &d, int row) { return QVariant(periodStock(d, row)); });
    ADOQuery2->addCalculatedField(QStringLiteral("kcje"), QMetaType::fromType<Money>(),
                                  [periodStock](const Dataset &d, int row) { return stockValue(d, row, periodStock(d, row)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *filters = new QHBoxLayout;
    Edit2 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setEditable(true);
    // Typed text filters the search without being added to the list of types.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    // One widget under two pointers: m_sites gives access to readSites, which the plain QComboBox
    // pointer does not offer.
    ComboBox1 = m_sites = new SiteBox(this);
    for (QComboBox *box : {ComboBox2, ComboBox1})
        box->setMinimumWidth(110);
    const QList<std::pair<const char *, QWidget *>> boxes{
        {"商品编码", Edit2}, {"商品名字", Edit4}, {"商品类型", ComboBox2}, {"站点", ComboBox1}};
    for (const auto &[caption, box] : boxes) {
        filters->addWidget(new QLabel(QString::fromUtf8(caption), this));
        filters->addWidget(box);
        filters->addSpacing(8);
    }
    filters->addStretch();
    layout->addLayout(filters);

    auto *bar = new ToolBar(this, ToolBar::Look::Flat);
    SpeedButton6 = bar->add(QStringLiteral("模糊查询"), ToolBar::TakesFocus::No, QStyle::SP_FileDialogContentsView);
    SpeedButton7 = bar->add(QStringLiteral("进销明细"), ToolBar::TakesFocus::No, QStyle::SP_FileDialogDetailedView);
    SpeedButton1 = bar->add(QStringLiteral("查询打印"), ToolBar::TakesFocus::No, QStyle::SP_DialogSaveButton);
    layout->addWidget(bar);

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget(PageControl1);
    auto *allTime = new QVBoxLayout(TabSheet1);
    allTime->setContentsMargins(2, 2, 2, 2);
    dxDBGrid2 = new DataGrid(TabSheet1);
    addColumns(dxDBGrid2, {{"good_no", "商品编码", nullptr, false, 80}, {"good_brand", "分组", nullptr, false, 70},
                           {"good_name", "商品名称", nullptr, false, 120}, {"good_special", "规格型号", nullptr, false, 80},
                           {"good_type", "商品类型", nullptr, false, 70}, {"good_costprice", "定价", "0.00", false, 62},
                           {"TInNum", "入库数量", "0.###", true, 62}, {"TWorkShopNum", "车间数量", "0.###", true, 62},
                           {"TPosNum", "门市数量", "0.###", true, 62}, {"TBadNum", "废片数量", nullptr, true, 62},
                           {"kc", "库存", "#.###", true, 62}, {"kcje", "库存金额", "0.00", true, 76}});
    dxDBGrid2->setDataset(ADOQuery1);
    dxDBGrid2->sortBy(QStringLiteral("good_brand"));
    allTime->addWidget(dxDBGrid2);
    PageControl1->addTab(TabSheet1, QStringLiteral("所有时间范围"));

    TabSheet2 = new QWidget(PageControl1);
    auto *periodPage = new QVBoxLayout(TabSheet2);
    periodPage->setContentsMargins(2, 2, 2, 2);
    auto *periodRow = new QHBoxLayout;
    RzMaskEdit1 = new PeriodEdit(TabSheet2);
    RzMaskEdit2 = new PeriodEdit(TabSheet2);
    periodRow->addWidget(new QLabel(QStringLiteral("时间起始"), TabSheet2));
    periodRow->addWidget(RzMaskEdit1);
    periodRow->addWidget(new QLabel(QStringLiteral("＝＝》"), TabSheet2));
    periodRow->addWidget(RzMaskEdit2);
    periodRow->addStretch();
    periodPage->addLayout(periodRow);
    dxDBGrid1 = new DataGrid(TabSheet2);
    addColumns(dxDBGrid1, {{"good_no", "商品编码", nullptr, false, 80}, {"good_brand", "分组类别", nullptr, false, 70},
                           {"good_name", "名字", nullptr, false, 120}, {"good_special", "规格型号", nullptr, false, 80},
                           {"good_type", "商品类型", nullptr, false, 70}, {"good_costprice", "成本定价", "0.00", false, 62},
                           {"gj", "入库数量", "0.###", true, 62}, {"WS", "车间数量", nullptr, true, 62},
                           {"xs", "门市数量", "0.###", true, 62}, {"BS", "废片数量", nullptr, true, 62},
                           {"kc", "库存", "#.###", true, 62}, {"kcje", "库存金额", "0.00", true, 76}});
    dxDBGrid1->setDataset(ADOQuery2);
    dxDBGrid1->sortBy(QStringLiteral("good_no"));
    periodPage->addWidget(dxDBGrid1, 1);
    PageControl1->addTab(TabSheet2, QStringLiteral("时间段范围"));
    layout->addWidget(PageControl1, 1);

    connect(SpeedButton6, &QToolButton::clicked, this, &TGoodsStockForm::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TGoodsStockForm::SpeedButton7Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TGoodsStockForm::SpeedButton1Click);
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &TGoodsStockForm::SpeedButton7Click);
    connect(dxDBGrid2, &DataGrid::doubleClicked, this, &TGoodsStockForm::SpeedButton7Click);
    // Comes last because it fills the boxes and selects a page, all of which must exist by then.
    FormCreate();
}

void TGoodsStockForm::FormCreate()
{
    // The first failing read skips the remaining steps of this block; the page is still selected
    // below.
    try {
        Connection &db = DataModule1->db();
        m_sites->readSites();
        ComboBox2->addItems(StockReadSql::goodsTypes(db));
        ComboBox2->setCurrentText(QString());
        // Min over a table without rows yields one null, which is how the case without bills is
        // told apart.
        const QVariant first = db.scalar(QStringLiteral(" Select Min(out_s_time) as MinTime From Out_stock "));
        // Without bills the period starts at the zero date.
        RzMaskEdit1->setDateTime(first.isNull() ? QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                                                : Dataset::toDateTime(first));
        // A full day past the server's clock, so bills of the current day lie inside the proposed
        // period.
        RzMaskEdit2->setDateTime(DataModule1->GetServerTime().addDays(1));
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    PageControl1->setCurrentWidget(TabSheet1);
}

// A box that is empty or holds only spaces becomes "%", the LIKE pattern for any text. Other text
// goes on as typed, outer spaces included.
QString TGoodsStockForm::sitePattern() const
{
    return ComboBox1->currentText().trimmed().isEmpty() ? QStringLiteral("%") : ComboBox1->currentText();
}

// Goods without an entry get a null and so a blank cell, not 0, although the stock beside it
// counts them as 0.
QVariant TGoodsStockForm::periodSum(const QHash<QString, double> &sums, const Dataset &d, int row) const
{
    const auto it = sums.constFind(d.valueAt(row, d.fieldIndex(QStringLiteral("good_no"))).toString());
    return it == sums.constEnd() ? QVariant() : QVariant(*it);
}

void TGoodsStockForm::SpeedButton6Click()
{
    // Override cursors stack, so this one needs its own restore; the catch branch does it before
    // the message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Connection &db = DataModule1->db();
        if (PageControl1->currentWidget() == TabSheet1) {
            // Only the site narrows this page; the code, name and type boxes act on the period
            // page.
            const SqlQuery q = StockReadSql::allTime(sitePattern());
            ADOQuery1->open(q.sql, q.params);
        } else {
            // Drops the sums of the previous search. If either period box is untouched they stay
            // empty, and the goods are listed with blank quantities and a stock of 0.
            m_sums = {};
            if (!RzMaskEdit1->isUntouched() && !RzMaskEdit2->isUntouched()) {
                QDateTime first = RzMaskEdit1->dateTime();
                QDateTime last = RzMaskEdit2->dateTime();
                // A period entered backwards is searched as if entered forwards; the boxes keep
                // what was typed.
                if (first > last)
                    std::swap(first, last);
                m_sums = StockReadSql::periodSums(db, sitePattern(), first, last);
            }
            const SqlQuery q = StockReadSql::goods(Edit2->text(), Edit4->text(), ComboBox2->currentText());
            // Opened after the sums are read, because the calculated fields look them up for these
            // rows.
            ADOQuery2->open(q.sql, q.params);
        }
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::applicationError(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TGoodsStockForm::SpeedButton7Click()
{
    const bool period = PageControl1->currentWidget() == TabSheet2;
    const Dataset *rows = period ? ADOQuery2 : ADOQuery1;
    // Without a current row the ledger is opened with an empty goods code.
    const QString goodsNo = rows->recNo() >= 0 ? rows->asString(QStringLiteral("good_no")) : QString();
    if (!period) {
        // The all-time page passes fixed bounds and no site, even when the site box names one.
        TStockStaticForm::ShowLedger(goodsNo, QStringLiteral("2000-01-01 00:00:00"),
                                     QStringLiteral("2050-01-01 00:00:00"), nullptr, this);
        return;
    }
    // An untouched period goes as it is: the ledger asks for it.
    QString texts[2];
    PeriodEdit *edits[2] = {RzMaskEdit1, RzMaskEdit2};
    for (int i = 0; i < 2; ++i) {
        if (edits[i]->isUntouched()) {
            texts[i] = edits[i]->text();
            continue;
        }
        try {
            // Reading the box can throw on an entry it cannot turn into a time; the message is
            // then shown and the ledger stays closed.
            texts[i] = edits[i]->dateTime().toString(PeriodEdit::format());
        } catch (const DbError &e) {
            Dialogs::applicationError(e.message());
            return;
        }
    }
    // Kept in a local because the ledger takes its address. This is the box's raw text, not the
    // "%" pattern the search uses.
    const QString site = ComboBox1->currentText();
    TStockStaticForm::ShowLedger(goodsNo, texts[0], texts[1], &site, this);
}

void TGoodsStockForm::SpeedButton1Click()
{
    // Catches every standard exception, not just DbError, so a failed export ends in a message
    // with the form still open.
    try {
        DataModule1->ExportGrid(dxDBGrid1);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
}
