/*
 * Edits the member-class prices of one goods in a table that sits beside the single entry record
 * of MasterWindow. Leaving the goods field fills the table with the stored prices and then with
 * the classes that have none yet, at a default price; showing a stored record fills it with the
 * stored prices alone. m_listGoods remembers which goods the table belongs to, and recordAccepted
 * refuses a save when the field says otherwise or a price does not parse. writeRecord relies on
 * those checks and replaces the rows of the goods in one transaction.
 */
#include "PriceSet.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTimer>

#include "core/DataModule.h"
#include "masterdata/LookupDialogs.h"
#include "platform/ui/Dialogs.h"

TPriceSetForm *PriceSetForm = nullptr;

namespace {
MasterRules priceSetRules()
{
    MasterRules r;
    r.caption = QStringLiteral("会员定价");
    r.table = QStringLiteral("PriceSet");
    r.keyField = QStringLiteral("SeqNo");
    r.keyGenerated = true;
    // The false condition yields the columns without any row.
    r.entrySelect = QStringLiteral(" select *            from PriceSet where 1 = 0");
    r.recordSelect = QStringLiteral(" select *            from PriceSet where SeqNo = ?");
    // The left join keeps prices whose goods is no longer in good_master. "1 = 1" lets further
    // conditions be appended with "and"; addQueryConditions depends on the alias p.
    r.queryBase = QStringLiteral("  select p.*, g.good_name as GoodsName from PriceSet p"
                                 " left join good_master g on g.good_no = p.GoodsNo where 1 = 1 ");
    r.queryLabels = {QStringLiteral("商品编号"), QStringLiteral("客户类别")};
    r.queryGrid = {{"SeqNo", "SeqNo", 0},
                   {"CustomerClass", "客户类别", 0},
                   {"GoodsNo", "商品编号", 100},
                   {"GoodsName", "商品名称", 160},
                   {"Price", "价格", 80, "0.00"},
                   {"StartTime", "有效起始", 0},
                   {"EndTime", "有效截至", 0},
                   {"OperateTime", "操作时间", 140, "yyyy-MM-dd hh:mm:ss"},
                   {"Operator", "操作人", 70}};
    r.successMessage = QStringLiteral("该信息保存成功！");
    r.remembersOldKey = false;
    r.hasExport = false;
    return r;
}

// A price as the list shows it: no trailing zeros ("12.5", "3").
QString priceText(Money price)
{
    // With four decimals 30 starts as "30.0000"; the loop stops at the point, so the zero of the
    // whole part survives, and the point goes last.
    QString text = price.toString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
}

TPriceSetForm::TPriceSetForm(QWidget *parent) : MasterWindow(priceSetRules(), parent)
{
    RzDBButtonEdit1 = new DBButtonEdit(TabSheet1);
    RzDBButtonEdit1->bind(ADOQuery1, QStringLiteral("GoodsNo"));
    DBEdit1 = lookedUpEdit(QStringLiteral("GoodsNo"),
                           QStringLiteral("select good_name from good_master where good_no = ?"));
    DBEdit7 = boundEdit(QStringLiteral("OperateTime"));
    DBEdit7->setEnabled(false);
    DBEdit8 = boundEdit(QStringLiteral("Operator"));
    DBEdit8->setEnabled(false);
    ValueListEditor1 = new QTableWidget(0, 2, TabSheet1);
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("会员类别"), QStringLiteral("定价")});
    ValueListEditor1->setColumnWidth(0, 151);
    ValueListEditor1->setColumnWidth(1, 371);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setSelectionMode(QAbstractItemView::SingleSelection);
    // This would open both columns for editing; addListRow locks the class names through their
    // item flags.
    ValueListEditor1->setEditTriggers(QAbstractItemView::AllEditTriggers);

    addField(QStringLiteral("商品编号"), RzDBButtonEdit1);
    addField(QStringLiteral("商品名称"), DBEdit1);
    addField(QStringLiteral("操作时间"), DBEdit7);
    addField(QStringLiteral("操作人"), DBEdit8);
    // Taken after the fields are added, so the table gets the next free row across four columns.
    // It alone stretches; the rows above keep their height when the window grows.
    const int row = entryLayout()->rowCount();
    entryLayout()->addWidget(ValueListEditor1, row, 0, 1, 4);
    entryLayout()->setRowStretch(row, 1);
    for (int r = 0; r < row; ++r)
        entryLayout()->setRowStretch(r, 0);
    checkKeyOnExit(RzDBButtonEdit1);

    ComboBox1 = new QComboBox;
    ComboBox1->setEditable(true);
    // Text typed as a filter is used for the query but not added to the choices.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    replaceFilterEdit(Edit3, ComboBox1);
    dxDBGrid1->setGroupField(QStringLiteral("CustomerClass"), Qt::DescendingOrder);
    resize(720, 520);

    connect(RzDBButtonEdit1, &DBButtonEdit::buttonClicked, this, &TPriceSetForm::RzDBButtonEdit1ButtonClick);
    // Comes last, when the widgets exist. From this constructor body virtual calls already reach
    // the overrides of this class, which they would not from the base constructor.
    FormCreate();
}


// The time is the server's, so the clock of the counter does not matter. writeRecord copies both
// values from the record into the rows it inserts.
void TPriceSetForm::setDefaults()
{
    ADOQuery1->setValue(QStringLiteral("OperateTime"), DataModule1->GetServerTime());
    ADOQuery1->setValue(QStringLiteral("Operator"), DataModule1->LoginNo);
}

QList<MasterWindow::Required> TPriceSetForm::requiredFields() const
{
    return {{RzDBButtonEdit1, QStringLiteral("商品编码不能为空！")}};
}

// Emptying the table and noting its goods belong together: recordAccepted trusts m_listGoods to
// say whose prices are shown. Call this before adding rows for another goods.
void TPriceSetForm::clearList(const QString &goods)
{
    ValueListEditor1->setRowCount(0);
    m_listGoods = goods;
}

void TPriceSetForm::addListRow(const QString &memberClass, const QString &price)
{
    const int row = ValueListEditor1->rowCount();
    ValueListEditor1->insertRow(row);
    auto *key = new QTableWidgetItem(memberClass);
    // No ItemIsEditable: writeRecord stores the price under this text, so a changed name would
    // move it to another class.
    key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ValueListEditor1->setItem(row, 0, key);
    ValueListEditor1->setItem(row, 1, new QTableWidgetItem(price));
}

// Appends only; the caller clears the table first.
void TPriceSetForm::addStoredPrices(const QString &goods)
{
    Connection &db = DataModule1->db();
    Dataset stored(&db);
    // Class order by bytes, the same on both engines.
    stored.open(QStringLiteral(" Select CustomerClass, Price From PriceSet Where GoodsNo = ? Order By %1")
                    .arg(db.dialect().byteOrder(QStringLiteral("CustomerClass"))),
                {goods});
    for (stored.first(); !stored.eof(); stored.next())
        addListRow(stored.asString(QStringLiteral("CustomerClass")), priceText(stored.asMoney(QStringLiteral("Price"))));
}

// Rebuilds the table from the database, so prices typed but not yet saved are replaced. Stored
// prices come first, then the classes still without one.
void TPriceSetForm::RzDBButtonEdit1Exit()
{
    const QString goods = RzDBButtonEdit1->text();
    Connection &db = DataModule1->db();
    const QVariant listPrice = db.scalar(QStringLiteral(" Select good_costPrice From good_master Where good_no = ?"), {goods});
    // For an unknown goods the table and m_listGoods stay as they were, so recordAccepted goes on
    // refusing the save while the field differs from them.
    if (!listPrice.isValid()) {
        Dialogs::showMessage(QStringLiteral("不存在该商品。"));
        // Back to the goods once the focus change under way has finished.
        QTimer::singleShot(0, RzDBButtonEdit1, [field = RzDBButtonEdit1] { field->setFocus(); });
        return;
    }
    // The price offered for new classes is good_costPrice from the goods master.
    const QString defaultPrice = priceText(Money::fromVariant(listPrice));
    clearList(goods);
    addStoredPrices(goods);
    // Every class some customer is in, but the ordinary one, empty names and
    // names holding a blank, which are no member classes.
    Dataset missing(&db);
    // The test for null inside the subquery is needed: NOT IN is never true against a list holding
    // a null, so a single price row without a class would hide all the missing classes. Grouping
    // gives one row per class, however many customers are in it.
    missing.open(QStringLiteral(" Select cust_club_name From customer_master"
                                " Where cust_club_name not like '% %' And cust_club_name is not null"
                                " And cust_club_name <> '' And cust_club_name <> '普通'"
                                " And cust_club_name Not in (Select CustomerClass From PriceSet"
                                " Where GoodsNo = ? And CustomerClass is not null)"
                                " Group By cust_club_name Order By %1")
                     .arg(db.dialect().byteOrder(QStringLiteral("cust_club_name"))),
                 {goods});
    for (missing.first(); !missing.eof(); missing.next())
        addListRow(missing.asString(QStringLiteral("cust_club_name")), defaultPrice);
}

void TPriceSetForm::RzDBButtonEdit1ButtonClick()
{
    pickInto(TGoodsSelectForm::instance(), QStringLiteral("GoodsNo"));
}

void TPriceSetForm::ADOQuery1AfterScroll()
{
    // For a new record the table is built on leaving the goods field instead, and is left alone
    // here.
    if (ADOQuery1->isEmpty() || ADOQuery1->state() == Dataset::State::Insert)
        return;
    const QString goods = ADOQuery1->asString(QStringLiteral("GoodsNo"));
    clearList(goods);
    // Classes without a price are not offered here; leaving the goods field adds them.
    addStoredPrices(goods);
}

bool TPriceSetForm::recordAccepted()
{
    // The list must be the one of the goods being saved: a goods number
    // changed without leaving the field gets its own list first, to be
    // looked at before the next save stores it.
    if (RzDBButtonEdit1->text() != m_listGoods) {
        RzDBButtonEdit1Exit();
        return false;
    }
    // Runs from the bottom, so with several bad prices the cursor lands on the lowest one. The
    // text is trimmed just as writeRecord trims it, so what passes here is what gets parsed there.
    for (int row = ValueListEditor1->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem *price = ValueListEditor1->item(row, 1);
        Money value;
        if (!price || !Money::tryParse(price->text().trimmed(), &value)) {
            ValueListEditor1->setCurrentCell(row, 1);
            ValueListEditor1->setFocus();
            return false;
        }
    }
    return true;
}

void TPriceSetForm::writeRecord()
{
    Connection &db = DataModule1->db();
    const QString goods = ADOQuery1->asString(QStringLiteral("GoodsNo"));
    // State and class are read before the cancel below, which gives up the record they come from.
    const bool loaded = ADOQuery1->state() == Dataset::State::Edit;
    const QString loadedClass = ADOQuery1->asString(QStringLiteral("CustomerClass"));
    Transaction tx(db);
    // Clears the goods completely, so a stored class that is not in the table loses its price. The
    // inserts share the transaction: if one throws, the commit is not reached.
    db.exec(QStringLiteral("delete from PriceSet where GoodsNo = ?"), {goods});
    for (int row = ValueListEditor1->rowCount() - 1; row >= 0; --row) {
        // SeqNo is left to the database, so a save gives the rows new numbers.
        db.exec(QStringLiteral("Insert Into PriceSet(GoodsNo, CustomerClass, Price, OperateTime, Operator)"
                               " Values (?, ?, ?, ?, ?)"),
                {goods, ValueListEditor1->item(row, 0)->text(),
                 QVariant::fromValue(Money::parse(ValueListEditor1->item(row, 1)->text().trimmed())),
                 ADOQuery1->value(QStringLiteral("OperateTime")), ADOQuery1->value(QStringLiteral("Operator"))});
    }
    tx.commit();
    // The entry record is never posted: the rows above are the save. A loaded
    // row was replaced by its class's new row, which is shown in its place so
    // that a delete removes what is stored.
    ADOQuery1->cancel();
    // Looked up by goods and class, because the old SeqNo went with the delete. After a new entry
    // nothing is reopened.
    if (loaded)
        ADOQuery1->open(QStringLiteral(" select *            from PriceSet where GoodsNo = ? and CustomerClass = ?"),
                        {goods, loadedClass});
}

QString TPriceSetForm::saveFailureMessage(const QString &error) const
{
    return QStringLiteral("错误：") + error + QStringLiteral("\n 保存失败。");
}

QString TPriceSetForm::deleteFailureMessage(const QString &error) const
{
    return QStringLiteral("错误：") + error + QStringLiteral(" \n数据库出错，删除失败！");
}

// Goods number and class are matched as parts of the text. The class comes from the combo box that
// took the place of Edit3.
void TPriceSetForm::addQueryConditions(QString &sql, QVariantList &params)
{
    addContains(sql, params, QStringLiteral("p.GoodsNo"), Edit2->text());
    addContains(sql, params, QStringLiteral("p.CustomerClass"), ComboBox1->currentText());
}
