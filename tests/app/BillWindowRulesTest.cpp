/*
 * Writes the rules of every listed bill window as text, showing only what differs from
 * default-constructed rules, and compares the result with a stored table. The text() overloads
 * turn single values into words, Group collects the differing fields of one rule group, and
 * describe() puts the groups under a heading for the window. The test joins the windows in a fixed
 * order and compares everything at once. The order of fields, groups and windows is therefore part
 * of the expected text.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "counter/OutStockFront.h"
#include "counter/OutStockFrontGet.h"
#include "counter/POSFront.h"
#include "counter/SendForm.h"
#include "orders/Checksign.h"
#include "orders/OrderForm.h"
#include "orders/Sign.h"
#include "orders/Signmoney.h"
#include "photojobs/Bad.h"
#include "photojobs/CPQJ.h"
#include "photojobs/CPYW.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/OutStockFrontCheck.h"
#include "photojobs/OutStockFrontPrepaid.h"
#include "photojobs/WorkShop.h"
#include "stock/DistributeStock.h"
#include "stock/InStock.h"

// Every bill window's rules where they differ from the frame's defaults, one
// window under another: a reviewer reads here what sets each window apart,
// and a changed rule changes this table.
namespace {

// The overloads must stand above Group, whose template finds them by ordinary lookup where it is
// defined. A field type without an overload of its own can convert silently: a char pointer would
// end up here and print yes.
QString text(bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); }
QString text(int v) { return QString::number(v); }
// Prints at most six significant digits, so 0.1234567 comes out as 0.123457 and a change beyond
// them does not alter the table.
QString text(double v) { return QString::number(v); }
// The quotes keep an empty text visible: a window that clears the unit prints unit="" and not a
// bare equals sign.
QString text(const QString &v) { return QLatin1Char('"') + v + QLatin1Char('"'); }
// The entries of a list stand without quotes, separated by commas, as in entryModes=[修改].
QString text(const QStringList &v) { return QLatin1Char('[') + v.join(QLatin1Char(',')) + QLatin1Char(']'); }
QString text(BookingProfile v) { return BillBooking::profileName(v); }
// There is no default label, so a compiler that checks enum switches can point out a value added
// later. Such a value would otherwise fall through to the empty text at the end.
QString text(NumberTiming v)
{
    switch (v) {
    case NumberTiming::AtSave: return QStringLiteral("AtSave");
    case NumberTiming::BySetting: return QStringLiteral("BySetting");
    case NumberTiming::Continuation: return QStringLiteral("Continuation");
    }
    return {};
}
// Written for an enum of two values: whatever is not Position prints as AsEntered. A third value
// needs a branch of its own or it appears under the wrong name; the same holds for the other
// one-line enum overloads below.
QString text(LineNumbers v) { return v == LineNumbers::Position ? QStringLiteral("Position") : QStringLiteral("AsEntered"); }
QString text(LineEntry v)
{
    switch (v) {
    case LineEntry::PriceEnds: return QStringLiteral("PriceEnds");
    case LineEntry::ListPriceAmountEnds: return QStringLiteral("ListPriceAmountEnds");
    case LineEntry::CodePriceAmountEnds: return QStringLiteral("CodePriceAmountEnds");
    }
    return {};
}
QString text(AreaRule v) { return v == AreaRule::EveryEnter ? QStringLiteral("EveryEnter") : QStringLiteral("ByUnit"); }
QString text(BillKeys v) { return v == BillKeys::EscOnly ? QStringLiteral("EscOnly") : QStringLiteral("Full"); }
QString text(PaidNow v)
{
    switch (v) {
    case PaidNow::BalanceFirst: return QStringLiteral("BalanceFirst");
    case PaidNow::WholeAmount: return QStringLiteral("WholeAmount");
    case PaidNow::AsTyped: return QStringLiteral("AsTyped");
    case PaidNow::RestAfterDeposit: return QStringLiteral("RestAfterDeposit");
    }
    return {};
}
QString text(Owed v) { return v == Owed::MinusDeposit ? QStringLiteral("MinusDeposit") : QStringLiteral("AmountLessPaid"); }
// The kind always comes first and the notFound text is always printed; the flags appear only when
// set and the other texts only when not empty. Flags and texts with a word before them can thus be
// told apart without showing the absent ones. 冲片取件, for example, sets a letter and a name but no
// flag, and gives {冲片, letter B, "查无此冲片单,是否继续？", name 冲片单}.
QString text(const Continuation &c)
{
    QStringList parts{c.kind};
    if (c.openOnly)
        parts << QStringLiteral("openOnly");
    if (!c.letter.isEmpty())
        parts << QStringLiteral("letter ") + c.letter;
    if (!c.sought.isEmpty())
        parts << QStringLiteral("sought ") + c.sought;
    if (c.liveOnly)
        parts << QStringLiteral("liveOnly");
    if (c.foundAtSave)
        parts << QStringLiteral("foundAtSave");
    // Goes through text() to get its quotes, since this message contains a comma that would
    // otherwise look like the separator between parts.
    parts << text(c.notFound);
    if (!c.name.isEmpty())
        parts << QStringLiteral("name ") + c.name;
    if (!c.takenElsewhere.isEmpty())
        parts << QStringLiteral("takenElsewhere ") + text(c.takenElsewhere);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
// A grid of the window's own: its shown columns by field.
QString text(const QList<LineColumn> &columns)
{
    // Hidden columns leave no trace, so hiding one shows up as a missing name and moving one as a
    // changed order.
    QStringList shown;
    for (const LineColumn &c : columns)
        if (c.shown)
            shown << c.field;
    return QStringLiteral("own[") + shown.join(QLatin1Char(',')) + QLatin1Char(']');
}

// One group's rules that differ from its defaults, as "name=value".
class Group
{
public:
    // Compares the two groups as a whole, through the rules type's own equality. add() compares
    // them field by field, and line() checks that both ways agree.
    template <class Rules>
    Group(const Rules &rules, const Rules &defaults) : m_differs(!(rules == defaults)) {}
    template <class T>
    void add(const char *name, const T &value, const T &fallback)
    {
        // A field equal to its default is left out, which keeps the table down to what sets a
        // window apart.
        if (!(value == fallback))
            m_items << QLatin1String(name) + QLatin1Char('=') + text(value);
    }
    // A group that differs prints something: a rule added to a group and
    // not to this table fails here as soon as a window sets it.
    QString line(const char *name) const
    {
        // The check works both ways: it fails for a group that differs with no field printed, and
        // for a printed field that the type's equality ignores. It is an EXPECT because a fatal
        // gtest assertion can only be used in a function returning void, and because the rest of
        // the table should still be built.
        EXPECT_EQ(m_differs, !m_items.isEmpty()) << name;
        // The name is padded to eight characters, the length of customer, so that the values line
        // up. The items are put in last because they can contain a placeholder themselves:
        // otherKindMessage holds a %1, which a later arg() call would replace.
        return m_items.isEmpty() ? QString()
                                 : QStringLiteral("  %1 %2\n").arg(QLatin1String(name), -8).arg(m_items.join(' '));
    }

private:
    bool m_differs;
    QStringList m_items;
};

// Takes the printed name and both values from one field path: RULE(money.owed) becomes
// add("money.owed", r.money.owed, d.money.owed). It relies on the rules being called r and the
// defaults d wherever it is used.
#define RULE(field) add(#field, r.field, d.field)

QString describe(const BillRules &rules)
{
    const BillRules defaults;
    QString out = rules.caption + QStringLiteral(" / ") + rules.page + QStringLiteral(" / ") + rules.kind;
    // The profile joins the heading only when it is not the default one, so the heading of 待取整理
    // ends after its kind.
    if (rules.profile != defaults.profile)
        out += QStringLiteral(" / ") + text(rules.profile);
    out += QLatin1Char('\n');
    {
        // Each group has a block of its own, so that the names r, d and g can be used again for
        // the next one.
        const auto &r = rules.number;
        const auto &d = defaults.number;
        Group g(r, d);
        g.RULE(key), g.RULE(timing), g.RULE(showStartsNew), g.RULE(continues), g.RULE(headerAtContinuation),
            g.RULE(headerLoaded), g.RULE(failureMode), g.RULE(failureText), g.RULE(entryModes), g.RULE(restModes);
        // A group without differences returns an empty string and takes no line: 订单管理 has no staff
        // line because its staff rules are the defaults.
        out += g.line("number");
    }
    {
        const auto &r = rules.customer;
        const auto &d = defaults.customer;
        Group g(r, d);
        g.RULE(box), g.RULE(lookup), g.RULE(cardNumbers), g.RULE(scoreCards), g.RULE(cardPassword),
            g.RULE(walkInName), g.RULE(walkInZeroBalance), g.RULE(classCaption), g.RULE(giftRemind),
            g.RULE(missing), g.RULE(unknown);
        out += g.line("customer");
    }
    {
        const auto &r = rules.lines;
        const auto &d = defaults.lines;
        Group g(r, d);
        g.RULE(grid), g.RULE(columns), g.RULE(itemNo), g.RULE(prices), g.RULE(memberPrices), g.RULE(entry),
            g.RULE(area), g.RULE(areaRule), g.RULE(unit), g.RULE(discount), g.RULE(positiveQuantity),
            g.RULE(firstByTyping), g.RULE(startAtNew), g.RULE(buttons), g.RULE(noLineToDelete), g.RULE(numbers),
            g.RULE(lastToFirst);
        out += g.line("lines");
    }
    {
        const auto &r = rules.payment;
        const auto &d = defaults.payment;
        Group g(r, d);
        // The nested money rules are listed one by one, so that the table names the part that
        // changed and not just the whole.
        g.RULE(money.paidNow), g.RULE(money.owed), g.RULE(money.waiver), g.RULE(money.creditTest),
            g.RULE(money.paidInFullPasses), g.RULE(field), g.RULE(caption), g.RULE(deposit), g.RULE(waiverKept),
            g.RULE(collectPrintButtons), g.RULE(collect), g.RULE(cashDialog);
        out += g.line("payment");
    }
    {
        const auto &r = rules.staff;
        const auto &d = defaults.staff;
        Group g(r, d);
        g.RULE(staff), g.RULE(staffOnly), g.RULE(handleTime), g.RULE(readyTime), g.RULE(preset),
            g.RULE(readyTimeNow), g.RULE(presetsOnWorkstationDate), g.RULE(presetsAtEachClick);
        out += g.line("staff");
    }
    {
        const auto &r = rules.receipt;
        const auto &d = defaults.receipt;
        Group g(r, d);
        g.RULE(templateNo), g.RULE(copies), g.RULE(askToPrint), g.RULE(memoList), g.RULE(blankMemos),
            g.RULE(memoLength);
        out += g.line("receipt");
    }
    {
        const auto &r = rules.keys;
        const auto &d = defaults.keys;
        // The field called set is the BillKeys value; EscOnly appears in the table as set=EscOnly.
        Group g(r, d);
        g.RULE(set), g.RULE(f4FindsCustomer), g.RULE(customerEnterStartsLine), g.RULE(rightStartsLine);
        out += g.line("keys");
    }
    return out;
}

// These rules are flat, so one group holds them all and the parameter itself serves as r for the
// macro. Caption, entry page and kind are printed in the heading and therefore not listed again as
// fields.
QString describe(const StockBillRules &r)
{
    const StockBillRules d;
    QString out = r.caption + QStringLiteral(" / ") + r.entryPage + QStringLiteral(" / ") + r.kind + QLatin1Char('\n');
    Group g(r, d);
    g.RULE(queryPage), g.RULE(supplier), g.RULE(siteCaption), g.RULE(searchSiteCaption), g.RULE(itemNoCaption),
        g.RULE(discountCaption), g.RULE(presetSite), g.RULE(memoAlwaysOpen), g.RULE(trimSearchTexts),
        g.RULE(linesOfFirstResult), g.RULE(deletedMessage), g.RULE(quantityRefusal), g.RULE(otherKindMessage);
    return out + g.line("stock");
}

#undef RULE

// The text begins with the line break after the opening bracket, and the test starts its own table
// with one to match. Being a raw string, it holds quotes as they are, but it ends at the first
// closing bracket followed by a quote. A rule text ending in an ASCII closing bracket would
// therefore need a delimiter on the literal.
const char *const expected = R"(
直接取件 / 消费/直接取件 / 正常 / Sale
  number   timing=BySetting
  customer scoreCards=yes cardPassword=yes giftRemind=yes
  lines    area=yes numbers=Position
  payment  money.paidNow=BalanceFirst money.waiver=yes money.creditTest=yes
  staff    staff=yes
  receipt  templateNo=1
  keys     rightStartsLine=yes
POS销售 / POS销售 / 正常 / PointOfSale
  number   showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer giftRemind=yes
  lines    itemNo=yes
  payment  money.creditTest=yes
  staff    handleTime=no readyTime=no
  receipt  templateNo=1
  keys     customerEnterStartsLine=yes
充值业务 / 充值业务 / 收款 / MoneyIn
  number   showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer walkInName=no
  lines    grid=no memberPrices=no
  payment  money.paidNow=AsTyped
  staff    handleTime=no readyTime=no
  receipt  templateNo=4 memoList=no
赠送金额 / 优惠金额 / 优惠 / MoneyIn
  number   showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer walkInName=no
  lines    grid=no memberPrices=no
  payment  money.paidNow=AsTyped
  staff    handleTime=no readyTime=no
  receipt  templateNo=4 memoList=no
赠送业务 / 赠送处理 / 赠送 / Stock
  number   showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请关闭窗口，重新打开再输入。" entryModes=[修改] restModes=[取消]
  customer cardNumbers=no walkInName=no classCaption=no missing="请输入客户编码" unknown="该会员编码并不存在，请管理员开通！"
  lines    itemNo=yes prices=no memberPrices=no discount=0 positiveQuantity=yes noLineToDelete="当前无可以删除的明细。"
  payment  money.paidNow=AsTyped collect=no
  staff    readyTime=no readyTimeNow=yes
  receipt  templateNo=7 askToPrint=no memoList=no memoLength=50
  keys     set=EscOnly
冲片业务 / 冲片业务 / 冲片 / Sale
  number   showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer giftRemind=yes
  lines    itemNo=yes memberPrices=no entry=ListPriceAmountEnds
  staff    handleTime=no preset=0 presetsOnWorkstationDate=yes
  receipt  templateNo=5 blankMemos=no
冲片取件 / 冲片取件 / 冲片取件 / Sale
  number   timing=Continuation showStartsNew=no continues={冲片, letter B, "查无此冲片单,是否继续？", name 冲片单} failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer lookup=no walkInName=no
  lines    itemNo=yes entry=CodePriceAmountEnds
  payment  money.creditTest=yes
  staff    preset=0
  receipt  templateNo=6 copies=1
预收业务 / 预收管理 / 预收 / MoneyIn
  number   timing=BySetting failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer scoreCards=yes cardPassword=yes giftRemind=yes
  lines    grid=no memberPrices=no
  payment  money.paidNow=AsTyped field="out_s_prepaid"
  staff    handleTime=no preset=1 presetsAtEachClick=no
  receipt  templateNo=2
预收取件 / 预收取件 / 取件 / Sale
  number   timing=Continuation continues={预收, openOnly, letter A, foundAtSave, "查无此预收款单,是否继续？", name 预收款单, takenElsewhere "该预收款单已经整理或取件！"} headerAtContinuation=yes failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer box=no
  lines    area=yes unit="" numbers=Position
  payment  money.paidNow=RestAfterDeposit money.waiver=yes money.creditTest=yes deposit=yes waiverKept=yes
  staff    staff=yes readyTime=no
  receipt  templateNo=3
待取整理 / 待取整理 / 待取
  number   timing=Continuation continues={预收, openOnly, letter H, "查无此预收款单,是否继续？", name 预收款单} headerAtContinuation=yes failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer box=no walkInName=no
  lines    itemNo=yes prices=no memberPrices=no
  payment  money.paidNow=AsTyped collect=no
  staff    staff=yes staffOnly=[out_s_handle_No,out_s_XP_No,out_s_KP_No] readyTime=no
  receipt  templateNo=8 memoList=no
整理取件 / 整理取件 / 取件 / Sale
  number   continues={待取, sought H, liveOnly, foundAtSave, "查无此待取整理单,是否继续？", name 待取整理单, takenElsewhere "该待取整理单已经取件！"} headerLoaded=yes
  customer box=no walkInName=no
  lines    itemNo=yes
  payment  money.paidNow=RestAfterDeposit money.waiver=yes money.creditTest=yes deposit=yes waiverKept=yes
  staff    staff=yes staffOnly=[out_s_handle_No,out_s_XP_No,out_s_KP_No] readyTime=no
  receipt  templateNo=3 memoList=no
废片登记 / 废片登记 / 废片 / Spoiled
  number   key="WORKSHOP" timing=BySetting showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer box=no lookup=no walkInName=no
  lines    itemNo=yes prices=no memberPrices=no startAtNew=yes
  payment  money.paidNow=AsTyped collect=no
  staff    readyTime=no
  receipt  templateNo=1 memoList=no
车间出量 / 车间出量 / 车间 / Workshop
  number   key="WORKSHOP" timing=BySetting showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer box=no lookup=no walkInName=no
  lines    itemNo=yes prices=no memberPrices=no startAtNew=yes
  payment  money.paidNow=AsTyped collect=no
  staff    readyTime=no
  receipt  templateNo=1 memoList=no
订单管理 / 订单 / 正常 / Sale
  number   timing=BySetting
  customer scoreCards=yes cardPassword=yes giftRemind=yes
  lines    area=yes numbers=Position
  payment  money.owed=MinusDeposit money.creditTest=yes field="out_s_prepaid" caption="本单预收" collectPrintButtons=no
  receipt  templateNo=1
  keys     rightStartsLine=yes
签单业务 / 签单业务 / 正常
  number   timing=BySetting
  customer cardPassword=yes giftRemind=yes
  lines    columns=own[out_s_item_no,out_s_good_no,good_brand,good_name,goodspecial,out_good_price,Length,Width,out_s_num,out_s_price,out_s_amount] area=yes areaRule=EveryEnter numbers=Position
  payment  money.paidNow=AsTyped collect=no
  staff    staff=yes staffOnly=[out_s_handle_No,out_s_XP_No,out_s_KP_No]
  receipt  templateNo=1
签单业务 / 签单数量 / 签单 / Slip
  number   showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer walkInName=no walkInZeroBalance=no
  lines    columns=own[out_s_item_no,out_s_good_no,good_brand,good_name,goodspecial,out_good_price,out_s_num] prices=no memberPrices=no lastToFirst=yes
  payment  money.paidNow=AsTyped collect=no
  staff    staff=yes staffOnly=[out_s_handle_No] preset=0 readyTimeNow=yes
  receipt  templateNo=8 memoList=no
  keys     f4FindsCustomer=yes
签单结帐 / 结帐 / 签单结帐 / SlipSettlement
  number   showStartsNew=no failureMode="新增帐单" failureText="数据库发生错误，请重新输入"
  customer walkInName=no walkInZeroBalance=no
  lines    columns=own[out_s_item_no,out_s_good_no,good_brand,good_name,goodspecial,out_s_num,out_s_price,out_s_amount] firstByTyping=yes buttons=no lastToFirst=yes
  payment  money.creditTest=yes money.paidInFullPasses=yes cashDialog=no
  staff    handleTime=no readyTime=no readyTimeNow=yes
  receipt  templateNo=9 copies=1 memoList=no
  keys     f4FindsCustomer=yes
入库管理 / 入库管理 / 购入
  stock    queryPage="入库查询" siteCaption="入库位置" otherKindMessage="调拨单请在调拨管理中%1。"
调拨管理 / 调拨管理 / 调入
  stock    queryPage="调拨查询" supplier=no siteCaption="调入位置" searchSiteCaption="调入站点" itemNoCaption="项目序号" discountCaption="调出折扣" presetSite=no memoAlwaysOpen=yes trimSearchTexts=no linesOfFirstResult=no deletedMessage="删除成功！" quantityRefusal="调拨数量必须大于0，请重新输入数量！"
)";

}

// No window is created: the rules are static members and are read through their addresses.
TEST(BillWindowRules, EachWindowDiffersFromTheFrameAsTheTableSays)
{
    QString table = QStringLiteral("\n");
    // The sequence must be that of the expected table, and a window is covered only once it is
    // listed here. Two of the windows keep their rules inside a kind member, so the address is
    // taken one level deeper.
    for (const BillRules *rules :
         {&TOutStockFront_FM::rules, &TPOSFrontForm::rules, &TOutStockFrontGet_FM::rules,
          &TOutStockFrontGetSendForm::rules, &TSendForm::rules, &TCPYWForm::rules, &TCPQJForm::rules,
          &TOutStockFrontPrepaid_FM::rules, &TOutStockFrontCheck_FM::rules, &TGetHandleForm::rules,
          &THandleCheckForm::rules, &TBadForm::kind.rules, &TWorkShopForm::kind.rules, &TOrderForm::rules,
          &TSignMoneyForm::rules, &TSIGNForm::rules, &TCheckSignForm::rules})
        table += describe(*rules);
    // The stock windows have a rules type of their own, which selects the other describe(); they
    // follow the bill windows at the end of the table.
    for (const StockBillRules *rules : {&TInStock_FM::rules, &TDistributeStockForm::rules})
        table += describe(*rules);
    // On a difference the table as the windows now declare it, to compare and check in.
    EXPECT_TRUE(table == QString::fromUtf8(expected)) << table.toStdString();
}
