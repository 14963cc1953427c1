#include "tests/app/UnfinishedEntryFixture.h"

// F10, F9 and F12 store only what the window showed. An entry the clerk left
// unfinished when he pressed the key (a cell in its editor, a goods code typed
// over a line, a customer code or a bill's number typed without Enter) is
// finished by that key as Enter would finish it: where that changes anything
// on screen the key stores nothing, shows the finished entry and says why,
// and the next key stores what is then shown. An unknown code is refused at
// its cell, and a key in a cell's editor edits that cell (Delete takes no
// line away there). One table over every window of the bill frame and the
// rolls of 预收业务, each row left unfinished its own way.

TEST_P(UnfinishedEntryTest, TheFirstKeyFinishesAndShowsTheEntryTheNextStoresWhatIsShown)
{
    using Test = UnfinishedEntryTest;
    struct Row
    {
        const char *name;
        // Whether the row is one of the window's: it has that field.
        std::function<bool(const Window &, TBillFrame &)> applies;
        // Leaves the entry unfinished; returns what the first key tells
        // (empty: nothing changes on screen, and the key stores at once).
        std::function<QString(Test &, const Window &, TBillFrame &)> leave;
        // What the window shows after the first key.
        std::function<void(Test &, const Window &, TBillFrame &)> shows;
        bool f9 = false;   // the keys are 收款F9 with the cash drawer
        bool sizes = false;   // the shop prices by area (UsePF): the size columns are shown
        // What the bill stored besides what it showed, given its number.
        std::function<void(Test &, const Window &, TBillFrame &, const QString &)> stored = {};
    };
    const auto lines = [](const Window &win, TBillFrame &w) { return win.rolls || w.rules().lines.grid; };
    const auto pricedLines = [](const Window &win, TBillFrame &w) {
        return !win.rolls && w.rules().lines.grid && w.rules().lines.prices;
    };
    // A quantity typed finer than its cell shows (three decimals; 签单结帐
    // shows four) is taken as the cell shows it, and priced so.
    const auto finerQuantity = [pricedLines](const char *name, const char *typed, const char *num, const char *amount,
                                             const char *toldAmount) -> Row {
        return {name,
                [pricedLines](const Window &win, TBillFrame &w) {
                    return pricedLines(win, w)
                        && BillFrameParts::lineColumnsOf(w.rules())[columnOf(w, "out_s_num")].format
                        == QStringLiteral("0.###");
                },
                [typed, num, toldAmount](Test &, const Window &, TBillFrame &w) {
                    typeInCell(*w.DBGrid1, 0, columnOf(w, "out_s_num"), QLatin1String(typed));
                    // The amount is told where the quantity taken moves it.
                    return lineTold(1, "B",
                                    QStringLiteral("的数量已按显示取为 %1").arg(QLatin1String(num))
                                        + (*toldAmount ? QStringLiteral("，小计已重新计算为 %1").arg(QLatin1String(toldAmount))
                                                       : QString()));
                },
                [num, amount](Test &, const Window &, TBillFrame &w) {
                    EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "out_s_num")), QLatin1String(num));
                    EXPECT_EQ(w.ADOQuery2->valueAt(0, w.ADOQuery2->fieldIndex(QStringLiteral("out_s_num"))).toDouble(),
                              QByteArray(num).toDouble());
                    EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "out_s_amount")), QLatin1String(amount));
                }};
    };
    const auto goodsColumn = [](const Window &win, TBillFrame &w) {
        return win.rolls ? int(TOutStockFrontPrepaid_FM::RollGoodsNo) : columnOf(w, "out_s_good_no");
    };
    const auto grid = [](const Window &win, TBillFrame &w) -> DBGrid & {
        return win.rolls ? *static_cast<TOutStockFrontPrepaid_FM &>(w).RollGrid : *w.DBGrid1;
    };
    const auto quantityColumn = [](const Window &win, TBillFrame &w) {
        return win.rolls ? int(TOutStockFrontPrepaid_FM::RollNum) : columnOf(w, "out_s_num");
    };
    // What the first key tells of a quantity left in its cell's editor, B at
    // 8.00 then amounting to `amount`: without prices nothing but the
    // quantity typed changes.
    const auto quantityTold = [](const Window &win, TBillFrame &w, const char *amount) {
        return win.rolls               ? QString::fromUtf8(RollsShown)
            : w.rules().lines.prices ? amountTold(1, "B", amount)
                                     : QString();
    };
    // The first line's quantity as then shown, and the bill worked out from
    // it: B at 8.00, a roll of 预收业务 at 20.00.
    const auto showsQuantity = [](int n) {
        return [n](Test &, const Window &win, TBillFrame &w) {
            if (win.rolls) {
                EXPECT_EQ(money(w, "out_s_prepaid"), Money::fromDouble(20.0 * n).toString());
                return;
            }
            EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "out_s_num")), QString::number(n));
            if (w.rules().lines.prices) {
                EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "out_s_amount")), Money::fromDouble(8.0 * n).toString());
                EXPECT_EQ(w.DBEdit9->text(), Money::fromDouble(8.0 * n).toString());
            }
        };
    };
    // 长 typed finer than its cell shows, 宽 1 in metres, left in the
    // editor: taken as the cell shows it, and the line's quantity is the
    // area worked out from that, shown as stored and counted out of stock.
    const auto finerLength = [](const char *name, const char *typed, const char *length, const char *amount) -> Row {
        return {name,
                [](const Window &win, TBillFrame &w) { return !win.rolls && w.rules().lines.grid && editable(w, "Length"); },
                [typed, length, amount](Test &, const Window &, TBillFrame &w) {
                    w.DBGrid1->setFocus();
                    w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, columnOf(w, "Width")));
                    setCell(w, "Width", QStringLiteral("1"));
                    if (editable(w, "Unit"))
                        setCell(w, "Unit", QStringLiteral("米"));
                    typeInCell(*w.DBGrid1, 0, columnOf(w, "Length"), QLatin1String(typed));
                    return lineTold(1, "B",
                                    QStringLiteral("的长已按显示取为 %1，数量已按长和宽重新计算为 %1，小计已重新计算为 %2")
                                        .arg(QLatin1String(length), QLatin1String(amount)));
                },
                [length, amount](Test &, const Window &, TBillFrame &w) {
                    const Dataset &l = *w.ADOQuery2;
                    EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "Length")), QLatin1String(length));
                    EXPECT_EQ(l.valueAt(0, l.fieldIndex(QStringLiteral("Length"))).toDouble(), QByteArray(length).toDouble());
                    EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "out_s_num")), QLatin1String(length));
                    EXPECT_EQ(l.valueAt(0, l.fieldIndex(QStringLiteral("out_s_num"))).toDouble(), QByteArray(length).toDouble());
                    EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "out_s_amount")), QLatin1String(amount));
                },
                false,
                true,
                [length](Test &, const Window &win, TBillFrame &, const QString &no) {
                    const double quantity = QByteArray(length).toDouble();
                    EXPECT_EQ(DataModule1->db().scalar(QStringLiteral("select Length from out_stock_item where out_s_no = ? "
                                                           "and out_s_good_no = 'B'"),
                                            {no})
                                  .toDouble(),
                              quantity);
                    Dataset moved(&DataModule1->db());
                    moved.open(QStringLiteral("select Counter, Quantity from out_stock_booking where out_s_no = ? "
                                              "and Good_no = 'B' and Quantity <> 0"),
                               {no});
                    if (QList<QByteArray>{"直接取件", "预收取件"}.contains(QByteArray(win.name))) {
                        EXPECT_FALSE(moved.isEmpty()) << "no stock moved";
                    }
                    for (moved.first(); !moved.eof(); moved.next())
                        EXPECT_EQ(std::abs(moved.asFloat(QStringLiteral("Quantity"))), quantity)
                            << moved.asString(QStringLiteral("Counter")).toStdString();
                }};
    };
    const QList<Row> rows{
        {"a quantity in the cell's editor", lines,
         [grid, quantityColumn, quantityTold](Test &, const Window &win, TBillFrame &w) {
             typeInCell(grid(win, w), 0, quantityColumn(win, w), QStringLiteral("3"));
             return quantityTold(win, w, "24.00");
         },
         showsQuantity(3)},
        // Delete in a cell's editor edits its text, empty or not, in every
        // window: the line stays, with or without line buttons.
        {"a quantity cell emptied in its editor, then Delete again", lines,
         [grid, quantityColumn, quantityTold](Test &, const Window &win, TBillFrame &w) {
             DBGrid &g = grid(win, w);
             const int lines = g.dataset()->recordCount();
             g.setFocus();
             g.setCurrentIndex(g.model()->index(0, quantityColumn(win, w)));
             key(Qt::Key_F2);   // the editor, over what the cell holds
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_Delete);
             key(Qt::Key_Delete);
             EXPECT_EQ(g.dataset()->recordCount(), lines) << "Delete took the line";
             EXPECT_EQ(g.currentIndex().row(), 0);
             EXPECT_TRUE(g.openEditor() && g.openEditor()->text.isEmpty());
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
             return quantityTold(win, w, "24.00");
         },
         showsQuantity(3)},
        {"a character deleted in a quantity cell's editor", lines,
         [grid, quantityColumn, quantityTold](Test &, const Window &win, TBillFrame &w) {
             DBGrid &g = grid(win, w);
             const int lines = g.dataset()->recordCount();
             typeInCell(g, 0, quantityColumn(win, w), QStringLiteral("25"));
             key(Qt::Key_Home);
             key(Qt::Key_Delete);
             EXPECT_EQ(g.dataset()->recordCount(), lines) << "Delete took the line";
             EXPECT_TRUE(g.openEditor() && g.openEditor()->text == QStringLiteral("5"));
             return quantityTold(win, w, "40.00");
         },
         showsQuantity(5)},
        finerLength("长 finer than its cell shows, rounding down", "1.0004", "1", "8.00"),
        finerLength("长 finer than its cell shows, rounding up", "1.2345", "1.235", "9.88"),
        {"a price in the cell's editor",
         [](const Window &win, TBillFrame &w) { return !win.rolls && w.rules().lines.grid && editable(w, "out_s_price"); },
         [](Test &, const Window &, TBillFrame &w) {
             typeInCell(*w.DBGrid1, 0, columnOf(w, "out_s_price"), QStringLiteral("20"));
             return amountTold(1, "B", "40.00");
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "out_s_amount")), QStringLiteral("40.00"));
             EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("40.00"));
         }},
        {"a goods code typed over a line", lines,
         [grid, goodsColumn](Test &, const Window &win, TBillFrame &w) {
             typeInCell(grid(win, w), 0, goodsColumn(win, w), QStringLiteral("C"));
             if (win.rolls)
                 return QString::fromUtf8(RollsShown);
             // As Enter prices it: the class's price where the window gives it.
             const bool member = w.rules().lines.memberPrices;
             return lineTold(1, "C",
                             QStringLiteral("已按商品编码查出")
                                 + (!w.rules().lines.prices ? QString()
                                    : member                ? QStringLiteral("，单价为 18.00，小计为 36.00")
                                                            : QStringLiteral("，单价为 20.00，小计为 40.00")));
         },
         [](Test &, const Window &win, TBillFrame &w) {
             if (win.rolls)
                 return;
             EXPECT_EQ(w.ADOQuery2->valueAt(0, w.ADOQuery2->fieldIndex(QStringLiteral("out_s_good_no"))).toString(),
                       QStringLiteral("C"));
             EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "good_name")), QStringLiteral("C"));
             if (w.rules().lines.prices) {
                 // As Enter prices it: the class's price where the window gives it.
                 const bool member = w.rules().lines.memberPrices;
                 EXPECT_EQ(w.DBGrid1->cellText(0, columnOf(w, "out_s_amount")),
                           member ? QStringLiteral("36.00") : QStringLiteral("40.00"));
             }
         }},
        {"an unknown goods code", lines,
         [grid, goodsColumn](Test &t, const Window &win, TBillFrame &w) {
             typeInCell(grid(win, w), 0, goodsColumn(win, w), QStringLiteral("NOPE"));
             Q_UNUSED(t);
             return QString::fromUtf8(Unknown);
         },
         [grid, goodsColumn](Test &, const Window &win, TBillFrame &w) {
             // Refused at its cell as Enter refuses it; the line stays for
             // the clerk, who puts the code right with Enter.
             DBGrid &g = grid(win, w);
             EXPECT_TRUE(g.owns(QApplication::focusWidget()));
             EXPECT_EQ(g.currentIndex().row(), 0);
             EXPECT_EQ(g.SelectedIndex(), goodsColumn(win, w));
             EXPECT_EQ(g.cellText(0, goodsColumn(win, w)), QStringLiteral("NOPE"));
             QAbstractItemModel *m = g.model();
             ASSERT_TRUE(m->setData(m->index(0, goodsColumn(win, w)), QStringLiteral("C")));
             // Enter through the line to the next one it opens.
             const int lines = g.dataset()->recordCount();
             for (int i = 0; i < 4 && g.dataset()->recordCount() == lines; ++i)
                 QTest::keyClick(&g, Qt::Key_Return);
             ASSERT_EQ(g.dataset()->recordCount(), lines + 1);
         }},
        {"a customer code typed without Enter",
         [](const Window &, TBillFrame &w) { return w.rules().customer.box && w.RzDBButtonEdit1->isVisible(); },
         [](Test &, const Window &, TBillFrame &w) {
             typeInto(w.RzDBButtonEdit1, QStringLiteral("M002"));
             return QStringLiteral("已按客户编码找到客户 M002 李强，余额 0.00，本单已按该客户重新计算，请核对后再保存！");
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(header(w, "out_s_cust_no"), QStringLiteral("M002"));
             EXPECT_EQ(w.RzEdit1->text(), QStringLiteral("李强"));
             EXPECT_EQ(w.RzEdit2->text(), QStringLiteral("0.00"));
         }},
        {"an order's or a job's number typed without Enter",
         [](const Window &, TBillFrame &w) {
             return w.rules().number.continues.foundAtSave || w.rules().number.continues.kind == QStringLiteral("冲片");
         },
         // In place of the window's beginning: a new bill, the number typed (below).
         [](Test &, const Window &, TBillFrame &) { return QString(); }, {}},
        {"the walk-in's code typed over a member's",
         [](const Window &win, TBillFrame &) {
             return QList<QByteArray>{"直接取件", "POS销售", "冲片业务", "订单"}.contains(QByteArray(win.name));
         },
         [](Test &, const Window &, TBillFrame &w) {
             typeInto(w.RzDBButtonEdit1, QStringLiteral("999999999"));
             return QStringLiteral("已按客户编码找到普客，本单已按普客重新计算，请核对后再保存！");
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(header(w, "out_s_cust_no"), QStringLiteral("999999999"));
             EXPECT_TRUE(w.Edit1->isVisible());   // the walk-in's name over the member's name and balance
         }},
        {"优惠 ticked and the payment typed over without leaving its box",
         [](const Window &, TBillFrame &w) {
             return w.rules().payment.money.waiver && !w.rules().payment.deposit && w.paidShown();
         },
         [](Test &, const Window &, TBillFrame &w) {
             typeInto(w.DBEdit8, QStringLiteral("10"));
             key(Qt::Key_Return);
             QTest::mouseClick(w.CheckBox1, Qt::LeftButton);
             EXPECT_EQ(w.DBEdit7->text(), QStringLiteral("6.00"));
             typeInto(w.DBEdit8, QStringLiteral("12"));
             return QStringLiteral("优惠和本单欠收已按实际收款 12.00 重新计算，请核对后再保存！");
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(w.DBEdit7->text(), QStringLiteral("4.00"));
             EXPECT_EQ(w.DBEdit6->text(), QStringLiteral("0.00"));
         }},
        // 实际收款 follows 追加收款 and is what the save stores as paid now.
        {"追加收款 typed without leaving its box",
         [](const Window &, TBillFrame &w) { return w.rules().payment.deposit && w.paidShown(); },
         [](Test &, const Window &, TBillFrame &w) {
             typeInto(w.DBEdit16, QStringLiteral("10"));
             EXPECT_NE(w.DBEdit8->text(), QStringLiteral("10.00"));
             return QStringLiteral("实际收款、优惠和本单欠收已按追加收款 10.00 重新计算，请核对后再保存！");
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("10.00"));
             EXPECT_EQ(money(w, "out_s_thispaid"), QStringLiteral("10.00"));
         }},
        // 追收款F9 takes the whole rest whatever was typed: nothing to see first.
        {"追加收款 typed without leaving its box, then 追收款F9 with the drawer",
         [](const Window &, TBillFrame &w) { return w.rules().payment.deposit && w.paidShown(); },
         [](Test &, const Window &, TBillFrame &w) {
             DataModule1->UseCashBox = true;
             enterLine(w, QStringLiteral("C"), QStringLiteral("2"));   // more than the deposit: cash to take
             typeInto(w.DBEdit16, QStringLiteral("10"));
             return QString();
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(w.DBEdit8->text(), w.DBEdit16->text());
             EXPECT_EQ(money(w, "out_s_addpaid"),
                       (w.ADOQuery1->asMoney(QStringLiteral("out_s_amount"))
                        - w.ADOQuery1->asMoney(QStringLiteral("out_s_paid")))
                           .toString());
         },
         true},
        // The walk-in has no account to keep what he is paid out beyond his
        // return: refused with the figure, the payment to be typed over; the
        // whole refund is paid out.
        {"a walk-in paid out beyond his return",
         [](const Window &win, TBillFrame &) {
             return QList<QByteArray>{"直接取件", "POS销售"}.contains(QByteArray(win.name));
         },
         [](Test &, const Window &, TBillFrame &w) {
             typeInto(w.RzDBButtonEdit1, QStringLiteral("999999999"));
             key(Qt::Key_Return);
             typeInCell(*w.DBGrid1, 0, columnOf(w, "out_s_num"), QStringLiteral("-2"));
             QTest::keyClick(w.DBGrid1, Qt::Key_Return);
             typeInto(w.DBEdit8, QStringLiteral("-20"));
             return QStringLiteral("普客退款不能超过本单应退金额 16.00！");
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(QApplication::focusWidget(), w.DBEdit8);
             EXPECT_EQ(w.DBEdit8->selectedText(), w.DBEdit8->text());
             QTest::keyClicks(w.DBEdit8, QStringLiteral("-16"));
         }},
        // "135" typed over the year of the ready time (or preset): refused at its box.
        {"a ready time in a past year",
         [](const Window &, TBillFrame &w) { return w.rules().staff.readyTime && w.DBEdit3->isVisible(); },
         [](Test &, const Window &win, TBillFrame &w) {
             const QString year = header(w, "out_s_readytime").left(4);
             w.DBEdit3->setFocus();
             w.DBEdit3->setCursorPosition(0);
             QTest::keyClicks(w.DBEdit3, QStringLiteral("135"));
             const QString ready = header(w, "out_s_readytime").left(10);
             EXPECT_EQ(ready.left(4), QStringLiteral("135") + year.right(1));
             return QStringLiteral("%1 %2 不能早于本单的业务日期 %3，请重新输入！")
                 .arg(QByteArray(win.name) == "冲片取件" ? QStringLiteral("取送时间") : QStringLiteral("取送日期"), ready,
                      header(w, "out_s_time").left(10));
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(QApplication::focusWidget(), w.DBEdit3);
             // The year typed again as it was.
             w.DBEdit3->setCursorPosition(0);
             QTest::keyClicks(w.DBEdit3, header(w, "out_s_time").left(3));
             EXPECT_GE(header(w, "out_s_readytime").left(10), header(w, "out_s_time").left(10));
         }},
        finerQuantity("a quantity finer than its cell shows, rounding up", "2.0006", "2.001", "16.01", "16.01"),
        finerQuantity("a quantity finer than its cell shows, rounding down", "2.0004", "2", "16.00", ""),
        {"Enter on the empty new line", pricedLines,
         [](Test &t, const Window &, TBillFrame &w) {
             extraEnter(t, w);
             return QString();   // the bill is stored at once, without that line
         },
         [](Test &, const Window &, TBillFrame &w) { EXPECT_EQ(w.ADOQuery2->recordCount(), 1); }},
        {"Enter on the empty new line, then Delete",
         [pricedLines](const Window &win, TBillFrame &w) { return pricedLines(win, w) && w.rules().lines.buttons; },
         [](Test &t, const Window &, TBillFrame &w) {
             extraEnter(t, w);
             const int lines = w.ADOQuery2->recordCount();
             key(Qt::Key_Delete);
             EXPECT_EQ(w.ADOQuery2->recordCount(), lines - 1) << "Delete left the empty line";
             return QString();
         },
         {}},
        {"Up off the empty new line", pricedLines,
         [](Test &, const Window &, TBillFrame &w) {
             if (w.ADOQuery2->state() != Dataset::State::Insert)
                 w.RzBitBtn5Click();
             const int lines = w.ADOQuery2->recordCount();
             key(Qt::Key_Up);
             EXPECT_EQ(w.ADOQuery2->recordCount(), lines - 1) << "Up left the empty line behind";
             EXPECT_EQ(w.DBGrid1->currentIndex().row(), w.ADOQuery2->recordCount() - 1);
             return QString();
         },
         {}},
        {"a code typed on the line after an Enter too many",
         [](const Window &win, TBillFrame &w) { return !win.rolls && w.rules().lines.grid && editable(w, "out_s_good_no"); },
         [](Test &t, const Window &, TBillFrame &w) {
             extraEnter(t, w);
             const int lines = w.ADOQuery2->recordCount();
             typeInCell(*w.DBGrid1, w.ADOQuery2->recNo(), columnOf(w, "out_s_good_no"), QStringLiteral("C"));
             for (int i = 0; i < 4 && w.ADOQuery2->recordCount() == lines; ++i)
                 QTest::keyClick(w.DBGrid1, Qt::Key_Return);
             EXPECT_EQ(w.ADOQuery2->recordCount(), lines + 1) << "the line with C did not end";
             return QString();
         },
         [](Test &, const Window &, TBillFrame &w) {
             EXPECT_EQ(w.ADOQuery2->valueAt(1, w.ADOQuery2->fieldIndex(QStringLiteral("out_s_good_no"))).toString(),
                       QStringLiteral("C"));
         }},
        {"收款F9 with the drawer after a payment typed and a line added",
         [](const Window &, TBillFrame &w) {
             return w.rules().lines.grid && w.rules().lines.prices && w.rules().payment.collect
                 && w.rules().payment.cashDialog && w.paidShown();
         },
         [](Test &, const Window &, TBillFrame &w) {
             DataModule1->UseCashBox = true;
             DBEdit *paid = w.rules().payment.deposit ? w.DBEdit16 : w.DBEdit8;
             typeInto(paid, paid->text());   // he takes what is asked
             key(Qt::Key_Return);
             if (w.rules().lines.buttons)
                 w.RzBitBtn5Click();
             setCell(w, "out_s_good_no", QStringLiteral("C"));
             QTest::keyClick(w.DBGrid1, Qt::Key_Return);
             typeInCell(*w.DBGrid1, w.ADOQuery2->recNo(), columnOf(w, "out_s_num"), QStringLiteral("2"));
             return amountTold(2, "C", w.rules().lines.memberPrices ? "36.00" : "40.00");
         },
         [](Test &, const Window &, TBillFrame &w) {
             const bool member = w.rules().lines.memberPrices;
             EXPECT_EQ(w.DBEdit9->text(), member ? QStringLiteral("52.00") : QStringLiteral("56.00"));
         },
         true},
    };

    for (const Row &row : rows) {
        for (const Window &win : windows()) {
            SCOPED_TRACE(std::string(win.name) + ": " + row.name);
            newDay();
            DataModule1->UseCashBox = false;
            DataModule1->UsePF = row.sizes ? 1 : 0;
            window.reset(win.make());
            TBillFrame &w = *window;
            show(w);
            if (!row.applies(win, w))
                continue;
            const bool byNumber = QByteArray(row.name).startsWith("an order");
            QString first;
            if (byNumber) {
                toNew(w);
                auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                ASSERT_TRUE(box);
                // The sorted order, the film job, or the prepaid order.
                const Continuation &c = w.rules().number.continues;
                const bool job = c.kind == QStringLiteral("冲片");
                QTest::keyClicks(box, QString::fromLatin1(c.letter.isEmpty() ? "103" : job ? "201" : "101"));
                first = QStringLiteral("已找到%1 %2，本单已按该单重新计算，请核对后再保存！")
                            .arg(job ? QStringLiteral("冲片单") : c.name,
                                 c.letter.isEmpty() ? sorted : job ? series() + QStringLiteral("201") : order);
            } else {
                win.begin(*this, w);
                if (HasFatalFailure())
                    return;
                first = row.leave(*this, win, w);
            }
            if (HasFatalFailure())
                return;
            const int before = billsNow();
            const bool asked = w.rules().receipt.askToPrint;
            // 收款F9 asks exactly the bill's figure: the whole rest after a deposit.
            const auto due = [&w] {
                return (w.ADOQuery1->asMoney(QStringLiteral("out_s_amount"))
                        - w.ADOQuery1->asMoney(QStringLiteral("out_s_paid")))
                    .toString()
                    .toLatin1();
            };
            if (first.isEmpty()) {
                // Nothing changes on screen: the key stores at once what it
                // shows, or what the drawer took for it.
                {
                    const QByteArray asked9 = due();
                    ScriptedDialogs boxes;
                    if (row.f9)
                        boxes.expect(cashDialog(asked9.constData(), asked9.constData()));
                    if (asked)
                        boxes.expect(printQuestion());
                    if (row.f9)
                        key(Qt::Key_F9);
                    else
                        saveKey(w);
                }
                ASSERT_EQ(billsNow(), before + 1) << "nothing stored";
                EXPECT_EQ(storedBill(w, header(w, "out_s_no")).join(" | ").toStdString(), shown(w).join(" | ").toStdString());
                if (row.shows)
                    row.shows(*this, win, w);
                if (row.stored)
                    row.stored(*this, win, w, header(w, "out_s_no"));
                continue;
            }
            {
                {
                    ScriptedDialogs boxes{told(first)};
                    if (row.f9)
                        key(Qt::Key_F9);
                    else
                        saveKey(w);
                }
                EXPECT_EQ(billsNow(), before) << "the first key stored";
                EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
                EXPECT_FALSE(w.DBGrid1->isEditorOpen());
                if (row.shows)
                    row.shows(*this, win, w);
                if (HasFatalFailure())
                    return;
            }
            // The next key stores what is shown.
            QStringList seen = shown(w);
            const QByteArray asked9 = due();
            if (row.f9)
                seen[2] = QString::fromLatin1(asked9);
            {
                ScriptedDialogs boxes;
                if (row.f9)
                    boxes.expect(cashDialog(asked9.constData(), asked9.constData()));
                if (asked)
                    boxes.expect(printQuestion());
                if (row.f9)
                    key(Qt::Key_F9);
                else
                    saveKey(w);
            }
            ASSERT_EQ(billsNow(), before + 1) << "nothing stored by the next key";
            EXPECT_EQ(storedBill(w, header(w, "out_s_no")).join(" | ").toStdString(), seen.join(" | ").toStdString());
            if (row.stored)
                row.stored(*this, win, w, header(w, "out_s_no"));
        }
    }
}

QUOM_INSTANTIATE_ENGINES(UnfinishedEntryTest);
