#include "GetHandle.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

#include "counter/BillReceipt.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/Connection.h"

TGetHandleForm *GetHandleForm = nullptr;

const BillRules TGetHandleForm::rules{
    .caption = QStringLiteral("待取整理"),
    .page = QStringLiteral("待取整理"),
    .kind = QStringLiteral("待取"),
    .number = {.timing = NumberTiming::Continuation,
               .continues = {.kind = QStringLiteral("预收"),
                             .openOnly = true,
                             .letter = QStringLiteral("H"),
                             .notFound = QStringLiteral("查无此预收款单,是否继续？"),
                             .name = QStringLiteral("预收款单")},
               .headerAtContinuation = true,
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请重新输入")},
    .customer = {.box = false, .walkInName = false},
    .lines = {.itemNo = true, .prices = false, .memberPrices = false},
    .payment = {.money = {.paidNow = PaidNow::AsTyped}, .collect = false},
    .staff = {.staff = true,
              .staffOnly = {QStringLiteral("out_s_handle_No"), QStringLiteral("out_s_XP_No"),
                            QStringLiteral("out_s_KP_No")},
              .readyTime = false},
    .receipt = {.templateNo = 8, .memoList = false},
};

TGetHandleForm::TGetHandleForm(QWidget *parent) : TBillFrame(rules, parent)
{
    GroupBox1 = new PrepaidOrderGroup(db(), RzEdit1, RzEdit2,
                                      {QStringLiteral("预收单号"), QStringLiteral("取送时间"), QStringLiteral("本单预付金额")},
                                      TabSheet1);
    OrderNoBox = GroupBox1->OrderNoBox;
    Label15 = GroupBox1->Label15;
    ADOQuery3 = GroupBox1->ADOQuery3;
    auto *page = static_cast<QVBoxLayout *>(TabSheet1->layout());
    page->insertWidget(0, GroupBox1);

    // The sorting bill: its number, the sorting time, the staff and the memo.
    GroupBox2 = new QGroupBox(QStringLiteral("整理后信息"), TabSheet1);
    auto *group = new QVBoxLayout(GroupBox2);
    group->setContentsMargins(2, 2, 2, 2);
    page->insertWidget(page->indexOf(Panel2), GroupBox2);
    group->addWidget(Panel2);
    for (QWidget *field : {static_cast<QWidget *>(DBEdit5), static_cast<QWidget *>(DBEdit2),
                           static_cast<QWidget *>(DBEdit9)})
        showHeaderField(field, false);
    setPaidShown(false);
    setHeaderCaption(DBEdit1, QStringLiteral("待取单号"));
    placeHeaderField(DBEdit10, QStringLiteral("整理时间"), 0, 2);
    DBEdit10->setEnabled(false);
    // The list price is shown for information; the work is priced at the pick-up.
    DBGrid1->setColumnVisible(ColListPrice, true);
    // The sorter reads the line numbers off the grid: its caption whole.
    DBGrid1->column(1).width = DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(DBGrid1->column(1).caption) + 16;
    DBGrid1->setColumnWidth(1, DBGrid1->column(1).width);
    continueIn(OrderNoBox);
}

void TGetHandleForm::FormShow()
{
    TBillFrame::FormShow();
    if (!m_preset)
        return;
    OrderNoBox->setText(*m_preset);
    m_preset.reset();
    OrderNoBox->setFocus();
    OrderNoBox->end(false);
}

void TGetHandleForm::newBillDefaults()
{
    GroupBox1->clear();
}

void TGetHandleForm::continuedFound(const Dataset &order)
{
    const QString orderNo = order.asString(QStringLiteral("out_s_no"));
    const QString custNo = order.asString(QStringLiteral("out_s_cust_no"));
    GroupBox1->showOrder(orderNo);
    showContinuedCustomer(custNo, Label15);
    setHeader(QStringLiteral("out_s_readytime"), order.value(QStringLiteral("out_s_readytime")));
    setHeader(QStringLiteral("out_s_cust_no"), custNo);
    setHeader(QStringLiteral("out_s_paid"), QVariant::fromValue(order.asMoney(QStringLiteral("out_s_prepaid"))));
    // The prints' number is counted at the sorting; without prints the staff come next.
    if (!PrepaidOrderGroup::appendWork(*this, orderNo))
        RzDBButtonEdit2->setFocus();
}

void TGetHandleForm::beforeWrite()
{
    const QString orderNo = ADOQuery1->asString(QStringLiteral("out_s_prepaid_no"));
    const QString billNo = ADOQuery1->asString(QStringLiteral("out_s_no"));
    // The order's row first: a pick-up or a sorting saved at another counter
    // since the order was found waits for this one here, or this one for it,
    // and the test after it sees what the other committed.
    const int stamped = db().exec(QStringLiteral(" update out_stock set HandleTime = ? where out_s_no = ? "
                                                 " and out_s_type = '预收' and %1 ")
                                      .arg(OutStockSql::liveFilter()),
                                  {ADOQuery1->value(QStringLiteral("HandleTime")), orderNo});
    if (stamped == 0 || OutStockSql::prepaidOrderContinued(db(), orderNo, billNo))
        throw SaveRefused(QStringLiteral("该预收款单已经整理或取件！"));
}

QString TGetHandleForm::refusal()
{
    // The lines are what the customer collects: a sorting without them would
    // close the order with nothing to hand over (Enter in the memo saves at once).
    if (ADOQuery2->isEmpty())
        return QStringLiteral("整理单没有商品明细，请先输入整理的商品！");
    return {};
}

void TGetHandleForm::receiptObjects()
{
    receiptBalance();
}

bool TGetHandleForm::enterIn(QWidget *field)
{
    if (field == OrderNoBox) {
        // The order found: the focus stays where the bill put it.
        if (ADOQuery2->state() == Dataset::State::Insert)
            DBGrid1->setFocus();
        else
            RzDBButtonEdit2->setFocus();
        return true;
    }
    if (field != RzDBButtonEdit5)
        return false;
    DBEdit4->setFocus();   // the last staff box leads to the memo, not to a new line
    return true;
}
