#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QTabBar>
#include <QLayout>
#include <QTabWidget>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/ReceiptPrinter.h"
#include "counter/BillFrame.h"
#include "counter/CounterSchema.h"
#include "platform/db/DbError.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportTemplate.h"
#include "tests/core/BillStoreFixture.h"

// A bill store with the counter's tables, and a bill window worked as the
// counter staff work it: keys to the focused field, codes typed and left
// with Enter, lines entered through the grid. Receipts print into a list.
class BillFrameTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        registerCounterSchema();
        BillStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        DataModule1->NOOrder = 0;
        DataModule1->UsePF = 0;
        DataModule1->UseCashBox = false;
        DataModule1->ConfirmCode = false;
    }
    void TearDown() override
    {
        if (usingPrinter)
            ReportPrinter::setHandler(previousPrinter);
        BillStoreTest::TearDown();
    }

    // Prints "P5" at 15.00, film "F7" at 2.50 and the gold member M001
    // (card C-9001, balance 20.00, no credit).
    void addCounterShop()
    {
        addGoods(QStringLiteral("P5"));
        addGoods(QStringLiteral("F7"));
        db().exec(QStringLiteral("update good_master set good_costprice = 15, good_special = ? where good_no = 'P5'"),
                  {QStringLiteral("5寸")});
        db().exec(QStringLiteral("update good_master set good_costprice = 2.5 where good_no = 'F7'"));
        addMember(QStringLiteral("M001"), "100", "20");
        db().exec(QStringLiteral("update customer_master set card_no = 'C-9001', cust_name = '王芳', "
                                 "cust_club_name = '金卡', rate = 0 where cust_no = 'M001'"));
    }

    static void show(QWidget &w)
    {
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key(k), mods);
    }

    // Types a code into the customer field and leaves it with Enter.
    static void customer(TBillFrame &w, const QString &code)
    {
        w.RzDBButtonEdit1->setFocus();
        w.RzDBButtonEdit1->selectAll();
        QTest::keyClicks(w.RzDBButtonEdit1, code);
        ASSERT_EQ(w.RzDBButtonEdit1->text(), code);
        key(Qt::Key_Return);
    }

    static void cell(TBillFrame &w, int column, const QString &text)
    {
        QAbstractItemModel *m = w.DBGrid1->model();
        ASSERT_TRUE(m->setData(m->index(w.ADOQuery2->recNo(), column), text));
    }

    // One line through the grid: code, Enter, quantity, Enter, a typed price
    // if any, Enter, and Enter on the amount where that ends the line.
    static void line(TBillFrame &w, const QString &code, const QString &quantity, const QString &price = QString())
    {
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(w, TBillFrame::ColGoodsNo, code);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColNum);
        cell(w, TBillFrame::ColNum, quantity);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        if (!w.rules().lines.prices)
            return;   // the quantity ended the line
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColPrice);
        if (!price.isEmpty())
            cell(w, TBillFrame::ColPrice, price);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        if (w.DBGrid1->SelectedIndex() == TBillFrame::ColAmount)
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }

    // Text typed key by key into whatever has the focus.
    static void type(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            QTest::keyClicks(target, QString(c));
        }
    }
    static bool inGrid(TBillFrame &w) { return w.DBGrid1->owns(QApplication::focusWidget()); }

    // The boxes Enter walks from the customer box, one per Enter after the
    // code is typed; nullptr stands for the lines. The bill is left unsaved.
    static void enterWalks(TBillFrame &w, const QString &code, const QList<QWidget *> &walk)
    {
        show(w);
        if (w.billMode() != QStringLiteral("新增帐单"))
            key(Qt::Key_F8);
        ASSERT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
        w.RzDBButtonEdit1->selectAll();   // typed over the walk-in's code New put there
        type(code);
        for (qsizetype i = 0; i < walk.size(); ++i) {
            key(Qt::Key_Return);
            QWidget *focus = QApplication::focusWidget();
            if (walk[i])
                ASSERT_TRUE(focus == walk[i] || walk[i]->isAncestorOf(focus))
                    << "Enter " << i + 1 << " took the focus to " << (focus ? focus->metaObject()->className() : "nothing");
            else
                ASSERT_TRUE(inGrid(w)) << "Enter " << i + 1 << " did not reach the lines";
        }
    }

    // How a bill window differs on the way from New to its receipt.
    struct ByKeys
    {
        QString previewTitle;                     // the receipt's preview, when the shop previews
        QString amount = QStringLiteral("30.00");   // two "P5" on the bill
        bool paidBox = true;                      // Tab from the lines reaches 实际收款; else the memo
        std::function<void(TBillFrame &)> opening;   // keys after F8 that lead to the customer box
        std::function<void(TBillFrame &)> toLines;   // keys from the customer box on to the lines; else Enter
    };

    // The receipt's preview of that title, printed from the keyboard with Ctrl+P.
    static ExpectedDialog previewPrintedByKeys(const QString &title)
    {
        return ExpectedDialog::modal(title, [](QDialog *preview) {
            preview->show();
            preview->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([preview] { return preview->isActiveWindow(); }));
            key(Qt::Key_P, Qt::ControlModifier);
            const int result = preview->isVisible() ? -1 : preview->result();
            preview->hide();
            return result;
        });
    }

    // A bill of two "P5" at 15.00 for M001 (addCounterShop, receiptPrinter)
    // from New to its printed receipt by keys alone: Enter walks the header
    // into the lines, Shift+Tab leaves the lines without touching the price
    // of the line before, Tab goes on to 实际收款, Enter to the memo, Enter
    // there saves, and Yes to the print question prints the receipt, through
    // the preview of that title on Ctrl+P when one is given.
    void billByKeys(TBillFrame &w, const QString &previewTitle = QString())
    {
        billByKeys(w, ByKeys{.previewTitle = previewTitle});
    }
    void billByKeys(TBillFrame &w, const ByKeys &how)
    {
        printed.clear();
        show(w);
        key(Qt::Key_F8);
        ASSERT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        if (how.opening)
            how.opening(w);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
        type(QStringLiteral("M001"));
        key(Qt::Key_Return);
        if (how.toLines)
            how.toLines(w);
        for (int i = 0; i < 8 && !inGrid(w); ++i)
            key(Qt::Key_Return);
        ASSERT_TRUE(inGrid(w));

        type(QStringLiteral("P5"));
        key(Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), lineColumn(w, "out_s_num"));
        type(QStringLiteral("2"));
        for (int i = 0; i < 3 && w.ADOQuery2->recordCount() < 2; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(w.ADOQuery2->recordCount(), 2);   // the line, and the next one opened
        EXPECT_EQ(money(w, "out_s_amount"), how.amount);

        // Shift+Tab leaves the grid for the header field before the money.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(inGrid(w));
        EXPECT_EQ(w.ADOQuery2->recordCount(), 1);   // the new line nobody typed in goes
        w.ADOQuery2->first();
        EXPECT_EQ(w.ADOQuery2->asFloat(QStringLiteral("out_s_num")), 2);

        key(Qt::Key_Tab);
        if (how.paidBox) {
            ASSERT_EQ(QApplication::focusWidget(), w.DBEdit8);
            type(QStringLiteral("30"));
            key(Qt::Key_Return);
        }
        ASSERT_TRUE(w.DBEdit4->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w.DBEdit4);
        type(QStringLiteral("paid by keys"));
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::Question, "确认", "该单据保存成功！是否打印帐单？",
                                                 QMessageBox::Yes)};
            if (!how.previewTitle.isEmpty())
                boxes.expect(previewPrintedByKeys(how.previewTitle));
            key(Qt::Key_Return);
        }
        EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
        const QString billNo = header(w, "out_s_no");
        ASSERT_FALSE(billNo.isEmpty());
        EXPECT_EQ(stored("out_s_memo", billNo), QStringLiteral("paid by keys"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {billNo}), 1);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_TRUE(printed[0].model.texts().join(QString()).contains(billNo));
        // The preview gone, the bill window has the keyboard again unclicked.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        key(Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }

    // The window covers the work area of the screen without a title bar and,
    // at the shop's smallest screens, shows its header and every column of its
    // lines whole. Screenshots go to QUOM_SCREENSHOTS when it names a folder.
    static bool partOfAField(const QWidget *field, const QWidget *panel)
    {
        if (qobject_cast<const QTabWidget *>(field->parentWidget()) && qobject_cast<const QTabBar *>(field))
            return true;
        for (const QWidget *p = field->parentWidget(); p && p != panel; p = p->parentWidget())
            if (qobject_cast<const QLineEdit *>(p) || qobject_cast<const QAbstractItemView *>(p))
                return true;
        return false;
    }
    static void seenWhole(TBillFrame &w, const QString &name)
    {
        show(w);
        EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(w.geometry(), w.screen()->availableGeometry());
        for (const QSize screen : {QSize(1024, 768), QSize(1366, 768)}) {
            SCOPED_TRACE(screen.width());
            w.setGeometry(QRect(QPoint(0, 0), screen));
            w.layout()->activate();
            if (w.rules().lines.grid) {
                EXPECT_LE(w.DBGrid1->fullWidth(), w.DBGrid1->width());
            }
            for (QWidget *field : w.Panel2->findChildren<QWidget *>()) {
                // A box's own parts (its find button), a table's headers and a
                // tab page's bar are theirs to lay out.
                if (!field->isVisibleTo(&w) || partOfAField(field, w.Panel2))
                    continue;
                const QRect shown(field->mapTo(&w, QPoint(0, 0)), field->size());
                EXPECT_TRUE(w.rect().contains(shown)) << field->metaObject()->className();
                EXPECT_GE(field->width(), field->minimumSizeHint().width()) << field->metaObject()->className();
            }
            if (const char *dir = getenv("QUOM_SCREENSHOTS"))
                w.grab().save(QStringLiteral("%1/%2-%3.png").arg(QString::fromLocal8Bit(dir), name).arg(screen.width()));
        }
    }

    // A new bill, by the window's own key where it has the bill keys.
    static void toNew(TBillFrame &w)
    {
        if (w.billMode() == QStringLiteral("新增帐单"))
            return;
        if (w.rules().keys.set == BillKeys::Full)
            key(Qt::Key_F8);
        else
            w.RzBitBtn7Click();
    }
    // A continued bill's number finished in its box and entered.
    static void foundBy(TBillFrame &w, QLineEdit *box, const QString &end)
    {
        toNew(w);
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, end);
        key(Qt::Key_Return);
    }
    // Typed over what a box holds, the box left as it is.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // Where a line field sits in the window's grid.
    static int lineColumn(const TBillFrame &w, const char *field)
    {
        const QList<LineColumn> &columns = w.rules().lines.columns;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].field == QLatin1String(field))
                return i;
        return TBillFrame::ColNum;   // the counter's own grid
    }

    static QString header(const TBillFrame &w, const char *field) { return w.ADOQuery1->asString(QLatin1String(field)); }
    static QString money(const TBillFrame &w, const char *field)
    {
        return w.ADOQuery1->asMoney(QLatin1String(field)).toString();
    }
    QString stored(const char *column, const QString &billNo)
    {
        return db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)),
                           {billNo})
            .toString();
    }
    int bills() { return count(QStringLiteral("select count(*) from out_stock")); }

    // The shipped templates and the receipt printer; prints go to a list.
    void receiptPrinter()
    {
        const QString target = QDir(folder->path()).filePath(QStringLiteral("Report"));
        QDir().mkpath(target);
        const QDir source(QStringLiteral(QUOM_RESOURCES_DIR "/Report"));
        for (const QString &name : source.entryList({QStringLiteral("*.frf")}, QDir::Files))
            QFile::copy(source.filePath(name), QDir(target).filePath(name));
        DataModule1->receiptPrinter().LoadReceiptTemplates();
        previousPrinter = ReportPrinter::setHandler([this](const PageModel &m, const ReportPrinter::PrintJob &job) {
            if (printerFails)
                throw ReportError(QStringLiteral("打印机未就绪"));
            printed.push_back({m, job.copies});
        });
        usingPrinter = true;
    }
    static QStringList texts(const PageModel &model, const char *name)
    {
        QStringList out;
        for (const PageItem *item : model.named(QString::fromUtf8(name)))
            out << item->text;
        return out;
    }

    struct Printed
    {
        PageModel model;
        int copies = 0;
    };
    std::vector<Printed> printed;
    bool printerFails = false;
    bool usingPrinter = false;
    ReportPrinter::Handler previousPrinter;
};

// A bill window whose save fails inside its transaction: its bookings throw
// after the header and the lines were written.
template <class Window>
class FailingSave : public Window
{
protected:
    void writeBody(Connection &db, const QString &billNo) override
    {
        Window::writeBody(db, billNo);
        throw DbError(QStringLiteral("磁盘已满"));
    }
};

// A fixture that owns one window of W and works it with the helpers above.
template <class W>
class BillWindowTest : public BillFrameTest
{
protected:
    void TearDown() override
    {
        window.reset();
        BillFrameTest::TearDown();
    }

    // A fixture over a family of windows makes the one it works before opening it.
    W &open()
    {
        if constexpr (std::is_default_constructible_v<W>)
            if (!window)
                window = std::make_unique<W>();
        show(*window);
        return *window;
    }
    void customer(const QString &code) { BillFrameTest::customer(*window, code); }
    void cell(int column, const QString &text) { BillFrameTest::cell(*window, column, text); }
    void line(const QString &code, const QString &quantity, const QString &price = QString())
    {
        BillFrameTest::line(*window, code, quantity, price);
    }
    QString header(const char *field) { return BillFrameTest::header(*window, field); }
    QString money(const char *field) { return BillFrameTest::money(*window, field); }

    std::unique_ptr<W> window;
};
