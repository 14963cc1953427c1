/*
 * Drives the goods, employee, supplier and customer master windows through their real buttons and
 * fields, and checks the messages shown and the rows left in the database. A typical test seeds
 * rows by SQL, shows a window, starts a new record or loads one by its key, types, saves or
 * deletes, and reads the tables back. The fixture class supplies those steps; its dialog scripts
 * must be set up before the click that raises the boxes. The tests run on an embedded and a server
 * engine, which refuse a bad insert at different moments, so several checks are about what is left
 * after a refusal.
 */
#include "MasterFixture.h"
#include "masterdata/CustomerMaster.h"
#include "masterdata/EmployeeMaster.h"
#include "masterdata/GoodMaster.h"
#include "masterdata/SupplyMaster.h"

namespace {
class MasterWindowsTest : public MasterTest
{
protected:
    // Clicks the save button, answers Yes to the question and expects the given message in the box
    // that follows. It serves refusals as well as successes, because the complaint about an empty
    // field also comes after the question; the caller then checks editing() or the table to tell
    // the two apart.
    static void save(MasterWindow &w, const char *message)
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, message}};
        click(w.SpeedButton4);
    }
    // A refused save names what failed in Chinese, the engine's reason on the next line.
    static void saveFails(MasterWindow &w, const char *what)
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle,
                                                           QString::fromUtf8(what) + QLatin1Char('\n'))};
        click(w.SpeedButton4);
        // Entry 1 is the second box. Its text must be longer than the Chinese sentence plus the
        // line break, so a failure shown without a reason fails here: a sentence of 17 characters
        // needs a text of at least 19.
        EXPECT_GT(boxes.seen().value(1).size(), QString::fromUtf8(what).size() + 1);
    }
    // Each required field left empty in turn gives its message and writes nothing.
    void expectRequired(MasterWindow &w, const QList<std::pair<QWidget *, QString>> &fields,
                        const QList<const char *> &messages, const QString &table)
    {
        // Messages are matched to fields by position, so both lists must have the same order and
        // the message list must be at least as long. The count taken here is the yardstick for
        // "nothing written" and lets the table hold earlier rows.
        const int before = count(QStringLiteral("select count(*) from %1").arg(table));
        for (int missing = 0; missing < fields.size(); ++missing) {
            SCOPED_TRACE(messages[missing]);
            click(w.SpeedButton1);
            // Fills the whole form except the field under test. With missing = 1 the first field
            // and those from the third on get their values, so the second is the one thing the
            // save can complain about.
            for (int i = 0; i < fields.size(); ++i)
                typeInto(fields[i].first, i == missing ? QString() : fields[i].second);
            save(w, messages[missing]);
            EXPECT_TRUE(w.editing());
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(table)), before);
            // The refused save left the window in edit mode, so the record is cancelled before the
            // next pass presses the new-record button again.
            click(w.SpeedButton5);
        }
        // Ends with a fresh record that is completely filled in but not saved. Callers rely on
        // this: they check defaults or save straight after the call without typing anything more.
        click(w.SpeedButton1);
        for (const auto &f : fields)
            typeInto(f.first, f.second);
    }
    // The server refuses every new row of the table at the commit, after the
    // insert went through; the embedded engine, which defers no trigger, at the insert.
    void refuseInserts(const QString &table)
    {
        // SQLite runs the trigger as part of the insert, and raise(abort) undoes that statement at
        // once. The window therefore meets the error at the insert and not at the commit.
        if (engine() == Engine::Sqlite) {
            db().exec(QStringLiteral("create trigger insert_guard after insert on %1 "
                                     "begin select raise(abort, 'refused by test'); end")
                          .arg(table));
        } else {
            // PostgreSQL triggers call a function, so one is created first. Being initially
            // deferred, the constraint trigger lets the insert succeed and raises at the commit,
            // which tests whether work done earlier in the same transaction is undone too.
            db().exec(QStringLiteral("create function insert_guard() returns trigger language plpgsql as "
                                     "$$ begin raise exception 'refused by test'; end $$"));
            db().exec(QStringLiteral("create constraint trigger insert_guard after insert on %1 "
                                     "deferrable initially deferred for each row execute function insert_guard()")
                          .arg(table));
        }
    }
    void acceptInserts(const QString &table)
    {
        // SQLite trigger names belong to the whole database, while PostgreSQL needs the table as
        // well. The server's function stays behind, and refuseInserts creates it without a replace
        // clause, so call refuseInserts once per database.
        db().exec(engine() == Engine::Sqlite ? QStringLiteral("drop trigger insert_guard")
                                             : QStringLiteral("drop trigger insert_guard on %1").arg(table));
    }
    // Brings a record onto the edit page as an operator would: query by key, then double-click the
    // current row of the result. ASSERT_GE needs a void function and on failure leaves just this
    // helper, so the test body carries on after it.
    static void load(MasterWindow &w, const QString &key)
    {
        w.Edit2->setText(key);
        click(w.SpeedButton6);
        ASSERT_GE(w.ADOQuery2->recordCount(), 1);
        w.dxDBGrid1DblClick();
    }
};
}

TEST_P(MasterWindowsTest, GoodsGetTheirDefaultsAndRequiredFields)
{
    TGoodMaster_FM w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("商品资料"));
    // Leaves P01 filled in and unsaved, so the save below writes these values plus the defaults
    // the window put in by itself.
    expectRequired(w,
                   {{w.DBEdit1, QStringLiteral("P01")}, {w.DBEdit3, QStringLiteral("5寸彩扩")},
                    {w.DBEdit5, QStringLiteral("1.2")}, {w.DBComboBox2, QStringLiteral("数码冲印")}},
                   {"商品编码不能为空！", "商品名字不能为空！", "商品单价不能为空！", "商品类型不能为空！"},
                   QStringLiteral("good_master"));
    save(w, "商品基本信息保存成功！");
    Dataset row(&db());
    row.open(QStringLiteral("select * from good_master where good_no = 'P01'"));
    ASSERT_EQ(row.recordCount(), 1);
    // The unit was not typed, so 张 can only come from the defaults of a new record.
    EXPECT_EQ(row.asString(QStringLiteral("good_unit")), QStringLiteral("张"));
    EXPECT_EQ(row.asString(QStringLiteral("good_type")), QStringLiteral("数码冲印"));
    EXPECT_DOUBLE_EQ(row.asFloat(QStringLiteral("good_costprice")), 1.2);
    // None of these columns was typed either. They have to be stored as values and not as null,
    // because SQL arithmetic with a null operand gives null.
    for (const char *zero : {"good_stock", "good_stock_st", "good_saleprice"}) {
        SCOPED_TRACE(zero);
        EXPECT_FALSE(row.isNull(QString::fromLatin1(zero)));
    }

    // Untouched, the type box keeps "服务".
    click(w.SpeedButton1);
    typeInto(w.DBEdit1, QStringLiteral("P02"));
    typeInto(w.DBEdit3, QStringLiteral("证件照"));
    typeInto(w.DBEdit5, QStringLiteral("20"));
    save(w, "商品基本信息保存成功！");
    EXPECT_EQ(read(QStringLiteral("select good_type from good_master where good_no = 'P02'")), QStringLiteral("服务"));

    // A price typed half-way is no price: told, and nothing is written in its place.
    click(w.SpeedButton1);
    typeInto(w.DBEdit1, QStringLiteral("P03"));
    typeInto(w.DBEdit3, QStringLiteral("相框"));
    typeInto(w.DBEdit5, QStringLiteral("-"));
    {
        // This script replaces the save helper because the text names the rejected input itself.
        // The question still comes first; the number is checked after the Yes.
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "'-' 不是有效的数值"}};
        click(w.SpeedButton4);
    }
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(rows(QStringLiteral("good_master"), QStringLiteral("good_no"), QStringLiteral("P03")), 0);
    // The refusal was about the lone sign and not about negative prices. Completing the same
    // record to -3.5 saves it, which also shows that the window can go on after the error.
    typeInto(w.DBEdit5, QStringLiteral("-3.5"));
    save(w, "商品基本信息保存成功！");
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select good_costprice from good_master where good_no = 'P03'")).toDouble(),
                     -3.5);
}

TEST_P(MasterWindowsTest, ANewGoodsItemHasItsCountersAtEverySiteFromItsSave)
{
    // Sold the day it is entered, the item must count out of stock at once.
    db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values ('PC-2', 'E', '门市2')"));
    // The two sites are seeded in different ways: 门市2 through a Register row and 门市1 through the
    // counters of another item. The new item has to get a row at both.
    db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_costprice, good_type) "
                             "values ('P00', 'a', 1, '服务')"));
    db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                             "values ('P00', '门市1', 4, 1, 0, 0)"));
    // On the server the refusal comes after the item's counters went in.
    refuseInserts(QStringLiteral("good_master"));
    TGoodMaster_FM w;
    w.show();
    click(w.SpeedButton1);
    typeInto(w.DBEdit1, QStringLiteral("P01"));
    typeInto(w.DBEdit3, QStringLiteral("5寸彩扩"));
    typeInto(w.DBEdit5, QStringLiteral("1.5"));
    typeInto(w.DBComboBox2, QStringLiteral("数码冲印"));
    // The record and its counters must stand or fall together. Once the insert is refused there
    // may be no GoodsCheck row for P01, otherwise counters would exist for an item that is not in
    // good_master.
    saveFails(w, "商品基本信息保存失败，请稍后再试。");
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.DBEdit3->text(), QStringLiteral("5寸彩扩"));
    EXPECT_EQ(rows(QStringLiteral("GoodsCheck"), QStringLiteral("Good_no"), QStringLiteral("P01")), 0);

    acceptInserts(QStringLiteral("good_master"));
    // Saves the same record again without retyping. This works only if the failed attempt left the
    // pending insert and the typed values in place.
    save(w, "商品基本信息保存成功！");
    Dataset counters(&db());
    counters.open(QStringLiteral("select [Position], InNum + PosNum + BadNum + WorkShopNum as n from GoodsCheck "
                                 "where Good_no = 'P01' order by [Position]"));
    // One row for each seeded site. The query sorts by position, so the loop below can compare the
    // rows in step with its list, moving on by next().
    ASSERT_EQ(counters.recordCount(), 2);
    for (const char *site : {"门市1", "门市2"}) {
        SCOPED_TRACE(site);
        EXPECT_EQ(counters.asString(QStringLiteral("Position")), QString::fromUtf8(site));
        EXPECT_EQ(counters.asFloat(QStringLiteral("n")), 0.0);
        counters.next();
    }
    // An earlier item's counts stay as they were.
    EXPECT_EQ(read(QStringLiteral("select InNum - PosNum from GoodsCheck where Good_no = 'P00' and [Position] = '门市1'"))
                  .toDouble(),
              3.0);
}

TEST_P(MasterWindowsTest, GoodsCodeChangeTakesItsCountersAndDeleteWaitsForBillLinesAndKeepsCounts)
{
    db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_costprice, good_type) values "
                             "('P01', 'a', 1, '服务'), ('P02', 'b', 1, '服务')"));
    // The three sites cover the cases of the later delete: 门市1 has counted stock, 门市2 has nothing
    // but zeros, and 门市3 has only 0.4 in BadNum, a fraction that would vanish if the counters were
    // tested as whole numbers.
    db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                             "values ('P01', '门市1', 5, 1, 0, 0), ('P01', '门市2', 0, 0, 0, 0), "
                             "('P01', '门市3', 0, 0, 0.4, 0)"));
    db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no) values ('G1', '00001', 'P02')"));
    TGoodMaster_FM w;
    w.show();
    load(w, QStringLiteral("P01"));
    click(w.SpeedButton2);
    EXPECT_TRUE(w.OldKey.isEmpty());
    // P02 belongs to another item, so this change of code collides. The window says nothing when
    // the field is left, since that check is for new records, and the save has to fail instead.
    typeInto(w.DBEdit1, QStringLiteral("P02"));
    {
        ScriptedDialogs none;   // no key check for an existing item
        w.DBEdit1Exit();
    }
    saveFails(w, "商品基本信息保存失败，请稍后再试。");
    // The failed rename must not have moved any counters: all three are still under P01.
    EXPECT_EQ(rows(QStringLiteral("GoodsCheck"), QStringLiteral("Good_no"), QStringLiteral("P01")), 3);
    typeInto(w.DBEdit1, QStringLiteral("P03"));
    save(w, "商品基本信息保存成功！");
    // With a free code the item and its counters move together, the all-zero row included, and
    // nothing stays under the old code.
    EXPECT_EQ(rows(QStringLiteral("GoodsCheck"), QStringLiteral("Good_no"), QStringLiteral("P03")), 3);
    EXPECT_EQ(rows(QStringLiteral("GoodsCheck"), QStringLiteral("Good_no"), QStringLiteral("P01")), 0);

    load(w, QStringLiteral("P02"));
    {
        // P02 is named on the seeded out_stock_item line, so the delete is refused after the Yes.
        // P03 below has no bill line and goes through.
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "该商品编号已经业务发生，不容许删除"}};
        click(w.SpeedButton3);
    }
    load(w, QStringLiteral("P03"));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from good_master")), 1);
    // The empty counter goes; the ones that counted something are the stock history.
    EXPECT_EQ(read(QStringLiteral("select count(*) from GoodsCheck where [Position] = '门市2'")), QStringLiteral("0"));
    // The item is gone but its counted rows remain: 5 + 1 = 6 at 门市1 and 0.4 at 门市3.
    EXPECT_EQ(read(QStringLiteral("select InNum + PosNum from GoodsCheck where [Position] = '门市1'")).toDouble(), 6.0);
    EXPECT_EQ(read(QStringLiteral("select BadNum from GoodsCheck where [Position] = '门市3'")).toDouble(), 0.4);

    click(w.SpeedButton1);
    // Typed in lower case, the code must still be recognised as the existing P02. On a new record
    // the check runs as soon as the field is left, before any save.
    typeInto(w.DBEdit1, QStringLiteral("p02"));
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "该编码商品基本信息已存在！"}};
        w.DBEdit1Exit();
    }
}

TEST_P(MasterWindowsTest, DeleteFromTheQueryTabShowsTheRecordItDeletes)
{
    db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_costprice, good_type) values "
                             "('P01', 'a', 1, '服务'), ('P02', 'b', 1, '服务')"));
    TGoodMaster_FM w;
    w.show();
    // Puts P01 on the edit page first. The empty query afterwards lists both items, so the edit
    // page and the grid's current row point at different records.
    load(w, QStringLiteral("P01"));
    w.RzPageControl1->setCurrentWidget(w.TabSheet2);
    w.Edit2->clear();
    click(w.SpeedButton6);
    ASSERT_EQ(w.ADOQuery2->recordCount(), 2);
    w.ADOQuery2->last();   // P02 chosen in the grid
    {
        // The delete applies to the record on the edit page, P01, and not to P02 chosen in the
        // grid. The window turns to that page so the operator can see what the question is about,
        // and answering No leaves it there.
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::No}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(w.RzPageControl1->currentWidget(), w.TabSheet1);
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("P01"));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        // The same button with Yes now removes P01, so the one row left must be P02.
        click(w.SpeedButton3);
    }
    EXPECT_EQ(read(QStringLiteral("select good_no from good_master")), QStringLiteral("P02"));
}

TEST_P(MasterWindowsTest, EmployeeRequiredFieldsAndEnterInTheBirthdaySaves)
{
    TEmployeeMaster_FM w;
    w.show();
    expectRequired(w,
                   {{w.DBEdit1, QStringLiteral("E01")}, {w.DBEdit2, QStringLiteral("王小二")},
                    {w.DBEdit3, QStringLiteral("110")}, {w.DBEdit5, QStringLiteral("东街")},
                    {w.DBEdit4, QStringLiteral("555")}},
                   {"职员编码不能为空！", "职员名字不能为空！", "身份证号不能为空！", "联系地址不能为空！", "联系电话不能为空！"},
                   QStringLiteral("employee_master"));
    // Sex and birthday were not touched by expectRequired, so these are the defaults of a new
    // record; the birthday is read back from the table below.
    EXPECT_EQ(w.DBComboBox1->currentText(), QStringLiteral("男"));
    EXPECT_EQ(w.DBDateEdit1->date(), QDate(1985, 10, 10));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "该职员基本信息保存成功！"}};
        w.DBDateEdit1->setFocus();
        // Return in the birthday field sets off the same save as the button, with the same
        // question and success message. The focus is set first so that the key arrives as it would
        // from an operator.
        QTest::keyClick(w.DBDateEdit1, Qt::Key_Return);
    }
    Dataset row(&db());
    row.open(QStringLiteral("select * from employee_master where empl_no = 'E01'"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_TRUE(row.asString(QStringLiteral("ParentNo")).isEmpty());   // a top-level node
    EXPECT_TRUE(row.asString(QStringLiteral("code")).isEmpty());       // no password yet
    EXPECT_EQ(row.asDateTime(QStringLiteral("empl_birthday")).date(), QDate(1985, 10, 10));
}

TEST_P(MasterWindowsTest, EmployeeCodeChangeTakesRightsAndStaffAlongAndDeleteChecksWrittenBills)
{
    // E2 stands under E1 through ParentNo, and E3 is at the top. Together with the rights rows
    // this gives a change of E1's code two kinds of references to carry along.
    db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name, empl_id, empl_address, empl_phone, ParentNo) "
                             "values ('E1', 'a', '1', 'x', '1', null), ('E2', 'b', '2', 'y', '2', 'E1'), "
                             "('E3', 'c', '3', 'z', '3', null)"));
    db().exec(QStringLiteral("insert into UserObject values ('E1', 'CUSTOMER'), ('E1', 'GOODS'), ('E2', 'GOODS')"));
    addBill(QStringLiteral("G1"), QStringLiteral("999999999"), QStringLiteral("E3"), QStringLiteral("Offline"));
    addBill(QStringLiteral("G2"), QStringLiteral("999999999"), QStringLiteral("E9"));
    // Puts E2 on the bill as handler only; the bill itself was added with E9. That separates E2's
    // case from E3's, whose delete is refused because of G1.
    db().exec(QStringLiteral("update out_stock set out_s_handle_No = 'E2' where out_s_no = 'G2'"));

    TEmployeeMaster_FM w;
    w.show();
    load(w, QStringLiteral("E1"));
    click(w.SpeedButton2);
    typeInto(w.DBEdit1, QStringLiteral("E7"));
    save(w, "该职员基本信息保存成功！");
    // Both of E1's rights now belong to E7, and E2's ParentNo has been changed to match.
    EXPECT_EQ(rows(QStringLiteral("UserObject"), QStringLiteral("LoginNo"), QStringLiteral("E7")), 2);
    EXPECT_EQ(rows(QStringLiteral("employee_master"), QStringLiteral("ParentNo"), QStringLiteral("E7")), 1);

    load(w, QStringLiteral("E3"));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "该员工编号已经业务发生，不容许删除"}};
        click(w.SpeedButton3);
    }
    // Named only as handler on a bill: may go, with its rights.
    load(w, QStringLiteral("E2"));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(rows(QStringLiteral("employee_master"), QStringLiteral("empl_no"), QStringLiteral("E2")), 0);
    EXPECT_EQ(rows(QStringLiteral("UserObject"), QStringLiteral("LoginNo"), QStringLiteral("E2")), 0);
    // Whoever stood under a deleted employee moves up to its parent.
    load(w, QStringLiteral("E7"));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        click(w.SpeedButton3);
    }
    // The two rights that came over from E1 go with the employee, leaving no rights under a code
    // that no longer exists.
    EXPECT_EQ(rows(QStringLiteral("UserObject"), QStringLiteral("LoginNo"), QStringLiteral("E7")), 0);
}

TEST_P(MasterWindowsTest, SupplierWindowOpensOnANewRecordAndDeletesFreely)
{
    TSupplyMaster_FM w;
    w.show();
    w.activateWindow();
    // Qt delivers Tab focus changes only within an active window, so the keyboard part below must
    // wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.ADOQuery1->state(), Dataset::State::Insert);
    EXPECT_EQ(w.SpeedButton7, nullptr);
    // The new record is left by keys, and then the window by Esc.
    ASSERT_TRUE(tabTo(w.SpeedButton5));
    QTest::keyClick(w.SpeedButton5, Qt::Key_Space);
    EXPECT_FALSE(w.editing());
    // Cancelling the opening record leaves nothing to show, and with no record in edit Esc is free
    // to close the window.
    EXPECT_TRUE(w.ADOQuery1->isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    w.show();
    // The supplier window starts on a new record, so it is cancelled first: expectRequired begins
    // its passes with the new-record button.
    click(w.SpeedButton5);

    expectRequired(w,
                   {{w.DBEdit1, QStringLiteral("S01")}, {w.DBEdit2, QStringLiteral("柯达")},
                    {w.DBEdit3, QStringLiteral("老张")}, {w.DBEdit5, QStringLiteral("北路")},
                    {w.DBEdit6, QStringLiteral("555")}},
                   {"供货商编码不能为空！", "供货商名字不能为空！", "联系人不能为空！", "联系地址不能为空！", "联系电话不能为空！"},
                   QStringLiteral("supply_master"));
    save(w, "该供货商基本信息保存成功！");
    EXPECT_EQ(read(QStringLiteral("select supp_accounts_st + supp_accounts from supply_master where supp_no = 'S01'"))
                  .toDouble(),
              0.0);

    db().exec(QStringLiteral("update supply_master set supp_accounts_st = 100, supp_accounts = 25.5"));
    load(w, QStringLiteral("S01"));
    // supp_accounts_real is the opening balance plus the running one: 100 + 25.5 = 125.50.
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("supp_accounts_real")).toString(), QStringLiteral("125.50"));
    click(w.SpeedButton2);
    typeInto(w.DBEdit1, QStringLiteral("S02"));
    save(w, "该供货商基本信息保存成功！");
    {
        // The delete follows the rename without a reload, so it must use the new code S02; with
        // the old S01 the row would survive and the count below would be 1. The balance of 125.50
        // does not hold the delete back.
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from supply_master")), 0);
}

TEST_P(MasterWindowsTest, SaveRefusedAtTheCommitLeavesNoSaveThatWritesNothing)
{
    refuseInserts(QStringLiteral("supply_master"));
    TSupplyMaster_FM w;
    w.show();
    const QString values[] = {QStringLiteral("S01"), QStringLiteral("柯达"), QStringLiteral("老张"), QStringLiteral("北路"),
                              QStringLiteral("555")};
    // The widgets pair with values by index, so the two arrays must keep the same order. No
    // new-record click is needed because this window opens in insert mode.
    QWidget *fields[] = {w.DBEdit1, w.DBEdit2, w.DBEdit3, w.DBEdit5, w.DBEdit6};
    for (int i = 0; i < 5; ++i)
        typeInto(fields[i], values[i]);
    saveFails(w, "该供货商基本信息保存失败，请稍后再试。");
    EXPECT_EQ(count(QStringLiteral("select count(*) from supply_master")), 0);
    // Still in edit with what was typed, so the mended cause needs no retyping.
    EXPECT_TRUE(w.editing());
    EXPECT_TRUE(w.SpeedButton4->isEnabled());
    EXPECT_EQ(w.DBEdit2->text(), QStringLiteral("柯达"));
    // Read from the dataset and not from the widget: the typed data must still be in the pending
    // record after the failed commit, not merely visible on the screen.
    EXPECT_EQ(w.ADOQuery1->asString(QStringLiteral("supp_linker")), QStringLiteral("老张"));
    acceptInserts(QStringLiteral("supply_master"));
    save(w, "该供货商基本信息保存成功！");
    // A success message alone is not enough. The row has to be in the table, which shows that the
    // dataset still treated the record as unsaved when it was tried again.
    EXPECT_EQ(read(QStringLiteral("select supp_name from supply_master where supp_no = 'S01'")), QStringLiteral("柯达"));
    EXPECT_FALSE(w.editing());
}

TEST_P(MasterWindowsTest, SaveNamesADuplicateCodeItself)
{
    db().exec(QStringLiteral("insert into supply_master(supp_no, supp_name) values ('S01', 'old')"));
    TSupplyMaster_FM w;
    w.show();
    const QString values[] = {QStringLiteral("S01"), QStringLiteral("柯达"), QStringLiteral("老张"), QStringLiteral("北路"),
                              QStringLiteral("555")};
    QWidget *fields[] = {w.DBEdit1, w.DBEdit2, w.DBEdit3, w.DBEdit5, w.DBEdit6};
    for (int i = 0; i < 5; ++i)
        typeInto(fields[i], values[i]);
    save(w, "该供货商基本信息已存在！");   // not the database's own refusal
    EXPECT_TRUE(w.editing());
    // The existing supplier keeps its name; a save that turned into an update of S01 would have
    // replaced "old" with 柯达.
    EXPECT_EQ(read(QStringLiteral("select supp_name from supply_master where supp_no = 'S01'")), QStringLiteral("old"));
}

TEST_P(MasterWindowsTest, TheLoggedInEmployeeCannotBeDeleted)
{
    db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values ('E1', 'a')"));
    // The window compares against the login held in the shared DataModule1, so it must be set
    // before the delete.
    DataModule1->LoginNo = QStringLiteral("E1");
    TEmployeeMaster_FM w;
    w.show();
    load(w, QStringLiteral("E1"));
    {
        // The refusal is the only box. The check for the current login comes before the
        // confirmation, unlike the bill checks, which come after the Yes.
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "不能删除当前登录的员工！"}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(rows(QStringLiteral("employee_master"), QStringLiteral("empl_no"), QStringLiteral("E1")), 1);
}

TEST_P(MasterWindowsTest, TheLastHolderOfTheRightsWindowCannotBeDeleted)
{
    for (const char *no : {"E1", "E2", "E3"})
        db().exec(QStringLiteral("insert into employee_master(empl_no, empl_name) values (?, ?)"),
                  {QString::fromLatin1(no), QString::fromLatin1(no)});
    // Removes holders that may already be there, so that E1 and E2 are the only two and the order
    // of deletes below decides who is last.
    db().exec(QStringLiteral("delete from UserObject where ObjNo = 'QXSZ'"));
    for (const char *no : {"E1", "E2"})
        db().exec(QStringLiteral("insert into UserObject(LoginNo, ObjNo) values (?, 'QXSZ')"), {QString::fromLatin1(no)});
    TEmployeeMaster_FM w;
    w.show();
    // Runs one confirmed delete and expects the given result. The record is loaded before the
    // script is set up, so the script covers the delete's boxes alone.
    auto remove = [&](const char *no, const char *told) {
        load(w, QString::fromLatin1(no));
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, told}};
        click(w.SpeedButton3);
    };
    remove("E2", "删除成功！");   // E1 still holds the key
    remove("E3", "删除成功！");   // never held it
    remove("E1", "至少要有一名员工保留授权设置的权限！");
    EXPECT_EQ(rows(QStringLiteral("employee_master"), QStringLiteral("empl_no"), QStringLiteral("E1")), 1);
    // The refusal leaves both the employee and the right in place. Losing just the right would
    // also leave nobody holding it.
    EXPECT_EQ(rows(QStringLiteral("UserObject"), QStringLiteral("LoginNo"), QStringLiteral("E1")), 1);
    EXPECT_EQ(rows(QStringLiteral("employee_master"), QStringLiteral("empl_no"), QStringLiteral("E2")), 0);
}

TEST_P(MasterWindowsTest, TypingStopsAtTheLengthOfTheColumn)
{
    // Typed one character at a time, as an input method delivers Chinese.
    const QString longText = QString::fromUtf8("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥天地玄黄宇宙洪荒日月盈昃辰宿");
    // The text has 46 characters, more than the widest column tested (40), so the cut shows in
    // every case below. The edit functions cast without a check, so make and edit of one row must
    // name the same window class.
    const struct
    {
        const char *window, *field;
        std::function<MasterWindow *()> make;
        std::function<QWidget *(MasterWindow &)> edit;
        int size;
    } cases[] = {
        {"supplier", "supp_name", [] { return new TSupplyMaster_FM; },
         [](MasterWindow &w) { return static_cast<TSupplyMaster_FM &>(w).DBEdit2; }, 10},
        {"employee", "empl_no", [] { return new TEmployeeMaster_FM; },
         [](MasterWindow &w) { return static_cast<TEmployeeMaster_FM &>(w).DBEdit1; }, 10},
        {"goods", "good_name", [] { return new TGoodMaster_FM; },
         [](MasterWindow &w) { return static_cast<TGoodMaster_FM &>(w).DBEdit3; }, 24},
        {"goods", "good_unit", [] { return new TGoodMaster_FM; },
         [](MasterWindow &w) { return static_cast<TGoodMaster_FM &>(w).DBComboBox1; }, 4},
        {"customer", "cust_club_name", [] { return new TCustomerMaster_FM; },
         [](MasterWindow &w) { return static_cast<TCustomerMaster_FM &>(w).DBComboBox1; }, 20},
        {"customer", "cust_address", [] { return new TCustomerMaster_FM; },
         [](MasterWindow &w) { return static_cast<TCustomerMaster_FM &>(w).DBEdit5; }, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.field);
        // make returns a bare new object, so the unique_ptr owns it and destroys the window at the
        // end of the pass, before the next one is built.
        std::unique_ptr<MasterWindow> w(c.make());
        w->show();
        // The supplier window is already on a new record when shown; the button is pressed only
        // for windows that open without one.
        if (!w->editing())
            click(w->SpeedButton1);
        typeInto(c.edit(*w), longText);
        // Checks the field value and not the box. For size 10 the first ten characters, 一 to 十,
        // must have arrived and the rest must have been dropped while typing.
        EXPECT_EQ(w->ADOQuery1->asString(QString::fromLatin1(c.field)), longText.left(c.size));
    }

    // What the operator sees is what is stored.
    TSupplyMaster_FM w;
    w.show();
    // Fills five fields past their limit at once. The save must succeed, so no cut value may still
    // be too long for its column.
    const QList<QWidget *> fields{w.DBEdit1, w.DBEdit2, w.DBEdit3, w.DBEdit5, w.DBEdit6};
    for (QWidget *f : fields)
        typeInto(f, longText);
    save(w, "该供货商基本信息保存成功！");
    EXPECT_EQ(read(QStringLiteral("select supp_name from supply_master")), longText.left(10));
    EXPECT_EQ(read(QStringLiteral("select supp_address from supply_master")), w.DBEdit5->text());
}

// GoogleTest instantiates a suite as a whole, so the test that follows this line runs for the same
// engines.
QUOM_INSTANTIATE_ENGINES(MasterWindowsTest);

TEST_P(MasterWindowsTest, EscKeepsTheRecordBeingTypedAndClosesTheWindowBetweenRecords)
{
    TGoodMaster_FM w;
    w.show();
    click(w.SpeedButton1);
    typeInto(w.DBEdit1, QStringLiteral("P09"));
    typeInto(w.DBEdit3, QStringLiteral("6寸照片"));
    // Esc in the middle of a record must neither close the window nor discard the typing. The test
    // then goes on with the same record and saves it, which proves that it stayed whole.
    QTest::keyClick(w.DBEdit3, Qt::Key_Escape);
    ASSERT_TRUE(w.isVisible());
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.DBEdit3->text(), QStringLiteral("6寸照片"));
    typeInto(w.DBEdit5, QStringLiteral("2"));
    save(w, "商品基本信息保存成功！");
    EXPECT_EQ(read(QStringLiteral("select good_name from good_master where good_no = 'P09'")), QStringLiteral("6寸照片"));

    // Saved, and after 取消 too, Esc closes the window as before.
    QTest::keyClick(w.SpeedButton1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    w.show();
    click(w.SpeedButton1);
    typeInto(w.DBEdit1, QStringLiteral("P10"));
    // Cancelling ends the edit, so the next Esc closes the window, and P10 must not have reached
    // the table.
    click(w.SpeedButton5);
    QTest::keyClick(w.DBEdit1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rows(QStringLiteral("good_master"), QStringLiteral("good_no"), QStringLiteral("P10")), 0);
}
