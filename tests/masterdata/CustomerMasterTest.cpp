/*
 * Runs the customer window TCustomerMaster_FM through saving, deleting, querying, the card
 * password, the photo and the list of member classes, and checks the rows by SQL. A record is
 * either a new one filled by fillRequired or comes from the table: load() searches on the query
 * page through ADOQuery2, and the double-click brings the hit into ADOQuery1 for editing. Clicks
 * that raise boxes have them scripted beforehand in a block of their own, so the script ends with
 * the action it belongs to.
 */
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "MasterFixture.h"
#include "core/CodeConfirm.h"
#include "core/SystemSettings.h"
#include "masterdata/CustomerMaster.h"
#include "platform/base/PasswordHash.h"
#include "platform/db/Schema.h"

namespace {
// The buttons as the tests use them: SpeedButton1 new, 2 edit, 3 delete, 4 save, 5 cancel, 6
// query, 7 export of the list, 8 add a picture, 9 clear it. The helpers take the window as a
// parameter because each test owns a local one.
class CustomerMasterTest : public MasterTest
{
protected:
    // Fields in the order the save checks them.
    static QList<QPair<QWidget *, QString>> requiredOf(TCustomerMaster_FM &w, const QString &code)
    {
        // Position i here belongs to message i in the first test below, so the two lists must
        // change together. The card field DBEdit2 comes before the code in DBEdit1.
        return {{w.DBEdit2, QStringLiteral("XX")},       {w.DBEdit1, code},
                {w.DBEdit3, QStringLiteral("张三")},     {w.DBComboBox1, QStringLiteral("金卡")},
                {w.DBEdit5, QStringLiteral("人民路1号")}, {w.DBEdit6, QStringLiteral("5551234")},
                {w.DBEdit7, QStringLiteral("13900000000")}};
    }
    // The window must be in edit mode. Fields outside the required seven keep the defaults a new
    // record gives them.
    static void fillRequired(TCustomerMaster_FM &w, const QString &code)
    {
        for (const auto &f : requiredOf(w, code))
            typeInto(f.first, f.second);
    }
    // Writes the row straight to the table. The class is 普通 and the card XX for each customer
    // added here, so tests that care about the class overwrite it afterwards.
    void addCustomer(const QString &code, const QString &name, const QString &phone = QStringLiteral("1"))
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, cust_phone, card_no, card_state, "
                                 "cust_club_name, cust_address, cust_mobile) values (?, ?, ?, 'XX', '正常', '普通', 'a', 'm')"),
                  {code, name, phone});
    }
    // Finds the customer on the query page and loads it by a double-click.
    static void load(TCustomerMaster_FM &w, const QString &code)
    {
        w.Edit2->setText(code);
        click(w.SpeedButton6);
        // The query matches a part of the code, so C1 would also find a C10 and stop here. A
        // failed assertion leaves only this helper, and the test goes on without the record.
        ASSERT_EQ(w.ADOQuery2->recordCount(), 1);
        w.dxDBGrid1DblClick();
        ASSERT_EQ(w.ADOQuery1->asString(QStringLiteral("cust_no")), code);
    }
};
}

TEST_P(CustomerMasterTest, SaveNamesTheFirstBlankRequiredFieldAndWritesNothing)
{
    TCustomerMaster_FM w;
    w.show();
    const char *messages[] = {"客户卡号内部码不能为空！", "客户编码不能为空！", "客户名字不能为空！", "会员类别不能为空！",
                              "联系地址不能为空！",       "联系电话不能为空！", "移动电话不能为空！"};
    // Each pass leaves exactly one field blank. With missing at 2, card and code are filled and
    // the name is empty, so the third message must come up.
    for (int missing = 0; missing < 7; ++missing) {
        SCOPED_TRACE(messages[missing]);
        click(w.SpeedButton1);
        const auto fields = requiredOf(w, QStringLiteral("C001"));
        for (int i = 0; i < fields.size(); ++i)
            typeInto(fields[i].first, i == missing ? QString() : fields[i].second);
        {
            // The question comes before the check, so a Yes is needed even for a save that will be
            // refused.
            ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, messages[missing]}};
            click(w.SpeedButton4);
        }
        EXPECT_TRUE(w.editing());
        EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C001")), 0);
        // Cancelling ends the pass, so the next click on SpeedButton1 starts from a new record.
        click(w.SpeedButton5);
    }
    // A blank counts as filled; "No" to the question leaves the record in edit mode.
    click(w.SpeedButton1);
    fillRequired(w, QStringLiteral("C001"));
    // DBEdit5 is the address; the single space must arrive in cust_address unchanged.
    typeInto(w.DBEdit5, QStringLiteral(" "));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::No}};
        click(w.SpeedButton4);
    }
    EXPECT_TRUE(w.editing());
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        click(w.SpeedButton4);
    }
    EXPECT_FALSE(w.editing());
    EXPECT_FALSE(w.SpeedButton4->isEnabled());
    EXPECT_FALSE(w.TabSheet1->isEnabled());
    EXPECT_EQ(read(QStringLiteral("select cust_address from customer_master where cust_no = 'C001'")), QStringLiteral(" "));
}

// Tab reaches the toolbar, and Space or Enter presses its buttons: a
// customer goes from 新建 to 保存 without the mouse.
TEST_P(CustomerMasterTest, ACustomerFromNewToSaveByKeysAlone)
{
    TCustomerMaster_FM w;
    w.show();
    w.activateWindow();
    // Qt moves the keyboard focus only within an active window, so tabbing must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(tabTo(w.SpeedButton1));
    QTest::keyClick(w.SpeedButton1, Qt::Key_Space);
    ASSERT_TRUE(w.editing());
    for (const auto &f : requiredOf(w, QStringLiteral("C003"))) {
        ASSERT_TRUE(tabTo(f.first)) << f.second.toStdString();
        typeInto(f.first, f.second);
    }
    ASSERT_TRUE(tabTo(w.SpeedButton4));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        QTest::keyClick(w.SpeedButton4, Qt::Key_Return);
    }
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(read(QStringLiteral("select cust_name from customer_master where cust_no = 'C003'")), QStringLiteral("张三"));
    // Back in browse mode the keys go on to the next record.
    ASSERT_TRUE(tabTo(w.SpeedButton1));
    QTest::keyClick(w.SpeedButton1, Qt::Key_Return);
    EXPECT_TRUE(w.editing());
}

TEST_P(CustomerMasterTest, NewCustomerGetsTheDefaults)
{
    TCustomerMaster_FM w;
    w.show();
    click(w.SpeedButton1);
    EXPECT_TRUE(w.DBRadioGroup1->button(0)->isChecked());
    EXPECT_EQ(w.DBDateEdit1->date(), QDate(1985, 10, 10));
    fillRequired(w, QStringLiteral("C002"));
    typeInto(w.DBEdit9, QStringLiteral("5x00"));   // the credit limit takes digits only
    EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("500"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        click(w.SpeedButton4);
    }
    Dataset row(&db());
    row.open(QStringLiteral("select * from customer_master where cust_no = 'C002'"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.asString(QStringLiteral("card_state")), QStringLiteral("正常"));
    // One space, not null and not empty.
    EXPECT_EQ(row.asString(QStringLiteral("cust_id")), QStringLiteral(" "));
    EXPECT_EQ(row.asDateTime(QStringLiteral("cust_birthday")).date(), QDate(1985, 10, 10));
    EXPECT_EQ(row.asMoney(QStringLiteral("rate")).toString(), QStringLiteral("500.00"));
    for (const char *zero : {"cust_accounts", "ConsumeAmount", "PaidAmount", "FreeAmount", "LeftAmount", "GetScore",
                             "PayScore", "LeftScore"}) {
        SCOPED_TRACE(zero);
        // Null is tested apart from the value, as a null that reads as 0.0 would pass the second
        // check alone.
        EXPECT_FALSE(row.isNull(QString::fromLatin1(zero)));
        EXPECT_EQ(row.asFloat(QString::fromLatin1(zero)), 0.0);
    }
    EXPECT_TRUE(row.isNull(QStringLiteral("Card_Code")));
    EXPECT_TRUE(row.isNull(QStringLiteral("card_type")));
}

TEST_P(CustomerMasterTest, ChangedCodeTakesBillsAndPointsAlongInOneTransaction)
{
    addCustomer(QStringLiteral("C1"), QStringLiteral("李四"));
    addCustomer(QStringLiteral("C9"), QStringLiteral("王五"));
    addBill(QStringLiteral("G1"), QStringLiteral("C1"));
    addBill(QStringLiteral("G2"), QStringLiteral("C1"), QStringLiteral("E0"), QStringLiteral("Offline"));
    // A later folder's table that names customers: declaring it is all it
    // takes for the next start to make it and for code changes to reach it.
    Schema &schema = Schema::instance();
    // Schema::instance() is shared by the whole test program and this body runs once for each
    // engine, so the declaration stands behind claim() to be made only once.
    if (schema.claim(QStringLiteral("customer-master-test")))
        schema.addTable({QStringLiteral("TestPoints"),
                         {intCol("ID"), follows(QStringLiteral("customer_master"), textCol("CustomerNo", 50))}});
    // Must follow the declaration and precede the insert: this start makes TestPoints.
    startDataModule();
    db().exec(QStringLiteral("insert into TestPoints values (1, 'C1')"));
    // This 10 is the copy the window loads; the 25 written later must survive the save.
    db().exec(QStringLiteral("update customer_master set ConsumeAmount = 10 where cust_no = 'C1'"));

    TCustomerMaster_FM w;
    w.show();
    load(w, QStringLiteral("C1"));
    click(w.SpeedButton2);
    // OldKey holds the code as it was when the edit began, so C1 is still known once DBEdit1 is
    // overwritten.
    EXPECT_EQ(w.OldKey, QStringLiteral("C1"));
    // A bill saved meanwhile adds to the totals; the window must not write its stale copy back.
    db().exec(QStringLiteral("update customer_master set ConsumeAmount = 25 where cust_no = 'C1'"));

    // A code that another customer has is named as such, and no bill moves.
    typeInto(w.DBEdit1, QStringLiteral("C9"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "该客户基本信息已存在！"}};
        click(w.SpeedButton4);
    }
    // The edit stays open after the refusal, so the next code can be typed without loading again.
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(rows(QStringLiteral("out_stock"), QStringLiteral("out_s_cust_no"), QStringLiteral("C1")), 2);
    EXPECT_EQ(rows(QStringLiteral("TestPoints"), QStringLiteral("CustomerNo"), QStringLiteral("C1")), 1);

    typeInto(w.DBEdit1, QStringLiteral("C2"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        click(w.SpeedButton4);
    }
    // G1 and G2 both follow to C2, and none stays behind under C1.
    EXPECT_EQ(rows(QStringLiteral("out_stock"), QStringLiteral("out_s_cust_no"), QStringLiteral("C2")), 2);
    EXPECT_EQ(rows(QStringLiteral("out_stock"), QStringLiteral("out_s_cust_no"), QStringLiteral("C1")), 0);
    EXPECT_EQ(rows(QStringLiteral("TestPoints"), QStringLiteral("CustomerNo"), QStringLiteral("C2")), 1);
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C1")), 0);
    EXPECT_EQ(read(QStringLiteral("select ConsumeAmount from customer_master where cust_no = 'C2'")).toDouble(), 25.0);
}

TEST_P(CustomerMasterTest, DeleteIsRefusedOnceAnyBillNamesTheCustomer)
{
    addCustomer(QStringLiteral("C1"), QStringLiteral("李四"));
    addCustomer(QStringLiteral("C2"), QStringLiteral("赵六"));
    addBill(QStringLiteral("G1"), QStringLiteral("C1"), QStringLiteral("E0"), QStringLiteral("Offline"));
    TCustomerMaster_FM w;
    w.show();
    {
        ScriptedDialogs none;
        click(w.SpeedButton3);   // nothing loaded: nothing asked
    }
    load(w, QStringLiteral("C1"));
    {
        // Usage is looked up after the Yes, so the refusal is the second box.
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "该客户编号已经业务发生，不容许删除"}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C1")), 1);
    load(w, QStringLiteral("C2"));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::No}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C2")), 1);
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C2")), 0);
    // A finished delete also empties the record in the window.
    EXPECT_TRUE(w.ADOQuery1->isEmpty());

    // The counters sell to the walk-in customer, bills or none.
    if (rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("999999999")) == 0)
        addCustomer(QStringLiteral("999999999"), QStringLiteral("散客"));
    load(w, QStringLiteral("999999999"));
    {
        // No bill names this code, and still no question is asked: the code itself is refused
        // first.
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "散客资料不能删除！"}};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("999999999")), 1);

    // A database that cannot answer the usage check keeps the customer.
    load(w, QStringLiteral("C1"));
    // C1 is loaded before the table goes. With out_stock missing the lookup of bills fails, which
    // must not be taken for "no bills". It stands last because the test has no bill table
    // afterwards.
    db().exec(QStringLiteral("drop table out_stock"));
    {
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否删除该记录信息？", QMessageBox::Yes},
                              ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle,
                                                           QStringLiteral("数据库出错，删除失败！请稍后再试。\n"))};
        click(w.SpeedButton3);
    }
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C1")), 1);
    EXPECT_EQ(w.ADOQuery1->asString(QStringLiteral("cust_no")), QStringLiteral("C1"));
}

TEST_P(CustomerMasterTest, LeavingTheKeyFieldChecksForADuplicate)
{
    addCustomer(QStringLiteral("C1"), QStringLiteral("李四"));
    TCustomerMaster_FM w;
    w.show();
    // Focus events and hasFocus() mean something only in an active window.
    QApplication::setActiveWindow(&w);
    click(w.SpeedButton1);
    w.DBEdit1->setFocus();
    typeInto(w.DBEdit1, QStringLiteral("c1"));   // codes compare without regard to case
    {
        // A message box or a context menu taking the focus for a moment is no leaving.
        ScriptedDialogs none;
        for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
            QFocusEvent out(QEvent::FocusOut, reason);
            // The event is sent directly, so the focus itself stays in DBEdit1; only the reason
            // tells the handler that nobody left.
            QApplication::sendEvent(w.DBEdit1, &out);
        }
    }
    {
        // Enter moves on to the next field; leaving the code checks it and comes back.
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "该客户基本信息已存在！"}};
        QTest::keyClick(w.DBEdit1, Qt::Key_Return);
    }
    // Lets queued events run, so that the focus is back in the field before it is asked for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.DBEdit1->hasFocus());
    // Cancel leaves without the check.
    {
        ScriptedDialogs none;
        // DBEdit1 still holds c1 here, so the exit check would complain if the click on Cancel set
        // it off.
        click(w.SpeedButton5);
    }
    load(w, QStringLiteral("C1"));
    click(w.SpeedButton2);
    {
        ScriptedDialogs none;
        // C1 exists, but as the record being edited, so it is no duplicate of itself.
        w.DBEdit1Exit();   // its own unchanged code
    }
    // This code is not added in the test; it belongs to the walk-in customer, who is there from
    // the start.
    typeInto(w.DBEdit1, QStringLiteral("999999999"));
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "该客户基本信息已存在！"}};
        w.DBEdit1Exit();
    }
}

TEST_P(CustomerMasterTest, FuzzyQueryCountsAndTakesTypedWildcardsLiterally)
{
    addCustomer(QStringLiteral("A1"), QStringLiteral("张三"), QStringLiteral("100%"));
    addCustomer(QStringLiteral("A2"), QStringLiteral("张三丰"), QStringLiteral("1005"));
    // The underscore and the apostrophe are here for the query text: one is a LIKE wildcard, the
    // other ends an SQL string.
    addCustomer(QStringLiteral("B_1"), QStringLiteral("O'Neil"), QStringLiteral("200"));
    TCustomerMaster_FM w;
    w.show();
    // The filled edits must all match: A, 丰 and 1 leave only A2. As a wildcard % would match any
    // phone, but taken literally it finds only 100%.
    const struct { const char *code, *name, *phone; int found; } cases[] = {
        {"", "", "", 4},  // with the walk-in customer
        {"", "张三", "", 2}, {"a", "", "", 2}, {"", "", "%", 1}, {"_", "", "", 1}, {"", "O'N", "", 1}, {"A", "丰", "1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + "|" + c.name + "|" + c.phone);
        w.Edit2->setText(QString::fromUtf8(c.code));
        w.Edit4->setText(QString::fromUtf8(c.name));
        w.Edit5->setText(QString::fromUtf8(c.phone));
        click(w.SpeedButton6);
        EXPECT_EQ(w.ADOQuery2->recordCount(), c.found);
        EXPECT_EQ(w.Label19->text(), QStringLiteral("客户数量：%1").arg(c.found));
        EXPECT_EQ(w.dxDBGrid1->footerText(0), QString::number(c.found));
    }
    // "查询打印" hands the list to the grid export.
    QTemporaryDir dir;
    {
        // The path is given without a suffix, and the file is expected as customers.html.
        ScriptedDialogs boxes{ExpectedDialog::saveFile(QString(), dir.filePath(QStringLiteral("customers")),
                                                       QStringLiteral("HTML(*.html *.htm)"))};
        click(w.SpeedButton7);
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("customers.html"))));
}

TEST_P(CustomerMasterTest, CardPasswordIsStoredHashedAndKeptWhenUntouched)
{
    addCustomer(QStringLiteral("C1"), QStringLiteral("李四"));
    TCustomerMaster_FM w;
    w.show();
    load(w, QStringLiteral("C1"));
    EXPECT_EQ(w.DBEdit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.DBEdit8->echoMode(), QLineEdit::Password);
    click(w.SpeedButton2);
    typeInto(w.DBEdit8, QStringLiteral("8888"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        click(w.SpeedButton4);
    }
    const QString stored = read(QStringLiteral("select Card_Code from customer_master where cust_no = 'C1'"));
    EXPECT_NE(stored, QStringLiteral("8888"));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("8888")));
    EXPECT_TRUE(w.DBEdit8->text().isEmpty());   // the hash is never shown

    // The counter's prompt accepts the password against what the window stored.
    TCodeConfirmForm prompt;
    // The prompt gets the stored hash, not 8888, and must do the comparing itself.
    prompt.ExpectedCode = stored;
    prompt.show();
    typeInto(prompt.Edit1, QStringLiteral("8888"));
    QTest::keyClick(prompt.Edit1, Qt::Key_Return);
    EXPECT_TRUE(prompt.Confirmed);

    // Saving again without touching the box keeps the password.
    click(w.SpeedButton2);
    // DBEdit8 is empty at this point. An empty box means unchanged, not a blank password, and the
    // stored text stays the same to the last character.
    typeInto(w.DBEdit3, QStringLiteral("李四四"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        click(w.SpeedButton4);
    }
    EXPECT_EQ(read(QStringLiteral("select Card_Code from customer_master where cust_no = 'C1'")), stored);
}

TEST_P(CustomerMasterTest, PhotoIsStoredAndShownAsItsFormatSays)
{
    QTemporaryDir dir;
    // 40 by 30, so that swapped sides would show in the size check.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString jpeg = dir.filePath(QStringLiteral("face.jpg"));
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    const QString bmp = dir.filePath(QStringLiteral("face.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    addCustomer(QStringLiteral("C1"), QStringLiteral("李四"));

    TCustomerMaster_FM w;
    w.show();
    // The second pass replaces the JPEG stored by the first with a BMP.
    for (const QString &file : {jpeg, bmp}) {
        SCOPED_TRACE(file.toStdString());
        load(w, QStringLiteral("C1"));
        click(w.SpeedButton2);
        {
            ScriptedDialogs boxes{ExpectedDialog::openFile(QStringLiteral("添加图片"), file)};
            click(w.SpeedButton8);
        }
        EXPECT_TRUE(w.Image1->hasPicture());
        // PhotoFile only remembers the path; the file itself is read at the save, as the test with
        // the removed file shows.
        EXPECT_EQ(w.PhotoFile, file);
        {
            ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
            click(w.SpeedButton4);
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The column holds the file byte for byte, not a picture encoded anew.
        EXPECT_EQ(db().scalar(QStringLiteral("select Photo from customer_master where cust_no = 'C1'")).toByteArray(),
                  f.readAll());
        // Emptied first, so that the picture seen next can only come from the database.
        w.Image1->clearPicture();
        load(w, QStringLiteral("C1"));
        EXPECT_TRUE(w.Image1->hasPicture());
        EXPECT_EQ(w.Image1->image().size(), QSize(40, 30));
    }

    // Clearing the picture clears the stored one; two bytes are no picture.
    click(w.SpeedButton2);
    click(w.SpeedButton9);
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes}, {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        click(w.SpeedButton4);
    }
    EXPECT_TRUE(db().scalar(QStringLiteral("select Photo from customer_master where cust_no = 'C1'")).isNull());
    db().exec(QStringLiteral("update customer_master set Photo = ? where cust_no = 'C1'"), {QByteArray("BM")});
    load(w, QStringLiteral("C1"));
    EXPECT_FALSE(w.Image1->hasPicture());
    // The format is told from the leading bytes alone: BM1 counts as BMP though it is no complete
    // picture, while the two bytes BM above are too short.
    EXPECT_EQ(storedPictureFormat(QByteArray("BM1")), std::string("BMP"));
    EXPECT_EQ(storedPictureFormat(QByteArray("\xff\xd8\xff")), std::string("JPG"));
}

TEST_P(CustomerMasterTest, FailedPhotoStoreIsReportedAsSuchAndTheRecordStays)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(gone, "JPG"));
    TCustomerMaster_FM w;
    w.show();
    click(w.SpeedButton1);
    fillRequired(w, QStringLiteral("C5"));
    {
        ScriptedDialogs boxes{ExpectedDialog::openFile(QStringLiteral("添加图片"), gone)};
        click(w.SpeedButton8);
    }
    // The picture was chosen while the file was there; removing it before the save makes only the
    // storing fail.
    QFile::remove(gone);
    {
        // One box, the picture's failure; no plain success message after it.
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              ExpectedDialog::startingWith(QMessageBox::NoIcon, AppTitle, "")};
        click(w.SpeedButton4);
        // The empty prefix accepts any text, so the wording is checked here. The size is asserted
        // first because seen()[1] needs two entries.
        ASSERT_EQ(boxes.seen().size(), 2);
        EXPECT_TRUE(boxes.seen()[1].startsWith(QStringLiteral("图片信息未存入。\n")));
    }
    // The customer is saved without the picture: the failure does not undo the row or keep the
    // edit open, and the picture that was not stored is taken off the window.
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C5")), 1);
    EXPECT_FALSE(w.Image1->hasPicture());
    EXPECT_FALSE(w.editing());
}

TEST_P(CustomerMasterTest, ClassBoxOffersClassesWithoutBlanksAndQueryPageWaitsForTheEdit)
{
    addCustomer(QStringLiteral("C1"), QStringLiteral("a"));
    addCustomer(QStringLiteral("C2"), QStringLiteral("b"));
    addCustomer(QStringLiteral("C3"), QStringLiteral("c"));
    addCustomer(QStringLiteral("C4"), QStringLiteral("d"));
    addCustomer(QStringLiteral("C5"), QStringLiteral("e"));
    // 金卡 is on two customers and must be offered once.
    db().exec(QStringLiteral("update customer_master set cust_club_name = '金卡' where cust_no in ('C1', 'C3')"));
    // The blank inside 银 卡 keeps this class out of the list.
    db().exec(QStringLiteral("update customer_master set cust_club_name = '银 卡' where cust_no = 'C2'"));
    db().exec(QStringLiteral("update customer_master set cust_club_name = 'VIP' where cust_no = 'C5'"));
    db().exec(QStringLiteral("update customer_master set cust_club_name = null where cust_no = 'C4'"));
    TCustomerMaster_FM w;
    w.show();
    QStringList offered;
    for (int i = 0; i < w.DBComboBox1->count(); ++i)
        offered << w.DBComboBox1->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("VIP"), QStringLiteral("金卡")}));

    click(w.SpeedButton1);
    w.RzPageControl1->setCurrentWidget(w.TabSheet2);
    // During an edit the switch to the query page is turned back to TabSheet1; after Cancel the
    // same call goes through.
    EXPECT_EQ(w.RzPageControl1->currentWidget(), w.TabSheet1);
    click(w.SpeedButton5);
    w.RzPageControl1->setCurrentWidget(w.TabSheet2);
    EXPECT_EQ(w.RzPageControl1->currentWidget(), w.TabSheet2);
}

// The price settings hold a class of ten characters, counted as their column
// counts them (a character outside the Basic Multilingual Plane is one): a
// longer one is refused where it is typed, one the customer had before stays
// his and is offered to nobody else, and a class typed on one customer is
// offered to the next without opening the window again.
TEST_P(CustomerMasterTest, ATypedClassIsOfferedToTheNextCustomerWithinWhatThePriceSettingsHold)
{
    // Nine characters plus one outside the Basic Multilingual Plane, ten in all. QString stores
    // that last one as two units, so size() gives 11 and cannot be used for the limit.
    const QString longest = QStringLiteral("钻石会员A级贵宾客\U00020BB7");
    ASSERT_EQ(longest.size(), 11);
    TCustomerMaster_FM w;
    w.show();
    click(w.SpeedButton1);
    fillRequired(w, QStringLiteral("C001"));
    typeInto(w.DBComboBox1, longest + QStringLiteral("乙"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "会员类别不能超过10个字！"}};
        click(w.SpeedButton4);
    }
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.focusWidget(), w.DBComboBox1);
    EXPECT_EQ(rows(QStringLiteral("customer_master"), QStringLiteral("cust_no"), QStringLiteral("C001")), 0);
    typeInto(w.DBComboBox1, longest);
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        click(w.SpeedButton4);
    }
    click(w.SpeedButton1);
    // The list has taken in the class just saved; the window was not closed in between.
    EXPECT_GE(w.DBComboBox1->findText(longest), 0);
    click(w.SpeedButton5);
    // syncMemberClasses() carries the customers' classes into Club_master, where the ten
    // characters must arrive uncut.
    syncMemberClasses(db());
    EXPECT_EQ(read(QStringLiteral("select club_name from Club_master")), longest);

    addCustomer(QStringLiteral("C002"), QStringLiteral("李四"));
    // Set by SQL, since the window would refuse the eleven characters.
    db().exec(QStringLiteral("update customer_master set cust_club_name = ? where cust_no = 'C002'"),
              {longest + QStringLiteral("乙")});
    load(w, QStringLiteral("C002"));
    click(w.SpeedButton2);
    // Only the name changes. The limit applies to a class that is typed, so the old long one must
    // not block the save.
    typeInto(w.DBEdit3, QStringLiteral("李四四"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "该客户基本信息保存成功！"}};
        click(w.SpeedButton4);
    }
    EXPECT_EQ(read(QStringLiteral("select cust_name from customer_master where cust_no = 'C002'")), QStringLiteral("李四四"));
    EXPECT_EQ(read(QStringLiteral("select cust_club_name from customer_master where cust_no = 'C002'")),
              longest + QStringLiteral("乙"));

    // The box offers a new customer what the save takes of him, and no more.
    w.hide();
    // Hiding and showing gives the window the occasion to fill the list again, with the long class
    // of C002 now in the table.
    w.show();
    click(w.SpeedButton1);
    QStringList offered;
    for (int i = 0; i < w.DBComboBox1->count(); ++i)
        offered << w.DBComboBox1->itemText(i);
    EXPECT_EQ(offered, QStringList{longest});
    click(w.SpeedButton5);
}

// Gives the tests above their parameter values, without which no TEST_P body runs.
QUOM_INSTANTIATE_ENGINES(CustomerMasterTest);
