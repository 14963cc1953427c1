#pragma once

#include "tests/app/BooksDaySteps.h"

// The shop day's photo-job steps: film jobs and their pick-ups, the quick
// ticket, prepaid orders and their pick-ups.
class BooksDayPhotoSteps : public BooksDaySteps
{
protected:
    // ---- photo jobs ------------------------------------------------------

    // 冲片业务: the ready time's Enter starts the lines; paid as typed.
    QString filmJob(const char *step, const QString &cust, const QList<std::pair<QString, QString>> &lines,
                    const QString &paid)
    {
        TCPYWForm w;
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        if (QApplication::focusWidget() == w.Edit1)
            key(Qt::Key_Return);
        key(Qt::Key_Return);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        type(w.DBEdit8, paid);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_Return);
        }
        return recordFrame(step, w, mark).no;
    }

    // 冲片取件 of a job: its number completed, the lines, F11 saves and prints.
    QString filmPickUp(const char *step, const QString &job, const QList<std::pair<QString, QString>> &lines)
    {
        TCPQJForm w;
        show(w);
        key(Qt::Key_F8);
        QTest::keyClicks(w.DBEdit3, tail(job));
        key(Qt::Key_Return);
        key(Qt::Key_Return);   // past the job's customer to the first line
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        const size_t mark = printed.size();
        key(Qt::Key_F11);
        return recordFrame(step, w, mark).no;
    }

    // 快捷冲片开单: one roll of 柯达135 for a walk-in, Enter issues and prints it.
    QString quickTicket(const char *step)
    {
        const QStringList before = numbers(QStringLiteral("冲片"));
        TCPKJForm w;
        show(w);
        w.RadioGroup1->setItemIndex(0);
        w.RadioGroup2->setItemIndex(0);
        w.ComboBox1->setFocus();
        const size_t mark = printed.size();
        key(Qt::Key_Return);
        QString no;
        for (const QString &n : numbers(QStringLiteral("冲片")))
            if (!before.contains(n))
                no = n;
        const Money paid = Money::fromVariant(
            db().scalar(QStringLiteral("select out_s_amount from out_stock where out_s_no = ?"), {no}));
        return record(step, no, QStringLiteral("999999999"), std::nullopt, paid, mark).no;
    }
    QStringList numbers(const QString &kind)
    {
        Dataset rows(&db());
        rows.open(QStringLiteral("select out_s_no from out_stock where out_s_type = ?"), {kind});
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("out_s_no"));
        return out;
    }

    // 预收业务: one roll with the default deposit.
    QString prepaidOrder(const char *step, const QString &cust)
    {
        return prepaidOrderWithDeposit(step, cust, std::nullopt);
    }

    // 预收取件: the order found, its open print line given 10 prints at 1.00.
    QString prepaidPickUp(const char *step, const QString &order)
    {
        return prepaidPickUpPaying(step, order, QStringLiteral("10"), QStringLiteral("1"), std::nullopt);
    }

    // 预收业务: one roll with the deposit typed, or the default one.
    QString prepaidOrderWithDeposit(const char *step, const QString &cust, const std::optional<QString> &deposit)
    {
        TOutStockFrontPrepaid_FM w;
        show(w);
        w.RzDBButtonEdit1->setFocus();
        w.RzDBButtonEdit1->selectAll();
        QTest::keyClicks(w.RzDBButtonEdit1, cust);
        key(Qt::Key_Return);
        if (deposit)
            type(w.DBEdit8, *deposit);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // 预收取件: the order's print line given its prints and price, and
    // 追加收款 as typed.
    QString prepaidPickUpPaying(const char *step, const QString &order, const QString &prints, const QString &price,
                                const std::optional<QString> &payment)
    {
        TOutStockFrontCheck_FM w;
        show(w);
        EXPECT_EQ(w.OrderNoBox->text(), series());
        QTest::keyClicks(w.OrderNoBox, tail(order));
        key(Qt::Key_Return);
        w.DBGrid1->setSelectedIndex(TBillFrame::ColGoodsNo);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(w, TBillFrame::ColNum, prints);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        cell(w, TBillFrame::ColPrice, price);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        if (payment) {
            type(w.DBEdit16, *payment);
            key(Qt::Key_Return);
        }
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }
};
