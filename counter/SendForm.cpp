#include "SendForm.h"

#include <QMap>
#include <algorithm>

#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TSendForm *SendForm = nullptr;

namespace {
const QString ChangeMode = QStringLiteral("修改");
const QString NewMode = QStringLiteral("新增帐单");
}

const BillRules TSendForm::rules{
    .caption = QStringLiteral("赠送业务"),
    .page = QStringLiteral("赠送处理"),
    .kind = QStringLiteral("赠送"),
    .profile = BookingProfile::Stock,
    // A failed save keeps the bill entered, ready to be saved again.
    .number = {.showStartsNew = false,
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请关闭窗口，重新打开再输入。"),
               .entryModes = {QStringLiteral("修改")},
               .restModes = {QStringLiteral("取消")}},
    .customer = {.cardNumbers = false,
                 .walkInName = false,
                 .classCaption = false,
                 .missing = QStringLiteral("请输入客户编码"),
                 .unknown = QStringLiteral("该会员编码并不存在，请管理员开通！")},
    .lines = {.itemNo = true,
              .prices = false,
              .memberPrices = false,
              .discount = 0,
              .positiveQuantity = true,
              .noLineToDelete = QStringLiteral("当前无可以删除的明细。")},
    .payment = {.money = {.paidNow = PaidNow::AsTyped}, .collect = false},
    .staff = {.readyTime = false, .readyTimeNow = true},
    .receipt = {.templateNo = 7, .askToPrint = false, .memoList = false, .memoLength = 50},
    .keys = {.set = BillKeys::EscOnly},
};

TSendForm::TSendForm(QWidget *parent) : TBillFrame(rules, parent), RzBitBtn1(RzBitBtn13)
{
    for (QWidget *field : {static_cast<QWidget *>(DBEdit10), static_cast<QWidget *>(DBEdit9),
                           static_cast<QWidget *>(DBEdit8), static_cast<QWidget *>(DBEdit6),
                           static_cast<QWidget *>(RzEdit2)})
        showHeaderField(field, false);
    SetBillMode(QStringLiteral("取消"));
}

void TSendForm::FormShow()
{
    TBillFrame::FormShow();
    m_highestStored = 0;
    SetBillMode(QStringLiteral("取消"));
}

bool TSendForm::enterIn(QWidget *field)
{
    // The customer found opens the first line, and the focus waits on
    // 新增明细, where Enter presses it: a stray Enter there opens the line
    // again rather than refusing its empty code.
    if (field != RzDBButtonEdit1)
        return false;
    startLine();
    RzBitBtn5->setFocus();
    return true;
}

void TSendForm::newBillDefaults()
{
    m_highestStored = 0;
}

void TSendForm::modeSet(const QString &mode)
{
    // The memo stays open and the line buttons work on a saved bill too; the
    // customer is entered on a new bill only.
    Panel2->setEnabled(true);
    RzDBButtonEdit1->setEnabled(mode == NewMode);
    RzBitBtn5->setEnabled(true);
    RzBitBtn6->setEnabled(true);
    // A saved bill's lines are chosen for deletion, not typed into.
    const bool entering = mode == NewMode || mode == ChangeMode;
    DBGrid1->setEnabled(true);
    for (int column : {int(ColGoodsNo), int(ColNum)})
        DBGrid1->setColumnReadOnly(column, !entering);
}

void TSendForm::reloadLines()
{
    ADOQuery2->open(QStringLiteral("select * from out_stock_item where out_s_no = ? order by ") + OutStockSql::lineOrder(),
                    {billNo()});
}

void TSendForm::saved()
{
    m_highestStored = 0;
    reloadLines();
}

bool TSendForm::unlocked()
{
    Dataset lock(&db());
    try {
        lock.open(QStringLiteral(" select * from  temp_out_stock_item  where out_s_no = ? "), {billNo()});
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return false;
    }
    if (lock.isEmpty())
        return true;
    Dialogs::showMessage(QStringLiteral("此时用户<<") + lock.asString(QStringLiteral("capture_empl_no"))
                         + QStringLiteral(">>正在修改该条记录信息，请等待该用户提交修改信息。"));
    return false;
}

QString TSendForm::lastLineNo()
{
    const QString last = TBillFrame::lastLineNo();
    // A stored line taken off in "修改" keeps its number: an added line never takes it again.
    return last.toInt() >= m_highestStored ? last : QString::number(m_highestStored);
}

void TSendForm::addLineToSaved()
{
    if (ADOQuery1->isEmpty()) {
        Dialogs::showMessage(QStringLiteral(" 空单不能新增明细"));
        return;
    }
    if (!unlocked())
        return;
    m_highestStored = 0;
    for (int row = 0; row < ADOQuery2->recordCount(); ++row)
        m_highestStored = std::max(m_highestStored,
                                   ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QStringLiteral("out_s_item_no"))).toInt());
    ADOQuery1->edit();
    SetBillMode(ChangeMode);
    startLine();
}

void TSendForm::deleteLineOfSaved()
{
    if (!unlocked())
        return;
    if (Dialogs::messageBox(QStringLiteral("是否删除该明细？"), QStringLiteral("删除"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        != QMessageBox::Ok)
        return;
    const QString goodNo = ADOQuery2->asString(QStringLiteral("out_s_good_no"));
    const double quantity = ADOQuery2->isNull(QStringLiteral("out_s_num")) ? 0 : ADOQuery2->asFloat(QStringLiteral("out_s_num"));
    const QString itemNo = ADOQuery2->asString(QStringLiteral("out_s_item_no"));
    const Money amount = ADOQuery2->asMoney(QStringLiteral("out_s_amount"));
    try {
        Transaction tx(db());
        // What the save counted out for the line comes back with it.
        BillBooking::bookLine(db(), billNo(), rules.profile, goodNo, -quantity);
        db().exec(QStringLiteral(" delete from out_stock_item where out_s_no = ? and out_s_item_no = ? "),
                  {billNo(), itemNo});
        ADOQuery1->edit();
        setHeader(QStringLiteral("out_s_amount"), QVariant::fromValue(headerMoney(QStringLiteral("out_s_amount")) - amount));
        ADOQuery1->write();
        tx.commit();
    } catch (const std::exception &) {
        if (ADOQuery1->isEditing())
            ADOQuery1->cancel();
        Dialogs::showMessage(QStringLiteral("数据库发生错误，请重新输入"));
        return;
    }
    ADOQuery1->setPosted();
    try {
        reloadLines();
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
}

void TSendForm::writeChanges(Connection &db, const QString &billNo)
{
    struct Line
    {
        QString goods;
        double quantity;
    };
    QMap<QString, Line> stored, shown;
    Dataset lines(&db);
    lines.open(QStringLiteral("select out_s_item_no, out_s_good_no, out_s_num from out_stock_item where out_s_no = ?"),
               {billNo});
    for (lines.first(); !lines.eof(); lines.next())
        stored.insert(lines.asString(QStringLiteral("out_s_item_no")),
                      {lines.asString(QStringLiteral("out_s_good_no")),
                       lines.isNull(QStringLiteral("out_s_num")) ? 0 : lines.asFloat(QStringLiteral("out_s_num"))});
    QMap<QString, int> rows;
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        auto field = [&](const char *f) { return ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QLatin1String(f))); };
        const QString itemNo = field("out_s_item_no").toString();
        shown.insert(itemNo, {field("out_s_good_no").toString(), field("out_s_num").toDouble()});
        rows.insert(itemNo, row);
    }
    auto same = [](const Line &a, const Line &b) { return a.goods == b.goods && a.quantity == b.quantity; };
    // A line taken off or changed goes with what it booked; one added or
    // changed is written and booked as the save books lines. Every line
    // taken off goes before any is written, as a changed line keeps its
    // number; the goods of all are held first, in the one order of every
    // save and void.
    struct Change
    {
        QString goods, itemNo;
        bool add;
        double quantity;
    };
    QList<Change> changes;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const auto now = shown.constFind(it.key());
        if (now == shown.cend() || !same(*now, *it))
            changes.append({it->goods, it.key(), false, it->quantity});
    }
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const auto before = stored.constFind(it.key());
        if (before == stored.cend() || !same(*before, *it))
            changes.append({it->goods, it.key(), true, it->quantity});
    }
    std::stable_sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
        return std::tie(a.add, a.goods) < std::tie(b.add, b.goods);
    });
    QStringList goods;
    for (const Change &c : changes)
        goods << c.goods;
    BillBooking::lockInOrder(db, billNo, goods);
    for (const Change &c : changes) {
        if (c.add) {
            insertLine(db, billNo, rows.value(c.itemNo));
            BillBooking::bookLine(db, billNo, rules.profile, c.goods, c.quantity);
        } else {
            BillBooking::bookLine(db, billNo, rules.profile, c.goods, -c.quantity);
            db.exec(QStringLiteral(" delete from out_stock_item where out_s_no = ? and out_s_item_no = ? "),
                    {billNo, c.itemNo});
        }
    }
}
