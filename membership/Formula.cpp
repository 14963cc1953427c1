/*
 * Sets up the window for points formulas, each row tying a formula to a goods number and a card
 * type. formulaRules describes the Formula table and its queries to MasterWindow, and the
 * constructor binds the fields to ADOQuery1 before FormCreate fills the list of types.
 * requiredFields names the entries that may not be empty, and recordAccepted turns down a formula
 * that PointsFormula::check rejects.
 */
#include "Formula.h"

#include "PointsFormula.h"
#include "ScoreCards.h"
#include "core/DataModule.h"
#include "masterdata/LookupDialogs.h"
#include "platform/ui/Dialogs.h"

TFormulaForm *FormulaForm = nullptr;

namespace {
MasterRules formulaRules()
{
    MasterRules r;
    r.caption = QStringLiteral("积分公式");
    r.table = QStringLiteral("Formula");
    r.keyField = QStringLiteral("ID");
    r.keyGenerated = true;
    r.entrySelect = QStringLiteral(" select *            from Formula where 1 = 0");
    r.recordSelect = QStringLiteral(" select *            from Formula where ID = ?");
    // A formula whose goods number has no match in good_master stays in the list, with a null
    // name.
    r.queryBase = QStringLiteral(" select f.*, g.good_name as GoodsName From Formula f"
                                 " left join good_master g on g.good_no = f.GoodsNo  Where 1= 1 ");
    r.queryColumns = {QStringLiteral("f.CardType")};
    r.queryLabels = {QStringLiteral("类型")};
    r.queryGrid = {{"ID", "ID", 0},
                   {"CustomerNo", "客户编号", 0},
                   {"GoodsNo", "商品编号", 100},
                   {"GoodsName", "商品名称", 160},
                   {"CardType", "类型", 100},
                   {"Formula", "积分公式", 240}};
    r.successMessage = QStringLiteral("积分公式信息保存成功！");
    r.failureMessage = QStringLiteral("积分公式信息保存失败，请稍后再试。");
    r.remembersOldKey = false;
    return r;
}
}

TFormulaForm::TFormulaForm(QWidget *parent) : MasterWindow(formulaRules(), parent)
{
    DBComboBox3 = new DBComboBox(TabSheet1, false);
    DBComboBox3->bind(ADOQuery1, QStringLiteral("CardType"));
    RzDBButtonEdit1 = new DBButtonEdit(TabSheet1);
    RzDBButtonEdit1->bind(ADOQuery1, QStringLiteral("GoodsNo"));
    DBEdit1 = lookedUpEdit(QStringLiteral("GoodsNo"),
                           QStringLiteral("select good_name from good_master where good_no = ?"));
    DBEdit2 = boundEdit(QStringLiteral("Formula"));

    addField(QStringLiteral("类型"), DBComboBox3, true);
    addField(QStringLiteral("商品编号"), RzDBButtonEdit1);
    addField(QStringLiteral("商品名称"), DBEdit1);
    addField(QStringLiteral("积分公式"), DBEdit2, true);
    resize(680, 400);

    connect(RzDBButtonEdit1, &DBButtonEdit::buttonClicked, this, &TFormulaForm::RzDBButtonEdit1ButtonClick);
    // Has to come after DBComboBox3 is created, since FormCreate fills its list. Called from a
    // constructor, it runs this class's version even if a derived class overrides it.
    FormCreate();
}


void TFormulaForm::FormCreate()
{
    // Once per run: types added in the discount-card window are offered from
    // the next start.
    DBComboBox3->setOfferedItems(ScoreCards::cardTypes(DataModule1->db()));
    MasterWindow::FormCreate();
}

QList<MasterWindow::Required> TFormulaForm::requiredFields() const
{
    return {{DBComboBox3, QStringLiteral("类型不能为空！")},
            {RzDBButtonEdit1, QStringLiteral("商品号码不能为空！")},
            {DBEdit2, QStringLiteral("公式不能为空！")}};
}

bool TFormulaForm::recordAccepted()
{
    // The same check the bill saves make before they work a formula out.
    try {
        // Tests the text in the field rather than the dataset's value. Only PointsFormula::Error
        // becomes a refusal; another kind of exception passes on to the caller.
        PointsFormula::check(DBEdit2->text());
    } catch (const PointsFormula::Error &) {
        Dialogs::showMessage(QStringLiteral("公式错误，请检查！"));
        DBEdit2->setFocus();
        return false;
    }
    return true;
}

void TFormulaForm::RzDBButtonEdit1ButtonClick()
{
    pickInto(TGoodsSelectForm::instance(), QStringLiteral("GoodsNo"));
}
