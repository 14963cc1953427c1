/*
 * Sets up the credit slip window, which records quantities of goods instead of taking money.
 * Nearly all of it is data: columns() describes the line grid, rules wraps it with the slip's
 * settings, and TBillFrame receives both through the constructor, which then just adjusts the
 * header.
 */
#include "Sign.h"

#include <QToolButton>


TSIGNForm *SIGNForm = nullptr;

QList<LineColumn> TSIGNForm::columns()
{
    // The captions are Chinese literals, so the bytes must be read as UTF-8; a Latin-1 conversion
    // would garble them.
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    // Of the shown columns, out_s_good_no and out_s_num alone are not set read-only. The discount,
    // price and amount fields remain declared though hidden.
    return {
        {.field = s("out_s_no"), .caption = s("单据号"), .shown = false},
        {.field = s("out_s_item_no"), .caption = s("服务项目序号"), .width = 80, .editable = false},
        {.field = s("out_s_good_no"), .caption = s("商品编码"), .width = 80, .enter = s("out_s_num")},
        {.field = s("good_brand"), .caption = s("品牌"), .width = 90, .editable = false},
        {.field = s("good_name"), .caption = s("商品名称"), .width = 180, .editable = false},
        {.field = s("goodspecial"), .caption = s("规格型号"), .width = 110, .editable = false},
        {.field = s("gooduse"), .caption = s("耗纸"), .shown = false, .format = s("0.0000")},
        {.field = s("out_good_price"), .caption = s("定价"), .width = 70, .editable = false, .format = s("0.00")},
        {.field = s("out_s_num"), .caption = s("数量"), .width = 70, .format = s("0.###"), .enter = s("out_s_num")},
        {.field = s("out_s_discount"), .caption = s("折扣"), .shown = false},
        {.field = s("out_s_price"), .caption = s("实际单价"), .shown = false},
        {.field = s("out_s_amount"), .caption = s("小计"), .shown = false},
    };
}

// Built during static initialisation, so columns() should keep to literals and not read globals of
// other source files. Designated initialisers must follow the members' declaration order, or this
// will not compile.
const BillRules TSIGNForm::rules{
    .caption = QStringLiteral("签单业务"),
    .page = QStringLiteral("签单数量"),
    .kind = QStringLiteral("签单"),
    .profile = BookingProfile::Slip,
    // A failed save keeps the slip entered: the next save writes it.
    .number = {.showStartsNew = false,
               .failureMode = QStringLiteral("新增帐单"),
               .failureText = QStringLiteral("数据库发生错误，请重新输入")},
    .customer = {.walkInName = false, .walkInZeroBalance = false},
    .lines = {.columns = columns(), .prices = false, .memberPrices = false, .lastToFirst = true},
    .payment = {.money = {.paidNow = PaidNow::AsTyped}, .collect = false},
    .staff = {.staff = true, .staffOnly = {QStringLiteral("out_s_handle_No")}, .preset = 0, .readyTimeNow = true},
    .receipt = {.templateNo = 8, .memoList = false},
    .keys = {.f4FindsCustomer = true},
};

TSIGNForm::TSIGNForm(QWidget *parent) : TBillFrame(rules, parent)
{
    // A slip counts goods: no money, no work time, no ready-time presets.
    for (QWidget *field : {static_cast<QWidget *>(DBEdit10), static_cast<QWidget *>(DBEdit9),
                           static_cast<QWidget *>(DBEdit8), static_cast<QWidget *>(DBEdit6)})
        showHeaderField(field, false);
    SpeedButton1->setVisible(false);
    // Changes the caption alone; the box keeps the field it is bound to.
    setHeaderCaption(RzDBButtonEdit2, QStringLiteral("业务员号"));
}
