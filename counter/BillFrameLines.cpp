// The bill frame's lines: entry in the grid, prices, sizes and quantities,
// the lines' numbers, the grid's columns and goods, and the lines cleaned before a save.
#include "BillFrame.h"
#include "BillFrameGrid.h"
#include "BillFrameParts.h"

#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/DataModule.h"
#include "masterdata/LookupDialogs.h"
#include "membership/MemberPrice.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

using namespace BillFrameParts;

namespace {

QString padItemNo(const QString &last)
{
    const int next = last.toInt() + 1;
    const QString text = QString::number(next);
    return text.size() >= 5 ? text : text.rightJustified(5, QLatin1Char('0'));
}

}

// --- lines ---

void TBillFrame::ADOQuery2NewRecord()
{
    LastItemNo = padItemNo(LastItemNo);
    ADOQuery2->setValue(QStringLiteral("out_s_item_no"), LastItemNo);
    if (lineColumnOf(QStringLiteral("Unit")) >= 0 && !m_rules.lines.unit.isEmpty())
        ADOQuery2->setValue(QStringLiteral("Unit"), m_rules.lines.unit);
    ADOQuery2->setValue(QStringLiteral("out_s_discount"), m_rules.lines.discount);
    ADOQuery2->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(Money()));
    ADOQuery2->setValue(QStringLiteral("out_s_num"), 1.0);
    if (!m_rules.lines.prices)
        ADOQuery2->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(Money()));
    m_lineTouched = false;
    codeEntered(ADOQuery2->recNo());   // no code yet
    m_lineStart = m_lineEntered = lineState();
    DBGrid1->setFocus();
    toLineColumn(QStringLiteral("out_s_good_no"));
}

int TBillFrame::lineColumnOf(const QString &field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field == field)
            return c;
    return -1;
}

void TBillFrame::toLineColumn(const QString &field)
{
    DBGrid1->setSelectedIndex(lineColumnOf(field));
}

bool TBillFrame::areaShown() const
{
    return m_rules.lines.area && DataModule1->UsePF != 0;
}

int TBillFrame::enterTarget(int column) const
{
    const LineColumn &c = m_columns[column];
    int target = c.enter.isEmpty() ? column + 1 : lineColumnOf(c.enter);
    if (target < 0 || target == column)
        return column;
    while (target < m_columns.size() && DBGrid1->isColumnHidden(target))
        ++target;
    return target < m_columns.size() ? target : column;
}

void TBillFrame::startLine()
{
    if (!m_rules.lines.grid || !billOpen())
        return;
    postPendingLine();
    // The line left for the next one is on the bill's figures at once.
    sumLines();
    LastItemNo = lastLineNo();
    DBGrid1->setEnabled(true);
    ADOQuery2->append();
}

QString TBillFrame::lastLineNo()
{
    if (ADOQuery2->isEmpty())
        return QStringLiteral("00000");
    ADOQuery2->last();
    return ADOQuery2->asString(QStringLiteral("out_s_item_no"));
}

void TBillFrame::RzBitBtn5Click()
{
    if (!m_rules.lines.grid || !RzBitBtn5->isEnabled())
        return;
    if (!billOpen()) {
        addLineToSaved();
        return;
    }
    startLine();
}

void TBillFrame::RzBitBtn6Click()
{
    if (!m_rules.lines.grid || !RzBitBtn6->isEnabled())
        return;
    if (ADOQuery2->isEmpty()) {
        if (!m_rules.lines.noLineToDelete.isEmpty())
            Dialogs::showMessage(m_rules.lines.noLineToDelete);
        return;
    }
    if (!billOpen()) {
        deleteLineOfSaved();
        return;
    }
    BillFrameGrid::dropCurrentLine(*ADOQuery2);
    sumLines();
}

void TBillFrame::DBGrid1KeyPress()
{
    if (!m_rules.lines.grid || !billOpen() || ADOQuery2->recNo() < 0)
        return;
    lineColumn(DBGrid1->SelectedIndex());
}

void TBillFrame::lineColumn(int column)
{
    if (!workLine(column))
        return;
    const int next = enterTarget(column);
    if (next == column) {
        endLine();
        return;
    }
    m_lineEntered = lineState();
    DBGrid1->setSelectedIndex(next);
}

bool TBillFrame::workLine(int column)
{
    const QString field = m_columns[column].field;
    const QString price = QStringLiteral("out_s_price");
    ADOQuery2->edit();
    try {
        if (m_rules.lines.entry == LineEntry::ListPriceAmountEnds && field != price && field != QLatin1String("out_s_amount")) {
            // Only a price typed into the price column outlives the next Enter.
            const QString code = ADOQuery2->asString(QStringLiteral("out_s_good_no"));
            if (!code.isEmpty() && !m_goods.contains(code))
                refreshGoods();   // goods added since the window was shown
            const auto it = m_goods.constFind(code);
            const Money list = it == m_goods.constEnd() ? Money() : Money::fromVariant(it->listPrice);
            const Money discount = Money::fromDouble(ADOQuery2->asFloat(QStringLiteral("out_s_discount")));
            ADOQuery2->setValue(price, QVariant::fromValue(list.times(discount)));
        }
        // The amount is brought up to date with the values as Enter found them;
        // the Enter that completes the line always leaves it right.
        lineAmount();
    } catch (const std::out_of_range &e) {
        // The value just typed gives an amount no bill can hold: the line
        // goes back to what it was at its last Enter, so that no line keeps
        // a quantity without the price typed with it, and the bill's figures
        // with it.
        Dialogs::applicationError(errorText(e));
        if (!restoreLine(m_lineEntered)) {
            const bool factor = field == price || field == QLatin1String("out_s_num") || field == QLatin1String("out_s_discount");
            ADOQuery2->setValue(factor ? field : QStringLiteral("out_s_num"), QVariant());
            lineAmount();
        }
        sumLines();
        DBGrid1->setSelectedIndex(column);
        return false;
    }
    // The bill's figures follow the line at once: what F10 would store is on
    // screen. A line that takes the bill beyond what an amount holds is
    // refused when it ends, and taken back to what it was before.
    try {
        recomputeMoney();
    } catch (const std::out_of_range &) {
    }
    if (areaShown())
        sizeQuantity(field);

    if (field == QLatin1String("out_s_good_no")) {
        const QString code = DBGrid1->cellText(ADOQuery2->recNo(), column);
        try {
            DataModule1->OpenQuery(QStringLiteral(" select good_no,good_costprice from good_master where good_no = ? "),
                                   Publicquery, {code});
            if (Publicquery->isEmpty()) {
                Dialogs::showMessage(BillFrameGrid::UnknownGoods);
                DBGrid1->setSelectedIndex(column);
                return false;
            }
            if (!m_goods.contains(code))
                refreshGoods();
            if (m_rules.lines.prices)
                ADOQuery2->setValue(price, QVariant::fromValue(enteredPrice(code)));
            codeEntered(ADOQuery2->recNo());
        } catch (const DbError &e) {
            Dialogs::applicationError(e.message());
            return false;
        }
    }
    return true;
}

Money TBillFrame::enteredPrice(const QString &goodsNo)
{
    if (m_rules.lines.memberPrices)
        return classPrice(goodsNo);
    return Money::fromVariant(
               db().scalar(QStringLiteral(" select good_costprice from good_master where good_no = ? "), {goodsNo}))
        .rounded(3);
}

bool TBillFrame::codeUnentered(int row) const
{
    const int itemNo = ADOQuery2->fieldIndex(QStringLiteral("out_s_item_no"));
    if (row < 0 || itemNo < 0)
        return false;
    const QString item = ADOQuery2->valueAt(row, itemNo).toString();
    const auto it = m_enteredCodes.constFind(item);
    return it != m_enteredCodes.constEnd()
        && *it != ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QStringLiteral("out_s_good_no"))).toString();
}

void TBillFrame::codeEntered(int row)
{
    const int itemNo = ADOQuery2->fieldIndex(QStringLiteral("out_s_item_no"));
    if (row < 0 || itemNo < 0)
        return;
    m_enteredCodes.insert(ADOQuery2->valueAt(row, itemNo).toString(),
                          ADOQuery2->valueAt(row, ADOQuery2->fieldIndex(QStringLiteral("out_s_good_no"))).toString());
}

TBillFrame::LineState TBillFrame::lineState() const
{
    LineState state;
    state.row = ADOQuery2->recNo();
    if (state.row < 0)
        return state;
    for (int c = 0; c < ADOQuery2->fieldNames().size() && !ADOQuery2->isCalculated(c); ++c)
        state.values << ADOQuery2->valueAt(state.row, c);
    return state;
}

bool TBillFrame::restoreLine(const LineState &state)
{
    if (state.row < 0 || state.row != ADOQuery2->recNo() || state.values.size() > ADOQuery2->fieldNames().size())
        return false;
    ADOQuery2->edit();
    for (int c = 0; c < state.values.size(); ++c)
        ADOQuery2->setValue(ADOQuery2->fieldName(c), state.values[c]);
    return true;
}

void TBillFrame::lineAmount()
{
    // The price keeps the three decimals its column stores, and the amount
    // is worked out from that price: what the bill shows and stores agree.
    const Money typed = ADOQuery2->asMoney(QStringLiteral("out_s_price"));
    const Money unitPrice = typed.rounded(3);
    if (unitPrice != typed)
        ADOQuery2->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(unitPrice));
    const Money quantity = Money::fromDouble(ADOQuery2->asFloat(QStringLiteral("out_s_num")));
    const Money product = unitPrice.times(quantity);
    ADOQuery2->setValue(QStringLiteral("out_s_amount"), QVariant::fromValue(product.rounded(2)));
}

void TBillFrame::finishPendingLine()
{
    if (!m_rules.lines.grid || !billOpen() || ADOQuery2->recNo() < 0)
        return;
    DBGrid1->commitEditor();
    if (!ADOQuery2->isEditing() || (ADOQuery2->state() == Dataset::State::Insert && !m_lineTouched))
        return;
    // The size comes before the amount here: Enter in a size cell prices the
    // line with the quantity the size replaces, and only a later Enter in
    // the line mends that.
    const int column = DBGrid1->SelectedIndex();
    if (areaShown() && column >= 0)
        sizeQuantity(m_columns[column].field);
    lineAmount();
}

void TBillFrame::postPendingLine()
{
    finishPendingLine();
    if (ADOQuery2->state() == Dataset::State::Insert && !m_lineTouched)
        ADOQuery2->cancel();
    else if (ADOQuery2->isEditing())
        ADOQuery2->post();
}

bool TBillFrame::holdsNothing() const
{
    return ADOQuery2->asString(QStringLiteral("out_s_good_no")).trimmed().isEmpty()
        && ADOQuery2->asMoney(QStringLiteral("out_s_amount")).isZero();
}

bool TBillFrame::leaveEmptyLine()
{
    if (ADOQuery2->state() != Dataset::State::Insert)
        return false;
    if (const std::optional<DBGrid::OpenEditor> editor = DBGrid1->openEditor(); editor && !editor->text.trimmed().isEmpty())
        return false;
    if (!holdsNothing())
        return false;
    DBGrid1->commitEditor();
    ADOQuery2->cancel();
    sumLines();
    return true;
}

void TBillFrame::sizeQuantity(const QString &field)
{
    const double length = ADOQuery2->asFloat(QStringLiteral("Length"));
    const double width = ADOQuery2->asFloat(QStringLiteral("Width"));
    // The area is taken to the four decimals its amount is worked out with
    // and its cell shows: shown, stored, printed and counted out of stock
    // is one figure.
    const auto area = [this](double value) {
        ADOQuery2->setValue(QStringLiteral("out_s_num"), asShownNumber(value, AreaQuantityFormat));
    };
    if (m_rules.lines.areaRule == AreaRule::EveryEnter) {
        // The quantity is the area whatever was typed into it.
        area(length * width);
        return;
    }
    if (!isSizeField(field))
        return;
    const QString unit = ADOQuery2->asString(QStringLiteral("Unit"));
    if (unit == QStringLiteral("英寸"))
        area(double(length * width * (1.0L / 1550.0L)));
    else if (unit == QStringLiteral("米"))
        area(length * width);
}

bool TBillFrame::quantityBySizes(int row) const
{
    const int length = ADOQuery2->fieldIndex(QStringLiteral("Length"));
    const int width = ADOQuery2->fieldIndex(QStringLiteral("Width"));
    if (!areaShown() || row < 0 || row >= ADOQuery2->recordCount() || length < 0 || width < 0
        || (ADOQuery2->valueAt(row, length).isNull() && ADOQuery2->valueAt(row, width).isNull()))
        return false;
    if (m_rules.lines.areaRule == AreaRule::EveryEnter)
        return true;
    const int unitField = ADOQuery2->fieldIndex(QStringLiteral("Unit"));
    const QString unit = unitField < 0 ? QString() : ADOQuery2->valueAt(row, unitField).toString();
    return unit == QStringLiteral("英寸") || unit == QStringLiteral("米");
}

void TBillFrame::endLine()
{
    if (ADOQuery2->asString(QStringLiteral("out_s_good_no")).trimmed().isEmpty()) {
        Dialogs::showMessage(QStringLiteral("请输入商品编码！"));
        toLineColumn(QStringLiteral("out_s_good_no"));
        return;
    }
    if (ADOQuery2->isNull(QStringLiteral("out_s_num"))
        || (m_rules.lines.positiveQuantity && std::lround(ADOQuery2->asFloat(QStringLiteral("out_s_num"))) <= 0)) {
        Dialogs::showMessage(QStringLiteral("请输入商品数量！"));
        toLineColumn(QStringLiteral("out_s_num"));
        return;
    }
    ADOQuery2->post();
    if (!sumLines(true)) {
        // The line would take the bill beyond what an amount holds: it goes
        // back to what it was before it was entered (a new line to empty).
        ADOQuery2->edit();
        if (!restoreLine(m_lineStart)) {
            ADOQuery2->setValue(QStringLiteral("out_s_num"), QVariant());
            lineAmount();
        }
        ADOQuery2->post();
        sumLines();
        m_lineEntered = m_lineStart = lineState();
        toLineColumn(ADOQuery2->asString(QStringLiteral("out_s_good_no")).isEmpty() ? QStringLiteral("out_s_good_no")
                                                                                   : QStringLiteral("out_s_num"));
        return;
    }
    LastItemNo = lastLineNo();
    ADOQuery2->append();
}

void TBillFrame::refuseAtCell(int row, const QString &field, const QString &text)
{
    Dialogs::showMessage(text);
    ADOQuery2->setRecNo(row);
    DBGrid1->setFocus();
    toLineColumn(field);
}

bool TBillFrame::finishLines()
{
    if (!m_rules.lines.grid || !billOpen())
        return true;
    // Text the cell refused (no number) was told; the cursor stays on it.
    if (!DBGrid1->commitEditor())
        return false;
    // The line being typed is worked out as Enter in its cell would, where
    // anything was typed in it since its last Enter.
    if (ADOQuery2->state() == Dataset::State::Insert && !m_lineTouched) {
        ADOQuery2->cancel();
    } else if (ADOQuery2->isEditing()) {
        const LineState now = lineState();
        const int column = DBGrid1->SelectedIndex();
        if ((now.row != m_lineEntered.row || now.values != m_lineEntered.values) && column >= 0) {
            // No code to look up: the empty code Enter refused (an Enter too
            // many on the line it opened) refuses nothing here, and a line
            // left with nothing in it goes below.
            if (m_columns[column].field == QLatin1String("out_s_good_no")
                && ADOQuery2->asString(QStringLiteral("out_s_good_no")).trimmed().isEmpty())
                lineAmount();
            else if (!workLine(column))
                return false;
        }
        ADOQuery2->post();
    }
    const QString code = QStringLiteral("out_s_good_no");
    const QString quantity = QStringLiteral("out_s_num");
    const int current = ADOQuery2->recNo();
    // A line with nothing in it goes.
    for (int row = ADOQuery2->recordCount() - 1; row >= 0; --row) {
        ADOQuery2->setRecNo(row);
        if (holdsNothing())
            ADOQuery2->deleteRecord();
    }
    // The first line Enter would refuse is refused at its cell: an amount
    // without goods, goods the shop does not have (also those taken off the
    // goods since they were typed), goods without a quantity.
    QHash<QString, bool> known;
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        ADOQuery2->setRecNo(row);
        const QString goodsNo = ADOQuery2->asString(code);
        if (goodsNo.trimmed().isEmpty()) {
            refuseAtCell(row, code, QStringLiteral("请输入商品编码！"));
            return false;
        }
        if (!known.contains(goodsNo))
            known.insert(goodsNo, db().scalar(QStringLiteral(" Select count(*) as CNT From good_master Where Good_no = ? "),
                                              {goodsNo})
                                          .toInt()
                                      > 0);
        if (!known.value(goodsNo)) {
            refuseAtCell(row, code, BillFrameGrid::UnknownGoods);
            return false;
        }
        if (ADOQuery2->isNull(quantity)
            || (m_rules.lines.positiveQuantity && std::lround(ADOQuery2->asFloat(quantity)) <= 0)) {
            refuseAtCell(row, quantity, QStringLiteral("请输入商品数量！"));
            return false;
        }
    }
    for (int row = 0; row < ADOQuery2->recordCount(); ++row) {
        ADOQuery2->setRecNo(row);
        const QString goodsNo = ADOQuery2->asString(code);
        if (!m_goods.contains(goodsNo))
            refreshGoods();   // goods added since the window was shown
        ADOQuery2->edit();
        try {
            // A code typed over the line is priced as Enter in it prices it.
            if (codeUnentered(row)) {
                if (m_rules.lines.prices)
                    ADOQuery2->setValue(QStringLiteral("out_s_price"), QVariant::fromValue(enteredPrice(goodsNo)));
                codeEntered(row);
            }
            if (m_rules.lines.prices)
                lineAmount();
        } catch (const std::out_of_range &e) {
            // Priced so, the line comes to more than an amount holds.
            ADOQuery2->cancel();
            Dialogs::applicationError(errorText(e));
            DBGrid1->setFocus();
            toLineColumn(quantity);
            return false;
        }
        ADOQuery2->post();
    }
    if (!ADOQuery2->isEmpty())
        ADOQuery2->setRecNo(std::min(current < 0 ? 0 : current, ADOQuery2->recordCount() - 1));
    m_lineStart = m_lineEntered = lineState();
    return true;
}

void TBillFrame::DBGrid1EditButtonClick()
{
    BillFrameGrid::pickGoods(*ADOQuery2, QStringLiteral("out_s_good_no"));
}

QList<LineColumn> counterLineColumns()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    return {
        {.field = s("out_s_no"), .caption = s("单据号"), .shown = false},
        {.field = s("out_s_item_no"), .caption = s("服务项目序号"), .width = 84, .shown = false},
        {.field = s("out_s_good_no"), .caption = s("商品编码"), .width = 69, .enter = s("Length")},
        {.field = s("good_brand"), .caption = s("品牌"), .width = 90},
        {.field = s("good_name"), .caption = s("商品名称"), .width = 160},
        {.field = s("goodspecial"), .caption = s("规格型号"), .width = 100},
        {.field = s("gooduse"), .caption = s("耗纸"), .width = 60, .shown = false, .format = s("0.0000")},
        {.field = s("out_good_price"), .caption = s("定价"), .width = 70, .format = s("0.00")},
        {.field = s("Length"), .caption = s("长"), .width = 60, .format = s("0.###")},
        {.field = s("Width"), .caption = s("宽"), .width = 60, .format = s("0.###")},
        {.field = s("Unit"), .caption = s("单位"), .width = 60, .enter = s("out_s_num")},
        {.field = s("out_s_num"), .caption = s("数量"), .width = 70, .format = s("0.###"), .enter = s("out_s_price")},
        {.field = s("out_s_discount"), .caption = s("折扣"), .width = 60, .shown = false, .format = s("0.00")},
        {.field = s("out_s_price"), .caption = s("实际单价"), .width = 80, .format = s("0.00#"), .enter = s("out_s_price")},
        {.field = s("out_s_amount"), .caption = s("小计"), .width = 90, .editable = false, .format = s("0.00")},
    };
}

// The counter's grid as an older member declares it in short: without
// prices the quantity completes the line; where the amount does, the price
// leads to it.
QList<LineColumn> BillFrameParts::lineColumnsOf(const BillRules &rules)
{
    if (!rules.lines.columns.isEmpty())
        return rules.lines.columns;
    QList<LineColumn> columns = counterLineColumns();
    columns[1].shown = rules.lines.itemNo;   // out_s_item_no
    if (!rules.lines.prices) {
        for (int c : {TBillFrame::ColListPrice, TBillFrame::ColPrice, TBillFrame::ColAmount})
            columns[c].shown = false;
        columns[TBillFrame::ColNum].enter = columns[TBillFrame::ColNum].field;
    } else if (rules.lines.entry != LineEntry::PriceEnds) {
        columns[TBillFrame::ColPrice].enter = columns[TBillFrame::ColAmount].field;
    }
    return columns;
}

const TBillFrame::Goods *TBillFrame::goodsOf(const QString &code) const
{
    const auto it = m_goods.constFind(code);
    return it == m_goods.constEnd() ? nullptr : &*it;
}

void TBillFrame::refreshGoods()
{
    m_goods.clear();
    Dataset goods(&db());
    goods.open(QStringLiteral("select good_no, good_brand, good_name, good_special, good_costprice, good_use "
                              "from good_master"));
    for (goods.first(); !goods.eof(); goods.next())
        m_goods.insert(goods.asString(QStringLiteral("good_no")),
                       {goods.asString(QStringLiteral("good_brand")), goods.asString(QStringLiteral("good_name")),
                        goods.asString(QStringLiteral("good_special")), goods.value(QStringLiteral("good_costprice")),
                        goods.isNull(QStringLiteral("good_use")) ? 0.0 : goods.asFloat(QStringLiteral("good_use"))});
}

Money TBillFrame::classPrice(const QString &goodsNo)
{
    if (const std::optional<Money> member = MemberPrice::of(db(), goodsNo, ClubName))
        return member->rounded(3);
    return Money::fromVariant(
               db().scalar(QStringLiteral(" select good_costprice from good_master where good_no = ? "), {goodsNo}))
        .rounded(3);
}
