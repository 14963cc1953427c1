#include "CustomerHistory.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "FreeReport.h"
#include "ReportControls.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "core/ReceiptPrinter.h"
#include "platform/db/DbError.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

TCustomerHistoryForm *CustomerHistoryForm = nullptr;

namespace {
// A prepaid order settled becomes "预收已取": it is the same bill, listed on
// its day whether or not it was settled since.
const QStringList accountKinds{QStringLiteral("正常"), QStringLiteral("预收"), QStringLiteral("预收已取"),
                               QStringLiteral("冲片"), QStringLiteral("冲片取件"), QStringLiteral("取件"),
                               QStringLiteral("收款"), QStringLiteral("签单结帐")};
const QStringList billKinds{QStringLiteral("正常"), QStringLiteral("冲片"), QStringLiteral("冲片取件"),
                            QStringLiteral("取件"), QStringLiteral("赠送"), QStringLiteral("签单结帐")};

// The customer's live bills of the period, of the kinds given (none given: every kind).
QString periodBills(QVariantList &params, const QString &customer, const CustomerHistory::Period &p,
                    const QStringList &kinds = {})
{
    params << customer << p.start() << p.end();
    const QString bills = QStringLiteral("o.out_s_cust_no = ? and o.%1 and o.out_s_time >= ? and o.out_s_time < ?")
                              .arg(OutStockSql::liveFilter());
    if (kinds.isEmpty())
        return bills;
    QStringList marks;
    for (const QString &k : kinds) {
        params << k;
        marks << QStringLiteral("?");
    }
    return bills + QStringLiteral(" and o.out_s_type in (%1)").arg(marks.join(QLatin1Char(',')));
}

QString moneyText(const QVariant &v) { return v.isNull() ? QString() : Money::fromVariant(v).toString(2); }
}

bool CustomerHistory::openingBalance(Connection &db, const QString &customer, Money *opening)
{
    Dataset found(&db);
    found.open(QStringLiteral("select cust_accounts_st from customer_master where cust_no = ?"), {customer});
    if (found.isEmpty())
        return false;
    *opening = found.asMoney(QStringLiteral("cust_accounts_st"));
    return true;
}

QVariant CustomerHistory::owedBefore(Connection &db, const QString &customer, const Period &period)
{
    return db.scalar(QStringLiteral("select sum(out_s_unpaid) from out_stock where out_s_cust_no = ? and %1 "
                                    "and out_s_time < ?")
                         .arg(OutStockSql::liveFilter()),
                     {customer, period.start()});
}

CustomerHistory::Sums CustomerHistory::periodSums(Connection &db, const QString &customer, const Period &period)
{
    Dataset sums(&db);
    sums.open(QStringLiteral("select sum(out_s_amount) as consumed, sum(out_s_thispaid) as paid, "
                             "sum(out_s_unpaid) as owed, sum(%2) as used, sum(coalesce(out_s_freepaid, 0)) as waived "
                             "from out_stock where out_s_cust_no = ? and %1 and out_s_time >= ? and out_s_time < ?")
                  .arg(OutStockSql::liveFilter(), OutStockSql::depositUsedExpression()),
              {customer, period.start(), period.end()});
    return {sums.value(QStringLiteral("consumed")), sums.value(QStringLiteral("paid")), sums.value(QStringLiteral("owed")),
            sums.value(QStringLiteral("used")), sums.value(QStringLiteral("waived"))};
}

void CustomerHistory::openAccount(Dataset &rows, const QString &customer, const Period &period)
{
    // The select's columns, and the shown row's: the first eight shown are
    // the bill's own, the running sums follow.
    enum Read { Customer, Name, Phone, Time, No, Amount, ThisPaid, Unpaid, Used, Kind, BillOwed };
    enum Sum { Consumed = Kind, Paid, Owed, Width };
    // A row's 欠收 is the bill's own, as its receipt says, and beside it the
    // deposit it used: the two are what the bill put on the account, which
    // the running debt sums, so that it ends at the balance.
    static const QString sql = QStringLiteral("select o.out_s_cust_no, c.cust_name, c.cust_phone, o.out_s_time, o.out_s_no, "
                                              "o.out_s_amount, o.out_s_thispaid, o.out_s_unpaid, %3, o.out_s_type, %2 "
                                              "from out_stock o "
                                              "left join customer_master c on c.cust_no = o.out_s_cust_no "
                                              "where o.out_s_cust_no = ? and o.%1 and o.out_s_time >= ? and o.out_s_time < ? "
                                              "order by o.out_s_time, o.out_s_no")
                                   .arg(OutStockSql::liveFilter(), OutStockSql::owedExpression(QStringLiteral("o.")),
                                        OutStockSql::depositUsedExpression(QStringLiteral("o.")));
    // Bills of one time share their running sums, which include them all: the
    // rows of a time get theirs once the time's last bill is read, in the
    // cells after the bill's own (its kind, read first, is not shown). The
    // times are compared as the engine gives them: one time is always stored
    // in one form, and the grid shows either form alike.
    RowTable shown = Dataset::rowsOf(*rows.connection(), sql, {customer, period.start(), period.end()},
                                     int(Width) - int(BillOwed) - 1);
    std::vector<bool> listed(size_t(shown.size()));
    Money consumed, paid, owed;
    QVariant time;
    qsizetype timeStart = 0;
    const auto closeTime = [&](qsizetype end) {
        for (qsizetype r = timeStart; r < end; ++r) {
            const RowTable::Row row = shown[r];
            row[Consumed] = QVariant::fromValue(consumed);
            row[Paid] = QVariant::fromValue(paid);
            row[Owed] = QVariant::fromValue(owed);
        }
        timeStart = end;
    };
    for (qsizetype r = 0; r < shown.size(); ++r) {
        const RowTable::Row bill = shown[r];
        if (bill[Time] != time) {
            closeTime(r);
            time = bill[Time];
        }
        const Money amount = Dataset::toMoney(bill[Amount]), thisPaid = Dataset::toMoney(bill[ThisPaid]),
                    unpaid = Dataset::toMoney(bill[Unpaid]);
        consumed += amount;
        paid += thisPaid;
        owed += unpaid;
        listed[size_t(r)] = accountKinds.contains(bill[Kind].toString().trimmed());
        bill[Amount] = QVariant::fromValue(amount);
        bill[ThisPaid] = QVariant::fromValue(thisPaid);
        bill[Unpaid] = QVariant::fromValue(Dataset::toMoney(bill[BillOwed]));
        bill[Used] = QVariant::fromValue(Dataset::toMoney(bill[Used]));
    }
    closeTime(shown.size());
    shown.removeRowsIf([&listed](qsizetype r) { return !listed[size_t(r)]; });
    const QMetaType text = QMetaType::fromType<QString>(), money = QMetaType::fromType<Money>();
    rows.load({QStringLiteral("cust_no"), QStringLiteral("cust_name"), QStringLiteral("cust_phone"),
               QStringLiteral("cust_costtime"), QStringLiteral("out_s_no"), QStringLiteral("cust_cost"),
               QStringLiteral("out_s_thispaid"), QStringLiteral("out_s_unpaid"), QStringLiteral("DepositUsed"),
               QStringLiteral("cust_amount"), QStringLiteral("cust_pamount"), QStringLiteral("cust_unamount")},
              {text, text, text, QMetaType::fromType<QDateTime>(), text, money, money, money, money, money, money, money},
              std::move(shown));
}

SqlQuery CustomerHistory::billLines(const QString &customer, const Period &period)
{
    QVariantList params;
    const QString where = periodBills(params, customer, period, billKinds);
    return {QStringLiteral("select o.*, i.out_s_num, i.out_s_price, i.out_s_discount, i.out_s_amount as xj, i.Score, "
                           "i.out_s_good_no, c.cust_name as CustomerName, c.cust_club_name, e.empl_name as EmployeeName, "
                           "g.good_brand as GoodsBrand, g.good_special as GoodsSpecial from out_stock o "
                           "left join out_stock_item i on i.out_s_no = o.out_s_no "
                           "left join customer_master c on c.cust_no = o.out_s_cust_no "
                           "left join employee_master e on e.empl_no = o.out_s_handle_No "
                           "left join good_master g on g.good_no = i.out_s_good_no "
                           "where %1 order by o.out_s_time, o.out_s_no, %2")
                .arg(where, OutStockSql::lineOrder(QStringLiteral("i."))),
            params};
}

SqlQuery CustomerHistory::statementLines(const QString &customer, const Period &period)
{
    // Every bill the statement's sums count, so that its rows add up to
    // them: a deposit, a top-up or a credit changes what the customer owes
    // as much as a sale does. A sorting bill counts for nothing and waits
    // for its pick-up, which is the bill the customer is given. A row's 欠收
    // is the bill's own, as its receipt says; with the deposit it used
    // (DepositUsed) it is what the bill put on the account.
    QVariantList params;
    const QString where = periodBills(params, customer, period) + QStringLiteral(" and o.out_s_type <> ?");
    params << QStringLiteral("待取");
    return {QStringLiteral("select o.out_s_no, o.Out_s_type, o.out_s_memo, o.out_s_prepaid_no, o.out_s_time, "
                           "o.out_s_empl_no, o.out_s_readytime, o.out_s_cust_no, c.cust_name as CustomerName, "
                           "o.out_s_amount, o.out_s_prepaid, o.out_s_paid, o.out_s_addpaid, o.out_s_thispaid, "
                           "%3 as out_s_unpaid, %4 as DepositUsed, i.out_s_good_no, g.good_Name, g.good_special, "
                           "i.out_s_num, "
                           "i.out_s_price, i.out_s_amount, i.Score from out_stock o "
                           "left join out_stock_item i on i.out_s_no = o.out_s_no "
                           "left join customer_master c on c.cust_no = o.out_s_cust_no "
                           "left join good_master g on g.good_no = i.out_s_good_no "
                           "where %1 order by o.out_s_time, o.out_s_no, %2")
                .arg(where, OutStockSql::lineOrder(QStringLiteral("i.")),
                     OutStockSql::owedExpression(QStringLiteral("o.")),
                     OutStockSql::depositUsedExpression(QStringLiteral("o."))),
            params};
}

TCustomerHistoryForm::TCustomerHistoryForm(QWidget *parent) : ListForm(true, parent)
{
    setWindowTitle(QStringLiteral("消费历史"));
    ADOQuery1 = listQuery();
    dxDBGrid2 = listGrid();
    ADOQuery2 = detailQuery();
    dxDBGrid1 = detailGrid();
    SpeedButton1 = addToolButton(QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    SpeedButton3 = addToolButton(QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    SpeedButton2 = addToolButton(QStringLiteral("打印"), QStyle::SP_FileDialogDetailedView);

    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    Edit4 = new QLineEdit;
    Edit1->setFixedWidth(130);
    for (QLineEdit *e : {Edit2, Edit3, Edit4}) {
        e->setFixedWidth(110);
        e->setEnabled(false);
        e->setAlignment(Qt::AlignRight);
    }
    DateTimePicker1 = ReportControls::datePicker();
    DateTimePicker2 = ReportControls::datePicker();
    // What the operator types above, the two amounts it finds below: in one
    // row the bar is wider than an 800-pixel screen.
    addFilter(0, 0, QStringLiteral("客户编号"), Edit1);
    addFilter(0, 1, QStringLiteral("时间段"), DateTimePicker1);
    addFilter(0, 2, QStringLiteral("至"), DateTimePicker2);
    addFilter(1, 0, QStringLiteral("客户期初"), Edit2);
    addFilter(1, 1, QStringLiteral("上期累欠"), Edit3);
    packFilters();

    // The two grids under their group captions, one above the other.
    auto *account = new QGroupBox(QStringLiteral("客户本期累计消费"));
    auto *accountLayout = new QVBoxLayout(account);
    accountLayout->addWidget(dxDBGrid2);
    auto *billsBox = new QGroupBox(QStringLiteral("业务单据"));
    auto *billsLayout = new QVBoxLayout(billsBox);
    billsLayout->addWidget(dxDBGrid1);
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(account);
    split->addWidget(billsBox);
    listArea()->hide();
    layout()->addWidget(split);
    auto *panel2 = new QHBoxLayout;
    panel2->addWidget(new QLabel(QStringLiteral("合计欠收")));
    panel2->addWidget(Edit4);
    panel2->addWidget(new QLabel(QStringLiteral("合计欠收 ＝ 客户期初 ＋上期累欠＋本期消费累欠")));
    panel2->addStretch();
    static_cast<QVBoxLayout *>(layout())->addLayout(panel2);
    StatusBar1 = new QStatusBar;
    StatusBar1->setSizeGripEnabled(false);
    layout()->addWidget(StatusBar1);

    setColumns(dxDBGrid2, {{"cust_no", "客户编码", 90},          {"cust_name", "客户名称", 100},
                           {"cust_phone", "客户电话", 100},      {"out_s_no", "单号", 150},
                           {"cust_costtime", "消费时间", 140, "yyyy-MM-dd HH:mm:ss"},
                           {"cust_cost", "消费金额", 90, "0.00"}, {"out_s_thispaid", "实际收款", 90, "0.00"},
                           {"out_s_unpaid", "欠收", 90, "0.00"},  {"DepositUsed", "已用预收", 90, "0.00"},
                           {"cust_amount", "累计金额", 90, "0.00"},
                           {"cust_pamount", "已收累计", 90, "0.00"}, {"cust_unamount", "欠收累计", 90, "0.00"}});
    setColumns(dxDBGrid1, {{"out_s_no", "业务单号", 150},         {"out_s_cust_no", "客户卡号", 90},
                           {"CustomerName", "客户姓名", 90},     {"out_s_prepaid_no", "预收单号", 120},
                           {"out_s_empl_no", "操作员编号", 80},  {"out_s_good_no", "服务编码", 80},
                           {"GoodsSpecial", "规格", 90},          {"out_s_num", "数量", 70, "0.####", Summary::Sum},
                           {"out_s_price", "售价", 70, "0.00"},   {"xj", "小计", 80, "0.00", Summary::Sum},
                           {"out_s_time", "业务时间", 140, "yyyy-MM-dd HH:mm:ss"},
                           {"out_s_type", "单据类型", 70},        {"Position", "站点", 70}});
    dxDBGrid1->setColumnVisible(QStringLiteral("out_s_prepaid_no"), false);
    dxDBGrid1->column(QStringLiteral("out_s_num"))->footerFormat = QStringLiteral("0.###");
    dxDBGrid1->columnsChanged();
    for (DataGrid *g : {dxDBGrid1, dxDBGrid2}) {
        g->setGroupPanelVisible(true);
        g->setFooterVisible(true);
    }
    resize(1000, 640);
    setWindowState(Qt::WindowMaximized);

    connect(SpeedButton1, &QToolButton::clicked, this, &TCustomerHistoryForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TCustomerHistoryForm::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TCustomerHistoryForm::SpeedButton3Click);
    FormCreate();
}

void TCustomerHistoryForm::FormCreate()
{
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(today.addDays(-7));
    DateTimePicker2->setDate(today);
}

void TCustomerHistoryForm::FormShow()
{
    StatusBar1->showMessage(QStringLiteral("操作员：") + DataModule1->LoginNo);
}

QString TCustomerHistoryForm::customer() const
{
    return Edit1->text().trimmed();
}

CustomerHistory::Period TCustomerHistoryForm::period() const
{
    return {DateTimePicker1->date(), DateTimePicker2->date()};
}

void TCustomerHistoryForm::SpeedButton1Click()
{
    query();
}

bool TCustomerHistoryForm::query()
{
    const QString c = customer();
    if (c.isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入客户编号。"));
        Edit1->setFocus();
        return false;
    }
    try {
        Connection &db = DataModule1->db();
        Money opening;
        if (!CustomerHistory::openingBalance(db, c, &opening)) {
            Dialogs::showMessage(QStringLiteral("不存在该客户编号，请确认"));
            return false;
        }
        const CustomerHistory::Period p = period();
        const QVariant before = CustomerHistory::owedBefore(db, c, p);
        const CustomerHistory::Sums sums = CustomerHistory::periodSums(db, c, p);
        CustomerHistory::openAccount(*ADOQuery1, c, p);
        ADOQuery1->last();
        const SqlQuery lines = CustomerHistory::billLines(c, p);
        openDetail(lines.sql, lines.params);
        Edit2->setText(opening.toString(2));
        Edit3->setText(before.isNull() ? QStringLiteral("0") : Money::fromVariant(before).toString(2));
        // The debt of every live bill of the period, listed or not: a credit
        // after the last listed bill is part of what the customer owes.
        const Money total = opening + Money::fromVariant(before) + Money::fromVariant(sums.owed);
        Edit4->setText(total.toString(2));
        m_queriedCustomer = c;
        m_queriedPeriod = p;
        return true;
    } catch (const std::exception &e) {
        showError(errorText(e));
        return false;
    }
}

void TCustomerHistoryForm::SpeedButton2Click()
{
    const CustomerHistory::Period p = period();
    if ((customer() != m_queriedCustomer || p.first != m_queriedPeriod.first || p.last != m_queriedPeriod.last)
        && !query())
        return;
    Report *report = FreeReport::load(QStringLiteral("CustomerHistoryReport.frf"));
    if (!report)
        return;
    try {
        const QString c = customer();
        Connection &db = DataModule1->db();
        const SqlQuery lines = CustomerHistory::statementLines(c, p);
        DataModule1->OpenQuery(lines.sql, DataModule1->receiptPrinter().ADOQuery1, lines.params);
        // The code as the shop keeps it, however the clerk typed it.
        Dataset found(&db);
        found.open(QStringLiteral("select cust_no, cust_name from customer_master where cust_no = ?"), {c});
        const CustomerHistory::Sums sums = CustomerHistory::periodSums(db, c, p);
        const auto set = [report](const char *memo, const QString &text) {
            report->content().setText(0, QString::fromLatin1(memo), text);
        };
        set("KaHao", found.isEmpty() ? c : found.asString(QStringLiteral("cust_no")));
        set("MCH", found.isEmpty() ? QString() : found.asString(QStringLiteral("cust_name")));
        set("BQSJ", p.first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("-->>")
                        + p.last.toString(QStringLiteral("yyyy-MM-dd")));
        // Printed beside the other amounts, in their form.
        Money before;
        set("SQQK", Money::tryParse(Edit3->text(), &before) ? before.toString(2) : Edit3->text());
        // The opening balance is part of 合计欠收 as the window adds it, so
        // the paper shows it wherever it has one; most customers have none.
        Money opening;
        const bool hasOpening = Money::tryParse(Edit2->text(), &opening) && !opening.isZero();
        set("KHQC", hasOpening ? opening.toString(2) : QString());
        for (const char *memo : {"KHQC", "KHQCCaption"})
            report->content().setVisible(0, QString::fromLatin1(memo), hasOpening);
        set("BQZE", moneyText(sums.consumed));
        set("BQSK", moneyText(sums.paid));
        set("BQYH", moneyText(sums.waived));
        set("BQQK", moneyText(sums.owed));
        // The rows' 欠收 and the deposits they used make up the period's 欠收.
        set("GDQK", sums.owed.isNull() ? QString()
                                       : (Money::fromVariant(sums.owed) - Money::fromVariant(sums.depositUsed)).toString(2));
        set("BQYY", moneyText(sums.depositUsed));
        set("QMQK", Edit4->text());
        report->showReport(this);
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

void TCustomerHistoryForm::SpeedButton3Click()
{
    DataModule1->ExportGrid(dxDBGrid1);
    DataModule1->ExportGrid(dxDBGrid2);
}
