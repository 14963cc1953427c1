/*
 * Keeps one bill window of type W open on a test shop and drives it through key presses and grid
 * cells, then reads results from the window's datasets or from the database. A test calls open()
 * first, because the other window helpers dereference the window without checking it. Prints are
 * caught only after receiptPrinter() has been called; they then collect in printed, and TearDown
 * puts the former print handler back.
 */
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>
#include <vector>

#include "core/ReceiptPrinter.h"
#include "counter/BillFrame.h"
#include "membership/MembershipSchema.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportTemplate.h"
#include "tests/core/BillStoreFixture.h"

// A bill window of the frame on a shop's database, worked through its keys
// and grid as the counter staff work it, with the receipts it prints caught.
template <class W>
class BillWindowTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        // Registered ahead of the base SetUp, so the membership schema is known by the time the
        // shop is set up.
        registerMembershipSchema();
        BillStoreTest::SetUp();
        if (this->HasFatalFailure())
            return;
        DataModule1->NOOrder = 0;
        DataModule1->UsePF = 0;
        DataModule1->UseCashBox = false;
        DataModule1->ConfirmCode = false;
    }
    void TearDown() override
    {
        // The window goes first, while the shop it works on still exists. The handler is restored
        // because the one installed here captures this fixture and would outlive it.
        window.reset();
        if (usingPrinter)
            ReportPrinter::setHandler(previousPrinter);
        BillStoreTest::TearDown();
    }

    W &open()
    {
        // A second call shows the same window again with its state kept. The check below is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        if (!window)
            window = std::make_unique<W>();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key(k), mods);
    }

    // Types a code into the customer field and leaves it with Enter.
    void customer(const QString &code)
    {
        W &w = *window;
        w.RzDBButtonEdit1->setFocus();
        // Selecting first makes the typed code replace the old one instead of joining it.
        w.RzDBButtonEdit1->selectAll();
        QTest::keyClicks(w.RzDBButtonEdit1, code);
        ASSERT_EQ(w.RzDBButtonEdit1->text(), code);
        key(Qt::Key_Return);
    }

    void cell(int column, const QString &text)
    {
        // Writes straight to the model without opening an editor; the record number of the current
        // line serves as the row.
        QAbstractItemModel *m = window->DBGrid1->model();
        ASSERT_TRUE(m->setData(m->index(window->ADOQuery2->recNo(), column), text));
    }

    // One line through the grid: code, Enter, quantity, Enter, price, Enter.
    void line(const QString &code, const QString &quantity, const QString &price = QString())
    {
        W &w = *window;
        // Insert is pressed only if no new line is open yet, as the Enter that ended the previous
        // line may have opened one.
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(TBillFrame::ColGoodsNo, code);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColNum);
        cell(TBillFrame::ColNum, quantity);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), TBillFrame::ColPrice);
        // An empty price leaves the cell as the window filled it.
        if (!price.isEmpty())
            cell(TBillFrame::ColPrice, price);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }

    QString header(const char *field) { return window->ADOQuery1->asString(QLatin1String(field)); }
    QString headerMoney(const char *field) { return window->ADOQuery1->asMoney(QLatin1String(field)).toString(); }
    QString stored(const char *column, const QString &billNo)
    {
        // A column name cannot be bound as a parameter, so it is pasted in, while the bill number
        // is bound. An unknown bill gives an empty string.
        return db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)),
                           {billNo})
            .toString();
    }
    QString storedMoney(const char *column, const QString &billNo)
    {
        return Money::fromVariant(
                   db().scalar(QStringLiteral("select %1 from out_stock where out_s_no = ?").arg(QLatin1String(column)),
                               {billNo}))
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
        // Loaded only after the copying, so the templates are already in the shop's folder.
        DataModule1->receiptPrinter().LoadReceiptTemplates();
        // Call this once per test: a second call would save this fixture's own handler as the
        // previous one.
        previousPrinter = ReportPrinter::setHandler([this](const PageModel &m, const ReportPrinter::PrintJob &job) {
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

    std::unique_ptr<W> window;
    struct Printed
    {
        // A copy, since the handler receives the page only by reference.
        PageModel model;
        int copies = 0;
    };
    std::vector<Printed> printed;
    // Tells a replaced handler from an untouched one, even if the previous handler was empty.
    bool usingPrinter = false;
    ReportPrinter::Handler previousPrinter;
};
