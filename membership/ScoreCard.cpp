/*
 * Sets up the entry and query window for ranges of card numbers on top of MasterWindow, which is
 * given the rules, the bound fields and the overrides. The constructor builds the fields and calls
 * FormCreate last, which loads the card types on offer. The number filter borrows its SQL
 * condition from ScoreCards, so the list and the card lookup compare numbers alike.
 */
#include "ScoreCard.h"

#include "ScoreCards.h"
#include "core/DataModule.h"

TScoreCardForm *ScoreCardForm = nullptr;

namespace {
MasterRules scoreCardRules()
{
    MasterRules r;
    r.caption = QStringLiteral("优惠卡资料");
    r.table = QStringLiteral("ScoreCard");
    r.keyField = QStringLiteral("ID");
    r.keyGenerated = true;
    r.entrySelect = QStringLiteral(" select *            from ScoreCard where 1 = 0");
    r.recordSelect = QStringLiteral(" select *            from ScoreCard where ID = ?");
    r.queryBase = QStringLiteral(" select *          From ScoreCard  Where 1= 1 ");
    r.queryLabels = {QStringLiteral("号码")};
    r.queryGrid = {{"ID", "ID", 0},
                   {"CardStartNo", "起始号码", 120},
                   {"CardEndNo", "终止号码", 120},
                   {"CardType", "卡类型", 100},
                   {"StartTime", "有效起始", 100, "yyyy-MM-dd"},
                   {"EndTime", "有效截至", 100, "yyyy-MM-dd"}};
    r.successMessage = QStringLiteral("优惠卡信息保存成功！");
    r.failureMessage = QStringLiteral("优惠卡信息保存失败，请稍后再试。");
    r.remembersOldKey = false;
    return r;
}

}

TScoreCardForm::TScoreCardForm(QWidget *parent) : MasterWindow(scoreCardRules(), parent)
{
    DBEdit1 = boundEdit(QStringLiteral("CardStartNo"));
    DBEdit2 = boundEdit(QStringLiteral("CardEndNo"));
    DBComboBox3 = new DBComboBox(TabSheet1, true);
    DBComboBox3->bind(ADOQuery1, QStringLiteral("CardType"));
    RzDBDateTimePicker1 = new DBDateEdit(TabSheet1);
    RzDBDateTimePicker1->bind(ADOQuery1, QStringLiteral("StartTime"));
    RzDBDateTimePicker2 = new DBDateEdit(TabSheet1);
    RzDBDateTimePicker2->bind(ADOQuery1, QStringLiteral("EndTime"));

    addField(QStringLiteral("号码起止"), sideBySide(DBEdit1, QStringLiteral("至"), DBEdit2), true);
    addField(QStringLiteral("类型"), DBComboBox3, true);
    addField(QStringLiteral("有效起止"), sideBySide(RzDBDateTimePicker1, QStringLiteral("至"), RzDBDateTimePicker2), true);
    resize(640, 400);
    FormCreate();
}


// Uses DBComboBox3, so it must not run before the constructor has built the fields.
void TScoreCardForm::FormCreate()
{
    // Once per run: a type typed today is offered from the next start.
    DBComboBox3->setOfferedItems(ScoreCards::cardTypes(DataModule1->db()));
    MasterWindow::FormCreate();
}

void TScoreCardForm::setDefaults()
{
    // Midnight at the start of the server's day. ScoreCards accepts a range until one day past
    // EndTime, so the end date itself still counts: a range entered on 5 March with these defaults
    // holds through 6 March.
    const QDateTime today = DataModule1->GetServerTime().date().startOfDay();
    ADOQuery1->setValue(QStringLiteral("StartTime"), today);
    ADOQuery1->setValue(QStringLiteral("EndTime"), today.addDays(1));
}

QList<MasterWindow::Required> TScoreCardForm::requiredFields() const
{
    return {{DBEdit1, QStringLiteral("号码起始不能为空！")},
            {DBEdit2, QStringLiteral("号码截至不能为空！")},
            {DBComboBox3, QStringLiteral("类型不能为空！")}};
}

void TScoreCardForm::addQueryConditions(QString &sql, QVariantList &params)
{
    // The ranges holding the number, valid or not, compared as the counter does.
    if (Edit2->text().isEmpty())
        return;
    // The comparison is by text, not by value: "15" lies within "1" to "2".
    sql += QStringLiteral("  and  ") + ScoreCards::holdsNumber(DataModule1->db().dialect());
    // The condition has two placeholders, one for each end of the range, so the number is bound
    // twice.
    params << Edit2->text() << Edit2->text();
}
