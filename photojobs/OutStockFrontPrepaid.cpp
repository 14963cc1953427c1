/*
 * Takes in films against a deposit: the clerk enters the rolls, a print code and a choice on each
 * requirements tab, and the order's deposit and memo are worked out from them. The rolls live in
 * the cached dataset RollItems; Enter on a quantity and leaving the grid lead to deposit(), which
 * settles the open row, counts the rolls, sets the deposit and calls memo(). A changed print code
 * or requirement calls memo() alone. For a new order the save first finishes the rolls in
 * finishOwnEntry(), and writeBody() then stores them under the bill's number. Most steps do
 * nothing unless headerIsNew(), so a stored order's deposit and memo are not worked out again.
 */
#include "OutStockFrontPrepaid.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "PrepaidItemSql.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "counter/BillFrameGrid.h"
#include "masterdata/LookupDialogs.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TOutStockFrontPrepaid_FM *OutStockFrontPrepaid_FM = nullptr;

const BillRules TOutStockFrontPrepaid_FM::rules{
    .caption = QStringLiteral("预收业务"),
    .page = QStringLiteral("预收管理"),
    .kind = QStringLiteral("预收"),
    .profile = BookingProfile::MoneyIn,
    .number = {.timing = NumberTiming::BySetting,
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请重新输入")},
    .customer = {.scoreCards = true, .cardPassword = true, .giftRemind = true},
    .lines = {.grid = false, .memberPrices = false},
    // The deposit is this payment: the cash dialog asks for it and the save
    // stores it as paid now.
    .payment = {.money = {.paidNow = PaidNow::AsTyped}, .field = QStringLiteral("out_s_prepaid")},
    .staff = {.handleTime = false, .preset = 1, .presetsAtEachClick = false},
    .receipt = {.templateNo = 2},
};

namespace {
// Rolls are counted whole, halves to the even neighbour.
double wholeRolls(double num)
{
    // In the default rounding mode 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2, so a line of half a
    // roll counts as none.
    return std::nearbyint(num);
}
}

TOutStockFrontPrepaid_FM::TOutStockFrontPrepaid_FM(QWidget *parent) : TBillFrame(rules, parent)
{
    // The order carries its deposit; what it will cost is known at the pick-up.
    for (QWidget *unused : {static_cast<QWidget *>(DBEdit8), static_cast<QWidget *>(DBEdit6),
                            static_cast<QWidget *>(DBEdit10)})
        showHeaderField(unused, false);
    // The frame's box is bound to the deposit field, so it shows what deposit() works out and the
    // clerk can type another figure over it.
    DBEdit9->bind(ADOQuery1, QStringLiteral("out_s_prepaid"));
    DBEdit9->setEnabled(true);
    setHeaderCaption(DBEdit9, QStringLiteral("本单预收金额"));

    RollItems = new Dataset(&db(), this);
    // Edits stay in memory: the rows reach the table through PrepaidItemSql::replace() in
    // writeBody(), not by posting them here.
    RollItems->setCachedUpdates(true);
    RollItems->setFieldType(QStringLiteral("Num"), QMetaType::fromType<double>());
    const QMetaType text = QMetaType::fromType<QString>();
    // The code is read from the row asked for, not from the current record, as the grid draws rows
    // other than the current one. A code not among the loaded goods leaves the cell blank.
    RollItems->addCalculatedField(QStringLiteral("good_name"), text, [this](const Dataset &d, int row) {
        const Goods *g = goodsOf(d.valueAt(row, d.fieldIndex(QStringLiteral("GoodsNo"))).toString());
        return g ? QVariant(g->name) : QVariant();
    });
    RollItems->addCalculatedField(QStringLiteral("goodspecial"), text, [this](const Dataset &d, int row) {
        const Goods *g = goodsOf(d.valueAt(row, d.fieldIndex(QStringLiteral("GoodsNo"))).toString());
        return g ? QVariant(g->special) : QVariant();
    });
    // m_rollTouched tells a row just appended from one somebody has begun to fill. A new record
    // clears it and the first value set while inserting raises it; settleRolls() reads it to
    // decide between dropping the row and posting it.
    connect(RollItems, &Dataset::newRecord, this, [this] { m_rollTouched = false; });
    connect(RollItems, &Dataset::valueChanged, this, [this] {
        if (RollItems->state() == Dataset::State::Insert)
            m_rollTouched = true;
    });

    // The order matters: buildRequirements() puts its tabs into the RzPageControl1 made here, and
    // orderTabs() walks the groups those tabs hold.
    buildOrderGroups();
    try {
        buildRequirements();
    } catch (const DbError &e) {
        // A failed read does not keep the window from opening; the tabs not made are missing from
        // the page and from the memo.
        Dialogs::applicationError(e.message());
    }
    orderTabs();

    connect(RzButtonEdit1, &QLineEdit::textChanged, this, &TOutStockFrontPrepaid_FM::RzButtonEdit1Change);
    connect(RzButtonEdit1, &DBButtonEdit::buttonClicked, this, &TOutStockFrontPrepaid_FM::RzButtonEdit1ButtonClick);
    // The signal comes from the whole application, hence the tests. One of the two widgets is null
    // when the focus leaves the program or returns to it, and that does not count as leaving the
    // grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        // Leaving the grid for another box of this window; a message box
        // shown over it leaves nothing.
        if (from && to && RollGrid->owns(from) && !RollGrid->owns(to) && isAncestorOf(to))
            DBGrid1Exit();
    });
}

void TOutStockFrontPrepaid_FM::buildOrderGroups()
{
    // The cast is unchecked: Panel2 must have a grid layout, and TabSheet1 below a vertical box.
    auto *panel = static_cast<QGridLayout *>(Panel2->layout());
    auto *groups = new QWidget(Panel2);
    auto *row = new QHBoxLayout(groups);
    row->setContentsMargins(0, 4, 0, 0);

    GroupBox1 = new QGroupBox(QStringLiteral("收卷信息"), groups);
    auto *rolls = new QVBoxLayout(GroupBox1);
    RollGrid = new DBGrid(GroupBox1);
    RollGrid->setDataset(RollItems);
    // RollGoodsNo, RollName, RollSpecial and RollNum address the columns by their place in this
    // table, so a column moved or inserted here must be matched in those constants.
    const struct { const char *field, *caption; int width; bool visible; const char *format; } columns[] = {
        {"Out_s_no", "单据号", 0, false, ""},       {"ItemNo", "序号", 0, false, ""},
        {"GoodsNo", "商品编号", 80, true, ""},     {"good_name", "商品名称", 150, true, ""},
        {"goodspecial", "规格型号", 90, true, ""}, {"Num", "数量", 60, true, "0.###"},
        {"Type", "类型", 0, false, ""},
    };
    for (const auto &c : columns) {
        DataGridColumn &column = RollGrid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width);
        column.displayFormat = QLatin1String(c.format);
    }
    // The index serves both the grid and the table, which holds as long as the grid had no columns
    // of its own before the loop above.
    for (int c = 0; c < RollGrid->columnCount(); ++c)
        RollGrid->setColumnVisible(c, columns[c].visible);
    RollGrid->setColumnReadOnly(RollName, true);
    RollGrid->setColumnReadOnly(RollSpecial, true);
    // The group has half the page: the name takes what the other columns
    // leave, so the number of rolls is never pushed out of sight.
    RollGrid->horizontalHeader()->setSectionResizeMode(RollName, QHeaderView::Stretch);
    rolls->addWidget(RollGrid);
    row->addWidget(GroupBox1, 1);

    auto *right = new QVBoxLayout;
    GroupBox2 = new QGroupBox(QStringLiteral("冲洗照片"), groups);
    auto *print = new QHBoxLayout(GroupBox2);
    RzButtonEdit1 = new DBButtonEdit(GroupBox2);
    // Edit2 is more than a display: memo() takes the print goods' text from it, so it has to be
    // filled before the memo is built.
    Edit2 = new QLineEdit(GroupBox2);
    Edit2->setReadOnly(true);
    Edit2->setFocusPolicy(Qt::NoFocus);
    auto *printLabel = new QLabel(QStringLiteral("冲洗编号"), GroupBox2);
    printLabel->setBuddy(RzButtonEdit1);
    print->addWidget(printLabel);
    print->addWidget(RzButtonEdit1, 1);
    print->addWidget(Edit2, 2);
    right->addWidget(GroupBox2);
    GroupBox3 = new QGroupBox(QStringLiteral("其他要求"), groups);
    auto *requirements = new QVBoxLayout(GroupBox3);
    RzPageControl1 = new QTabWidget(GroupBox3);
    requirements->addWidget(RzPageControl1);
    right->addWidget(GroupBox3, 1);
    row->addLayout(right, 1);

    panel->addWidget(groups, 5, 0, 1, panel->columnCount());
    panel->setRowStretch(5, 1);
    // The groups take the page's height; the frame's empty line area keeps none.
    static_cast<QVBoxLayout *>(TabSheet1->layout())->setStretchFactor(Panel2, 100);
}

void TOutStockFrontPrepaid_FM::orderTabs()
{
    // The order of an intake: rolls, print code, the requirements tab by
    // tab, the deposit, the memo.
    QWidgetList chain{DBEdit3, RollGrid, RzButtonEdit1, RzPageControl1->tabBar()};
    // With no requirements loaded this adds nothing, and the chain runs from the tab bar straight
    // to the deposit.
    for (RadioGroup *group : std::as_const(RequireGroups))
        for (QRadioButton *choice : group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
            chain << choice;
    chain << DBEdit9 << DBEdit4;
    // setTabOrder() links two widgets at a time, so the pairs are set from the front to the back;
    // in another order a later call could break a link made before.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TOutStockFrontPrepaid_FM::buildRequirements()
{
    // Made once: the requirements a shop offers change seldom, and a change
    // shows at the next start.
    Dataset types(&db());
    types.open(QStringLiteral(" select distinct [type] from Require order by [type] "));
    for (types.first(); !types.eof(); types.next()) {
        const QString type = types.asString(QStringLiteral("type"));
        Dataset choices(&db());
        // Each type gets its own query, so the choices stand in the order of Rorder while the tabs
        // follow the sorted type names.
        choices.open(QStringLiteral(" select Content from Require where [type] = ? order by Rorder "), {type});
        QStringList contents;
        for (choices.first(); !choices.eof(); choices.next())
            contents << choices.asString(QStringLiteral("Content"));
        auto *group = new RadioGroup(QString(), contents, RzPageControl1, 4);
        group->setFlat(true);
        // The first choice is set beforehand, so the memo has an answer for a tab the clerk never
        // opens.
        group->setItemIndex(0);
        connect(group, &RadioGroup::clicked, this, &TOutStockFrontPrepaid_FM::RzRadioGroup1Click);
        RzPageControl1->addTab(group, type);
        RequireGroups << group;
    }
    if (RzPageControl1->count() > 0)
        RzPageControl1->setCurrentIndex(0);
}

// --- New ---

void TOutStockFrontPrepaid_FM::newBillDefaults()
{
    // The order starts at 1; the pick-up in OutStockFrontCheck.cpp sets the same field to 2 when
    // it is saved.
    setHeader(QStringLiteral("Sended"), 1);
    // setText() sends no textChanged when the text stays the same, as after an order that kept the
    // default print code. Without the direct call Edit2 would not be looked up again for the new
    // order.
    if (RzButtonEdit1->text() == DataModule1->DefaultCXGG)
        RzButtonEdit1Change();
    else
        RzButtonEdit1->setText(DataModule1->DefaultCXGG);
    // The condition matches no row, so the query brings the columns of PrepaidItem and an empty
    // list.
    RollItems->open(QStringLiteral("select * from PrepaidItem where 1 = 0"));
    RollItems->append();
    RollItems->setValue(QStringLiteral("GoodsNo"), DataModule1->DefaultJJ);
    RollItems->setValue(QStringLiteral("Num"), 1.0);
    // Posted at once, the default row is no longer an insert that settleRolls() could drop.
    RollItems->post();
    // This must come last: the memo written with the print code above still used the roll count of
    // the order before, and deposit() counts the new row and writes the memo again.
    deposit();
}

// --- rolls, print goods, requirements ---

void TOutStockFrontPrepaid_FM::DBGrid1KeyPress()
{
    // The text in the open cell editor is not yet in the dataset; without this the checks below
    // would read the old value.
    RollGrid->commitEditor();
    if (!headerIsNew() || RollItems->recNo() < 0)
        return;
    const int column = RollGrid->SelectedIndex();
    if (column == RollGoodsNo) {
        const QString code = RollItems->asString(QStringLiteral("GoodsNo"));
        try {
            // The table is asked, not the loaded goods, so goods added since they were loaded are
            // accepted.
            if (db().scalar(QStringLiteral(" select count(*) from good_master where good_no = ? "), {code}).toInt() == 0) {
                Dialogs::showMessage(BillFrameGrid::UnknownGoods);
                RollGrid->setSelectedIndex(RollGoodsNo);
                return;
            }
            // The goods exist but are not among those loaded: they are read again so that the
            // calculated name and specification can appear.
            if (!goodsOf(code))
                refreshGoods();
        } catch (const DbError &e) {
            Dialogs::applicationError(e.message());
            return;
        }
        // The jump passes over the name and the specification, which are read-only.
        RollGrid->setSelectedIndex(RollNum);
        return;
    }
    if (column < RollNum) {
        RollGrid->setSelectedIndex(column + 1);
        return;
    }
    rollQuantityEntered();
}

void TOutStockFrontPrepaid_FM::rollQuantityEntered()
{
    // An empty number is refused here, while a zero passes and adds nothing to the deposit.
    if (RollItems->isNull(QStringLiteral("Num"))) {
        Dialogs::showMessage(QStringLiteral("请输入商品数量！"));
        RollGrid->setSelectedIndex(RollNum);
        return;
    }
    // On a refusal the number has been emptied, so the cursor stays on it and no new row is
    // opened.
    if (!depositOrTakeBack()) {
        RollGrid->setSelectedIndex(RollNum);
        return;
    }
    // The new row is untouched until something is typed into it; if the clerk leaves it so, the
    // next settleRolls() removes it.
    RollItems->append();
    RollGrid->setFocus();
    RollGrid->setSelectedIndex(RollGoodsNo);
}

void TOutStockFrontPrepaid_FM::DBGrid1Exit()
{
    RollGrid->commitEditor();
    // The result is not needed, as the focus has already gone to another box; a refused number is
    // left empty in its row.
    depositOrTakeBack();
}

void TOutStockFrontPrepaid_FM::settleRolls()
{
    // An appended row nobody filled is cancelled; a row with something in it, or a stored one
    // being changed, is posted. The callers then count and walk rows without one still open.
    if (RollItems->state() == Dataset::State::Insert && !m_rollTouched)
        RollItems->cancel();
    else if (RollItems->isEditing())
        RollItems->post();
}

bool TOutStockFrontPrepaid_FM::depositOrTakeBack()
{
    try {
        deposit();
        return true;
    } catch (const std::out_of_range &e) {
        Dialogs::applicationError(errorText(e));
    }
    // The failed deposit() had already settled the rows, so the current one is normally no longer
    // being edited and must be opened again before its number can be emptied.
    if (!RollItems->isEditing())
        RollItems->edit();
    RollItems->setValue(QStringLiteral("Num"), QVariant());
    // Worked out again without the emptied number, so the deposit, the count and the memo agree
    // with the rows left in the grid.
    deposit();
    return false;
}

void TOutStockFrontPrepaid_FM::deposit()
{
    if (!headerIsNew())
        return;
    // The row being typed has to be posted or dropped before the count.
    settleRolls();
    const int num = RollItems->fieldIndex(QStringLiteral("Num"));
    double rolls = 0;
    for (int row = 0; row < RollItems->recordCount(); ++row) {
        const QVariant value = RollItems->valueAt(row, num);
        // Each row is rounded by itself, just as writeBody() stores it, so the count matches the
        // stored rows: two rows of 1.4 make 1 + 1 = 2 rolls, where their sum 2.8 would have given
        // 3. A row without a number adds nothing.
        if (!value.isNull())
            rolls += wholeRolls(value.toDouble());
    }
    // Whole numbers add up exactly as far as an amount reaches; a count whose
    // deposit passes it throws before anything is set.
    const Money due = DataModule1->DefaultJE.times(Money::fromDouble(rolls));
    RollCount = qint64(rolls);
    // A balance that holds the deposit asks for none; a debt raises it: the
    // deposit asked is what a bill of that amount would ask, balance first.
    BillMoneyInput asked;
    // The amount is the number of rolls times DefaultJE: 3 rolls at 10.00 make 30.00, before the
    // customer's balance is taken into account.
    asked.amount = due;
    // A customer code that collects no totals is treated as a walk-in.
    asked.walkIn = !CustomerCodes::collectsTotals(ADOQuery1->asString(QStringLiteral("out_s_cust_no")));
    asked.balance = shownBalance();
    // This replaces whatever stands in the deposit box, so a figure the clerk typed there lasts
    // until the deposit is next worked out.
    setHeader(QStringLiteral("out_s_prepaid"),
              QVariant::fromValue(BillMoney::compute({.paidNow = PaidNow::BalanceFirst}, asked).defaultPaid));
    // After RollCount is set, since the memo begins with it.
    memo();
}

bool TOutStockFrontPrepaid_FM::printGoods(const QString &code, QString *nameAndSpecial)
{
    Dataset goods(&db());
    goods.open(QStringLiteral(" select Good_name, good_special from good_master where Good_no = ? "), {code});
    // Callers that want just the yes or no pass nullptr. For unknown goods the text is emptied, so
    // no name of an earlier code is left standing. A DbError is not caught here but goes to the
    // caller.
    if (nameAndSpecial)
        *nameAndSpecial = goods.isEmpty() ? QString()
                                          : goods.asString(QStringLiteral("Good_name"))
                + goods.asString(QStringLiteral("good_special"));
    return !goods.isEmpty();
}

void TOutStockFrontPrepaid_FM::RzButtonEdit1Change()
{
    // The slot runs at each change of the text, so a code typed halfway shows an empty name until
    // it matches. After a database error the name stays empty as well, and the memo is still
    // rebuilt without it.
    QString shown;
    try {
        printGoods(RzButtonEdit1->text(), &shown);
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    Edit2->setText(shown);
    memo();
}

void TOutStockFrontPrepaid_FM::RzButtonEdit1ButtonClick()
{
    TGoodsSelectForm *lookup = TGoodsSelectForm::instance();
    Dialogs::execModal(lookup);
    // A changed text sends textChanged, so the name and the memo follow through
    // RzButtonEdit1Change() without a call here.
    RzButtonEdit1->setText(lookup->key());
}

void TOutStockFrontPrepaid_FM::RzRadioGroup1Click()
{
    memo();
}

void TOutStockFrontPrepaid_FM::memo()
{
    if (!headerIsNew())
        return;
    // With 3 rolls and the choices A and B the memo reads "3卷，", the text of Edit2, "    要求：" and
    // then "  A  B", in the order of the tabs. It is built anew each time and replaces a memo
    // typed by hand.
    QString text = QString::number(RollCount) + QStringLiteral("卷，") + Edit2->text() + QStringLiteral("    要求：");
    for (const RadioGroup *group : RequireGroups)
        text += QStringLiteral("  ") + group->itemText(group->ItemIndex());
    // As long as the memo column holds, as a typed memo.
    setHeader(QStringLiteral("out_s_memo"), text.left(200));
}

// --- save, pay, print ---

QString TOutStockFrontPrepaid_FM::refusal()
{
    // An empty answer means no objection. The code is looked up again because the box accepts any
    // text while it is being typed, and an unknown code merely shows no name.
    if (printGoods(RzButtonEdit1->text(), nullptr))
        return {};
    RzButtonEdit1->setFocus();
    return QStringLiteral("冲洗编号错误！");
}

// --- the rolls finished at the save's start ---

void TOutStockFrontPrepaid_FM::refuseRoll(int row, int column, const QString &text)
{
    // The message comes first, as its box takes the focus while it is open; the cursor is put on
    // the refused cell afterwards.
    Dialogs::showMessage(text);
    RollItems->setRecNo(row);
    RollGrid->setFocus();
    RollGrid->setSelectedIndex(column);
}

bool TOutStockFrontPrepaid_FM::finishOwnEntry()
{
    if (!headerIsNew())
        return true;
    // The rolls as the save's leaving of the grid would take them: the cell
    // typed in written, the deposit worked out again.
    const bool inRolls = RollGrid->owns(QApplication::focusWidget());
    // Where the focus was is noted above, before a message can move it. A cell that cannot be
    // written stops the save at once.
    if (!RollGrid->commitEditor())
        return false;
    settleRolls();
    const int goods = RollItems->fieldIndex(QStringLiteral("GoodsNo"));
    const int num = RollItems->fieldIndex(QStringLiteral("Num"));
    // A line of no rolls and no film goes.
    for (int row = RollItems->recordCount() - 1; row >= 0; --row) {
        // The rows are walked from the last to the first, so deleting one does not shift those
        // still to be looked at.
        const QVariant rolls = RollItems->valueAt(row, num);
        // Both must be missing: a row without goods and with 0.5 goes, since that rounds to 0,
        // while one without goods and with 2 stays and is refused below.
        if (RollItems->valueAt(row, goods).toString().trimmed().isEmpty()
            && (rolls.isNull() || wholeRolls(rolls.toDouble()) == 0)) {
            RollItems->setRecNo(row);
            RollItems->deleteRecord();
        }
    }
    // The first line Enter would refuse is refused at its cell, never dropped unseen.
    for (int row = 0; row < RollItems->recordCount(); ++row) {
        const QString code = RollItems->valueAt(row, goods).toString();
        if (code.trimmed().isEmpty()) {
            refuseRoll(row, RollGoodsNo, QStringLiteral("请输入商品编码！"));
            return false;
        }
        if (db().scalar(QStringLiteral(" select count(*) from good_master where good_no = ? "), {code}).toInt() == 0) {
            refuseRoll(row, RollGoodsNo, BillFrameGrid::UnknownGoods);
            return false;
        }
        if (!goodsOf(code))
            refreshGoods();
        // A missing number is refused, but a typed zero beside valid goods is kept.
        if (RollItems->valueAt(row, num).isNull()) {
            refuseRoll(row, RollNum, QStringLiteral("请输入商品数量！"));
            return false;
        }
    }
    // The deposit is worked out again only when the save began inside the grid. From any other box
    // of the window DBGrid1Exit() has done it already, and doing it again would overwrite a
    // deposit typed since.
    return !inRolls || depositOrTakeBack();
}

QStringList TOutStockFrontPrepaid_FM::shownOwn() const
{
    QStringList shown;
    const auto rows = BillFrameGrid::shownLines(*RollGrid, RollItems->recordCount(), [](const auto &text) {
        // A row with neither goods nor number on the screen is left out, so the blank row waiting
        // at the end does not count as content.
        return !text(RollGoodsNo).trimmed().isEmpty() || !text(RollNum).trimmed().isEmpty();
    });
    for (const QStringList &row : rows)
        shown << row.join(QLatin1Char('\t'));
    // The deposit the rolls ask for.
    shown << headerMoney(QStringLiteral("out_s_prepaid")).toString();
    return shown;
}

QString TOutStockFrontPrepaid_FM::ownChangeTold() const
{
    return QStringLiteral("收卷信息和本单预收金额已按商品编码和数量重新计算，请核对后再保存！");
}

void TOutStockFrontPrepaid_FM::writeBody(Connection &db, const QString &billNo)
{
    settleRolls();
    QList<PrepaidItemSql::Roll> rolls;
    // Read from the last row and put in front each time, the rolls keep the grid's order: rows 2,
    // 1, 0 give the list 0, 1, 2.
    for (int row = RollItems->recordCount() - 1; row >= 0; --row) {
        // asString() and asFloat() below read the current record, so the dataset has to be moved
        // to the row first.
        RollItems->setRecNo(row);
        const QString code = RollItems->asString(QStringLiteral("GoodsNo"));
        // Goods taken off the master since the rolls were checked: the order
        // is kept to have its film put right.
        if (db.scalar(QStringLiteral(" Select count(*) as CNT From good_master Where Good_no = ? "), {code}).toInt() == 0)
            throw SaveRefused(BillFrameGrid::UnknownGoods, true);
        const double num = RollItems->isNull(QStringLiteral("Num")) ? 0 : RollItems->asFloat(QStringLiteral("Num"));
        // Rounded as in deposit(), so the stored numbers add up to the rolls the deposit was asked
        // for; a missing number is stored as 0.
        rolls.prepend({code, wholeRolls(num)});
    }
    // The goods check and the rows both use the connection handed in, the one the frame's own part
    // of the bill is written with next.
    PrepaidItemSql::replace(db, billNo, rolls, RzButtonEdit1->text());
    TBillFrame::writeBody(db, billNo);
}

void TOutStockFrontPrepaid_FM::receiptObjects()
{
    receiptContact();
}

// --- keys ---

bool TOutStockFrontPrepaid_FM::memberKey(QKeyEvent *event)
{
    QWidget *focus = keyFocus();
    const bool inRolls = focus && RollGrid->owns(focus);
    if (event->key() == Qt::Key_Insert)
        return true;   // no line buttons here
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        // The question is asked last, so it does not appear outside the grid, on a stored order or
        // without a row.
        if (inRolls && headerIsNew() && RollItems->recNo() >= 0
            && Dialogs::question(QStringLiteral("删除记录吗？")) == QMessageBox::Yes) {
            // A row still being inserted is not yet a record, so it is cancelled instead of
            // deleted.
            if (RollItems->state() == Dataset::State::Insert)
                RollItems->cancel();
            else
                RollItems->deleteRecord();
        }
        // The key counts as handled even when nothing was deleted.
        return true;
    }
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The grid would walk its cells on Tab: from the rolls Tab goes on to
    // the print code and Shift+Tab back to the ready time.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && inRolls
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // The cell's text is written while the grid still has the focus; the move below then sets
        // off DBGrid1Exit(), which works out the deposit with it.
        RollGrid->commitEditor();
        if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier))
            RzButtonEdit1->setFocus(Qt::TabFocusReason);
        else
            DBEdit3->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (!enter)
        return false;
    if (inRolls) {
        DBGrid1KeyPress();
        return true;
    }
    if (focus == DBEdit3) {
        RollGrid->setFocus();
        // The cursor starts on the number because a new order's first row already holds the
        // default goods.
        RollGrid->setSelectedIndex(RollNum);
        return true;
    }
    if (focus == DBEdit9) {
        // Enter in the deposit box acts as a click on that button, with the box handed over as the
        // sender.
        RzBitBtn12Click(DBEdit9);
        return true;
    }
    // Enter in the memo does not save here: the deposit box does.
    return focus && (focus == DBEdit4 || DBEdit4->isAncestorOf(focus));
}
