/*
 * Configures the shared master window for rows of good_master and ties each item to its counter
 * rows. The rules record supplies SQL and texts, the constructor builds the bound fields, and
 * FormCreate loads the groups on offer before the base setup runs. On saving, the item and its
 * counter rows are written under one transaction, and a failure in the counter step brings the
 * typed values back into the edit buffer. On deletion, counters that are empty are removed.
 */
#include "GoodMaster.h"

#include "core/DataModule.h"
#include "core/GoodsCheckSql.h"
#include "core/OutStockSql.h"

TGoodMaster_FM *GoodMaster_FM = nullptr;

namespace {
MasterRules goodsRules()
{
    // entrySelect can match no row, so it delivers columns alone, while recordSelect takes the key
    // as its one parameter. The entries of queryColumns and queryLabels correspond by position.
    return MasterRules{
        .caption = QStringLiteral("商品资料"),
        .table = QStringLiteral("good_master"),
        .keyField = QStringLiteral("good_no"),
        .entrySelect = QStringLiteral("select *                          from good_master              where 1 = 0"),
        .recordSelect = QStringLiteral(" select *            from good_master where good_no = ?"),
        .queryBase = QStringLiteral(" select *          from good_master g where 1= 1 "),
        .queryColumns = {QStringLiteral("good_no"), QStringLiteral("good_brand"), QStringLiteral("good_name"),
                          QStringLiteral("good_tm")},
        .queryLabels = {QStringLiteral("商品编码"), QStringLiteral("分组类别"), QStringLiteral("商品名字"),
                         QStringLiteral("商品条码")},
        .queryGrid = {{"good_no", "商品编码", 80},       {"good_tm", "商品条码", 100},
                       {"good_brand", "分组类别", 80},    {"good_name", "商品名字", 140},
                       {"good_special", "规格型号", 100}, {"good_type", "商品类型", 80},
                       {"good_unit", "单位", 40},         {"good_costprice", "成本/定价", 80, "0.00"}},
        .existsMessage = QStringLiteral("该编码商品基本信息已存在！"),
        .successMessage = QStringLiteral("商品基本信息保存成功！"),
        .failureMessage = QStringLiteral("商品基本信息保存失败，请稍后再试。"),
        .inUse = OutStockSql::namesGoods,
        .usageRefusal = QStringLiteral("该商品编号已经业务发生，不容许删除"),
        .keyCheckWhenEditing = false,
        .remembersOldKey = false,
    };
}
}

TGoodMaster_FM::TGoodMaster_FM(QWidget *parent) : MasterWindow(goodsRules(), parent)
{
    DBEdit1 = boundEdit(QStringLiteral("good_no"));
    DBEdit2 = boundEdit(QStringLiteral("good_tm"));
    DBEdit3 = boundEdit(QStringLiteral("good_name"));
    DBEdit4 = boundEdit(QStringLiteral("good_special"));
    DBEdit5 = boundEdit(QStringLiteral("good_costprice"));
    DBComboBox1 = new DBComboBox(TabSheet1, true);
    DBComboBox1->addItems({QStringLiteral("卷"), QStringLiteral("本"), QStringLiteral("张"), QStringLiteral("份"),
                           QStringLiteral("版"), QStringLiteral("节")});
    DBComboBox1->bind(ADOQuery1, QStringLiteral("good_unit"));
    DBComboBox2 = new DBComboBox(TabSheet1, true);
    DBComboBox2->addItems({QStringLiteral("数码冲印"), QStringLiteral("传统冲印"), QStringLiteral("照相"),
                           QStringLiteral("器材"), QStringLiteral("服务")});
    DBComboBox2->bind(ADOQuery1, QStringLiteral("good_type"));
    // Gets no items here, unlike the two boxes above; FormCreate reads them from the table.
    DBComboBox3 = new DBComboBox(TabSheet1, true);
    DBComboBox3->bind(ADOQuery1, QStringLiteral("good_brand"));

    addField(QStringLiteral("商品编码"), DBEdit1);
    addField(QStringLiteral("商品条码"), DBEdit2);
    addField(QStringLiteral("商品名字"), DBEdit3);
    addField(QStringLiteral("规格型号"), DBEdit4);
    addField(QStringLiteral("成本/定价"), DBEdit5);
    addField(QStringLiteral("单位"), DBComboBox1);
    addField(QStringLiteral("商品类型"), DBComboBox2);
    addField(QStringLiteral("分组类别"), DBComboBox3);
    checkKeyOnExit(DBEdit1);
    resize(760, 420);

    dxDBGrid1->sortBy(QStringLiteral("good_no"));
    dxDBGrid1->setGroupPanelVisible(true);
    // A virtual call made inside a constructor reaches the version of the class under
    // construction, so this runs TGoodMaster_FM::FormCreate. DBComboBox3 must therefore exist by
    // now, because that method fills it.
    FormCreate();
}

void TGoodMaster_FM::FormCreate()
{
    // Filled once per run: a group typed today is offered from the next start.
    Dataset brands(&DataModule1->db());
    brands.open(QStringLiteral(" Select distinct good_brand From Good_Master "));
    QStringList names;
    // Distinct keeps one row for items without a group, and its null is skipped so that it does
    // not become an entry in the list.
    for (brands.first(); !brands.eof(); brands.next())
        if (!brands.isNull(QStringLiteral("good_brand")))
            names << brands.asString(QStringLiteral("good_brand"));
    DBComboBox3->setOfferedItems(names);
    // The base setup comes after the groups are in place.
    MasterWindow::FormCreate();
}

void TGoodMaster_FM::setDefaults()
{
    ADOQuery1->setValue(QStringLiteral("good_unit"), QStringLiteral("张"));
    ADOQuery1->setValue(QStringLiteral("good_type"), QStringLiteral("服务"));
    // good_stock has no field on this form, so a new record gets its starting value here.
    ADOQuery1->setValue(QStringLiteral("good_stock"), 0);
}

QList<MasterWindow::Required> TGoodMaster_FM::requiredFields() const
{
    // The unit is not listed although setDefaults fills it in, so an operator may clear it without
    // a message from this list.
    return {{DBEdit1, QStringLiteral("商品编码不能为空！")},
            {DBEdit3, QStringLiteral("商品名字不能为空！")},
            {DBEdit5, QStringLiteral("商品单价不能为空！")},
            {DBComboBox2, QStringLiteral("商品类型不能为空！")}};
}

// Replaces null with 0 in two columns that have no field on this form. A value already present is
// kept: a sale price of 12.5 stays 12.5.
void TGoodMaster_FM::fillOptional()
{
    for (const char *zero : {"good_stock_st", "good_saleprice"})
        if (ADOQuery1->isNull(QString::fromLatin1(zero)))
            ADOQuery1->setValue(QString::fromLatin1(zero), 0);
}

void TGoodMaster_FM::writeRecord()
{
    // A new item is sold or received the day it is entered: without its
    // counter rows until the next start, those bills would book on nothing
    // and the stock statistics would never show them.
    Connection &db = DataModule1->db();
    // Copied before the base class writes, because the typed values are needed again if the
    // counter step fails after the record itself went through.
    const Dataset::EditBuffer typed = ADOQuery1->editBuffer();
    // Opened before the record is written, so that record and counter rows share one commit. If
    // the record went in alone, the item would exist without counters.
    Transaction tx(db);
    // Stands outside the try block: an exception from the base write goes straight to the caller,
    // and resumeEdit is not called for it.
    MasterWindow::writeRecord();
    try {
        // The code is read from the dataset after the save, so the counters are added for the code
        // the record now carries.
        GoodsCheckSql::addSitesOf(db, ADOQuery1->asString(QStringLiteral("good_no")));
        tx.commit();
    } catch (...) {
        // Covers a failure of the counter step or of the commit. The buffer is put back so the
        // operator can correct and save again without retyping, and the exception is passed on so
        // the caller does not take the save for a success.
        ADOQuery1->resumeEdit(typed);
        throw;
    }
}

void TGoodMaster_FM::beforeDelete(const QString &key)
{
    // Empty counters go with the item; counters with counts are its stock
    // history and stay.
    GoodsCheckSql::deleteEmpty(DataModule1->db(), key);
}
