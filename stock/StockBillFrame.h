#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QPushButton>
#include <QTabWidget>

#include "InStockSql.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/WindowBase.h"

class Connection;
class DateField;

// What one member of the receipt frame declares about itself. Filled by
// designated initializers; what is not named keeps the frame's default.
struct StockBillRules
{
    QString caption;
    QString entryPage;
    QString queryPage;
    QString kind;                                       // in_s_type
    bool supplier = true;                               // supplier box and name, paid-now
    QString siteCaption;                                // the receipt's own site
    QString searchSiteCaption;                          // empty: the search has the supplier box instead
    QString itemNoCaption = QStringLiteral("入库项目序号");
    QString discountCaption = QStringLiteral("入库折扣");
    bool presetSite = true;                             // New puts this workstation's site in the site box
    bool memoAlwaysOpen = false;                        // the memo is enabled outside entry too
    bool trimSearchTexts = true;
    bool linesOfFirstResult = true;                     // else only a single result's lines are loaded
    QString deletedMessage;                             // told after a committed delete; empty: nothing
    // Told for a line whose quantity is not above 0; empty: any quantity
    // goes (a receipt's negative line corrects an earlier one).
    QString quantityRefusal;
    // Told when a shown document of another kind is to be changed or
    // deleted here, %1 the action ("修改", "删除"): such a document is only
    // shown, its own window keeps it whole.
    QString otherKindMessage = QStringLiteral("该单据不能在此%1。");
    bool operator==(const StockBillRules &) const = default;
};

// The stock receipt window: one receipt (or transfer) at a time, its header
// on a row of the list the query page shows, its lines in a grid held in
// memory and rewritten as a whole set by the save, which also books the
// lines on the counters in the same transaction. A member declares its rules
// and overrides the hooks; it never repeats the frame's save, delete, line
// entry or search.
// It is no member of the counter's TBillFrame: a receipt is kept (changed,
// deleted, browsed back and forth on a query page) where a counter bill is
// written once; its modes are four, its header a row of in_stock with its own
// fields, and its lines are priced from the list by a discount, never by a
// customer. What the two grids do alike, line numbering (core/ItemNumbers)
// and the grid's steps (counter/BillFrameGrid.h), they share.
class TStockBillFrame : public WindowBase
{
    Q_OBJECT
public:
    TStockBillFrame(const StockBillRules &rules, QWidget *parent = nullptr);

    const StockBillRules &rules() const { return m_rules; }

    QTabWidget *PageControl1;
    QWidget *TabSheet1;              // entry
    QPushButton *RzBitBtn7;          // 新增帐单
    QPushButton *RzBitBtn8;          // 删除帐单
    QPushButton *RzBitBtn17;         // 修改
    QPushButton *RzBitBtn12;         // 保存
    QPushButton *RzBitBtn11;         // 取消
    QPushButton *RzBitBtn9;          // 上单
    QPushButton *RzBitBtn10;         // 下单
    QPushButton *RzBitBtn14;         // 退出
    DBEdit *DBEdit1;                 // 单据号
    DBButtonEdit *RzDBButtonEdit1;   // 供货商编码
    DBEdit *DBEdit3;                 // 名称
    DBEdit *DBEdit9;                 // 单据总额
    DBEdit *DBEdit5;                 // 操作员编码
    DBEdit *DBEdit2;                 // 业务时间
    DBEdit *DBEdit6;                 // 本单付款
    DBEdit *DBEdit4;                 // 单据备注
    DBComboBox *DBComboBox1;         // 入库位置 / 调入位置
    QComboBox *ComboBox2;            // 调出位置 (transfers)
    QPushButton *RzBitBtn5;          // 新增明细
    QPushButton *RzBitBtn6;          // 删除明细
    DBGrid *DBGrid1;
    QWidget *TabSheet2;              // query
    QPushButton *RzBitBtn15;         // 模糊检索
    QLineEdit *Edit1;                // 业务单据号
    QLineEdit *Edit2;                // 供货商编码
    QComboBox *ComboBox1;            // 调入站点 (transfers)
    DateField *RzDateTimeEdit1;
    DateField *RzDateTimeEdit2;
    QCheckBox *CheckBox1;            // 有效
    DataGrid *dxDBGrid1;             // the receipts found
    DataGrid *DBGrid3;               // the current one's lines

    Dataset *ADOQuery1;              // headers: the list, and the receipt on page 1
    Dataset *ADOQuery2;              // lines, edited in memory until the save
    Dataset *Publicquery;

    QString LastItemNo;

    // Grid column indexes the line entry steers by.
    enum Column {
        ColNo = 0, ColItemNo = 1, ColGoodsNo = 2, ColBrand = 3, ColName = 4, ColSpecial = 5, ColListPrice = 6,
        ColNum = 7, ColStock = 8, ColDiscount = 9, ColPrice = 10, ColAmount = 11
    };

    // Shows one receipt on the query page, as the goods ledger opens it.
    void showReceipt(const QString &receiptNo);
    QString billMode() const { return m_mode; }
    // Entered or modified through the buttons (a memo typed into a shown
    // transfer edits the header without entering).
    bool inEntry() const { return m_mode == QStringLiteral("新增帐单") || m_mode == QStringLiteral("修改"); }

public slots:
    void SetBillMode(const QString &mode);
    void RzBitBtn7Click();     // New
    void RzBitBtn8Click();     // Delete
    void RzBitBtn17Click();    // Modify
    void RzBitBtn12Click();    // Save
    void RzBitBtn11Click();    // Cancel
    void RzBitBtn9Click();     // previous
    void RzBitBtn10Click();    // next
    void RzBitBtn14Click();    // Exit
    void RzBitBtn5Click();     // add a line
    void RzBitBtn6Click();     // delete the line
    void RzBitBtn15Click();    // search
    void RzDBButtonEdit1ButtonClick();
    void RzDBButtonEdit1KeyEnter();
    void DBGrid1KeyPress();
    void DBGrid1EditButtonClick();
    void ADOQuery1AfterScroll();
    void dxDBGrid1DblClick();
    void PageControl1Change();

protected:
    // --- hooks ---
    // Header fields of the member's own after the frame's New defaults.
    virtual void newDefaults() {}
    // Why the document may not be saved; empty: it may. Nothing is written then.
    virtual QString refusal() { return {}; }
    // Inside the save's transaction, before the header is written.
    virtual void beforeHeader(Connection &db, bool first);
    // Inside the save's transaction, after the receipt's lines are written and booked.
    virtual void writeBody(Connection &, const QString &, bool) {}
    // Inside the delete's transaction, after the receipt is marked and taken back.
    virtual void deleteBody(Connection &, const QString &) {}
    // The member's part of the search.
    virtual void searchFilter(InStockSql::Filter &) {}
    // The document on the header changed: another one, a new one, or none.
    virtual void headerShown() {}

    // --- steps members use ---
    void setHeader(const QString &field, const QVariant &value);
    Money headerMoney(const QString &field) const { return ADOQuery1->asMoney(field); }
    bool headerIsNew() const { return ADOQuery1->state() == Dataset::State::Insert; }
    bool shown() const { return ADOQuery1->recNo() >= 0; }
    // The lines on screen with a goods code, as the save writes them.
    QList<InStockSql::Line> screenLines() const;
    Connection &db() const;

    void FormShow() override;
    bool windowKey(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void declareFields();
    QWidget *buildEntry();
    QWidget *buildQuery();
    void ADOQuery2NewRecord();
    void startLine();
    // Tab out of the lines goes on to what is paid and the memo, Shift+Tab
    // back to the header field before them; the grid would walk its cells.
    void leaveLines(bool forward);
    bool keyReachable(const QWidget *field) const;
    void lineColumn(int column);
    // The line's price: the list price times its discount.
    void priceLine(Money listPrice);
    // The line's amount: its price times its quantity.
    void lineAmount();
    void endLine();
    // The first line on screen whose goods code names no goods, or -1,
    // as the goods stand in the database now.
    int unknownGoodsLine();
    bool quantityRefused(int row) const;
    // Tells when the line's quantity is refused (row -1: the first such
    // line) and puts the cursor on it.
    bool refuseQuantity(int row);
    // A line to be priced from the list whose discount is empty.
    bool discountMissing(int row) const;
    // Tells when such a line's discount is refused (row -1: the first such
    // line) and puts the cursor on it.
    bool refuseEmptyDiscount(int row);
    // The row to refuse by the test: the row given, or with -1 the first
    // line the test refuses; -1 when none is.
    int refusedLine(int row, bool (TStockBillFrame::*refused)(int) const) const;
    // Prices the lines whose goods or discount changed since their price was
    // set, and works out each amount from its price and quantity; false when
    // a figure on screen changed. Throws DbError (the goods looked up).
    bool priceLines();
    void sumLines();
    void cleanLines();
    void loadLines();
    bool refuseDeleted();
    // The shown document is of another kind than this window writes (a
    // transfer's receiving half in the receipt window): it is told so, the
    // action named.
    bool refuseOtherKind(const QString &action);
    // A document is shown and live; else the message (the given one when none is shown).
    bool liveShown(const QString &noneShown, const QString &action);
    // Nothing shown, nothing to change: after a New that could not start.
    void showNothing();
    void openHeader(const SqlQuery &query);
    void updateNavigation();
    void step(int by);
    void DBEdit6Exit();
    struct Goods
    {
        QString brand, name, special;
        QVariant listPrice;
    };
    // nullptr for a code the shop has no goods of. Throws DbError when it
    // cannot be looked up (a lost connection is no unknown code).
    const Goods *goods(const QString &code) const;
    // The same for the columns looked up beside the code: empty when it fails.
    const Goods *shownGoods(const QString &code) const;
    QString currentItemNo() const { return ADOQuery2->asString(QStringLiteral("in_s_item_no")); }
    QString supplierName(const QString &code) const;

    const StockBillRules &m_rules;
    QString m_mode;
    bool m_loadingSuspended = false;
    // The lines (by item number) whose goods or discount changed since their
    // price was last set: only these does Enter price from the list again,
    // so a price typed by hand outlives a changed quantity; the save prices
    // those Enter did not.
    QSet<QString> m_unpriced;
    mutable QHash<QString, Goods> m_goods;
    mutable QHash<QString, QString> m_suppliers;
};
