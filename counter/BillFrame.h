#pragma once

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <optional>
#include <stdexcept>

#include "BillFrameRules.h"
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

// The counter's line grid: goods, sizes, quantity, price, amount; Enter in
// the price completes the line.
QList<LineColumn> counterLineColumns();

// Thrown inside a save's transaction when the bill may not be stored after
// all (another counter got there first): the save rolls back and the
// operator reads this text rather than the member's failure message.
class SaveRefused : public std::runtime_error
{
public:
    // billStaysOpen: the bill is still being entered afterwards, as when a
    // check before the save refuses it, so that the operator can mend it;
    // otherwise it is given up and the window rests.
    explicit SaveRefused(const QString &text, bool billStaysOpen = false)
        : std::runtime_error(text.toStdString()), m_billStaysOpen(billStaysOpen)
    {
    }
    bool billStaysOpen() const { return m_billStaysOpen; }

private:
    bool m_billStaysOpen;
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
    // Why a save stored nothing: its own failure, a check that refused the
    // bill (its text is the message), or either of these with the bill kept
    // in entry (Kept): the database busy or gone for the moment, or a check
    // the operator can meet by mending the bill.
    enum class SaveFailure { Error, Refused, Kept };
    // The save of a bill that passed its checks, without a question, in two
    // halves, which the benchmark times apart: the bill stored (number,
    // header, lines and bookings in one transaction), its header row still
    // in edit, false with the failure's text when nothing was stored; then
    // the window turned to the stored bill (every bound box shown again
    // read-only, the member's after-save step, the saved mode). A stored
    // bill is always shown before anything else but the drawer its cash opens.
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
    // number.headerAtContinuation New makes no header, and the member readies its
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
    virtual QWidget *paymentField() const { return m_rules.payment.deposit ? DBEdit16 : DBEdit8; }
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
    // An entry of the member's own left unfinished when a key saves or takes
    // the payment, finished as Enter would finish it; false when that
    // refused (told). What it shows goes into shownOwn(), and a change there
    // is told with ownChangeTold().
    virtual bool finishOwnEntry() { return true; }
    // The card type whose formulas give the lines their points at the save;
    // by default that of the points card the customer entry took.
    virtual QString cardTypeAtSave() { return CardType; }
    virtual QStringList shownOwn() const { return {}; }
    virtual QString ownChangeTold() const { return {}; }

    // --- steps members call ---
    // The box the continued bill's number is typed into (Continuation).
    void continueIn(QLineEdit *box);
    // Runs the continuation look-up on the box's text; false when no bill
    // was found (after the question: back to the box, or the window closed).
    bool findContinued();
    // The continued bill, found by its whole number as the look-up finds it.
    void openContinued(Dataset &found, const QString &billNo) const;
    // The bill found was taken at another counter since: told, and the bill
    // given up (Continuation::takenElsewhere).
    bool continuedTakenElsewhere();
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
    // The type of a points card valid now; empty for none.
    QString cardTypeOf(const QString &card);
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
    // when proposePaid or when an input it is proposed from changed since the
    // last recompute, else as it stands), the waiver. Throws
    // std::out_of_range when the lines add up beyond what an amount holds.
    BillMoneyFigures recomputeMoney(bool proposePaid = false);
    // As recomputeMoney, a sum beyond range shown and the header left as it was; false then.
    bool sumLines(bool proposePaid = false);
    // The figures of the last recompute.
    const BillMoneyFigures &money() const { return m_money; }
    // The header field this payment is typed into.
    QString payField() const;
    // A payment the operator gave (typed, or taken by a key): it is his and
    // stays through changes of the lines until he or a change of customer moves it.
    void typePayment(Money paid);
    // Writes one line of the grid under the bill's number.
    void insertLine(Connection &db, const QString &billNo, int row, const QVariant &score = QVariant());
    // What the clerk left unfinished when F10, F9 or F12 was pressed (a cell
    // in its editor, a goods or customer code or a bill's number typed
    // without Enter) finished as Enter would finish it. False when that
    // refused (told at its field), or changed anything the window shows:
    // then shown, told once why, and the key stores nothing; the next one
    // takes what is shown. Finishing for a key that replaces the payment
    // ("收款F9", "签单保存F12"), the payment typed gives way to it: the
    // figures that follow the payment are not compared.
    enum class Finishing { ForSave, PaymentReplaced };
    bool finishEntry(Finishing finishing = Finishing::ForSave);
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
        return headerIsNew() || (m_rules.number.headerLoaded && ADOQuery1->state() == Dataset::State::Edit);
    }
    // Adds a button to the bar of another button (the tool bar, or the line
    // bar above the grid), just before or just after it.
    enum class Beside { Before, After };
    QPushButton *addBarButton(const QString &caption, QPushButton *neighbour, Beside where);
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
    void declareFields();
    void ADOQuery2NewRecord();
    // Line entry by column.
    void lineColumn(int column);
    // The column Enter in a column moves to; the column itself when the line is complete.
    int enterTarget(int column) const;
    bool areaShown() const;
    void sizeQuantity(const QString &field);
    // Whether a line's quantity is the area its sizes make: its cell shows
    // it to the four decimals its amount is worked out with.
    bool quantityBySizes(int row) const;
    void lineAmount();
    // The current line's values, to put it back as it was.
    struct LineState
    {
        int row = -1;
        QVector<QVariant> values;
    };
    LineState lineState() const;
    // False when the state is of another line, or of none.
    bool restoreLine(const LineState &state);
    // The line still being typed gets the quantity and amount Enter in its
    // cell would give it, so a line posted without its last Enter is right.
    void finishPendingLine();
    // That line finished and stored in the lines; a new line nobody typed in is dropped.
    void postPendingLine();
    void endLine();
    // The current line has no goods code and no amount: a save drops it.
    bool holdsNothing() const;
    // A new line with nothing in it (an Enter too many opened it) taken out,
    // the line before it current, as the arrows leave any line; false for a
    // line that holds something.
    bool leaveEmptyLine();
    // The card type of a points card valid now; empty: none.
    QString scoreCardType(const QString &code, bool range);
    void applyPreset(const PickupPreset &preset);
    void loadPresets();
    // The memo list and the ready-time presets, read once: at the window's
    // making, or at the first 新增 after a making that could not read them.
    void readLists();
    // Runs the check of the field left unchecked; false when it refused.
    bool runPendingCheck();
    // A ready time before the bill's own day (its 业务时间) is refused at
    // its box: told, the focus back in the box. True when it may stand.
    bool readyTimeCheck();
    // A field Tab can reach now; the line grid's own widgets are not among them.
    bool keyReachable(const QWidget *field) const;
    // Tab out of the line grid: on to the money and the memo, or back to the header fields before the lines.
    void leaveLines(bool forward);
    void focusTo(QWidget *field);
    bool saveChecks(QObject *sender);
    // The points of every line worked out by the formulas the save would
    // use; false when one refuses them (told, its line's quantity selected).
    bool pointsWorkOut();
    // The save's first step: the continued bill held and looked up again;
    // throws SaveRefused when another counter took it meanwhile.
    void holdContinued(Connection &db);
    // A refusal of the save told; after the cash dialog took the payment,
    // as a payment not booked (notBooked).
    void tellRefusal(const QString &text);
    QString notBooked(const QString &reason) const;
    // The focus to the payment field, its figure selected.
    void toPayment();
    // saveChecks(), a failure of the database told in the error box.
    bool checkedForSave(QObject *sender);
    QString drawNumber(Connection &db);
    // The credit verdict on the balance stored now: empty when the bill may be
    // saved. A balance that moved since it was shown is shown; when the
    // payment proposed from it moves too, the bill is refused so that the
    // clerk sees the new figures before he saves them.
    QString creditRefusal();
    // The box this payment is typed into.
    DBEdit *payBox() const;
    // The credit test once more inside the save's transaction; throws
    // SaveRefused, the bill kept in entry, when it fails.
    void creditTestAtSave(Connection &db);
    BillMoneyInput moneyInput(bool proposePaid) const;
    BillMoneyRule moneyRule() const;
    void printReceipt();
    // New's header row and its defaults.
    void appendHeader();
    // The header and the lines without rows, their columns read.
    void openEmpty();
    // The save's statements prepared on the session before the first save;
    // leaves the header and lines to be opened again.
    void rehearseSave();
    void dropLinesWithoutGoods();
    // Enter's work on the current line in a column, without moving on:
    // prices, sizes, the amount, a goods code looked up. False when it
    // refused (told, the cell selected).
    bool workLine(int column);
    // The price Enter in the goods code gives a line of these goods: the
    // class's member price where the window prices so, else the list price.
    Money enteredPrice(const QString &goodsNo);
    // Whether the line's goods code was typed or chosen and not yet taken up
    // by Enter (or priced since).
    bool codeUnentered(int row) const;
    void codeEntered(int row);
    // The lines finished at a save's start: the current one as Enter in its
    // cell, codes not entered looked up and priced, every amount its price
    // times its quantity. An unknown code or a missing one or quantity on a
    // line that holds something is refused at its cell; a line that holds
    // nothing goes.
    bool finishLines();
    void refuseAtCell(int row, const QString &field, const QString &text);
    // What the window shows of the bill: the bill continued and the amount,
    // its lines, its customer, and what the member shows of its own.
    struct Shown
    {
        QStringList header;
        QList<QStringList> lines;
        QStringList customer;
        QStringList money;
        QStringList own;
        bool operator==(const Shown &) const = default;
    };
    Shown shownEntry(Finishing finishing) const;
    QString changeTold(const Shown &before, const Shown &after, bool continued) const;

    const BillRules &m_rules;
    QList<LineColumn> m_columns;
    QString m_mode;
    QHash<QString, Goods> m_goods;
    QList<PickupPreset> *m_presets;
    bool m_listsRead = false;
    QStackedWidget *m_customerInfo = nullptr;
    QGridLayout *m_headerGrid = nullptr;
    QHash<QWidget *, QLabel *> m_captions;   // header fields and their captions
    QLineEdit *m_continuedBox = nullptr;
    bool m_continuedOk = false;        // the continued number in the box was found
    QWidget *m_pending = nullptr;      // the checked field that has the focus, unchecked yet
    bool m_paidShown = true;
    bool m_customerOk = false;         // the code in the customer field passed its entry
    bool m_lineTouched = false;        // the new line was typed in
    // The current line when it was begun or reached, and at its last Enter
    // that held: a value refused takes the line back to one of them.
    LineState m_lineStart;
    LineState m_lineEntered;
    bool m_checking = false;
    bool m_inFocusChange = false;
    QPointer<QWidget> m_keyTarget;     // the widget a key being handled was sent to
    BillMoneyFigures m_money;
    // The inputs the payment was last worked out from on this bill; none
    // before its first recompute.
    std::optional<BillMoneyInput> m_paidBasis;
    // The operator typed this payment: no proposal replaces it.
    bool m_paidTyped = false;
    // The customer the entry last found: the bill's money was last worked
    // out for him, and the window shows his name and balance, whatever code
    // the customer box holds meanwhile.
    QString m_moneyCustomer;
    // Said after a save that stored the bill under another number than the one shown.
    QString m_numberNote;
    Money m_heldDeposits;   // the deposits the continued customer's balance holds for his open orders
    std::optional<Money> m_limit;   // the continued customer's credit limit, as his bill was found
    QString m_cardCustomer;            // the customer whose points card the bill carries
    // Each line's goods code as Enter took it up or a price was set for it,
    // by line number; a line loaded with the bill is taken as entered.
    QHash<QString, QString> m_enteredCodes;
    QString m_continuedNo;             // the bill the continuation found
    // The cash the dialog took for the save under way: the drawer opens once
    // that bill is stored, never for a save refused.
    std::optional<Money> m_cashTaken;
    bool m_creditRefused = false;      // the last save's own credit test refused it
};
