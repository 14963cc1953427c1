/*
 * Works the four membership windows (card ranges, card issue, points formulas and member prices)
 * as an operator would, and checks the messages shown and the rows stored. Shared helpers press
 * the buttons for saving, deleting and querying, with the expected boxes scripted ahead of each
 * click. A typical test starts a new record, provokes the refusals, saves, then finds the row
 * again through the query page and edits or deletes it. The price tests have a fixture of their
 * own, because that window saves a whole list of classes for one goods.
 */
#include <QTableWidget>

#include "MembershipFixture.h"
#include "masterdata/LookupDialogs.h"
#include "membership/CardPublish.h"
#include "membership/Formula.h"
#include "membership/PriceSet.h"
#include "membership/ScoreCard.h"

namespace {
class MembershipWindowsTest : public MembershipTest
{
protected:
    void SetUp() override
    {
        MembershipTest::SetUp();
        // The login lives in the shared data module and some tests switch it to E02, so every test
        // sets it afresh.
        DataModule1->LoginNo = QStringLiteral("E01");
    }
    void TearDown() override
    {
        // The look-up dialogs live for the run; this run's database ends here.
        delete CustomerSelectForm;
        delete GoodsSelectForm;
        // The base tear-down comes last, once the dialogs that may still refer to the database are
        // gone.
        MembershipTest::TearDown();
    }
    // Expects two boxes in order: the question, answered with Yes, and then the message. The
    // message may be a success or a refusal, so the same helper serves both; a save that ends
    // without a message needs its own script.
    static void save(MasterWindow &w, const char *message)
    {
        ScriptedDialogs boxes{saveQuestion(), {QMessageBox::NoIcon, AppTitle, message}};
        click(w.SpeedButton4);
    }
    static void remove(MasterWindow &w)
    {
        // The deletion is confirmed first, and the success box follows only after the Yes.
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        click(w.SpeedButton3);
    }
    static void query(MasterWindow &w, const QString &filter)
    {
        w.Edit2->setText(filter);
        click(w.SpeedButton6);
    }
    // Lists by the filter and opens the first row, or the row whose field holds the value.
    static void load(MasterWindow &w, const QString &filter, const char *field = nullptr, const QString &value = {})
    {
        query(w, filter);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // next steps still run.
        ASSERT_FALSE(w.ADOQuery2->isEmpty());
        w.ADOQuery2->first();
        // Stops at the first match or at the end. Without a field the loop does not run and the
        // first row stays current.
        while (field && !w.ADOQuery2->eof() && w.ADOQuery2->asString(QString::fromLatin1(field)) != value)
            w.ADOQuery2->next();
        // Being at the end here means that no row held the value, and there would be nothing to
        // open.
        ASSERT_FALSE(w.ADOQuery2->eof());
        // Opens the row the cursor stands on, which is why the cursor is placed first.
        w.dxDBGrid1DblClick();
    }
    // Walks the cursor through to the end, so a caller that needs a current row afterwards has to
    // position it again.
    static QStringList column(Dataset &rows, const char *field)
    {
        QStringList values;
        for (rows.first(); !rows.eof(); rows.next())
            values << rows.asString(QString::fromLatin1(field));
        return values;
    }
    // Each required field left empty in turn gives its message and writes nothing.
    void expectRequired(MasterWindow &w, const QList<QPair<QWidget *, QString>> &fields,
                        const QList<const char *> &messages, const std::function<void()> &afterNew = {})
    {
        // The table must be empty on entry, since each pass expects to count zero rows in it.
        const QString table = w.rules().table;
        for (int missing = 0; missing < fields.size(); ++missing) {
            SCOPED_TRACE(messages[missing]);
            click(w.SpeedButton1);
            // For values that are chosen and not typed, such as a combo box entry; they have to be
            // set again for each new record.
            if (afterNew)
                afterNew();
            // Every field but one is filled, so the message at the same index in messages is the
            // one to expect. Fields and messages must therefore be listed in the same order.
            for (int i = 0; i < fields.size(); ++i)
                typeInto(fields[i].first, i == missing ? QString() : fields[i].second);
            save(w, messages[missing]);
            // A refused save leaves the record open, so it is cancelled with SpeedButton5 before
            // the next pass starts a new one.
            EXPECT_TRUE(w.editing());
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(table)), 0);
            click(w.SpeedButton5);
        }
    }
    // A modal look-up answered by typing a code into its first filter.
    static ExpectedDialog pick(const char *caption, const QString &code)
    {
        // The code is captured by value because the lambda runs later, when the dialog opens. The
        // cast demands that the scripted dialog really is a LookupForm.
        return ExpectedDialog::modal(QString::fromUtf8(caption), [code](QDialog *d) {
            static_cast<LookupForm *>(d)->Edit1->setText(code);
            return int(QDialog::Accepted);
        });
    }
    static ExpectedDialog saveQuestion()
    {
        return {QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("是否保存该记录信息？"), QMessageBox::Yes};
    }
};
}

TEST_P(MembershipWindowsTest, ScoreCardRangesStartTodayAndAreFoundByANumberTheyHold)
{
    const QDate today = DataModule1->GetServerTime().date();
    // This range ended a year ago, and its type is still offered in the combo box below.
    addScoreCard(QStringLiteral("1000"), QStringLiteral("1999"), QStringLiteral("金卡"), today.addYears(-2),
                 today.addYears(-1));
    TScoreCardForm w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("优惠卡资料"));
    EXPECT_EQ(w.DBComboBox3->count(), 1);
    EXPECT_EQ(w.DBComboBox3->itemText(0), QStringLiteral("金卡"));
    // The window has already read its list of types; the table is cleared now because
    // expectRequired counts its rows.
    db().exec(QStringLiteral("delete from ScoreCard"));

    expectRequired(w,
                   {{w.DBEdit1, QStringLiteral("1500")}, {w.DBEdit2, QStringLiteral("1000")},
                    {w.DBComboBox3, QStringLiteral("学生卡")}},
                   {"号码起始不能为空！", "号码截至不能为空！", "类型不能为空！"});
    click(w.SpeedButton1);
    // A new range proposes today to tomorrow, and these dates are stored as midnights, as checked
    // after the save.
    EXPECT_EQ(w.RzDBDateTimePicker1->date(), today);
    EXPECT_EQ(w.RzDBDateTimePicker2->date(), today.addDays(1));
    // A start above the end is stored as typed.
    typeInto(w.DBEdit1, QStringLiteral("1500"));
    typeInto(w.DBEdit2, QStringLiteral("1000"));
    typeInto(w.DBComboBox3, QStringLiteral("学生卡"));
    save(w, "优惠卡信息保存成功！");
    EXPECT_FALSE(w.editing());
    Dataset row(&db());
    row.open(QStringLiteral("select * from ScoreCard"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.asDateTime(QStringLiteral("StartTime")), today.startOfDay());
    EXPECT_EQ(row.asDateTime(QStringLiteral("EndTime")), today.addDays(1).startOfDay());
    EXPECT_EQ(row.asString(QStringLiteral("CardType")), QStringLiteral("学生卡"));

    // The new row can be edited and deleted straight away.
    click(w.SpeedButton2);
    // Editing the row just saved must update it: the end becomes 1999 and the count stays at one.
    typeInto(w.DBEdit2, QStringLiteral("1999"));
    save(w, "优惠卡信息保存成功！");
    EXPECT_EQ(read(QStringLiteral("select CardEndNo from ScoreCard")), QStringLiteral("1999"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ScoreCard")), 1);

    addScoreCard(QStringLiteral("2000"), QStringLiteral("2999"), QStringLiteral("银卡"), today.addYears(-2),
                 today.addYears(-1));
    // The filter asks which ranges hold the number, compared as text: "25" lies between "2000" and
    // "2999", and "1700" between "1500" and "1999". An empty filter lists everything, and the
    // range 2000 to 2999 is found although its dates have passed.
    const struct { const char *number; QStringList starts; } filters[] = {
        {"", {"1500", "2000"}}, {"1700", {"1500"}}, {"25", {"2000"}}, {"3000", {}}};
    for (const auto &f : filters) {
        SCOPED_TRACE(f.number);
        query(w, QString::fromUtf8(f.number));
        EXPECT_EQ(column(*w.ADOQuery2, "CardStartNo"), f.starts);
    }

    // Only the range starting at 1500 holds 1700, so the deletion must leave the one starting at
    // 2000.
    load(w, QStringLiteral("1700"));
    remove(w);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ScoreCard")), 1);
}

TEST_P(MembershipWindowsTest, CardIssueKeepsWhoHandedItOutAndLooksTheHolderUp)
{
    addCustomer(QStringLiteral("C001"), QStringLiteral("金卡"));
    addCustomer(QStringLiteral("C002"), QStringLiteral("银卡"));
    TCardPublishForm w;
    w.show();
    expectRequired(w,
                   {{w.DBEdit1, QStringLiteral("1000")}, {w.DBEdit2, QStringLiteral("1099")},
                    {w.RzDBButtonEdit1, QStringLiteral("C001")}},
                   {"号码起始不能为空！", "号码截至不能为空！", "权益人编号不能为空！"});

    // Taken before the record is begun, as the lower bound for the issue time checked further
    // down.
    const QDateTime before = DataModule1->GetServerTime();
    click(w.SpeedButton1);
    typeInto(w.DBEdit1, QStringLiteral("1000"));
    typeInto(w.DBEdit2, QStringLiteral("1099"));
    {
        ScriptedDialogs boxes{pick("客户查找", QStringLiteral("C002"))};
        // Ctrl+Space opens the customer look-up from the keyboard; the code picked there and the
        // customer's name both arrive in the form.
        QTest::keyClick(w.RzDBButtonEdit1, Qt::Key_Space, Qt::ControlModifier);
    }
    EXPECT_EQ(w.RzDBButtonEdit1->text(), QStringLiteral("C002"));
    EXPECT_EQ(w.DBEdit3->text(), QStringLiteral("客户C002"));
    typeInto(w.RzDBButtonEdit1, QStringLiteral("C001"));
    // The name follows a typed number as well, replacing that of the customer picked before.
    EXPECT_EQ(w.DBEdit3->text(), QStringLiteral("客户C001"));
    save(w, "权益信息保存成功！");

    // Another operator's edit keeps the first operator and time.
    DataModule1->LoginNo = QStringLiteral("E02");
    click(w.SpeedButton2);
    typeInto(w.DBEdit2, QStringLiteral("1199"));
    save(w, "权益信息保存成功！");
    Dataset row(&db());
    row.open(QStringLiteral("select * from CardPublish"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.asString(QStringLiteral("CardEndNo")), QStringLiteral("1199"));
    EXPECT_EQ(row.asString(QStringLiteral("Operator")), QStringLiteral("E01"));
    // The second of slack covers an engine that stores the time without its fraction.
    EXPECT_GE(row.asDateTime(QStringLiteral("CardPublishTime")), before.addSecs(-1));
    EXPECT_LE(row.asDateTime(QStringLiteral("CardPublishTime")), DataModule1->GetServerTime());

    // The holder filter matches part of the number, "%" as itself.
    const struct { const char *text; int rows; } filters[] = {{"", 1}, {"00", 1}, {"c0", 1}, {"C%", 0}, {"C2", 0}};
    for (const auto &f : filters) {
        SCOPED_TRACE(f.text);
        query(w, QString::fromUtf8(f.text));
        EXPECT_EQ(w.ADOQuery2->recordCount(), f.rows);
    }
    query(w, QString());
    // The name in the list belongs to the customer record; the form's row is stored with the
    // number.
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("CustomerName")), QStringLiteral("客户C001"));
}

TEST_P(MembershipWindowsTest, FormulasAreCheckedByTheGrammarBeforeTheyAreStored)
{
    const QDate today = DataModule1->GetServerTime().date();
    addScoreCard(QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("金卡"), today, today);
    addScoreCard(QStringLiteral("A1"), QStringLiteral("A9"), QStringLiteral("银卡"), today, today);
    addGoods(QStringLiteral("P01"), QStringLiteral("5寸彩扩"), 1.2);
    TFormulaForm w;
    w.show();
    EXPECT_EQ(w.DBComboBox3->count(), 2);
    // Since the box cannot be typed in, only types that occur among the cards can be chosen.
    EXPECT_FALSE(w.DBComboBox3->isEditable());
    EXPECT_EQ(w.DBEdit2->maxLength(), 50);
    // Setting the index in code does not emit textActivated, which Qt reserves for the user's own
    // choice, so the signal is sent by hand for the form to take the value over.
    const auto chooseGold = [&w] {
        w.DBComboBox3->setCurrentIndex(w.DBComboBox3->findText(QStringLiteral("金卡")));
        emit w.DBComboBox3->textActivated(QStringLiteral("金卡"));
    };
    expectRequired(w,
                   {{w.RzDBButtonEdit1, QStringLiteral("P01")}, {w.DBEdit2, QStringLiteral("out_s_num")}},
                   {"商品号码不能为空！", "公式不能为空！"}, chooseGold);

    click(w.SpeedButton1);
    chooseGold();
    {
        ScriptedDialogs boxes{pick("商品查找", QStringLiteral("P01"))};
        // The find button is the second way into the look-up, beside the key combination used for
        // card issue.
        w.RzDBButtonEdit1->findButton()->trigger();
    }
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("5寸彩扩"));
    // The query page stays out of reach while the record is being edited.
    w.RzPageControl1->setCurrentWidget(w.TabSheet2);
    EXPECT_EQ(w.RzPageControl1->currentWidget(), w.TabSheet1);

    // Three blanks belong to this list: they get the formula message, while a field left empty
    // gets the message that the formula must not be empty.
    const char *refused[] = {"Score", "unit", "out_s_no", "out_s_num +", "(select 1)", "1;delete from Formula",
                             "Sqrt(out_s_num)", "   "};
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        typeInto(w.DBEdit2, QString::fromUtf8(text));
        save(w, "公式错误，请检查！");
        // The record stays open after each refusal, so the next text is typed into the same one
        // without starting anew.
        EXPECT_TRUE(w.editing());
        EXPECT_EQ(count(QStringLiteral("select count(*) from Formula")), 0);
    }
    // Dividing by a column that may hold 0 is a formula all the same.
    typeInto(w.DBEdit2, QStringLiteral("out_s_amount/out_s_num"));
    save(w, "积分公式信息保存成功！");
    EXPECT_FALSE(w.editing());

    // A second formula for the same goods and type is stored beside the first.
    click(w.SpeedButton1);
    // The type has to be chosen again, as this is a new record.
    chooseGold();
    typeInto(w.RzDBButtonEdit1, QStringLiteral("P01"));
    typeInto(w.DBEdit2, QStringLiteral("Round(out_s_amount/10)"));
    save(w, "积分公式信息保存成功！");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Formula where GoodsNo = 'P01' and CardType = '金卡'")), 2);

    // Part of a type is enough: "金" finds both rows of 金卡, while "银" finds none because no formula
    // uses 银卡, though the type exists.
    const struct { const char *type; int rows; } filters[] = {{"", 2}, {"金", 2}, {"银", 0}};
    for (const auto &f : filters) {
        SCOPED_TRACE(f.type);
        query(w, QString::fromUtf8(f.type));
        EXPECT_EQ(w.ADOQuery2->recordCount(), f.rows);
    }
    // Both rows share goods and type, so the one to delete is picked by its formula text. The
    // check after it shows that deleting takes that row only and not its twin.
    load(w, QStringLiteral("金"), "Formula", QStringLiteral("Round(out_s_amount/10)"));
    remove(w);
    EXPECT_EQ(read(QStringLiteral("select Formula from Formula")), QStringLiteral("out_s_amount/out_s_num"));
}

TEST_P(MembershipWindowsTest, WithoutCardTypesNoFormulaCanBeEntered)
{
    TFormulaForm w;
    w.show();
    // No card range exists, so there is no type to offer, and every other field being filled does
    // not help.
    EXPECT_EQ(w.DBComboBox3->count(), 0);
    click(w.SpeedButton1);
    typeInto(w.RzDBButtonEdit1, QStringLiteral("P01"));
    typeInto(w.DBEdit2, QStringLiteral("out_s_num"));
    save(w, "类型不能为空！");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Formula")), 0);
}

namespace {
// Adds two goods and seven customers whose classes decide which rows a price list gets: 金卡 and 银卡
// appear in it, each once, while 普通, an empty class, a class with a blank in it and a null are
// left out.
class PriceSetTest : public MembershipWindowsTest
{
protected:
    void SetUp() override
    {
        MembershipWindowsTest::SetUp();
        addGoods(QStringLiteral("P01"), QStringLiteral("5寸彩扩"), 1.5);
        addGoods(QStringLiteral("P02"), QStringLiteral("相框"), 30);
        // Classes in use, and what never becomes one.
        const QVariant classes[] = {QStringLiteral("银卡"), QStringLiteral("金卡"), QStringLiteral("金卡"),
                                    QStringLiteral("普通"), QStringLiteral(""), QStringLiteral("V IP"),
                                    QVariant(QMetaType::fromType<QString>())};
        int n = 0;
        for (const QVariant &c : classes)
            addCustomer(QStringLiteral("C%1").arg(++n), c);
    }
    static QList<QPair<QString, QString>> list(TPriceSetForm &w)
    {
        QList<QPair<QString, QString>> rows;
        for (int r = 0; r < w.ValueListEditor1->rowCount(); ++r)
            rows.append({w.ValueListEditor1->item(r, 0)->text(), w.ValueListEditor1->item(r, 1)->text()});
        return rows;
    }
    // A class that is not listed is passed over without a failure, so a test has to be sure of the
    // list before setting a price.
    static void setPrice(TPriceSetForm &w, const QString &memberClass, const QString &price)
    {
        for (int r = 0; r < w.ValueListEditor1->rowCount(); ++r)
            if (w.ValueListEditor1->item(r, 0)->text() == memberClass)
                w.ValueListEditor1->item(r, 1)->setText(price);
    }
    // Leaves the goods field as the operator does, for the price list.
    static void leaveGoods(TPriceSetForm &w)
    {
        // Focus events reach a widget only in an active window. Without the activation and the
        // wait, the goods field would not notice being left and the price list would not be
        // filled.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.RzDBButtonEdit1->setFocus(Qt::OtherFocusReason);
        w.ValueListEditor1->setFocus(Qt::TabFocusReason);
    }
    // Two fixed decimals make the values comparable whatever scale the engine stores.
    static QStringList prices(Dataset &rows)
    {
        QStringList values;
        for (rows.first(); !rows.eof(); rows.next())
            values << rows.asMoney(QStringLiteral("Price")).toString(2);
        return values;
    }
    void openStored(Dataset &rows)
    {
        // Engines sort Chinese text differently by default; ordering by bytes gives one sequence
        // for all of them.
        rows.open(QStringLiteral("select * from PriceSet order by %1, GoodsNo")
                      .arg(db().dialect().byteOrder(QStringLiteral("CustomerClass"))));
    }
    using Rows = QList<QPair<QString, QString>>;
};
}

TEST_P(PriceSetTest, LeavingTheGoodsListsTheClassesInUseAtTheListPrice)
{
    TPriceSetForm w;
    w.show();
    EXPECT_EQ(w.SpeedButton7, nullptr);
    click(w.SpeedButton1);
    EXPECT_EQ(w.DBEdit8->text(), QStringLiteral("E01"));
    EXPECT_FALSE(w.DBEdit7->text().isEmpty());
    // No such goods exists, so leaving the field brings the message and the list stays empty.
    typeInto(w.RzDBButtonEdit1, QStringLiteral("P09"));
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "不存在该商品。"}};
        leaveGoods(w);
    }
    EXPECT_TRUE(list(w).isEmpty());
    typeInto(w.RzDBButtonEdit1, QStringLiteral("P01"));
    leaveGoods(w);
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("5寸彩扩"));
    // Both classes begin at the goods' list price of 1.5; 金卡 is listed once although two customers
    // have it.
    EXPECT_EQ(list(w), (Rows{{"金卡", "1.5"}, {"银卡", "1.5"}}));
    // The class names are no cells to type in.
    EXPECT_FALSE(w.ValueListEditor1->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(w.ValueListEditor1->item(0, 1)->flags() & Qt::ItemIsEditable);

    setPrice(w, QStringLiteral("银卡"), QStringLiteral("1.35"));
    save(w, "该信息保存成功！");
    EXPECT_FALSE(w.editing());
    Dataset rows(&db());
    openStored(rows);
    // One row is stored per class, each with its own price and the operator's number.
    EXPECT_EQ(column(rows, "CustomerClass"), (QStringList{"金卡", "银卡"}));
    EXPECT_EQ(prices(rows), (QStringList{"1.50", "1.35"}));
    EXPECT_EQ(column(rows, "Operator"), (QStringList{"E01", "E01"}));

    // Opened again: the stored classes in class order, and after leaving the
    // goods field a class that came into use since, at the list price.
    addCustomer(QStringLiteral("C9"), QStringLiteral("钻石卡"));
    db().exec(QStringLiteral("update good_master set good_costprice = 2 where good_no = 'P01'"));
    // Loading shows the stored prices, although the list price has since risen from 1.5 to 2.
    load(w, QStringLiteral("P01"));
    EXPECT_EQ(list(w), (Rows{{"金卡", "1.5"}, {"银卡", "1.35"}}));
    click(w.SpeedButton2);
    leaveGoods(w);
    // Leaving the field adds only the missing class. 钻石卡 comes in at the new list price of 2, and
    // the stored 1.5 and 1.35 are not overwritten.
    EXPECT_EQ(list(w), (Rows{{"金卡", "1.5"}, {"银卡", "1.35"}, {"钻石卡", "2"}}));
}

TEST_P(PriceSetTest, AnUnreadablePriceIsSelectedAndNothingIsWritten)
{
    TPriceSetForm w;
    w.show();
    click(w.SpeedButton1);
    {
        // The question comes before the check for a missing goods number, so both boxes have to be
        // scripted.
        ScriptedDialogs boxes{saveQuestion(), {QMessageBox::NoIcon, AppTitle, "商品编码不能为空！"}};
        click(w.SpeedButton4);
    }
    typeInto(w.RzDBButtonEdit1, QStringLiteral("P01"));
    // Runs the handler for leaving the field directly, so this test does not depend on window
    // focus.
    w.RzDBButtonEdit1Exit();
    // Now both rows are bad: 金卡 in row 0 has no price, and 银卡 in row 1 has a comma for its decimal
    // point.
    setPrice(w, QStringLiteral("金卡"), QString());
    setPrice(w, QStringLiteral("银卡"), QStringLiteral("1,5"));
    {
        // Only the question is expected. A bad price brings no message; the selected cell is the
        // sign of it.
        ScriptedDialogs boxes{saveQuestion()};
        click(w.SpeedButton4);
    }
    // From the last row up: the lower bad cell is the one selected.
    EXPECT_EQ(w.ValueListEditor1->currentRow(), 1);
    EXPECT_EQ(w.ValueListEditor1->currentColumn(), 1);
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(count(QStringLiteral("select count(*) from PriceSet")), 0);
    // Blanks around a number are accepted, so this row now passes and the next attempt stops at
    // row 0.
    setPrice(w, QStringLiteral("银卡"), QStringLiteral(" 1.5 "));
    {
        ScriptedDialogs boxes{saveQuestion()};
        click(w.SpeedButton4);
    }
    EXPECT_EQ(w.ValueListEditor1->currentRow(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PriceSet")), 0);
}

TEST_P(PriceSetTest, EditingALoadedRowReplacesTheGoodsRowsAndDeleteTakesOneClass)
{
    // P01 has three prices and P02 one, all by E07 at past times, so any row rewritten with a new
    // operator or time would stand out.
    db().exec(QStringLiteral("insert into PriceSet(GoodsNo, CustomerClass, Price, OperateTime, Operator) values "
                             "('P01', '金卡', 1, '2020-01-02 03:04:05', 'E07'), ('P01', '银卡', 1.2, '2020-01-02 03:04:05', 'E07'), "
                             "('P01', '旧卡', 0.5, '2020-01-02 03:04:05', 'E07'), ('P02', '金卡', 25, '2021-01-01 00:00:00', 'E07')"));
    TPriceSetForm w;
    w.show();
    EXPECT_EQ(w.dxDBGrid1->groupField(), QStringLiteral("CustomerClass"));
    query(w, QStringLiteral("P01"));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 3);
    w.ComboBox1->setEditText(QStringLiteral("金"));
    query(w, QString());
    // Part of the class name filters across goods, which is how both rows of 金卡 are found.
    EXPECT_EQ(column(*w.ADOQuery2, "GoodsNo"), (QStringList{"P01", "P02"}));
    w.ComboBox1->setEditText(QString());

    load(w, QStringLiteral("P01"));
    // Which of the three rows comes first is not fixed here, so its class is remembered for the
    // checks after the save.
    const QString loadedClass = w.ADOQuery1->asString(QStringLiteral("CustomerClass"));
    DataModule1->LoginNo = QStringLiteral("E02");
    click(w.SpeedButton2);
    leaveGoods(w);
    EXPECT_EQ(list(w).size(), 3);   // 旧卡 is no class in use, but has a stored price
    setPrice(w, QStringLiteral("金卡"), QStringLiteral("0.8"));
    save(w, "该信息保存成功！");
    Dataset rows(&db());
    openStored(rows);
    // Three rows for P01 and the untouched one of P02: the save replaced the goods' rows and did
    // not add to them.
    EXPECT_EQ(rows.recordCount(), 4);
    rows.open(QStringLiteral("select * from PriceSet where GoodsNo = 'P01'"));
    EXPECT_EQ(rows.recordCount(), 3);
    for (rows.first(); !rows.eof(); rows.next()) {
        // E02 made the edit, yet the first operator and time stay with the rows, including the one
        // whose price changed.
        EXPECT_EQ(rows.asString(QStringLiteral("Operator")), QStringLiteral("E07"));
        EXPECT_EQ(rows.asDateTime(QStringLiteral("OperateTime")), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    }
    rows.open(QStringLiteral("select Price from PriceSet where GoodsNo = 'P01' and CustomerClass = '金卡'"));
    EXPECT_EQ(prices(rows), QStringList{"0.80"});

    // The row shown after the save is the stored one: deleting it takes that class only.
    EXPECT_EQ(w.ADOQuery1->asString(QStringLiteral("CustomerClass")), loadedClass);
    remove(w);
    // Of the three classes two are left, and the next check makes sure that the missing one is the
    // class that was loaded.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PriceSet where GoodsNo = 'P01'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PriceSet where GoodsNo = 'P01' and CustomerClass = ?"),
                    {loadedClass}),
              0);
    EXPECT_EQ(list(w).size(), 3);   // the list is left as it was
}

TEST_P(PriceSetTest, SaveWritesOnlyTheListOfTheGoodsBeingSaved)
{
    TPriceSetForm w;
    w.show();
    click(w.SpeedButton1);
    typeInto(w.RzDBButtonEdit1, QStringLiteral("P01"));
    w.RzDBButtonEdit1Exit();
    setPrice(w, QStringLiteral("金卡"), QStringLiteral("1"));
    // Another goods picked with the find button, the field never left.
    {
        ScriptedDialogs boxes{pick("商品查找", QStringLiteral("P02"))};
        w.RzDBButtonEdit1->findButton()->trigger();
    }
    EXPECT_EQ(w.RzDBButtonEdit1->text(), QStringLiteral("P02"));
    {
        // No message is scripted because this first save writes nothing: the list still belongs to
        // P01 while the field says P02. The save fetches the list of P02 instead and leaves the
        // record open.
        ScriptedDialogs boxes{saveQuestion()};
        click(w.SpeedButton4);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from PriceSet")), 0);
    EXPECT_EQ(w.listGoods(), QStringLiteral("P02"));
    // The price of 1 typed for P01 is gone; both classes start again at P02's list price of 30.
    EXPECT_EQ(list(w), (Rows{{"金卡", "30"}, {"银卡", "30"}}));
    // Now list and field name the same goods, so the second attempt goes through.
    save(w, "该信息保存成功！");
    EXPECT_EQ(count(QStringLiteral("select count(*) from PriceSet where GoodsNo = 'P02' and Price = 30")), 2);
}

// Tests are instantiated by fixture class, so PriceSetTest needs its own line although it derives
// from MembershipWindowsTest.
QUOM_INSTANTIATE_ENGINES(MembershipWindowsTest);
QUOM_INSTANTIATE_ENGINES(PriceSetTest);
