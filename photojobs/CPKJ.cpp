/*
 * Sells a walk-in customer one to five rolls of one film type in a single step. The click handler
 * turns the two radio choices into a film type and a roll count, goodsOf finds the goods and its
 * price, and issue writes and books the bill and returns the number the receipt is opened with.
 * Saving and printing fail separately: a ticket that could not be saved keeps the window open, a
 * failed print does not.
 */
#include "CPKJ.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/BillBooking.h"
#include "core/CustomerCodes.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "core/WindowDispatch.h"
#include "counter/BillReceipt.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TCPKJForm *CPKJForm = nullptr;

namespace {
const QString FilmJob = QStringLiteral("冲片");
constexpr int FilmJobReceipt = 5;   // "CP.frf"

// Drops the milliseconds: 14:05:09.730 becomes 14:05:09.
QDateTime wholeSeconds(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}
}

std::optional<FilmTicket::Goods> FilmTicket::goodsOf(Connection &db, const QString &filmType)
{
    Dataset goods(&db);
    // The same goods on both engines, whatever their collation.
    goods.open(QStringLiteral(" select good_no, good_costprice from good_master where good_special = ? order by %1 ")
                   .arg(db.dialect().byteOrder(QStringLiteral("good_no"))),
               {filmType});
    // A film type without goods is an answer, not an error; the caller tests for it before using
    // the result.
    if (goods.isEmpty())
        return std::nullopt;
    return Goods{goods.asString(QStringLiteral("good_no")),
                 Money::fromVariant(goods.value(QStringLiteral("good_costprice")))};
}

QString FilmTicket::issue(Connection &db, const Goods &goods, int rolls, const QString &memo)
{
    // Time and site put the ticket into the day's lists and takings like any
    // film job; the ready time follows the counter's own clock.
    const QDateTime time = wholeSeconds(DataModule1->GetServerTime());
    // addSecs carries over midnight: a ticket issued at 23:30 is ready at 01:30 the next day.
    const QDateTime ready = wholeSeconds(QDateTime::currentDateTime().addSecs(2 * 3600));
    // The price is rounded before it is multiplied, so the stored amount follows from the stored
    // price: 12.3456 becomes 12.346, and three rolls make 37.038, stored as 37.04.
    const Money price = goods.price.rounded(3);
    const Money amount = (price * double(rolls)).rounded(2);
    // From here to the commit everything stands or falls together; an exception on the way leaves
    // no bill without its line or booking.
    Transaction tx(db);
    const QString billNo = DataModule1->NewBillNo(QStringLiteral("Out_Stock"));
    const QVariant zero = QVariant::fromValue(Money());
    // The same amount goes in as the total and as paid now, and the other four money columns are
    // zero. Values are matched by position, so a new column needs its value at the same place.
    db.exec(QStringLiteral("insert into out_stock(out_s_no, out_s_time, out_s_cust_no, out_s_empl_no, out_s_type, "
                           "out_s_amount, out_s_thispaid, out_s_prepaid, out_s_addpaid, out_s_paid, out_s_unpaid, "
                           "out_s_memo, out_s_readytime, [Position]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {billNo, time, CustomerCodes::walkIn(), DataModule1->LoginNo, FilmJob, QVariant::fromValue(amount),
             QVariant::fromValue(amount), zero, zero, zero, zero, memo, ready, DataModule1->Position});
    db.exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                           "out_s_discount, out_s_price, out_s_amount) values (?, ?, ?, ?, ?, ?, ?)"),
            {billNo, QStringLiteral("00001"), goods.code, double(rolls), 1.0, QVariant::fromValue(price),
             QVariant::fromValue(amount)});
    // The booking is given only the bill's number and a profile, so it comes after both inserts.
    BillBooking::book(db, billNo, BookingProfile::Sale);
    tx.commit();
    return billNo;
}

// A button's position picks the text, and goodsOf compares that text with good_special, so a
// changed entry needs goods that carry the same text.
const QStringList TCPKJForm::filmTypes{QStringLiteral("柯达135"), QStringLiteral("富士135"),
                                       QStringLiteral("科尼卡135"), QStringLiteral("乐凯135"),
                                       QStringLiteral("柯达120"), QStringLiteral("富士120")};

TCPKJForm::TCPKJForm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("快捷冲片开单"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    RadioGroup1 = new RadioGroup(QStringLiteral("胶片类型"), filmTypes, this);
    RadioGroup2 = new RadioGroup(QStringLiteral("本单数量"),
                                 {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                  QStringLiteral("5")},
                                 this);
    // With both presets, Enter in a freshly opened window issues one roll of the first type.
    RadioGroup1->setItemIndex(0);
    RadioGroup2->setItemIndex(0);
    layout->addWidget(RadioGroup1);
    layout->addWidget(RadioGroup2);

    auto *memoRow = new QHBoxLayout;
    memoRow->addWidget(new QLabel(QStringLiteral("备注"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    memoRow->addWidget(ComboBox1, 1);
    layout->addLayout(memoRow);

    auto *buttons = new QHBoxLayout;
    RzBitBtn1 = new QPushButton(QStringLiteral("打印(Enter)"), this);
    RzBitBtn2 = new QPushButton(QStringLiteral("普通开单"), this);
    for (QPushButton *b : {RzBitBtn1, RzBitBtn2}) {
        b->setMinimumSize(110, 32);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TCPKJForm::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TCPKJForm::RzBitBtn2Click);
    FormCreate();
}

void TCPKJForm::FormCreate()
{
    try {
        ComboBox1->addItems(OutStockSql::memos(DataModule1->db(), FilmJob, false));
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    // The first memo is already chosen, so it goes on the ticket unless the user changes or clears
    // it.
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

bool TCPKJForm::windowKey(QKeyEvent *event)
{
    // The keypad's Enter comes with the keypad modifier set, so that bit is masked out; Enter with
    // Ctrl, Shift or Alt goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        RzBitBtn1Click();
        return true;
    }
    return WindowBase::windowKey(event);
}

void TCPKJForm::RzBitBtn1Click()
{
    const QString filmType = filmTypes.value(RadioGroup1->ItemIndex());
    // The index counts from 0: the third button, index 2, means 3 rolls.
    const int rolls = RadioGroup2->ItemIndex() + 1;
    QString billNo;
    try {
        const std::optional<FilmTicket::Goods> goods = FilmTicket::goodsOf(DataModule1->db(), filmType);
        if (!goods) {
            Dialogs::showMessage(QStringLiteral("没有该商品项目，请核实。") + QStringLiteral("  保存失败！"));
            return;
        }
        billNo = FilmTicket::issue(DataModule1->db(), *goods, rolls, ComboBox1->currentText());
    } catch (const std::exception &e) {
        Dialogs::showMessage(errorText(e) + QStringLiteral("  保存失败！"));
        return;
    }
    // The ticket is written: a printer that fails now leaves it standing.
    try {
        BillReceipt::open(billNo, ReceiptQuery::unnamed());
        BillReceipt::setText(FilmJobReceipt, QStringLiteral("NormalContact"), QStringLiteral("[ADOQuery1.CustomerName]"));
        BillReceipt::print(FilmJobReceipt, 1);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
    close();
}

void TCPKJForm::RzBitBtn2Click()
{
    // The film job window gets this window's parent, so it does not hang on the one just closed.
    close();
    WindowDispatch::instance().open(QStringLiteral("WASH"), QStringLiteral("冲片业务"), parentWidget());
}
