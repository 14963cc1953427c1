#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/BillBooking.h"
#include "core/BillMoney.h"

// When a bill gets its number.
enum class NumberTiming {
    AtSave,         // drawn inside the save's transaction
    BySetting,      // at New when the NOOrder setting is on, else at the save
    Continuation,   // the continued bill's number and the continuation's letter
};
// How the bill stores its line numbers.
enum class LineNumbers {
    AsEntered,   // the grid's "00001", "00002" ...
    Position,    // the place in the grid: "1", "2" ...
};
// Where Enter in the grid ends a line, and how it prices the line on the way.
enum class LineEntry {
    PriceEnds,        // the goods code sets the (member) price; Enter in the price ends the line
    ListPriceAmountEnds,   // Enter anywhere but price and amount sets the list price; the amount ends the line
    CodePriceAmountEnds,   // the goods code sets the (member) price; the amount ends the line
};
// How the sizes of a line make its quantity, with the UsePF setting on.
enum class AreaRule {
    ByUnit,       // Enter in length, width or unit: "米" length × width, "英寸" in square metres, other units leave it
    EveryEnter,   // every Enter in the line: length × width, an empty size counting 0; no unit
};
enum class BillKeys {
    Full,      // F8 to F11, Esc, Insert, Delete
    EscOnly,   // worked with the buttons, reached by Tab; only Esc closes, Enter in the memo saves nothing
};

// One column of the line grid, at the index the grid shows it. The line
// entry steers by field, so each window lays its columns out as its own.
struct LineColumn
{
    QString field;
    QString caption;
    int width = 0;
    bool shown = true;     // length, width and unit show only with area pricing and UsePF
    bool editable = true;
    QString format;        // numbers in the cells
    // Where Enter takes the entry: empty, the next shown column (the last
    // stays); the column's own field, it stays and the line is complete.
    // A column the grid hides passes the entry on to the next shown one.
    QString enter;
    bool operator==(const LineColumn &) const = default;
};

// A bill that continues another (a pick-up of a job): the continued bill's
// number is typed into a box of the member's, preset to the workstation's
// letter, "G" and its date, and looked up when the box is left.
struct Continuation
{
    QString kind;          // out_s_type of the continued bill; empty: the bill continues none
    bool openOnly = false; // a "预收" order that is live and that no live bill continues yet
    QString letter;        // NumberTiming::Continuation: appended to the continued number
    QString notFound;      // the question when no such bill: "…,是否继续？"
    QString name;          // what the continued bill is called when a save finds it: "预收款单"
    QString sought;        // appended to the typed number before it is looked up
    bool liveOnly = false; // a voided bill is not found
    // Save first looks up a number typed into the box and not looked up yet,
    // as leaving the box would, and saves the bill it finds.
    bool foundAtSave = false;
    // Told when the bill found was taken at another counter since (picked
    // up, sorted, voided): a save looks it up again before anything of its
    // money and gives the bill up. Empty: it is not looked up again.
    QString takenElsewhere;
    bool operator==(const Continuation &) const = default;
};

// The bill's number, where its header comes from, and the modes it passes.
struct BillNumberRules
{
    QString key = QStringLiteral("Out_Stock");   // NewBillNo key
    NumberTiming timing = NumberTiming::AtSave;
    bool showStartsNew = true;                   // Show performs New; else the window waits in "保存"
    Continuation continues;
    // New only readies the continued box; the header is made when that bill is found.
    bool headerAtContinuation = false;
    // The bill found is itself the header: loaded in the edit state, its
    // lines entered while it is open, and written back under its number.
    bool headerLoaded = false;
    // A failed save of a new bill: the mode it leaves ("新增帐单" keeps the
    // bill entered, ready to be saved again) and the text told; empty text:
    // "发生错误在：" + the error + "，请退出重新输入".
    QString failureMode = QStringLiteral("保存");
    QString failureText;
    // Modes besides "新增帐单" and "保存" in which the bill is entered or at rest.
    QStringList entryModes;
    QStringList restModes;
    bool operator==(const BillNumberRules &) const = default;
};

// How the customer is typed in and what his entry tells.
struct CustomerEntry
{
    bool box = true;                  // the customer is typed in; else the member sets it
    bool lookup = true;               // the customer field's find button
    bool cardNumbers = true;          // found by card number too, only with a card in state "正常"
    bool scoreCards = false;          // points cards are taken; the save awards points
    bool cardPassword = false;        // ConfirmCode asks members for their card password
    bool walkInName = true;           // the walk-in customer's name is typed for the receipt
    bool walkInZeroBalance = true;    // the walk-in shows balance "0"; else the last one stays
    bool classCaption = true;         // the name's caption becomes the member class + "客户"
    bool giftRemind = false;          // a member past the gift threshold is reminded of his gift
    QString missing = QStringLiteral("请输入客户编码！");
    QString unknown = QStringLiteral("该会员编码不存在或者被禁止，请管理员开通！");
    bool operator==(const CustomerEntry &) const = default;
};

// The line grid: its columns, how a line is entered and priced, how it is stored.
struct LineRules
{
    bool grid = true;                 // a bill of a header only has no grid
    // The columns; empty: the counter's, shaped by prices, entry and itemNo.
    QList<LineColumn> columns;
    bool itemNo = false;              // the counter's grid shows 服务项目序号
    bool prices = true;               // lines carry prices; without, the quantity ends a line
    bool memberPrices = true;         // PriceSet price of the customer's class
    LineEntry entry = LineEntry::PriceEnds;
    bool area = false;                // length, width and unit columns when UsePF is on
    AreaRule areaRule = AreaRule::ByUnit;
    // The unit of a new line under ByUnit: "米" makes its quantity length ×
    // width; empty, the line keeps its quantity as typed.
    QString unit = QStringLiteral("米");
    double discount = 1.0;            // out_s_discount of a new line
    bool positiveQuantity = false;    // a quantity that rounds to 0 or less ends no line
    bool firstByTyping = false;       // typing into the empty grid opens the first line
    // New starts the first line, its goods code in focus: a bill without a
    // customer begins with its goods.
    bool startAtNew = false;
    bool buttons = true;              // "新增明细", "删除明细" and their keys Insert and Delete
    QString noLineToDelete;           // told when Delete finds no line; empty: nothing
    LineNumbers numbers = LineNumbers::AsEntered;
    bool lastToFirst = false;         // the save writes the lines from the last to the first
    bool operator==(const LineRules &) const = default;
};

// How the bill is paid: the money rule core/BillMoney computes by, and the
// fields and buttons that take the payment.
struct PaymentRules
{
    BillMoneyRule money;
    // The money field the operator types and the cash dialog fills; the save
    // stores it as the paid-now amount.
    QString field = QStringLiteral("out_s_thispaid");
    QString caption = QStringLiteral("实际收款");
    // 已收金额 (out_s_paid) carried in, 追加收款 (out_s_addpaid) paid on top of it as this payment.
    bool deposit = false;
    bool waiverKept = false;          // the "优惠" tick keeps its state from bill to bill
    bool collectPrintButtons = true;  // "收款F9" and "打印F11" shown; their keys work either way
    bool collect = true;              // "收款F9": the cash dialog takes the bill amount
    bool cashDialog = true;           // with UseCashBox on; else "收款F9" only goes to the paid field
    bool operator==(const PaymentRules &) const = default;
};

// The staff boxes and the bill's times.
struct StaffAndTime
{
    bool staff = false;               // 业务员, 修片员, 调色员, 扩片员
    QStringList staffOnly;            // the staff fields shown, by header field; empty: all four
    bool handleTime = true;           // New stamps HandleTime with the bill time
    bool readyTime = true;            // ready time with its presets
    int preset = 2;                   // the preset row New applies; 0: none
    bool readyTimeNow = false;        // New reads the server clock anew for the ready time
    bool presetsOnWorkstationDate = false;   // every preset a fixed time on the workstation's date
    bool presetsAtEachClick = true;   // the preset list is read again at each click; else once
    bool operator==(const StaffAndTime &) const = default;
};

// The receipt printed after the save, and the memo it carries.
struct ReceiptRules
{
    int templateNo = 0;               // receipt template; 0: none
    int copies = 0;                   // 0: the PrintCopies setting
    bool askToPrint = true;           // ask to print after a committed save
    bool memoList = true;             // the memo offers the memos of earlier bills of the kind
    bool blankMemos = true;           // the memo list offers blank memos too
    int memoLength = 200;
    bool operator==(const ReceiptRules &) const = default;
};

// The keys beyond the frame's Enter chain.
struct KeyRules
{
    BillKeys set = BillKeys::Full;
    bool f4FindsCustomer = false;     // F4 opens the customer look-up as the button does
    bool customerEnterStartsLine = false;   // Enter in the customer field starts a line
    // Right in the ready time and the first three staff fields starts a
    // line; elsewhere Right is the caret's, as in a masked date box.
    bool rightStartsLine = false;
    bool operator==(const KeyRules &) const = default;
};

// What one member of the bill frame declares about itself. Filled by
// designated initializers; what is not named keeps the frame's default, so
// a window's rules read as what sets it apart.
struct BillRules
{
    QString caption;                  // window caption
    QString page;                     // caption of the bill's page
    QString kind;                     // out_s_type
    BookingProfile profile = BookingProfile::Nothing;
    BillNumberRules number;
    CustomerEntry customer;
    LineRules lines;
    PaymentRules payment;
    StaffAndTime staff;
    ReceiptRules receipt;
    KeyRules keys;
};
