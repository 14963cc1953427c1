/*
 * Drives the settings window TSystemSetForm through its own widgets and checks what comes of it:
 * rows in SysSet and Register, the .frf receipt templates in the report folder, and the fields of
 * a data module started again on the saved values. The usual path is show(), which makes the
 * window load its values, then changes to the widgets, save(), and a look at the stored text.
 * Tests about start-up then call startDataModule() and compare its fields. Message boxes are
 * scripted in a ScriptedDialogs object that must exist before the click or showing that raises
 * them. Further tests cover the template editor and the grids, which write their rows without the
 * window's save.
 */
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "BillFixture.h"
#include "platform/ui/TableEditModel.h"
#include "core/SystemSet.h"
#include "core/SettingsKeys.h"
#include "core/SystemSettings.h"
#include "platform/db/DbError.h"
#include "platform/report/ReportEditor.h"

namespace {

// The window is created last and destroyed first, so its whole life lies within the span in which
// the base fixture is set up.
class SystemSetTest : public BillTest
{
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // A fatal failure inside BillTest::SetUp() only returns from that function, so control
        // still arrives here. The check keeps a window from being built on a half-prepared
        // fixture; form then stays null, which TearDown() accepts.
        if (!HasFatalFailure())
            form = std::make_unique<TSystemSetForm>();
    }
    void TearDown() override
    {
        // Without this the window would live until the fixture object is destroyed, which is after
        // BillTest::TearDown() has run. Resetting an empty pointer does nothing, so a test may
        // already have released the window itself.
        form.reset();
        BillTest::TearDown();
    }
    // Also serves as the reload: a second call picks up rows and settings changed since the first.
    // The widgets keep their contents once hidden, so a test can read and set them afterwards.
    // Tests that need keyboard focus call form->show() directly and leave the window open.
    void show()
    {
        // The window is shown modally by the main window; its showing is what matters here.
        form->show();
        form->hide();
    }
    // Gives the value as text, so that a test can tell "20.00" from "20" and see that no thousands
    // separator was stored.
    QString stored(const char *key)
    {
        return db().scalar(QStringLiteral("select [Value] from SysSet where SysNo = ?"), {QString::fromLatin1(key)}).toString();
    }
    // Saves and expects the success box. The script comes before the click because the box opens
    // while the click is still being handled. A test that expects a refusal has to click
    // SpeedButton1 itself with its own script.
    void save()
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "设置成功."}};
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    }
    // Reads a template as raw text, so comment lines count in a comparison too;
    // ReportTemplate::load is used where only the objects matter. ASSERT_ macros need a void
    // function, so a failed open is recorded with EXPECT_TRUE and an empty text is returned.
    QString templateText(const char *file)
    {
        QFile f(QDir(reportFolder()).filePath(QString::fromLatin1(file)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    // Tests replace this window to get one that reads the values of a newly started data module.
    // It is null between reset() and the next make_unique, so show() and save() must not be called
    // there.
    std::unique_ptr<TSystemSetForm> form;
};

}

TEST_P(SystemSetTest, WithoutRowsTheWindowShowsItsDefaultsAndSavesThemAll)
{
    // The PIAOJU rows stay because they name the receipt template files that a save writes to.
    db().exec(QStringLiteral("delete from SysSet where SysNo not like 'PIAOJU%'"));
    show();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("D"));
    EXPECT_EQ(form->Edit2->text(), QString::fromUtf8("门市1"));
    // In the yes/no groups index 0 is yes and index 1 is no, the reverse of the stored digits.
    // UsePF therefore shows index 0 below and is stored as "1".
    for (RadioGroup *no : {form->RadioGroup2, form->RadioGroup6, form->RadioGroup1, form->RadioGroup5, form->RadioGroup7})
        EXPECT_EQ(no->ItemIndex(), 1) << no->title().toStdString();
    EXPECT_EQ(form->RadioGroup3->ItemIndex(), 0);   // 先
    EXPECT_EQ(form->RadioGroup4->ItemIndex(), 0);   // 是
    EXPECT_EQ(form->RzNumericEdit5->value(), 100);
    EXPECT_EQ(form->RzNumericEdit1->value(), 1);
    EXPECT_EQ(form->RzNumericEdit3->value(), 10);
    EXPECT_EQ(form->RzNumericEdit4->value(), 20);
    EXPECT_EQ(form->RzNumericEdit2->value(), 30);
    EXPECT_EQ(form->RzNumericEdit6->value(), 20);
    EXPECT_EQ(form->Edit3->text(), QStringLiteral("135"));
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("0135"));
    // The header text comes from the PJHead row, which was deleted above. With the rows of a new
    // database in place the box shows the shipped header instead, as a later test checks.
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);

    save();
    // The 17 rows are the fifteen settings that a start reads from SysSet plus PJHead and PJTail.
    // The letter and the site are not among them, since they are kept in Register. A new setting
    // in the window changes this number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SysSet where SysNo not like 'PIAOJU%'")), 17);
    EXPECT_EQ(stored("UsePF"), QStringLiteral("1"));
    EXPECT_EQ(stored("ZLRemind"), QStringLiteral("20"));
    EXPECT_EQ(stored("NOOrder"), QStringLiteral("1"));
    EXPECT_EQ(stored("DefaultJE"), QStringLiteral("20.00"));
    // QString compares null and empty as equal, so this line alone would not show that a row was
    // written; the count above does.
    EXPECT_EQ(stored("PJHead"), QString());
}

TEST_P(SystemSetTest, EnterWalksTheSitePageDownTheLeftColumnThenTheRight)
{
    form->show();
    // Key presses follow the focus widget, and the application has one only while a window is
    // active. That is why the window is left open here instead of going through show().
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Edit1->setFocus();
    const QList<QWidget *> expected{form->Edit1,       form->Edit2,       form->RzNumericEdit5, form->RadioGroup2,
                                    form->RadioGroup6, form->RadioGroup3, form->RadioGroup4};
    for (QWidget *box : expected) {
        QWidget *focus = QApplication::focusWidget();
        // A radio group passes the focus to a button inside it, so a focus widget below the
        // expected box counts as well. The check comes before the key press: the first round
        // confirms setFocus(), each later one the step made by the previous Return, and where the
        // last Return leads is not checked.
        ASSERT_TRUE(focus == box || box->isAncestorOf(focus))
            << "expected " << box->metaObject()->className() << " " << box->mapTo(form.get(), QPoint()).x() << ","
            << box->mapTo(form.get(), QPoint()).y() << ", got " << (focus ? focus->metaObject()->className() : "none");
        QTest::keyClick(focus, Qt::Key_Return);
    }
}

TEST_P(SystemSetTest, SavedSettingsActFromTheNextStart)
{
    show();
    // The outer spaces are dropped on the way to the database: " E " comes back as "E", and " 120
    // " further down as "120".
    form->Edit1->setText(QStringLiteral(" E "));
    form->Edit2->setText(QString::fromUtf8("门市2"));
    form->RadioGroup2->setItemIndex(0);
    form->RadioGroup6->setItemIndex(0);
    form->RadioGroup3->setItemIndex(1);
    form->RadioGroup4->setItemIndex(1);
    form->RzNumericEdit5->setValue(1500);
    form->RadioGroup1->setItemIndex(0);
    form->RzNumericEdit1->setValue(2);
    form->RzNumericEdit3->setValue(7);
    form->RzNumericEdit4->setValue(45);
    form->RzNumericEdit2->setValue(15);
    form->RadioGroup5->setItemIndex(0);
    form->RadioGroup7->setItemIndex(0);
    form->RzNumericEdit6->setValue(2500);
    form->Edit3->setText(QStringLiteral(" 120 "));
    form->Edit4->setText(QStringLiteral("0120"));
    save();
    // Index 0 was chosen for the preview group, yet the running data module keeps its old value.
    // Only the module started below reads the saved one.
    EXPECT_FALSE(DataModule1->Preview);   // nothing changes before the next start
    EXPECT_EQ(stored("JF"), QStringLiteral("1500"));   // plain numbers, no separators
    EXPECT_EQ(stored("DefaultJE"), QStringLiteral("2500.00"));

    form.reset();
    const TDataModule1 &dm = startDataModule();
    EXPECT_EQ(dm.Head, QStringLiteral("E"));
    EXPECT_EQ(dm.Position, QString::fromUtf8("门市2"));
    EXPECT_TRUE(dm.UseCashBox);
    EXPECT_TRUE(dm.ConfirmCode);
    // The order group was set to index 1, which stands for 0; index 0 stands for 1. The same holds
    // for UsePF on the next line.
    EXPECT_EQ(dm.NOOrder, 0);
    EXPECT_EQ(dm.UsePF, 0);
    EXPECT_EQ(dm.JF, 1500);
    EXPECT_TRUE(dm.Preview);
    EXPECT_EQ(dm.PrintCopies, 2);
    EXPECT_EQ(dm.BirthdayRemind, 7);
    EXPECT_EQ(dm.ZLRemind, 45);
    EXPECT_EQ(dm.RemindFrequency, 15);
    EXPECT_EQ(dm.Remind, 1);
    EXPECT_EQ(dm.Refresh, 1);
    EXPECT_EQ(dm.DefaultJE.toString(), QStringLiteral("2500.00"));
    EXPECT_EQ(dm.DefaultJJ, QStringLiteral("120"));
    EXPECT_EQ(dm.DefaultCXGG, QStringLiteral("0120"));

    // Shown again as saved; saving unchanged writes the same values.
    form = std::make_unique<TSystemSetForm>();
    show();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("E"));
    EXPECT_EQ(form->RzNumericEdit5->value(), 1500);
    EXPECT_EQ(form->RadioGroup3->ItemIndex(), 1);
    save();
    EXPECT_EQ(stored("NOOrder"), QStringLiteral("0"));
    EXPECT_EQ(stored("Copy"), QStringLiteral("2"));
}

// Every setting is shown as the start-up uses it, and a save of the window
// unchanged stores it so: money with its cents (and a third decimal where
// it has one), a number the start-up reads as it is (a negative one too),
// and a text it cannot read as its kind as the default it runs on instead,
// which the window names. The program then runs on the same after the save.
TEST_P(SystemSetTest, EverySettingIsShownAndStoredAsTheStartUpUsesIt)
{
    // One stored text and what must become of it: the text the window shows, the text a save
    // writes back, and whether the warning has to name it. UsePF "2" is readable and merely tidied
    // to "1", while ZLRemind "20.50" is no whole number and gives way to 30. An unreadable value
    // is not the same case as an absent row, for which the window shows 20.
    struct Case
    {
        const char *key, *stored, *shown, *saved;
        bool unreadable = false;
    };
    // One key once in each pass, as SysSet holds it.
    const QList<QList<Case>> passes = {
        {{"DefaultJE", "20.50", "20.50", "20.50"},
         {"JF", "-5", "-5", "-5"},
         {"Copy", "0.0", "1", "1", true},
         {"UsePF", "2", "是", "1"},
         {"NOOrder", "0.0", "先", "1", true},
         {"ZLRemind", "20.50", "30", "30", true},
         {"RemindFrequency", "", "30", "30", true},
         {"Refresh", "x", "否", "0", true}},
        {{"DefaultJE", "二十", "20.00", "20.00", true},
         {"Copy", "1,000", "1", "1", true},
         {"BirthdayRemind", "7", "7", "7"}},
        {{"DefaultJE", "1234.567", "1,234.567", "1234.567"}},
        {{"DefaultJE", "20.5", "20.50", "20.50"}},
    };
    // Compares the displayed text, not the number, so separators and decimals count: 1234.567 must
    // read "1,234.567". The maps are built on each call because every pass replaces the window,
    // and pointers kept from the last one would dangle. A key in neither map gives an empty text.
    const auto shown = [this](const QString &key) -> QString {
        const QHash<QString, QAbstractSpinBox *> edits{
            {QStringLiteral("DefaultJE"), form->RzNumericEdit6}, {QStringLiteral("JF"), form->RzNumericEdit5},
            {QStringLiteral("Copy"), form->RzNumericEdit1},      {QStringLiteral("BirthdayRemind"), form->RzNumericEdit3},
            {QStringLiteral("ZLRemind"), form->RzNumericEdit4},  {QStringLiteral("RemindFrequency"), form->RzNumericEdit2}};
        const QHash<QString, RadioGroup *> groups{{QStringLiteral("UsePF"), form->RadioGroup4},
                                                  {QStringLiteral("NOOrder"), form->RadioGroup3},
                                                  {QStringLiteral("Refresh"), form->RadioGroup7}};
        if (edits.contains(key))
            return edits[key]->text();
        RadioGroup *group = groups.value(key);
        return group ? group->itemText(group->ItemIndex()) : QString();
    };
    // What the program runs on for a key, as text; a switch is on or off.
    const auto used = [](const TDataModule1 &dm, const QString &key) {
        for (const SettingKey &k : settingKeys())
            if (key == QLatin1String(k.key))
                return std::visit(
                    [&dm, &k](auto field) -> QString {
                        using F = decltype(field);
                        // Each field type has its own branch, and if constexpr keeps dm.*field
                        // from being compiled for monostate, a key with no field behind it. Money
                        // is printed with four decimals so that a third one is not lost in the
                        // comparison. A switch is reduced to on or off, so a 2 before the save
                        // equals a 1 after it.
                        if constexpr (std::is_same_v<F, std::monostate>)
                            return QString();
                        else if constexpr (std::is_same_v<F, Money TDataModule1::*>)
                            return (dm.*field).toString(4);
                        else if (k.kind == SettingKey::Kind::Flag)
                            return QVariant(dm.*field).toInt() != 0 ? QStringLiteral("on") : QStringLiteral("off");
                        else
                            return QVariant(dm.*field).toString();
                    },
                    k.start);
        return QString();
    };
    for (const QList<Case> &pass : passes) {
        SCOPED_TRACE(pass.front().stored);
        form.reset();
        // The data module is started on this table in every pass, so Version is kept here along
        // with the receipt rows. Clearing the rest stops values saved by one pass from reaching
        // the next.
        db().exec(QStringLiteral("delete from SysSet where SysNo not like 'PIAOJU%' and SysNo <> 'Version'"));
        QStringList unreadable;
        // The outer loop runs over settingKeys(), so the lines follow the order of that table and
        // not the order of the cases. The warning is compared as a whole text, so the order
        // matters.
        for (const SettingKey &k : settingKeys())
            for (const Case &c : pass)
                if (c.key == std::string_view(k.key) && c.unreadable)
                    unreadable << QStringLiteral("%1（%2）：“%3”，按 %4 使用")
                                      .arg(QString::fromUtf8(k.caption), QString::fromLatin1(k.key),
                                           QString::fromUtf8(c.stored), QString::fromLatin1(k.startDefault));
        for (const Case &c : pass)
            db().exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values (?, ?)"),
                      {QString::fromLatin1(c.key), QString::fromUtf8(c.stored)});
        // Keeps what the program ran on before the save, as text, because the data module is
        // started again further down and the reference to this one must not be used after that.
        QHash<QString, QString> before;
        {
            const TDataModule1 &dm = startDataModule();
            ASSERT_TRUE(dm.usable()) << dm.startupError().toStdString();
            for (const Case &c : pass)
                before[QString::fromLatin1(c.key)] = used(dm, QString::fromLatin1(c.key));
        }
        form = std::make_unique<TSystemSetForm>();
        {
            // The warning comes up during the showing, so the script has to surround show(). The
            // last two passes hold only readable values and expect no box.
            ScriptedDialogs boxes;
            if (!unreadable.isEmpty())
                boxes.expect(ExpectedDialog(QMessageBox::Warning, QStringLiteral("警告"),
                              QStringLiteral("以下设置的值无法读取，程序启动时改用了默认值：\n%1\n请核对本窗口中的设置后点“保存”。")
                                  .arg(unreadable.join(u'\n'))));
            show();
        }
        for (const Case &c : pass)
            EXPECT_EQ(shown(QString::fromLatin1(c.key)), QString::fromUtf8(c.shown)) << c.key;
        save();
        for (const Case &c : pass)
            EXPECT_EQ(stored(c.key), QString::fromUtf8(c.saved)) << c.key;
        form.reset();
        // The stored text may have changed, for example from "20.5" to "20.50", but a second start
        // must behave exactly as the first one did.
        const TDataModule1 &after = startDataModule();
        for (const Case &c : pass)
            EXPECT_EQ(used(after, QString::fromLatin1(c.key)), before[QString::fromLatin1(c.key)]) << c.key;
    }
}

// A switch stored in a form the start-up cannot read is on at the start
// (its default): the window shows it on and its save stores "1".
TEST_P(SystemSetTest, AnUnreadableNumberingOrderIsShownAndStoredAsTheStartUpUsesIt)
{
    // A reader of decimals would take "0.0" for zero, and rounding would do the same with "0.4",
    // which would turn the switch off. Each of these texts must count as unreadable instead, so
    // NOOrder becomes 1.
    for (const char *text : {"0.0", "0.4", "0,0", " 0 0", "1.5"}) {
        SCOPED_TRACE(text);
        // The save at the end of the previous round left a "1" under this key, so it is removed
        // before the next text goes in.
        db().exec(QStringLiteral("delete from SysSet where SysNo = 'NOOrder'"));
        db().exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values ('NOOrder', ?)"), {QString::fromLatin1(text)});
        const TDataModule1 &dm = startDataModule();
        ASSERT_TRUE(dm.usable()) << dm.startupError().toStdString();
        EXPECT_EQ(dm.NOOrder, 1);
        form = std::make_unique<TSystemSetForm>();
        {
            ScriptedDialogs boxes{{QMessageBox::Warning, "警告",
                                   QStringLiteral("以下设置的值无法读取，程序启动时改用了默认值：\n单号产生次序（NOOrder）：“%1”，按 1 使用\n"
                                                  "请核对本窗口中的设置后点“保存”。")
                                       .arg(QString::fromLatin1(text))}};
            show();
        }
        EXPECT_EQ(form->RadioGroup3->ItemIndex(), 0);   // 先
        save();
        EXPECT_EQ(stored("NOOrder"), QStringLiteral("1"));
        form.reset();
    }
}

TEST_P(SystemSetTest, ASaveThatFailsLeavesNothingWritten)
{
    // Starts from the current settings and changes two of them, one acceptable and one too long.
    // The class is called directly because the exception itself is under test here, not a message
    // in the window.
    SystemSettings s = SystemSettings::read(db(), DataModule1->ComputerNo);
    s.DefaultJJ = QStringLiteral("999");
    s.Head = QStringLiteral("ABCDEFGHIJK");   // longer than the column holds
    EXPECT_THROW(SystemSettings::save(db(), DataModule1->ComputerNo, s), DbError);
    // The two changes belong to different tables, DefaultJJ to SysSet and Head to Register.
    // Finding neither shows that the save is all or nothing across both, whichever is written
    // first.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SysSet where SysNo = 'DefaultJJ'")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select Head from Register")).toString(), QStringLiteral("D"));
}

TEST_P(SystemSetTest, HeaderAndFooterGoIntoTheReceiptsAndShowAfterTheNextShowing)
{
    // A receipt of two pages gets one pair per page.
    QFile two(QDir(reportFolder()).filePath(QStringLiteral("Two.frf")));
    ASSERT_TRUE(two.open(QIODevice::WriteOnly));
    two.write("# two copies\npage width=80 height=auto\n  band title height=5\n"
              "    text name=PJHead0 x=0 y=0 w=70 h=5 text=\"\"\n"
              "page width=80 height=auto\n  band title height=5\n"
              "    text name=PJHead1 x=0 y=0 w=70 h=5 text=\"\"\n    text name=PJTail1 x=0 y=0 w=70 h=5 text=\"\"\n");
    // Closing flushes the text to disk; the save below opens the file by name and would otherwise
    // find it incomplete.
    two.close();
    // PIAOJU99 makes the save include the new template. PIAOJU98 names a file that does not exist:
    // the save must still succeed and must not create it, as checked below.
    db().exec(QStringLiteral("insert into SysSet(SysNo, [Value]) values ('PIAOJU99', 'Two.frf'), ('PIAOJU98', 'Gone.frf')"));
    addMemberBill();
    // Loads the receipt before the templates change, so that the last checks can tell the copy in
    // memory from the files on disk.
    form->OpenReceipt(QStringLiteral("G001"), ReceiptQuery::named());
    show();
    form->Memo1->setPlainText(QString::fromUtf8(" 好时光冲印店\n电话 8888 "));
    form->Memo2->setPlainText(QString::fromUtf8("多谢惠顾"));
    save();

    // The row gets the trimmed header, while the templates keep the spaces as typed, since they
    // may be there to place the text on the paper.
    EXPECT_EQ(stored("PJHead"), QString::fromUtf8("好时光冲印店\n电话 8888"));
    const ReportTemplate consume = ReportTemplate::load(QDir(reportFolder()).filePath(QStringLiteral("Consume.frf")));
    EXPECT_EQ(consume.findObject(0, QStringLiteral("PJHead"))->text, QString::fromUtf8(" 好时光冲印店\n电话 8888 "));
    EXPECT_EQ(consume.findObject(0, QStringLiteral("PJTail"))->text, QString::fromUtf8("多谢惠顾"));
    EXPECT_TRUE(templateText("Consume.frf").startsWith(QStringLiteral("# ")));   // comments survive
    const ReportTemplate twoPages = ReportTemplate::load(two.fileName());
    EXPECT_EQ(twoPages.findObject(0, QStringLiteral("PJHead0"))->text, QString::fromUtf8(" 好时光冲印店\n电话 8888 "));
    EXPECT_EQ(twoPages.findObject(1, QStringLiteral("PJHead1"))->text, QString::fromUtf8(" 好时光冲印店\n电话 8888 "));
    EXPECT_EQ(twoPages.findObject(1, QStringLiteral("PJTail1"))->text, QString::fromUtf8("多谢惠顾"));
    EXPECT_FALSE(QFile::exists(QDir(reportFolder()).filePath(QStringLiteral("Gone.frf"))));

    // The loaded receipt prints the old header until the window is shown again.
    EXPECT_EQ(texts(form->frReport1->prepare(), "PJHead"), QStringList{QString::fromUtf8("欢迎光临")});
    show();
    EXPECT_EQ(texts(form->frReport1->prepare(), "PJHead"), QStringList{QString::fromUtf8(" 好时光冲印店\n电话 8888 ")});
    EXPECT_EQ(texts(form->frReport4->prepare(), "PJTail"), QStringList{QString::fromUtf8("多谢惠顾")});
}

TEST_P(SystemSetTest, ANewDatabaseKeepsTheShippedHeaderAndFooterThroughTheFirstSave)
{
    const ReportTemplate shipped = ReportTemplate::load(QStringLiteral(QUOM_RESOURCES_DIR "/Report/Consume.frf"));
    const QString head = shipped.findObject(0, QStringLiteral("PJHead"))->text;
    const QString tail = shipped.findObject(0, QStringLiteral("PJTail"))->text;
    // A save writes the two boxes into the receipts, so boxes left empty at the first showing
    // would wipe the shipped texts. If those texts were empty themselves, the comparisons below
    // would prove nothing.
    ASSERT_FALSE(head.isEmpty());
    ASSERT_FALSE(tail.isEmpty());
    show();
    EXPECT_EQ(form->Memo1->toPlainText(), head);
    EXPECT_EQ(form->Memo2->toPlainText(), tail);
    save();
    EXPECT_EQ(stored("PJHead"), head);
    EXPECT_EQ(stored("PJTail"), tail);
    const ReportTemplate consume = ReportTemplate::load(QDir(reportFolder()).filePath(QStringLiteral("Consume.frf")));
    EXPECT_EQ(consume.findObject(0, QStringLiteral("PJHead"))->text, head);
    EXPECT_EQ(consume.findObject(0, QStringLiteral("PJTail"))->text, tail);
}

TEST_P(SystemSetTest, AnEmptyLetterOrSiteIsRefusedAndNothingIsSaved)
{
    const struct { const char *letter, *site, *message; } cases[] = {
        {"", "门市2", "打头字母不能为空！"}, {"  ", "门市2", "打头字母不能为空！"}, {"E", " ", "站点名称不能为空！"}};
    const QString consume = templateText("Consume.frf");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        show();
        form->Edit1->setText(QString::fromUtf8(c.letter));
        form->Edit2->setText(QString::fromUtf8(c.site));
        // Valid changes wait beside the bad field, so the checks below can show that a refusal
        // holds back the SysSet row and the template too. The page is switched away so that the
        // return to page 0 can be seen.
        form->RzNumericEdit5->setValue(1500);
        form->Memo1->setPlainText(QString::fromUtf8("新页眉"));
        form->PageControl1->setCurrentIndex(1);
        {
            ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, c.message}};
            QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        }
        EXPECT_EQ(form->PageControl1->currentIndex(), 0);   // where the field is
        EXPECT_EQ(db().scalar(QStringLiteral("select Head from Register")).toString(), QStringLiteral("D"));
        EXPECT_EQ(db().scalar(QStringLiteral("select [Position] from Register")).toString(), QString::fromUtf8("门市1"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from SysSet where SysNo = 'JF'")), 0);
        EXPECT_EQ(templateText("Consume.frf"), consume);
    }
}

TEST_P(SystemSetTest, TheTemplateEditorAsksBeforeItDropsChanges)
{
    const QString file = QDir(reportFolder()).filePath(QStringLiteral("Consume.frf"));
    const QString original = templateText("Consume.frf");
    // Yes writes the file and closes, No closes without writing, and Cancel keeps the editor open
    // with the file untouched.
    const struct { int answer; bool saved, stays; } cases[] = {
        {QMessageBox::Yes, true, false}, {QMessageBox::No, false, false}, {QMessageBox::Cancel, false, true}};
    for (const bool escape : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << (escape ? "Esc " : "close ") << c.answer);
            Report report;
            report.loadFromFile(file);
            ReportEditor editor(&report, reportFolder());
            editor.show();
            editor.TextEdit->appendPlainText(QString::fromUtf8("# 改过"));
            {
                ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存对报表的修改？", c.answer}};
                // Escape and the close button reach a dialog by different routes, and the question
                // has to come up on both.
                if (escape)
                    QTest::keyClick(&editor, Qt::Key_Escape);
                else
                    editor.close();
            }
            EXPECT_EQ(editor.isVisible(), c.stays);
            EXPECT_EQ(templateText("Consume.frf").contains(QString::fromUtf8("# 改过")), c.saved);
            // The Yes case leaves its added line in the template, which would make the next case
            // find it there whatever its answer. The file closes as f goes out of scope, before
            // the next round loads it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(original.toUtf8());
        }
    }

    // Without changes it closes at once; and it fits the smallest counter screen.
    Report report;
    report.loadFromFile(file);
    ReportEditor editor(&report, reportFolder());
    editor.show();
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    // The minimum size counts as well, because a window cannot be made smaller than its layout
    // allows, whatever size it opens with.
    for (const QSize size : {editor.size(), editor.minimumSizeHint()}) {
        EXPECT_LE(size.width(), 1024);
        EXPECT_LE(size.height(), 768);
    }
}

TEST_P(SystemSetTest, MemberClassesFollowTheCustomers)
{
    db().exec(QStringLiteral("insert into Club_master(club_name, PrintPrice) values ('旧卡', ?)"), {false});
    db().exec(QStringLiteral("insert into Club_master(club_name, PrintPrice) values ('银卡', ?)"), {false});
    // Classes held by several members, none, and one longer than its column
    // holds; the first and the last in the classes' order among them.
    const struct { const char *no, *club; } customers[] = {
        {"C1", "银卡"}, {"C2", "金卡"}, {"C3", ""}, {"C4", "金卡"}, {"C5", nullptr},
        {"C6", "一二三四五六七八九十长"}, {"C7", "A"}, {"C8", "A"}};
    for (const auto &c : customers)
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, cust_club_name) values (?, ?, ?, ?)"),
                  {QString::fromUtf8(c.no), QString::fromUtf8(c.no), QString::fromUtf8(c.no),
                   c.club ? QVariant(QString::fromUtf8(c.club)) : QVariant()});
    show();
    // Eight customers give three classes: 银卡, 金卡 and A. Repeated names count once, C3 and C5 have
    // no class, and the eleven characters of C6 do not fit the column, so that name is left out
    // without stopping the showing.
    EXPECT_EQ(form->ADOQPrintPrice->recordCount(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Club_master where club_name in ('A', '金卡', '银卡')")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Club_master where club_name = '旧卡'")), 0);
    // A class that is already listed keeps its own setting, here off, while a newly added one
    // starts ticked. 旧卡 has no customer and is removed.
    EXPECT_FALSE(db().scalar(QStringLiteral("select PrintPrice from Club_master where club_name = '银卡'")).toBool());
    EXPECT_TRUE(db().scalar(QStringLiteral("select PrintPrice from Club_master where club_name = '金卡'")).toBool());

    // A tick in the grid is written at once.
    auto *model = form->dxDBGrid1->model();
    // The row is worked out from the name in the current record. Ticking the wrong row would
    // change another class and leave the query below false.
    int silver = form->ADOQPrintPrice->asString(QStringLiteral("club_name")) == QString::fromUtf8("银卡") ? 0 : 1;
    EXPECT_TRUE(model->setData(model->index(silver, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(db().scalar(QStringLiteral("select PrintPrice from Club_master where club_name = '银卡'")).toBool());
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_P(SystemSetTest, TheTableListAndTheEditor)
{
    // Read without a showing, so the list has to be filled when the window is constructed.
    QStringList names;
    for (int i = 0; i < form->CheckListBox1->count(); ++i)
        names << form->CheckListBox1->item(i)->text();
    EXPECT_TRUE(names.contains(QStringLiteral("SYSSET")));
    EXPECT_TRUE(names.contains(QStringLiteral("SELECTTIME")));
    EXPECT_EQ(names.size(), DataModule1->TableNames.size());
    // SQLite keeps internal tables whose names begin with sqlite_; they must not be offered to the
    // user.
    EXPECT_FALSE(names.filter(QStringLiteral("SQLITE_")).size());

    // The editor opens on the design report: the first receipt before a save,
    // the last receipt written after one. Its open dialog starts among the
    // templates.
    QString before, after;
    // Builds the script entry for the editor. Its handler runs while the click that opened the
    // editor is still waiting, and notes the title and text through status, so that string must
    // outlive the script. With a folder given it also presses the open button, and the file dialog
    // this raises must be the next entry in the script.
    auto look = [](QString *status, const QString &folder = QString()) {
        ExpectedDialog e = ExpectedDialog::modal(QStringLiteral("报表设置 - "), [status, folder](QDialog *d) {
            auto *editor = static_cast<ReportEditor *>(d);
            *status = editor->windowTitle() + QLatin1Char('\n') + editor->TextEdit->toPlainText();
            if (!folder.isEmpty())
                QTest::mouseClick(editor->OpenButton, Qt::LeftButton);
            return 0;
        });
        e.prefix = true;   // then the template's file name
        return e;
    };
    {
        ScriptedDialogs boxes{look(&before, reportFolder()),
                              ExpectedDialog::openFile(QStringLiteral("打开报表模板"), QString(), reportFolder())};
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }
    EXPECT_TRUE(before.startsWith(QStringLiteral("报表设置 - Consume.frf\n"))) << before.toStdString();
    EXPECT_TRUE(before.contains(QString::fromUtf8("消 费 单")));
    show();
    save();
    {
        ScriptedDialogs boxes{look(&after)};
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }
    EXPECT_TRUE(after.contains(QStringLiteral("PJTail"))) << after.toStdString();
}

TEST_P(SystemSetTest, TheEditorSaysSoWhenTheReceiptItStartsOnIsMissing)
{
    ASSERT_TRUE(QFile::remove(QDir(reportFolder()).filePath(QStringLiteral("Consume.frf"))));
    QString opened;
    ScriptedDialogs boxes{
        {QMessageBox::Warning, "警告", "报表模板文件不存在：Report/Consume.frf"},
        ExpectedDialog::modal(QStringLiteral("报表设置 - 新报表"), [&opened](QDialog *d) {
            opened = static_cast<ReportEditor *>(d)->TextEdit->toPlainText();
            return 0;
        })};
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Confirms that both the warning and the editor came up. Had the editor never opened, opened
    // would still be empty and the next check would pass for the wrong reason.
    EXPECT_TRUE(boxes.done());
    EXPECT_FALSE(opened.contains(QString::fromUtf8("消 费 单"))) << opened.toStdString();   // a blank report
}

TEST_P(SystemSetTest, PresetsAndRequirementsAreEditedInTheirGrids)
{
    show();
    const int seeded = form->ADOQQJ->recordCount();
    // Rows 0 and 1 are both used further down, where moving from one to the other posts an edit.
    ASSERT_GE(seeded, 2);
    // Display order, not the order of entry.
    db().exec(QStringLiteral("insert into selecttime(selectdate, selecttime, describe, type, SOrder) "
                             "values (0, '09:00:00', '最先', '定时', 0)"));
    show();
    EXPECT_EQ(form->ADOQQJ->asString(QStringLiteral("describe")), QString::fromUtf8("最先"));

    auto *model = form->DBGrid1->model();
    // The row count before the insert is also the index of the row that the button appends.
    const int row = model->rowCount();
    QTest::mouseClick(form->RzBitBtn1, Qt::LeftButton);
    EXPECT_EQ(model->rowCount(), row + 1);
    model->setData(model->index(row, 0), QStringLiteral("1"), Qt::EditRole);
    model->setData(model->index(row, 1), QStringLiteral("10:30:00"), Qt::EditRole);
    model->setData(model->index(row, 2), QString::fromUtf8("明早"), Qt::EditRole);
    model->setData(model->index(row, 3), QString::fromUtf8("定时"), Qt::EditRole);
    model->setData(model->index(row, 4), QStringLiteral("99"), Qt::EditRole);
    QTest::mouseClick(form->RzBitBtn2, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("select count(*) from selecttime where describe = '明早' and selectdate = 1 "
                                   "and selecttime = '10:30:00' and SOrder = 99")), 1);
    // One row was inserted by SQL and one through the grid.
    EXPECT_EQ(form->ADOQQJ->recordCount(), seeded + 2);

    // A time is typed through its mask: seconds left out are none, and a box
    // left empty is no time at all.
    {
        QAbstractItemDelegate *delegate = form->DBGrid1->itemDelegate();
        QStyleOptionViewItem option;
        const struct { const char *typed; QVariant stored; } times[] = {{"1830", QStringLiteral("18:30:00")},
                                                                        {"", QString()}};
        for (const auto &t : times) {
            std::unique_ptr<QWidget> editor(delegate->createEditor(form->DBGrid1, option, model->index(0, 1)));
            auto *line = qobject_cast<QLineEdit *>(editor.get());
            ASSERT_NE(line, nullptr);
            // The box has an input mask, so typing must begin at its first position or the digits
            // land in the wrong places. "1830" then fills hours and minutes, and the seconds
            // become 00.
            line->clear();
            line->setCursorPosition(0);
            QTest::keyClicks(line, QString::fromLatin1(t.typed));
            delegate->setModelData(line, model, model->index(0, 1));
            EXPECT_EQ(model->data(model->index(0, 1), Qt::EditRole).toString(), t.stored.toString()) << t.typed;
        }
        // Drops the times just put into row 0. Otherwise they would be posted together with the
        // next edit when the current row changes.
        qobject_cast<TableEditModel *>(model)->cancel();
    }

    // An edit of a row is written when another row is chosen.
    form->DBGrid1->setCurrentIndex(model->index(0, 2));
    model->setData(model->index(0, 2), QString::fromUtf8("最早"), Qt::EditRole);
    form->DBGrid1->setCurrentIndex(model->index(1, 2));
    EXPECT_EQ(count(QStringLiteral("select count(*) from selecttime where describe = '最早'")), 1);

    form->DBGrid1->setCurrentIndex(model->index(model->rowCount() - 1, 0));
    QTest::mouseClick(form->RzBitBtn5, Qt::LeftButton);   // no question asked
    EXPECT_EQ(count(QStringLiteral("select count(*) from selecttime where describe = '明早'")), 0);

    // Requirement phrases; deleting on an empty grid says so and changes nothing.
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, AppTitle, "Cannot perform this operation on an empty dataset"}};
        QTest::mouseClick(form->RzBitBtn6, Qt::LeftButton);
    }
    // The phrases have their own pair of buttons, one to add and one to post. The table was empty,
    // so the new row is row 0.
    QTest::mouseClick(form->RzBitBtn3, Qt::LeftButton);
    auto *phrases = form->DBGrid2->model();
    phrases->setData(phrases->index(0, 0), QString::fromUtf8("光面"), Qt::EditRole);
    phrases->setData(phrases->index(0, 1), QString::fromUtf8("纸面"), Qt::EditRole);
    phrases->setData(phrases->index(0, 2), QStringLiteral("1"), Qt::EditRole);
    QTest::mouseClick(form->RzBitBtn4, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Require where Content = '光面' and type = '纸面' and Rorder = 1")), 1);
    // Saving the settings leaves both tables alone.
    save();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Require")), 1);
}

TEST_P(SystemSetTest, WhatIsTypedInACellIsPostedByTheSaveButton)
{
    // The operator types into a cell and clicks 保存 without pressing Enter.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The presets are on this page, and the cell editor can take the focus only while its page is
    // visible.
    form->PageControl1->setCurrentIndex(3);
    const QModelIndex cell = form->DBGrid1->model()->index(0, 2);
    form->DBGrid1->setCurrentIndex(cell);
    form->DBGrid1->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The text is so far only in the open cell editor. It has to reach the model before the button
    // posts the row, or the row would be written with its old text.
    editor->setText(QString::fromUtf8("下午取"));
    QTest::mouseClick(form->RzBitBtn2, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("select count(*) from selecttime where describe = '下午取'")), 1);
}

// Tests written with TEST_P run only once they are instantiated. A new one in this fixture is
// picked up here without further change.
QUOM_INSTANTIATE_ENGINES(SystemSetTest);
