#pragma once

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <stdexcept>

#include "core/BillBooking.h"
#include "core/BillMoney.h"
#include "core/ReceiptQuery.h"
#include "platform/db/Dataset.h"
#include "platform/db/Money.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/WindowBase.h"

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class Connection;
struct PickupPreset;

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
    EscOnly,   // worked with the buttons; only Esc closes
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
};

// The counter's line grid: goods, sizes, quantity, price, amount; Enter in
// the price completes the line.
QList<LineColumn> counterLineColumns();

// A bill that continues another (a pick-up of a job): the continued bill's
// number is typed into a box of the member's, preset to the workstation's
// letter, "G" and its date, and looked up when the box is left.
struct Continuation
{
    QString kind;          // out_s_type of the continued bill; empty: the bill continues none
    bool openOnly = false; // a "预收" order that is live and that no live bill continues yet
    QString letter;        // NumberTiming::Continuation: appended to the continued number
    QString notFound;      // the question when no such bill: "…,是否继续？"
    QString sought;        // appended to the typed number before it is looked up
    bool liveOnly = false; // a voided bill is not found
};

// Thrown inside a save's transaction when the bill may not be stored after
// all (another counter got there first): the save rolls back and the
// operator reads this text rather than the member's failure message.
class SaveRefused : public std::runtime_error
{
public:
    // billStaysOpen: the bill is still being entered afterwards, as when a
    // check before the save refuses it, so that the operator can mend it.
    explicit SaveRefused(const QString &text, bool billStaysOpen = false)
        : std::runtime_error(text.toStdString()), m_billStaysOpen(billStaysOpen)
    {
    }
    bool billStaysOpen() const { return m_billStaysOpen; }

private:
    bool m_billStaysOpen;
};

// What one member of the bill frame declares about itself. Filled by
// designated initializers; what is not named keeps the frame's default.
struct BillRules
{
    QString caption;                                  // window caption
    QString page;                                     // caption of the bill's page
    QString kind;                                     // out_s_type
    QString numberKey = QStringLiteral("Out_Stock");  // NewBillNo key
    NumberTiming numberTiming = NumberTiming::AtSave;
    bool showStartsNew = true;                        // Show performs New; else the window waits in "保存"
    Continuation continues;
    bool headerAtContinuation = false;                // New only readies the continued box; the header is made
                                                      // when that bill is found
    // The bill found is itself the header: loaded in the edit state, its
    // lines entered while it is open, and written back under its number.
    bool headerLoaded = false;
    bool customerBox = true;                          // the customer is typed in; else the member sets it
    bool handleTime = true;                           // New stamps HandleTime with the bill time
    BookingProfile profile = BookingProfile::Nothing;
    bool lines = true;                                // a bill of a header only has no grid
    LineNumbers lineNumbers = LineNumbers::AsEntered;
    bool linesLastToFirst = false;                    // the save writes the lines from the last to the first
    bool areaPricing = false;                         // length, width and unit columns when UsePF is on
    AreaRule areaRule = AreaRule::ByUnit;
    // The line grid; empty: the counter's, shaped by prices, lineEntry and itemNoColumn.
    QList<LineColumn> columns;
    bool firstLineByTyping = false;                   // typing into the empty grid opens the first line
    bool memberPrices = true;                         // PriceSet price of the customer's class
    LineEntry lineEntry = LineEntry::PriceEnds;
    PaidNow paidNow = PaidNow::WholeAmount;
    // The money field the operator types and the cash dialog fills; the save
    // stores it as the paid-now amount.
    QString paidField = QStringLiteral("out_s_thispaid");
    QString paidCaption = QStringLiteral("实际收款");
    Owed owed = Owed::AmountLessPaid;
    bool collectPrintButtons = true;                  // "收款F9" and "打印F11" shown; their keys work either way
    bool collect = true;                              // "收款F9": the cash dialog takes the bill amount
    bool cashDialog = true;                           // with UseCashBox on; else "收款F9" only goes to the paid field
    bool waiver = false;                              // "优惠" waives the unpaid rest
    bool waiverKept = false;                          // the "优惠" tick keeps its state from bill to bill
    bool deposit = false;                             // 已收金额 (out_s_paid) carried in, 追加收款 (out_s_addpaid)
                                                      // paid on top of it as this payment
    bool readyTime = true;                            // ready time with its presets
    int readyTimePreset = 2;                          // the preset row New applies; 0: none
    bool readyTimeNow = false;                        // New reads the server clock anew for the ready time
    bool presetsOnWorkstationDate = false;            // every preset a fixed time on the workstation's date
    bool presetsAtEachClick = true;                   // the preset list is read again at each click; else once
    bool staffFields = false;                         // 业务员, 修片员, 调色员, 扩片员
    QStringList staffOnly;                            // the staff fields shown, by header field; empty: all four
    bool scoreCards = false;                          // customer entry takes points cards; the save awards points
    bool cardPassword = false;                        // ConfirmCode asks members for their card password
    bool customerLookup = true;                       // the customer field's find button
    bool f4FindsCustomer = false;                     // F4 opens the customer look-up as the button does
    bool walkInName = true;                           // the walk-in customer's name is typed for the receipt
    bool walkInZeroBalance = true;                    // the walk-in shows balance "0"; else the last one stays
    bool giftRemind = false;
    bool creditTest = false;                          // refuse what the credit limit does not cover
    bool creditPaidInFull = false;                    // a bill that puts nothing on the account passes it
    bool printQuestion = true;                        // ask to print after a committed save
    bool blankMemos = true;                           // the memo list offers blank memos too
    int receipt = 0;                                  // receipt template; 0: none
    int receiptCopies = 0;                            // 0: the PrintCopies setting
    BillKeys keys = BillKeys::Full;
    QString failureMode = QStringLiteral("保存");      // the mode a failed save leaves
    QString failureText;                              // empty: "发生错误在：" + the error + "，请退出重新输入"
    QString noCustomerMessage = QStringLiteral("请输入客户编码！");
    // The customer is found by card number too, and only with a card in state "正常".
    bool cardNumbers = true;
    QString unknownCustomer = QStringLiteral("该会员编码不存在或者被禁止，请管理员开通！");
    bool classCaption = true;                         // the name's caption becomes the member class + "客户"
    bool customerEnterStartsLine = false;             // Enter in the customer field starts a line
    bool rightStartsLine = true;                      // Right in the ready time and the first staff fields starts a line
    bool memoList = true;                             // the memo offers the memos of earlier bills of the kind
    int memoLength = 200;
    bool prices = true;                               // lines carry prices; without, the quantity ends a line
    bool positiveQuantity = false;                    // a quantity that rounds to 0 or less ends no line
    double lineDiscount = 1.0;                        // out_s_discount of a new line
    bool itemNoColumn = false;                        // the grid shows the line number
    bool lineButtons = true;                          // "新增明细", "删除明细" and their keys Insert and Delete
    QString noLineToDelete;                           // told when Delete finds no line; empty: nothing
    // Modes besides "新增帐单" and "保存" in which the bill is entered or at rest.
    QStringList entryModes;
    QStringList restModes;
    // New starts the first line, its goods code in focus: a bill without a
    // customer begins with its goods.
    bool newStartsLine = false;
};

// The counter bill window: one new bill at a time, entered in a header and a
// grid of lines held in memory, saved in one transaction, then printed. A
// member window passes its rules and overrides the hooks below where it does
// something of its own; it never repeats the frame's save, key or print steps.
class TBillFrame : public WindowBase
{
    Q_OBJECT
public:
    TBillFrame(const BillRules &rules, QWidget *parent = nullptr);
    ~TBillFrame() override;

    const BillRules &rules() const { return m_rules; }

    // Tool bar
    QPushButton *RzBitBtn7;    // 新增F8
    QPushButton *RzBitBtn1;    // 收款F9
    QPushButton *RzBitBtn12;   // 保存F10
    QPushButton *RzBitBtn13;   // 打印F11
    QPushButton *RzBitBtn14;   // 退出ESC
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    // Panel2: the header
    QWidget *Panel2;
    DBEdit *DBEdit1;                  // 单据号
    DBEdit *DBEdit5;                  // 操作员编码
    DBEdit *DBEdit2;                  // 业务时间
    DBButtonEdit *RzDBButtonEdit1;    // 客户编码
    QLabel *Label6;                   // 客户名称
    QLineEdit *RzEdit1;               // customer name
    QLineEdit *RzEdit2;               // 余额
    QLineEdit *Edit1;                 // walk-in customer's name, over the name and balance
    DBEdit *DBEdit3;                  // 取送日期
    QToolButton *SpeedButton1;        // ready-time presets
    DBEdit *DBEdit9;                  // 单据总额
    DBEdit *DBEdit8;                  // 实际收款, or the deposit
    QCheckBox *CheckBox1;             // 优惠
    DBEdit *DBEdit7;                  // out_s_freepaid
    DBEdit *DBEdit6;                  // 本单欠收
    DBEdit *DBEditPaid;               // 已收金额: the deposit carried in (DBEdit3 of the pick-up windows)
    DBEdit *DBEdit16;                 // 追加收款
    DBButtonEdit *RzDBButtonEdit2;    // 业务员
    QLineEdit *RzEdit3;
    DBButtonEdit *RzDBButtonEdit3;    // 修片员
    QLineEdit *RzEdit4;
    DBButtonEdit *RzDBButtonEdit4;    // 调色员
    QLineEdit *RzEdit5;
    DBButtonEdit *RzDBButtonEdit5;    // 扩片员
    QLineEdit *RzEdit6;
    DBEdit *DBEdit10;                 // 作业时间
    DBComboBox *DBEdit4;              // 单据备注
    // Line tool bar and grid
    QPushButton *RzBitBtn5;    // 新增明细
    QPushButton *RzBitBtn6;    // 删除明细
    DBGrid *DBGrid1;
    QMenu *PopupMenu1;         // ready-time presets

    Dataset *ADOQuery1;    // the bill header
    Dataset *ADOQuery2;    // the lines, edited in memory until the save
    Dataset *Publicquery;
    Dataset *ADOQFree;

    QString LastItemNo;
    bool Closing = false;
    bool PrintPriceFlag = true;
    QString ClubName;
    QString CardType;
    int Saved = 0;

    // Column indexes of the counter's line grid (counterLineColumns).
    enum Column {
        ColGoodsNo = 2, ColBrand = 3, ColName = 4, ColSpecial = 5, ColUse = 6, ColListPrice = 7, ColLength = 8,
        ColWidth = 9, ColUnit = 10, ColNum = 11, ColDiscount = 12, ColPrice = 13, ColAmount = 14
    };

public slots:
    void RzBitBtn7Click();                    // New
    void RzBitBtn1Click(QObject *sender);     // Collect
    void RzBitBtn12Click(QObject *sender);    // Save
    void RzBitBtn13Click(QObject *sender);    // Print
    void RzBitBtn14Click();                   // Exit
    void RzBitBtn5Click();                    // Add line
    void RzBitBtn6Click();                    // Delete line
    void SetBillMode(const QString &mode);
    void RzDBButtonEdit1ButtonClick();        // customer look-up
    void RzDBButtonEdit1Exit();               // customer entry
    void DBEdit8Enter();                      // paid-now default
    void DBEdit16Enter();                     // 追加收款 entered: the bill's total
    void DBEdit16Exit();                      // 追加收款 left: this payment and the waiver
    void CheckBox1Click();                    // waiver
    void SpeedButton1MouseUp();               // ready-time presets
    void DBGrid1KeyPress();                   // line entry
    void DBGrid1EditButtonClick();            // goods look-up

public:
    QString billMode() const { return m_mode; }
    // The save of a bill that passed its checks, without a question: number,
    // header, lines and bookings in one transaction, the member's after-save
    // step, then the saved mode. False with the failure's text when nothing was stored. The
    // save button runs it.
    // Why a save stored nothing: its own failure, a check that refused the
    // bill (its text is the message), or either of these with the bill kept
    // in entry (Kept): the database busy or gone for the moment, or a check
    // the operator can meet by mending the bill.
    enum class SaveFailure { Error, Refused, Kept };
    bool saveEntered(QString *failure, SaveFailure *kind = nullptr);
    // Its two halves, which the benchmark times apart: the bill stored, its
    // header row still in edit; then the window turned to the stored bill
    // (every bound box shown again read-only, the member's after-save step,
    // the saved mode). A stored bill is always shown before anything else.
    bool storeEntered(QString *failure, SaveFailure *kind = nullptr);
    void showStored();
    // The customer's balance as the entry showed it, read from the balance field.
    Money shownBalance() const;
    // Shows or hides the paid and owed fields with their captions; hidden,
    // "收款F9" takes nothing.
    void setPaidShown(bool shown);
    bool paidShown() const { return m_paidShown; }

protected:
    // --- hooks ---
    // Header fields of the member's own after the frame's New defaults; with
    // headerAtContinuation New makes no header, and the member readies its
    // own boxes here.
    virtual void newBillDefaults() {}
    // The balance the customer entry shows: by default the stored one.
    virtual Money customerBalance(const QString &custNo);
    // The window's own reason why the bill may not be saved, checked after
    // the frame's and before the credit test; empty: it may.
    virtual QString refusal() { return {}; }
    // Inside the save's transaction, before the header is written: the
    // member's header values of the save.
    virtual void beforeWrite() {}
    // The field "收款F9" sends the operator to without the cash dialog.
    virtual QWidget *paymentField() const { return m_rules.deposit ? DBEdit16 : DBEdit8; }
    // Inside the save's transaction, after the header: the lines, their
    // points and the bookings. Throws to fail the save.
    virtual void writeBody(Connection &db, const QString &billNo);
    // The receipt's data and the template objects a member sets before it prints.
    virtual ReceiptQuery receiptQuery() const { return ReceiptQuery::named(true); }
    // By default the consumption receipt's customer objects.
    virtual void receiptObjects();
    // Keys beyond the frame's; true when handled. keyFocus() is the widget
    // the key was sent to.
    virtual bool memberKey(QKeyEvent *) { return false; }
    QWidget *keyFocus() const;
    // Enter in a header field once its check passed, before the frame's
    // chain; true when the member moved on itself.
    virtual bool enterIn(QWidget *) { return false; }
    // The continued bill was found (its out_stock row); the frame then puts
    // its number into out_s_prepaid_no of a new header.
    virtual void continuedFound(const Dataset &) {}
    // A customer passed the customer entry (the walk-in too).
    virtual void customerEntered(const QString &) {}
    // The money of the bill was worked out again (moneyChanged's figures).
    virtual void moneyShown(const BillMoneyFigures &) {}
    // After the mode's frame controls are set.
    virtual void modeSet(const QString &) {}
    // A stored bill being changed (the header in edit): inside the save's
    // transaction after the header was updated. Throws to fail the save.
    virtual void writeChanges(Connection &, const QString &) {}
    // After a committed save, before the print question.
    virtual void saved() {}
    // The line buttons on a bill shown after its save.
    virtual void addLineToSaved() {}
    virtual void deleteLineOfSaved() {}
    // The line number new lines count on from.
    virtual QString lastLineNo();

    // --- steps members call ---
    // The box the continued bill's number is typed into (Continuation).
    void continueIn(QLineEdit *box);
    // Runs the continuation look-up on the box's text; false when no bill
    // was found (after the question: back to the box, or the window closed).
    bool findContinued();
    // "NormalContact" of the receipt: the customer's name, or the name typed
    // for the walk-in customer.
    void receiptContact();
    // "KHYE" and "KHLJ" of the receipt: a member's balance and spending as
    // stored once the bill is booked; empty for the walk-in.
    void receiptBalance();
    // The customer a continued bill names: his name, his class before
    // "客户" on the label and his stored balance; his class prices the
    // lines and says whether receipts show prices.
    void showContinuedCustomer(const QString &custNo, QLabel *classLabel);
    // In beforeWrite(): the card of the order a pick-up continues, valid now,
    // earns the bill's points, and the bill carries it as a direct pick-up
    // carries the card typed in, so that the totals rebuild and the points
    // statistics count the points as the save booked them.
    void earnPointsWith(const QString &card);
    // Header layout: a field's caption beside it, and both shown or hidden.
    QGridLayout *headerGrid() const { return m_headerGrid; }
    void placeHeaderField(QWidget *field, const QString &caption, int row, int column, int columnSpan = 1);
    void showHeaderField(QWidget *field, bool visible);
    void setHeaderCaption(QWidget *field, const QString &caption);
    // Appends a line to the grid: an untouched new line is dropped first,
    // a typed one kept.
    void startLine();
    // The bill's money worked out again from its lines and inputs, and
    // written into the header: the amount, this payment (the rule's default
    // when proposePaid, else as it stands), the waiver. Throws
    // std::out_of_range when the lines add up beyond what an amount holds.
    BillMoneyFigures recomputeMoney(bool proposePaid = false);
    // As recomputeMoney, a sum beyond range shown and the header left as it was; false then.
    bool sumLines(bool proposePaid = false);
    // The figures of the last recompute.
    const BillMoneyFigures &money() const { return m_money; }
    // The header field this payment is typed into.
    QString payField() const;
    // Writes one line of the grid under the bill's number.
    void insertLine(Connection &db, const QString &billNo, int row, const QVariant &score = QVariant());
    // Drops lines without goods code or with a code no goods item has.
    void cleanLines();
    void setHeader(const QString &field, const QVariant &value);
    // The unit price of a goods item for the customer's class (ClubName): the
    // member price, else the list price, 0 for a code no goods item has.
    Money classPrice(const QString &goodsNo);
    // The goods item as the grids show it beside its code; nullptr when unknown.
    struct Goods
    {
        QString brand, name, special;
        QVariant listPrice;
        double use = 0;
    };
    const Goods *goodsOf(const QString &code) const;
    Money headerMoney(const QString &field) const { return ADOQuery1->asMoney(field); }
    bool headerIsNew() const { return ADOQuery1->state() == Dataset::State::Insert; }
    // A new bill, or a stored one being changed: its lines may be entered.
    bool billOpen() const { return ADOQuery1->isEditing(); }
    // A bill being entered: a new one, or one loaded to be completed in place.
    bool billEntered() const
    {
        return headerIsNew() || (m_rules.headerLoaded && ADOQuery1->state() == Dataset::State::Edit);
    }
    // Adds a button to the tool bar before another.
    QPushButton *addToolButton(const QString &caption, QPushButton *before);
    // The staff code fields that are shown, in Enter order.
    QList<DBButtonEdit *> staffFields() const;
    QLineEdit *staffName(DBButtonEdit *field) const;
    // Looks a staff code up and shows its name; false when it is unknown
    // (after the message, with the focus back in the field).
    bool staffCodeCheck(DBButtonEdit *field);
    void refreshGoods();
    // The line grid as this window lays it out; the index of a field in it,
    // -1 when the grid has no such column.
    const QList<LineColumn> &lineColumns() const { return m_columns; }
    int lineColumnOf(const QString &field) const;
    // Puts the line entry into the column of the field.
    void toLineColumn(const QString &field);

    void FormShow() override;
    void showEvent(QShowEvent *event) override;
    bool windowKey(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    Connection &db() const;

private:
    void buildToolBar(class QVBoxLayout *layout);
    void buildPanel2(class QVBoxLayout *layout);
    void buildLines(class QVBoxLayout *layout);
    // The customer's name box emptied, its caption back to "客户名称".
    void clearCustomerName();
    // Maximised over the work area of the main window's screen.
    void fillWorkArea();
    void declareFields();
    void ADOQuery2NewRecord();
    // Line entry by column.
    void lineColumn(int column);
    // The column Enter in a column moves to; the column itself when the line is complete.
    int enterTarget(int column) const;
    bool areaShown() const;
    void sizeQuantity(const QString &field);
    void lineAmount();
    // The line still being typed gets the quantity and amount Enter in its
    // cell would give it, so a line posted without its last Enter is right.
    void finishPendingLine();
    // That line finished and stored in the lines; a new line nobody typed in is dropped.
    void postPendingLine();
    void endLine();
    // The card type of a points card valid now; empty: none.
    QString scoreCardType(const QString &code, bool range);
    void applyPreset(const PickupPreset &preset);
    void loadPresets();
    // Runs the check of the field left unchecked; false when it refused.
    bool runPendingCheck();
    // A field Tab can reach now; the line grid's own widgets are not among them.
    bool keyReachable(const QWidget *field) const;
    // Tab out of the line grid: on to the money and the memo, or back to the header fields before the lines.
    void leaveLines(bool forward);
    void focusTo(QWidget *field);
    bool saveChecks(QObject *sender);
    // saveChecks(), a failure of the database told in the error box.
    bool checkedForSave(QObject *sender);
    QString drawNumber(Connection &db);
    // The credit verdict on the balance stored now: empty when the bill may be saved.
    QString creditRefusal();
    // The credit test once more inside the save's transaction; throws
    // SaveRefused, the bill kept in entry, when it fails.
    void creditTestAtSave(Connection &db);
    BillMoneyInput moneyInput(bool proposePaid) const;
    BillMoneyRule moneyRule() const;
    void printReceipt();
    // New's header row and its defaults.
    void appendHeader();
    void dropLinesWithoutGoods();

    const BillRules &m_rules;
    QList<LineColumn> m_columns;
    QString m_mode;
    QHash<QString, Goods> m_goods;
    QList<PickupPreset> *m_presets;
    QStackedWidget *m_customerInfo = nullptr;
    QGridLayout *m_headerGrid = nullptr;
    QHBoxLayout *m_toolBar = nullptr;
    QHash<QWidget *, QLabel *> m_captions;   // header fields and their captions
    QLineEdit *m_continuedBox = nullptr;
    bool m_continuedOk = false;        // the continued number in the box was found
    QWidget *m_pending = nullptr;      // the checked field that has the focus, unchecked yet
    bool m_paidShown = true;
    bool m_customerOk = false;         // the code in the customer field passed its entry
    bool m_lineTouched = false;        // the new line was typed in
    bool m_checking = false;
    bool m_inFocusChange = false;
    QPointer<QWidget> m_keyTarget;     // the widget a key being handled was sent to
    BillMoneyFigures m_money;
    QString m_cardCustomer;            // the customer whose points card the bill carries
};
