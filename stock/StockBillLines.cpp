// The stock bill frame's lines: entry, prices, the goods looked up, and the
// supplier and payment of the document.
#include "StockBillFrame.h"
#include "StockBillParts.h"

#include <QKeyEvent>

#include "core/ItemNumbers.h"
#include "counter/BillFrameGrid.h"
#include "masterdata/LookupDialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

using namespace StockBillParts;

namespace {

// Price times a factor, cut toward zero at the fourth decimal.
Money times(Money value, double factor)
{
    // The factor is a double, a discount or a quantity, and becomes Money first, so the product is
    // worked out in decimals and not in binary floating point.
    return value.times(Money::fromDouble(factor));
}

}

// --- lines ---

void TStockBillFrame::ADOQuery1AfterScroll()
{
    // Suspended while openHeader reads a list and while a save runs: a scroll then would replace
    // the lines held in memory by those in the database. Who opens a header therefore loads its
    // lines itself, as the search, the delete and showReceipt do. A new header has no stored lines
    // to fetch.
    if (m_loadingSuspended || headerIsNew())
        return;
    loadLines();
}

void TStockBillFrame::loadLines()
{
    try {
        const SqlQuery q = InStockSql::lines(shown() && !headerIsNew() ? DBEdit1->text() : QString());
        ADOQuery2->open(q.sql, q.params);
    } catch (const DbError &e) {
        // The failure is told here and goes no further, so callers carry on without knowing of it.
        Dialogs::applicationError(e.message());
    }
}

void TStockBillFrame::ADOQuery2NewRecord()
{
    // Counts on from LastItemNo, which startLine sets just before it appends. Discount 1 leaves
    // the list price as it is (12.50 x 1 = 12.50), and price 0 stands until the goods are known.
    LastItemNo = ItemNumbers::next(LastItemNo);
    ADOQuery2->setValue(QStringLiteral("in_s_item_no"), LastItemNo);
    ADOQuery2->setValue(QStringLiteral("in_s_discount"), 1.0);
    ADOQuery2->setValue(QStringLiteral("in_s_price"), QVariant::fromValue(Money()));
    ADOQuery2->setValue(QStringLiteral("in_s_num"), 1.0);
    DBGrid1->setFocus();
    DBGrid1->setSelectedIndex(ColGoodsNo);
}

void TStockBillFrame::startLine()
{
    // Posted first, so that the line just typed is among those whose last number is read below.
    if (ADOQuery2->isEditing())
        ADOQuery2->post();
    LastItemNo = QStringLiteral("00000");
    if (!ADOQuery2->isEmpty()) {
        // Numbering goes on from the last line's number, not from the count of lines: after 00001
        // and 00003 a count would give 00003 again. The numbers must stay unique, since m_unpriced
        // knows a line by its number alone.
        ADOQuery2->last();
        LastItemNo = ADOQuery2->asString(QStringLiteral("in_s_item_no"));
    }
    DBGrid1->setEnabled(true);
    ADOQuery2->append();
}

void TStockBillFrame::leaveLines(bool forward)
{
    // Committed before the test below, so that a code still in the cell editor counts as typed in.
    DBGrid1->commitEditor();
    if (inEntry() && ADOQuery2->isEditing()) {
        // A line typed in stays for the save; the one opened and not typed in goes.
        if (ADOQuery2->state() == Dataset::State::Insert
            && ADOQuery2->asString(QStringLiteral("in_s_good_no")).trimmed().isEmpty())
            ADOQuery2->cancel();
        else
            ADOQuery2->post();
        // Only the total is renewed here. A line left by Tab instead of Enter may still lack its
        // price, which priceLines works out at the save.
        sumLines();
    }
    // After the lines come what is paid and the memo.
    QWidget *target = BillFrameGrid::besideLines(
        this, *DBGrid1, {static_cast<QWidget *>(DBEdit6), static_cast<QWidget *>(DBEdit4)}, forward);
    if (target)
        target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    else
        focusNextPrevChild(forward);
}

bool TStockBillFrame::keyReachable(const QWidget *field) const
{
    return BillFrameGrid::keyReachable(this, *DBGrid1, field);
}

void TStockBillFrame::RzBitBtn5Click()
{
    if (inEntry()) {
        startLine();
        return;
    }
    // Outside entry, adding a line turns the shown document into one being modified, so it must
    // pass the same refusals as any change. The mode is set before startLine because the grid's
    // Enter and Tab handling work on a line only while inEntry() holds.
    if (!liveShown(QStringLiteral(" 空单不能新增明细"), ModifyMode))
        return;
    PageControl1->setCurrentWidget(TabSheet1);
    ADOQuery1->edit();
    SetBillMode(ModifyMode);
    startLine();
}

void TStockBillFrame::RzBitBtn6Click()
{
    if (ADOQuery2->isEmpty()) {
        Dialogs::showMessage(QStringLiteral("当前无可以删除的明细。"));
        return;
    }
    if (!inEntry())
        return;
    BillFrameGrid::dropCurrentLine(*ADOQuery2);
    // The line leaves the grid's memory only; the database follows when the save rewrites the
    // whole set.
    sumLines();
}

void TStockBillFrame::DBGrid1KeyPress()
{
    if (!inEntry() || ADOQuery2->recNo() < 0)
        return;
    lineColumn(DBGrid1->SelectedIndex());
}

// Enter on a cell: the goods are looked up, the price is set if it is out of date, the amount
// follows, and only then does the cursor move on. A refusal on the way returns early with the line
// still in edit.
void TStockBillFrame::lineColumn(int column)
{
    ADOQuery2->edit();
    const QString code = ADOQuery2->asString(QStringLiteral("in_s_good_no"));
    // The remembered goods are dropped when the code itself is confirmed, so its list price is
    // read afresh; Enter on the other columns uses what is remembered.
    if (column == ColGoodsNo)
        m_goods.remove(code);
    const Goods *found = nullptr;
    try {
        found = goods(code);
    } catch (const DbError &e) {
        // Not an unknown code: the goods could not be looked up at all.
        Dialogs::applicationError(e.message());
        DBGrid1->setSelectedIndex(column);
        return;
    }
    // Enter on the price or amount never prices from the list, or it would overwrite the figure
    // just typed. On the other columns only a marked line is priced: with a list price of 100, a
    // discount changed to 0.9 gives 90.
    const bool pricing = found && m_unpriced.contains(currentItemNo()) && column != ColPrice && column != ColAmount;
    if (pricing && refuseEmptyDiscount(ADOQuery2->recNo()))
        return;
    try {
        // Goods the shop does not have give no price: the line waits for its
        // code to be put right, and is priced then.
        if (pricing)
            priceLine(Money::fromVariant(found->listPrice));
        lineAmount();
    } catch (const std::out_of_range &e) {
        // The value just typed gives an amount no receipt can hold: it is
        // taken back (the quantity, where it was not a factor), so that no
        // line keeps an amount of the values before it.
        Dialogs::applicationError(errorText(e));
        const QString field = column == ColPrice ? QStringLiteral("in_s_price")
                              : column == ColDiscount ? QStringLiteral("in_s_discount")
                                                      : QStringLiteral("in_s_num");
        ADOQuery2->setValue(field, QVariant());
        // An emptied quantity counts as 0 in lineAmount, so this second call gives an amount of 0
        // where the first one overflowed.
        lineAmount();
        DBGrid1->setSelectedIndex(column);
        return;
    }

    switch (column) {
    case ColGoodsNo: {
        if (!found) {
            Dialogs::showMessage(UnknownGoods);
            DBGrid1->setSelectedIndex(ColGoodsNo);
            return;
        }
        // Brand, name, special and list price come from the code, so the cursor skips them.
        DBGrid1->setSelectedIndex(ColNum);
        break;
    }
    case ColAmount:
        endLine();
        break;
    case ColNum:
        if (refuseQuantity(ADOQuery2->recNo()))
            return;
        [[fallthrough]];
    default: {
        // Hidden columns are passed over: from the quantity (7) with the stock column (8) hidden,
        // the cursor lands on the discount (9). The amount (11) ends the search whether visible or
        // not.
        int next = column + 1;
        while (next < ColAmount && !DBGrid1->column(next).visible)
            ++next;
        DBGrid1->setSelectedIndex(next);
        break;
    }
    }
}

// An empty discount would count as 0 here, so both callers, Enter and the save, run
// refuseEmptyDiscount first. List price 3.33 at 0.777 is 2.58741, cut to 2.5874 and rounded to
// 2.587.
void TStockBillFrame::priceLine(Money listPrice)
{
    const double discount = ADOQuery2->isNull(QStringLiteral("in_s_discount")) ? 0 : ADOQuery2->asFloat(QStringLiteral("in_s_discount"));
    ADOQuery2->setValue(QStringLiteral("in_s_price"), QVariant::fromValue(times(listPrice, discount).rounded(3)));
}

// Works from the price already rounded to three decimals: 2.587 x 3 = 7.761 gives 7.76. An empty
// quantity counts as 0. It must run after priceLine, whose result it reads.
void TStockBillFrame::lineAmount()
{
    const double quantity = ADOQuery2->isNull(QStringLiteral("in_s_num")) ? 0 : ADOQuery2->asFloat(QStringLiteral("in_s_num"));
    ADOQuery2->setValue(QStringLiteral("in_s_amount"),
                        QVariant::fromValue(times(ADOQuery2->asMoney(QStringLiteral("in_s_price")), quantity).rounded(2)));
}

// Closes the line after Enter on its amount and opens the next. Nothing is posted until the code
// and quantity pass; a failed check leaves the line in edit.
void TStockBillFrame::endLine()
{
    if (ADOQuery2->asString(QStringLiteral("in_s_good_no")).trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入商品编码！"));
        DBGrid1->setSelectedIndex(ColGoodsNo);
        return;
    }
    // A code changed after its own Enter was checked is checked again here.
    m_goods.remove(ADOQuery2->asString(QStringLiteral("in_s_good_no")));
    try {
        if (!goods(ADOQuery2->asString(QStringLiteral("in_s_good_no")))) {
            Dialogs::showMessage(UnknownGoods);
            DBGrid1->setSelectedIndex(ColGoodsNo);
            return;
        }
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    // Asked apart from refuseQuantity, which lets everything through, an empty quantity too, where
    // the member sets no quantityRefusal.
    if (ADOQuery2->isNull(QStringLiteral("in_s_num"))) {
        Dialogs::showMessage(QStringLiteral("请输入商品数量！"));
        DBGrid1->setSelectedIndex(ColNum);
        return;
    }
    if (refuseQuantity(ADOQuery2->recNo()))
        return;
    ADOQuery2->post();
    sumLines();
    // Each ended line sets what is paid to the new total, so a part payment holds only when typed
    // after the last line. sumLines must have run before.
    setHeader(QStringLiteral("in_s_thispaid"), ADOQuery1->value(QStringLiteral("in_s_amount")));
    startLine();
}

// Adds the amounts as they stand and works none out, so lineAmount must have run for a changed
// line.
void TStockBillFrame::sumLines()
{
    Money total;
    const int amount = ADOQuery2->fieldIndex(QStringLiteral("in_s_amount"));
    for (int row = 0; row < ADOQuery2->recordCount(); ++row)
        total += Money::fromVariant(ADOQuery2->valueAt(row, amount));
    setHeader(QStringLiteral("in_s_amount"), QVariant::fromValue(total));
}

int TStockBillFrame::unknownGoodsLine()
{
    const int code = ADOQuery2->fieldIndex(QStringLiteral("in_s_good_no"));
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        const QString goodNo = ADOQuery2->valueAt(row, code).toString();
        // Lines without a code are no error: cleanLines removes them later in the save.
        if (goodNo.isEmpty())
            continue;
        if (db().scalar(QStringLiteral("select count(*) from good_master where good_no = ?"), {goodNo}).toInt() == 0)
            return row;
    }
    return -1;
}

bool TStockBillFrame::quantityRefused(int row) const
{
    if (m_rules.quantityRefusal.isEmpty() || row < 0)
        return false;
    const QVariant code = ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QStringLiteral("in_s_good_no")));
    const QVariant num = ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QStringLiteral("in_s_num")));
    // Written as not above 0, so that 0, a negative and an empty quantity, which reads as 0, are
    // all refused.
    return !code.toString().isEmpty() && !(num.toDouble() > 0);
}

int TStockBillFrame::refusedLine(int row, bool (TStockBillFrame::*refused)(int) const) const
{
    // With -1 the loop stops at the first refused line, since row is then no longer negative; a
    // given row skips it. If none is found the test below still gets -1, so each test passed in
    // must answer false for a negative row.
    for (int r = 0; row < 0 && r < ADOQuery2->recordCount(); ++r)
        if ((this->*refused)(r))
            row = r;
    return (this->*refused)(row) ? row : -1;
}

bool TStockBillFrame::refuseQuantity(int row)
{
    row = refusedLine(row, &TStockBillFrame::quantityRefused);
    if (row < 0)
        return false;
    Dialogs::showMessage(m_rules.quantityRefusal);
    ADOQuery2->setRecNo(row);
    DBGrid1->setSelectedIndex(ColNum);
    return true;
}

bool TStockBillFrame::discountMissing(int row) const
{
    if (row < 0)
        return false;
    const auto at = [&](const char *field) { return ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QLatin1String(field))); };
    // Only a line waiting for its price needs a discount; one whose price stands may be without.
    return !at("in_s_good_no").toString().isEmpty() && m_unpriced.contains(at("in_s_item_no").toString())
        && at("in_s_discount").isNull();
}

bool TStockBillFrame::refuseEmptyDiscount(int row)
{
    row = refusedLine(row, &TStockBillFrame::discountMissing);
    if (row < 0)
        return false;
    // Empty is no discount, as "0.x" is none: read as 0 it would give the
    // goods away at a price of nothing.
    Dialogs::applicationError(EmptyDiscount);
    ADOQuery2->setRecNo(row);
    DBGrid1->setSelectedIndex(ColDiscount);
    return true;
}

bool TStockBillFrame::priceLines()
{
    bool same = true;
    const int code = ADOQuery2->fieldIndex(QStringLiteral("in_s_good_no"));
    const int item = ADOQuery2->fieldIndex(QStringLiteral("in_s_item_no"));
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        const QString goodNo = ADOQuery2->valueAt(row, code).toString();
        if (goodNo.isEmpty())
            continue;
        const bool unpriced = m_unpriced.contains(ADOQuery2->valueAt(row, item).toString());
        ADOQuery2->setRecNo(row);
        const Money price = ADOQuery2->asMoney(QStringLiteral("in_s_price"));
        const Money amount = ADOQuery2->asMoney(QStringLiteral("in_s_amount"));
        ADOQuery2->edit();
        if (unpriced)
            if (const Goods *g = goods(goodNo))
                priceLine(Money::fromVariant(g->listPrice));
        // Reworked for every line with a code, marked or not: 10.00 x 3 shown as 29.00 becomes
        // 30.00 and the result is false. The save then stops to show the new figures, and the next
        // one finds them equal and goes through.
        lineAmount();
        ADOQuery2->post();
        same = same && ADOQuery2->asMoney(QStringLiteral("in_s_price")) == price
            && ADOQuery2->asMoney(QStringLiteral("in_s_amount")) == amount;
    }
    return same;
}

void TStockBillFrame::cleanLines()
{
    if (ADOQuery2->isEditing())
        ADOQuery2->post();
    // Runs from the last row up, so that a deletion does not shift rows still to be visited. The
    // save calls it only after its checks have passed, so a refused save keeps the empty line open
    // for typing.
    for (int row = ADOQuery2->recordCount() - 1; row >= 0; --row) {
        ADOQuery2->setRecNo(row);
        if (ADOQuery2->asString(QStringLiteral("in_s_good_no")).isEmpty())
            ADOQuery2->deleteRecord();
    }
}

QList<InStockSql::Line> TStockBillFrame::screenLines() const
{
    QList<InStockSql::Line> out;
    auto at = [this](int row, const char *field) {
        return ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QLatin1String(field)));
    };
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        const QString goodNo = at(row, "in_s_good_no").toString();
        if (goodNo.isEmpty())
            continue;
        // The discount is handed on as a variant and so can stay empty, while an empty quantity
        // becomes 0.
        out << InStockSql::Line{at(row, "in_s_item_no").toString(), goodNo, at(row, "in_s_num").toDouble(),
                                at(row, "in_s_discount"), Money::fromVariant(at(row, "in_s_price")),
                                Money::fromVariant(at(row, "in_s_amount"))};
    }
    return out;
}

void TStockBillFrame::DBGrid1EditButtonClick()
{
    BillFrameGrid::pickGoods(*ADOQuery2, QStringLiteral("in_s_good_no"));
}

// --- supplier and payment ---

void TStockBillFrame::RzDBButtonEdit1ButtonClick()
{
    TSupplySelectForm *lookup = TSupplySelectForm::instance();
    Dialogs::execModal(lookup);
    // The lookup can be opened while a receipt is merely shown; the choice is then dropped.
    if (ADOQuery1->isEditing())
        ADOQuery1->setValue(QStringLiteral("in_s_supp_no"), lookup->key());
}

void TStockBillFrame::RzDBButtonEdit1KeyEnter()
{
    try {
        if (db().scalar(QStringLiteral("select count(*) from supply_master where supp_no = ?"),
                        {RzDBButtonEdit1->text()})
                .toInt()
            == 0) {
            Dialogs::showMessage(QStringLiteral("该供货商编码并不存在，请管理员开通！"));
            RzDBButtonEdit1->setFocus();
            return;
        }
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
        return;
    }
    // The supplier is the last thing asked before the goods, so a known code leads straight to a
    // first line. An unknown code or a failed lookup opens none.
    startLine();
}

void TStockBillFrame::DBEdit6Exit()
{
    // Leaving the field of a receipt that is only shown must not change its header. In entry,
    // 120.00 with 100.00 paid leaves 20.00 unpaid; beforeHeader works it out again at the save, as
    // lines may change afterwards.
    if (inEntry())
        setHeader(QStringLiteral("in_s_unpaid"),
                  QVariant::fromValue(headerMoney(QStringLiteral("in_s_amount")) - headerMoney(QStringLiteral("in_s_thispaid"))));
}
