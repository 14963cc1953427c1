#include "Checksign.h"

#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "orders/Sign.h"

TCheckSignForm *CheckSignForm = nullptr;

namespace {

// The slip's grid with prices: the member's or a typed one. Enter in the
// quantity passes the price, and the amount completes the line.
QList<LineColumn> settlementColumns()
{
    QList<LineColumn> columns = TSIGNForm::columns();
    for (LineColumn &c : columns) {
        if (c.field == QLatin1String("out_good_price")) {
            c.shown = false;
        } else if (c.field == QLatin1String("out_s_num")) {
            c.format = QStringLiteral("0.####");
            c.enter = QStringLiteral("out_s_amount");
        } else if (c.field == QLatin1String("out_s_price")) {
            c = {.field = c.field, .caption = c.caption, .width = 80, .format = QStringLiteral("0.00#")};
        } else if (c.field == QLatin1String("out_s_amount")) {
            c = {.field = c.field, .caption = c.caption, .width = 90, .editable = false,
                 .format = QStringLiteral("0.00"), .enter = c.field};
        }
    }
    return columns;
}

}

const BillRules TCheckSignForm::rules{
    .caption = QStringLiteral("签单结帐"),
    .page = QStringLiteral("结帐"),
    .kind = QStringLiteral("签单结帐"),
    .profile = BookingProfile::SlipSettlement,
    // A failed save keeps the bill entered: the next save writes it.
    .number = {.showStartsNew = false,
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请重新输入")},
    .customer = {.walkInName = false, .walkInZeroBalance = false},
    .lines = {.columns = settlementColumns(), .firstByTyping = true, .buttons = false, .lastToFirst = true},
    // A member over his limit may still settle by paying.
    .payment = {.money = {.creditTest = true, .paidInFullPasses = true}, .cashDialog = false},
    .staff = {.handleTime = false, .readyTime = false, .readyTimeNow = true},
    .receipt = {.templateNo = 9, .copies = 1, .memoList = false},
    .keys = {.f4FindsCustomer = true},
};

TCheckSignForm::TCheckSignForm(QWidget *parent) : TBillFrame(rules, parent)
{
    ADOQuery3 = new Dataset(&DataModule1->db(), this);
    for (const char *f : {"SignNum", "CheckSignNum", "UnCheckSignNum"})
        ADOQuery3->setFieldType(QLatin1String(f), QMetaType::fromType<double>());
    buildPanel3();
    showHeaderField(DBEdit10, false);
    setHeaderCaption(DBEdit6, QStringLiteral("本单欠收金额"));
    // The goods are typed by code; the settlement offers no goods look-up.
    DBGrid1->column(lineColumnOf(QStringLiteral("out_s_good_no"))).editButton = false;
}

void TCheckSignForm::buildPanel3()
{
    PageControl2 = new QTabWidget(TabSheet1);
    auto *page = new QWidget(PageControl2);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    DBGrid2 = new DataGrid(page);
    DBGrid2->setDataset(ADOQuery3);
    DBGrid2->addColumn(QStringLiteral("GoodsNo"), QStringLiteral("商品编号"), 120);
    for (const auto &[field, caption] : {std::pair{"SignNum", "签单数量"}, std::pair{"CheckSignNum", "结单数量"},
                                         std::pair{"UnCheckSignNum", "未结数量"}})
        DBGrid2->addColumn(QLatin1String(field), QString::fromUtf8(caption), 100).displayFormat = QStringLiteral("0.###");
    DBGrid2->column(3).textColor = Qt::red;
    DBGrid2->columnsChanged();
    layout->addWidget(DBGrid2);
    PageControl2->addTab(page, QStringLiteral("签单明细"));
    PageControl2->setMaximumHeight(180);
    // Between the header and the lines.
    qobject_cast<QVBoxLayout *>(TabSheet1->layout())->insertWidget(1, PageControl2);
}

void TCheckSignForm::FormShow()
{
    ADOQuery3->close();
    TBillFrame::FormShow();
}

void TCheckSignForm::newBillDefaults()
{
    ADOQuery3->close();
}

void TCheckSignForm::customerEntered(const QString &custNo)
{
    // The walk-in leaves the last member's slips shown.
    if (CustomerCodes::isWalkIn(custNo))
        return;
    ADOQuery3->open(QStringLiteral("select GoodsNo, SignNum, CheckSignNum, UnCheckSignNum from CustomerSign "
                                   "where CustomerNo = ? order by GoodsNo"),
                    {custNo});
}

bool TCheckSignForm::enterIn(QWidget *field)
{
    if (field == RzDBButtonEdit1) {
        DBGrid2->view()->setFocus();
        return true;
    }
    // Without it the lines lay out of reach of the keys: Tab from the slips
    // wraps round to the customer box.
    if (field == DBGrid2->view()) {
        DBGrid1->setFocus();
        return true;
    }
    return false;
}

void TCheckSignForm::saved()
{
    // The save moved what it settled from open to settled: the slips shown
    // say so before the clerk settles the next goods.
    if (ADOQuery3->isOpen())
        ADOQuery3->refresh();
}
