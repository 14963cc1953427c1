/*
 * Checks that a customer search by fragments of code or name returns the same rows in the same
 * order whether it goes through the helper tables customer_name_piece and customer_code_ending or
 * reads the customers without them. The fixture adds customers, pages a LookupList to its end and
 * flattens the rows to text, so that two ways of searching can be compared as plain string lists.
 * The remaining tests change customers, or drop the helper tables and their triggers and call
 * Schema::grow, then look at what the tables and the searches give. The last one checks that the
 * helper tables stay out of the list in the settings form.
 */
#include <QListWidget>

#include "MasterFixture.h"
#include "core/SystemSet.h"
#include "masterdata/LookupDialogs.h"
#include "masterdata/LookupList.h"
#include "platform/db/Schema.h"

namespace {
class LookupListTest : public MasterTest
{
protected:
    // Bound parameters carry quotes, backslashes and wildcard characters into the table unchanged.
    // An empty QVariant stores a null name, which the searches treat differently from an empty
    // one.
    void addCustomer(const QString &no, const QVariant &name)
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name) values (?, ?)"), {no, name});
    }

    // Every row of the filtered list, page after page, as the grid would
    // fetch them; and the statement of the last page.
    QStringList listed(const LookupRules &rules, const QString &code, const QString &name, QString *sql = nullptr)
    {
        // Declared before the list, which is given its address, so it is destroyed after it.
        Dataset rows(&db());
        LookupList list(rules, &rows);
        list.open(true, code, name);
        // Without this loop only the first page would be compared, and a row lost or repeated
        // where two pages meet would go unnoticed.
        while (rows.canFetchMore())
            rows.fetchMore();
        if (sql)
            *sql = rows.sql();
        // Each row becomes "code|name", so comparing two lists checks content and order at once,
        // and rows with equal names can still be told apart.
        QStringList out;
        const int noAt = rows.fieldIndex(QStringLiteral("cust_no")), nameAt = rows.fieldIndex(QStringLiteral("cust_name"));
        for (int row = 0; row < rows.recordCount(); ++row)
            out << Dataset::toText(rows.valueAt(row, noAt)) + QLatin1Char('|') + Dataset::toText(rows.valueAt(row, nameAt));
        return out;
    }

    // The pieces kept for a customer, as "piece" texts in their stored form.
    QStringList pieces(const QString &no)
    {
        // The piece table has its own copy of cust_name. Reading it beside the piece shows whether
        // a rename reached that copy too.
        Dataset rows(&db());
        rows.open(QStringLiteral("select Piece, cust_name from customer_name_piece where cust_no = ? order by Piece"),
                  {no});
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.asString(QStringLiteral("Piece")) + QLatin1Char('|') + rows.asString(QStringLiteral("cust_name"));
        return out;
    }
};

// The baseline for the comparisons: the real customer rules with just the two helper routes taken
// out. Because the other rules stay the same, a difference in the result comes from the route.
LookupRules plainRules()
{
    LookupRules rules = TCustomerSelectForm::listRules();
    rules.sortPieces.clear();
    rules.keyEndings.clear();
    return rules;
}
}

// Compares the two routes for each fragment instead of listing expected rows, since engines may
// differ on case beyond plain letters.
TEST_P(LookupListTest, NameFragmentsListTheSameRowsInTheSameOrderThroughThePieces)
{
    Transaction tx(db());
    // The names cover mixed case, the LIKE characters % _ and \, spaces at the edges, an empty
    // name, accented letters, a character that takes two UTF-16 units, and "AAAA", where a
    // fragment such as "aaa" fits at two positions but the customer may be listed only once.
    const struct { const char *no; const char *name; } named[] = {
        {"C01", "Abc"}, {"C02", "aBC"}, {"C03", "xabcx"}, {"C04", "a%b"}, {"C05", "a_b"}, {"C06", "a\\b"},
        {"C07", " a b "}, {"C08", ""}, {"C10", "王小明"}, {"C11", "小王"}, {"C12", "É"}, {"C13", "é"},
        {"C14", "𠀀王"}, {"C15", "AAAA"}, {"C_16", "O'Brien"},
    };
    for (const auto &c : named)
        addCustomer(QString::fromUtf8(c.no), QString::fromUtf8(c.name));
    addCustomer(QStringLiteral("C09"), QVariant());
    // Pages of matches: names that differ, and names equal but for case, so
    // that a page ends among equal names.
    for (int i = 1; i <= 230; ++i)
        addCustomer(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(i, 3, 10, QLatin1Char('0')));
    // Odd numbers get "Tie" and even ones "tIE", so the names alternate as the codes rise:
    // T001|Tie, T002|tIE and so on. A next page that started after the last name alone could skip
    // or repeat rows here.
    for (int i = 1; i <= 150; ++i)
        addCustomer(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? QStringLiteral("Tie") : QStringLiteral("tIE"));
    tx.commit();

    const struct { const char *code, *name; } fragments[] = {
        {"", "a"}, {"", "A"}, {"", "ab"}, {"", "AbC"}, {"", "bC"}, {"", "%"}, {"", "_"}, {"", "\\"}, {"", "a%b"},
        {"", "a_"}, {"", "%%"}, {"", " "}, {"", " a"}, {"", "b "}, {"", "王"}, {"", "小王"}, {"", "王小明"},
        {"", "É"}, {"", "é"}, {"", "𠀀"}, {"", "𠀀王"}, {"", "aaa"}, {"", "O'B"}, {"", "zz"}, {"", "abcx abc"},
        {"", "客"}, {"", "客户"}, {"", "客户1"}, {"", "户21"}, {"", "ti"}, {"", "TIE"}, {"C0", "a"}, {"1", "客户"},
        {"_", "b"}, {"C_", "'"},
    };
    for (const auto &f : fragments) {
        const QString code = QString::fromUtf8(f.code), name = QString::fromUtf8(f.name);
        SCOPED_TRACE((code + QLatin1Char('|') + name).toStdString());
        QString sql;
        // The statement is kept to prove that a helper table was really used. Otherwise the
        // comparison below could pass with both sides reading the customers the same way.
        const QStringList byPieces = listed(TCustomerSelectForm::listRules(), code, name, &sql);
        // A code typed as well may go through the codes' endings.
        EXPECT_TRUE(sql.contains(QLatin1String("customer_name_piece"))
                    || (!code.isEmpty() && sql.contains(QLatin1String("customer_code_ending"))));
        EXPECT_EQ(byPieces, listed(plainRules(), code, name));
    }
    // The fragments are no empty tests: pages of rows come back, in name order
    // and, among names equal but for case, in code order.
    const QStringList ties = listed(TCustomerSelectForm::listRules(), QString(), QStringLiteral("ti"));
    // Stops the test on a wrong size, because first() and last() must not be called on an empty
    // list.
    ASSERT_EQ(ties.size(), 150);
    EXPECT_EQ(ties.first(), QStringLiteral("T001|Tie"));
    EXPECT_EQ(ties.last(), QStringLiteral("T150|tIE"));
    EXPECT_EQ(listed(TCustomerSelectForm::listRules(), QString(), QStringLiteral("客户")).size(), 230);

}

// A code typed is found through the endings of the codes: the same rows in
// the same order, page after page, as the codes read one by one.
TEST_P(LookupListTest, CodeFragmentsListTheSameRowsInTheSameOrderThroughTheEndings)
{
    Transaction tx(db());
    const struct { const char *no; const char *name; } named[] = {
        {"M0000123", "王小明"}, {"m0000124", "Abc"}, {"AAAA", "aa"}, {"a%b", "x"}, {"a_b", "x"}, {"a\\b", "y"},
        {"Ä1", "É"}, {"ä2", "é"}, {"𠀀码", "z"}, {"O'B", "O'Brien"}, {"M1", ""},
    };
    for (const auto &c : named)
        addCustomer(QString::fromUtf8(c.no), QString::fromUtf8(c.name));
    addCustomer(QStringLiteral("N1"), QVariant());
    // Pages of matches, among names equal but for case.
    for (int i = 1; i <= 130; ++i)
        addCustomer(QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')), i % 2 ? QStringLiteral("Tie") : QStringLiteral("tIE"));
    // Ten pages of codes that hold a "Z".
    for (int i = 0; i < 10 * LookupList::PageRows; ++i)
        addCustomer(QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("客户"));
    tx.commit();

    // The last number is the expected row count. "k01" finds K0100 to K0130, which is 31. "AA"
    // fits "AAAA" at three positions but gives 1 row. "_" finds only "a_b", so it is taken
    // literally. "N" gives 0 because the name of N1 is null, while M1 with its empty name is
    // found. A count of -1 means that only the two routes are compared.
    const struct { const char *code, *name; int rows; } fragments[] = {
        {"M0000123", "", 1}, {"m0000123", "", 1}, {"0000123", "", 1}, {"M00001", "", 2}, {"AA", "", 1},
        {"AAAA", "", 1}, {"AAAAA", "", 0}, {"%", "", 1}, {"_", "", 1}, {"\\", "", 1}, {"a%", "", 1}, {"ä", "", -1},
        {"Ä2", "", -1}, {"𠀀", "", 1}, {"'", "", 1}, {"K", "", 130}, {"k01", "", 31}, {"K0", "ti", 130},
        {"K", "TIE", 130}, {"K01", "x", 0}, {"M", "王", 1}, {"M1", "", 1}, {"N", "", 0}, {"zz", "", 0},
    };
    for (const auto &f : fragments) {
        const QString code = QString::fromUtf8(f.code), name = QString::fromUtf8(f.name);
        SCOPED_TRACE((code + QLatin1Char('|') + name).toStdString());
        QString sql;
        const QStringList byEndings = listed(TCustomerSelectForm::listRules(), code, name, &sql);
        // Holds for the fragments with a name typed as well, and for those that find nothing.
        EXPECT_TRUE(sql.contains(QLatin1String("customer_code_ending")));
        EXPECT_EQ(byEndings, listed(plainRules(), code, name));
        // Beyond plain letters, each engine folds case its own way.
        if (f.rows >= 0) {
            EXPECT_EQ(byEndings.size(), f.rows);
        }
    }
    const QStringList ties = listed(TCustomerSelectForm::listRules(), QStringLiteral("K"), QString());
    ASSERT_EQ(ties.size(), 130);
    EXPECT_EQ(ties.first(), QStringLiteral("K0001|Tie"));
    EXPECT_EQ(ties.last(), QStringLiteral("K0130|tIE"));

    // A fragment that many codes hold is read in name order, as before.
    QString sql;
    // Only the first call receives &sql, so the check below sees the statement of the real rules
    // and not of the baseline. The 130 codes with "K" still went through the endings; ten pages of
    // "Z" codes do not.
    EXPECT_EQ(listed(TCustomerSelectForm::listRules(), QStringLiteral("z"), QString(), &sql),
              listed(plainRules(), QStringLiteral("z"), QString()));
    EXPECT_FALSE(sql.contains(QLatin1String("customer_code_ending")));
}

TEST_P(LookupListTest, EndingsFollowTheCodesAndComeToADatabaseWithoutThem)
{
    // Searches afresh on each call, by code alone and with the real rules, so it reflects the
    // table as it stands at that moment.
    const auto found = [&](const char *code) {
        return listed(TCustomerSelectForm::listRules(), QString::fromUtf8(code), QString());
    };
    addCustomer(QStringLiteral("AB12"), QStringLiteral("甲"));
    db().exec(QStringLiteral("update customer_master set cust_no = 'CD34' where cust_no = 'AB12'"));
    // "b1" occurred only in the former code AB12, so a hit would mean that its endings outlived
    // the change of code.
    EXPECT_EQ(found("b1"), QStringList());
    EXPECT_EQ(found("d3"), QStringList{"CD34|甲"});
    db().exec(QStringLiteral("update customer_master set cust_name = '乙' where cust_no = 'CD34'"));
    EXPECT_EQ(found("CD34"), QStringList{"CD34|乙"});

    // An earlier build: no endings and no triggers keeping them.
    for (const char *event : {"insert", "update", "delete"})
        db().exec(db().dialect().dropTriggerStatement(QStringLiteral("tr_customer_master_endings_%1").arg(QLatin1String(event)),
                                                      QStringLiteral("customer_master")));
    // The triggers are dropped before the table, as they would otherwise go on writing to a table
    // that is gone when EF56 is added.
    db().exec(QStringLiteral("drop table customer_code_ending"));
    addCustomer(QStringLiteral("EF56"), QStringLiteral("丙"));
    Schema::instance().grow(db());
    // EF56 was added while nothing recorded endings, so finding it shows that grow also fills the
    // table from existing customers.
    EXPECT_EQ(found("F5"), QStringList{"EF56|丙"});
    db().exec(QStringLiteral("delete from customer_master where cust_no = 'CD34'"));
    // Counting in the table itself reveals endings left behind by the delete even if a search
    // would not show them. It also shows that grow put the delete trigger back.
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer_code_ending where cust_no = 'CD34'")), 0);
    EXPECT_EQ(found("34"), QStringList());
}

TEST_P(LookupListTest, PiecesFollowEveryChangeOfACustomersNameOrCode)
{
    const auto exec = [&](const char *sql) { db().exec(QString::fromUtf8(sql)); };
    exec("insert into customer_master(cust_no, cust_name) values ('C1', 'AbA'), ('C2', null), ('C3', '')");
    // Pieces are the single characters and neighbouring pairs of the name in lower case, each kept
    // once: "AbA" gives a, b, ab and ba, although a occurs twice. The name beside them keeps its
    // case.
    EXPECT_EQ(pieces(QStringLiteral("C1")), (QStringList{"a|AbA", "ab|AbA", "b|AbA", "ba|AbA"}));
    EXPECT_TRUE(pieces(QStringLiteral("C2")).isEmpty());
    EXPECT_TRUE(pieces(QStringLiteral("C3")).isEmpty());

    // The steps build on each other, so their order matters: C1 is renamed, then becomes C9, and
    // C9 is deleted at the end. "gone" is the code that must have no pieces after the step.
    const struct { const char *step, *sql, *no; QStringList expected; const char *gone; } steps[] = {
        {"renamed", "update customer_master set cust_name = '王王' where cust_no = 'C1'", "C1",
         {"王|王王", "王王|王王"}, ""},
        {"a name given", "update customer_master set cust_name = 'x' where cust_no = 'C2'", "C2", {"x|x"}, ""},
        {"the code changed", "update customer_master set cust_no = 'C9' where cust_no = 'C1'", "C9",
         {"王|王王", "王王|王王"}, "C1"},
        {"other columns changed", "update customer_master set cust_phone = '1', ConsumeAmount = 5", "C9",
         {"王|王王", "王王|王王"}, ""},
        {"deleted", "delete from customer_master where cust_no = 'C9'", "C9", {}, ""},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        exec(s.sql);
        EXPECT_EQ(pieces(QString::fromUtf8(s.no)), s.expected);
        EXPECT_TRUE(pieces(QString::fromUtf8(s.gone)).isEmpty());
    }
    // Catches leftovers under a code that a single step did not look at.
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer_name_piece where cust_no in ('C1', 'C2', 'C3', 'C9')")),
              1);   // C2's "x"
}

TEST_P(LookupListTest, ADatabaseWithoutThePiecesGetsThemAtItsNextStart)
{
    addCustomer(QStringLiteral("C1"), QStringLiteral("Ab"));
    // An earlier build: customers, no pieces and no triggers keeping them.
    for (const char *event : {"insert", "update", "delete"})
        db().exec(db().dialect().dropTriggerStatement(QStringLiteral("tr_customer_master_pieces_%1").arg(QLatin1String(event)),
                                                      QStringLiteral("customer_master")));
    db().exec(QStringLiteral("drop table customer_name_piece"));
    addCustomer(QStringLiteral("C2"), QStringLiteral("王"));

    Schema::instance().grow(db());
    // C1 had pieces before the table was dropped and C2 came while there was none; both are filled
    // in from customer_master.
    EXPECT_EQ(pieces(QStringLiteral("C1")), (QStringList{"a|Ab", "ab|Ab", "b|Ab"}));
    EXPECT_EQ(pieces(QStringLiteral("C2")), QStringList{"王|王"});
    // Added after grow, so C3 can be found only if the insert trigger is back. Its name equals
    // that of C2, which leaves the code to decide the order.
    addCustomer(QStringLiteral("C3"), QStringLiteral("王"));
    EXPECT_EQ(listed(TCustomerSelectForm::listRules(), QString(), QStringLiteral("王")),
              (QStringList{"C2|王", "C3|王"}));
}

TEST_P(LookupListTest, TestDataClearingDoesNotListTheNamePieces)
{
    TSystemSetForm settings;
    // Hides the fixture's method of the same name inside this test; it looks for an exact entry in
    // the form's list of tables.
    const auto listed = [&](const char *name) {
        return !settings.CheckListBox1->findItems(QLatin1String(name), Qt::MatchExactly).isEmpty();
    };
    // Without this positive check, the two below would also pass on an empty list or on names
    // spelled in another case.
    EXPECT_TRUE(listed("CUSTOMER_MASTER"));
    EXPECT_FALSE(listed("CUSTOMER_NAME_PIECE"));
    EXPECT_FALSE(listed("CUSTOMER_CODE_ENDING"));
}

// TEST_P bodies run only for the parameters their suite is instantiated with, so the tests above
// depend on this line.
QUOM_INSTANTIATE_ENGINES(LookupListTest);
