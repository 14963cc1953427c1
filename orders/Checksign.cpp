#include "Checksign.h"

#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"

TCheckSignForm *CheckSignForm = nullptr;

namespace {

// The settlement's grid: goods, quantity and a price the operator may type
// over; Enter in the quantity passes the price, and the amount completes the line.
QList<LineColumn> settlementColumns()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    return {
        {.field = s("out_s_no"), .caption = s("单据号"), .shown = false},
        {.field = s("out_s_item_no"), .caption = s("服务项目序号"), .width = 80, .editable = false},
        {.field = s("out_s_good_no"), .caption = s("商品编码"), .width = 80, .enter = s("out_s_num")},
        {.field = s("good_brand"), .caption = s("品牌"), .width = 90, .editable = false},
        {.field = s("good_name"), .caption = s("商品名称"), .width = 180, .editable = false},
        {.field = s("goodspecial"), .caption = s("规格型号"), .width = 110, .editable = false},
        {.field = s("gooduse"), .caption = s("耗纸"), .shown = false, .format = s("0.0000")},
        {.field = s("out_good_price"), .caption = s("定价"), .shown = false, .format = s("0.00")},
        {.field = s("out_s_num"), .caption = s("数量"), .width = 70, .format = s("0.####"), .enter = s("out_s_amount")},
        {.field = s("out_s_discount"), .caption = s("折扣"), .shown = false},
        {.field = s("out_s_price"), .caption = s("实际单价"), .width = 80, .format = s("0.00")},
        {.field = s("out_s_amount"), .caption = s("小计"), .width = 90, .editable = false, .format = s("0.00"),
         .enter = s("out_s_amount")},
    };
}

QDateTime wholeSeconds(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

}

const BillRules TCheckSignForm::rules{
    .caption = QStringLiteral("签单结帐"),
    .page = QStringLiteral("结帐"),
    .kind = QStringLiteral("签单结帐"),
    .numberTiming = NumberTiming::AtSave,
    .showStartsNew = false,
    .handleTime = false,
    .profile = BookingProfile::Totals,
    .linesLastToFirst = true,
    .columns = settlementColumns(),
    .firstLineByTyping = true,
    .paidNow = PaidNow::WholeAmount,
    .cashDialog = false,
    .readyTime = false,
    .f4FindsCustomer = true,
    .walkInName = false,
    .walkInZeroBalance = false,
    .creditTest = true,
    .receipt = 9,
    .receiptCopies = 1,
    // A failed save keeps the bill entered: the next save writes it.
    .failureMode = QStringLiteral("新增帐单"),
    .failureText = QStringLiteral("数据库发生错误，请重新输入"),
    .rightStartsLine = false,
    .memoList = false,
    .lineButtons = false,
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
    // Read apart from the bill time, as the header's own value.
    setHeader(QStringLiteral("out_s_readytime"), wholeSeconds(DataModule1->GetServerTime()));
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
    if (field != RzDBButtonEdit1)
        return false;
    DBGrid2->view()->setFocus();
    return true;
}

Money TCheckSignForm::creditBalance(const QString &custNo)
{
    return OutStockSql::balanceAsOf(db(), custNo, ADOQuery1->asDateTime(QStringLiteral("out_s_time")));
}

QString TCheckSignForm::refusal()
{
    // A bill paid in full adds no debt: a member over his limit may still
    // settle by paying.
    if (headerMoney(QStringLiteral("Unpaid")) <= Money())
        return {};
    return TBillFrame::refusal();
}
