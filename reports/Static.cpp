/*
 * Lists the bills of a period, copies or moves them to another database file, and merges such data
 * back in. The window picks the dates, files and customers; the DataProcessing functions build the
 * list queries and change the live database, each change inside one transaction. Moving out is
 * done in two steps, first PeriodExport::write and then removeMoved with the same dates and
 * customers, so that bills are deleted only after their copy was written. Import is driven by the
 * Contact table, which names the tables to merge and the key column of each.
 */
#include "Static.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ReportControls.h"
#include "core/BillBooking.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "core/PeriodExport.h"
#include "platform/db/Backup.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridExport.h"

TStaticForm *StaticForm = nullptr;

namespace {
// In the file dialog's own form, "name (patterns)" joined by ";;", so that
// the dialog lists the files the pattern names.
const QString gridFilter = QStringLiteral("Execel(*.xls);;HTML(*.html *.htm)");
const QString copyFilter = QStringLiteral("MDB(*.mdb)");
const QString sourceFilter = QStringLiteral("MDB (*.mdb)");

// Builds the condition the two list queries share and appends its values to params in the order of
// the question marks: start, end, then the kinds. A caller that adds placeholders of its own must
// keep to that order.
QString periodBills(QVariantList &params, const QDate &first, const QDate &last, const QStringList &kinds)
{
    // The last day counts in full: the end is midnight of the day after it, compared with "<".
    // From the 1st to the 2nd, a bill at 23:59:59 on the 2nd is in and one at 00:00:00 on the 3rd
    // is out.
    params << first.startOfDay() << last.addDays(1).startOfDay();
    QStringList marks;
    for (const QString &k : kinds) {
        params << k;
        marks << QStringLiteral("?");
    }
    // Three kinds give "?,?,?". The alias is put directly in front of liveFilter(), so that text
    // has to begin with a bare column name.
    return QStringLiteral("OSK.out_s_time >= ? and OSK.out_s_time < ? and OSK.out_s_type in (%1) and OSK.%2")
        .arg(marks.join(QLatin1Char(',')), OutStockSql::liveFilter());
}
}

// Gives one row per line of a bill, with the bill's own columns repeated on each. The left joins
// keep bills without lines and lines whose customer, employee or goods record is gone.
SqlQuery DataProcessing::consumptionLines(const QDate &first, const QDate &last)
{
    QVariantList params;
    const QString where = periodBills(params, first, last,
                                      {QStringLiteral("正常"), QStringLiteral("冲片"), QStringLiteral("冲片取件"),
                                       QStringLiteral("取件"), QStringLiteral("赠送")});
    // The line's amount is named xj because OSK.* already brings the bill's out_s_amount. Sums
    // over this list should use line columns such as xj: a bill's amount would count three times
    // for a bill of three lines.
    return {QStringLiteral("select OSK.*, OSI.out_s_num, OSI.out_s_price, OSI.out_s_discount, OSI.out_s_amount as xj, "
                           "OSI.Score, OSI.out_s_good_no, C.cust_name as CustomerName, C.cust_club_name, "
                           "E.empl_name as EmployeeName, G.good_brand as GoodsBrand, G.good_type as good_Type, "
                           "G.good_special as GoodsSpecial from out_stock OSK "
                           "left join out_stock_item OSI on OSI.out_s_no = OSK.out_s_no "
                           "left join customer_master C on C.cust_no = OSK.out_s_cust_no "
                           "left join employee_master E on E.empl_no = OSK.out_s_handle_No "
                           "left join good_master G on G.good_no = OSI.out_s_good_no "
                           "where %1 order by OSK.out_s_time, OSK.out_s_no, %2")
                .arg(where, OutStockSql::lineOrder(QStringLiteral("OSI."))),
            params};
}

// Gives one row per bill, since the goods lines are not joined, so the bill's own money columns
// can be summed. The kinds differ from the consumption list: 收款, 预收 and 优惠 are added and 赠送 is
// left out.
SqlQuery DataProcessing::collections(const QDate &first, const QDate &last)
{
    QVariantList params;
    const QString where = periodBills(params, first, last,
                                      {QStringLiteral("正常"), QStringLiteral("冲片"), QStringLiteral("冲片取件"),
                                       QStringLiteral("取件"), QStringLiteral("收款"), QStringLiteral("预收"),
                                       QStringLiteral("优惠")});
    return {QStringLiteral("select OSK.*, %2 as BillOwed, C.cust_name as CustomerName, C.cust_club_name, "
                           "E.empl_name as EmployeeName from out_stock OSK left join customer_master C on C.cust_no = OSK.out_s_cust_no "
                           "left join employee_master E on E.empl_no = OSK.out_s_handle_No "
                           "where %1 order by OSK.out_s_time, OSK.out_s_no")
                .arg(where, OutStockSql::owedExpression(QStringLiteral("OSK."))),
            params};
}

void DataProcessing::removeMoved(Connection &live, const QDate &first, const QDate &last, const QStringList &customers)
{
    // The same selection serves the booking query and both deletes, so the three steps work on one
    // definition of the bills to remove.
    const PeriodExport::Kept moved = PeriodExport::kept(first, last, customers);
    Transaction transaction(live);
    // A live bill that leaves takes back what it booked, with its record: the
    // counters and totals stay what the bills still here count for, and its
    // number, drawn again, saves as new. A void already took its own back.
    // The latest first, as voids would go: a credit slip's settlement gives
    // its goods back to the open quantity before the slip takes them off,
    // whatever their numbers. A slip that leaves while its settlement stays
    // is refused, as its void would be.
    QStringList booked;
    {
        // The numbers are collected in full before the first unbook() call, so the bookings do not
        // change under an open query. Settlements sort as 0 and so come ahead of the other
        // bookings, whatever their time; within each group the latest comes first.
        QSqlQuery q(live.database());
        live.run(q,
                 QStringLiteral("select b.out_s_no from out_stock_booking b join out_stock o on o.out_s_no = b.out_s_no "
                                "where b.BookNo = 0 and b.out_s_no in (%1) order by case when b.Profile = ? then 0 "
                                "else 1 end, o.out_s_time desc, b.out_s_no desc")
                     .arg(moved.select),
                 moved.params + QVariantList{BillBooking::profileName(BookingProfile::SlipSettlement)});
        // moved.params stands ahead of the profile name because the "in" clause comes before the
        // "order by" in the text.
        while (q.next())
            booked << q.value(0).toString();
    }
    try {
        for (const QString &no : booked)
            BillBooking::unbook(live, no);
    } catch (const BillBooking::SlipSettled &e) {
        // Every settlement that leaves was taken back first: the one that
        // settled the slip's goods stays.
        throw BillBooking::Refused(QStringLiteral("签单 %1 的商品 %2 已经结帐，其签单结帐单据不在移出的单据之中，不能移出！\n"
                                                  "请选择包括该结帐单据的时段，把它们一并移出。")
                                       .arg(e.slip, e.good));
    }
    // The lines go before their bills, as the selection is evaluated again for each delete: a
    // selection that reads the bill table would find nothing once the bills were gone.
    live.exec(QStringLiteral("delete from Out_Stock_item where Out_s_no in (%1)").arg(moved.select), moved.params);
    live.exec(QStringLiteral("delete from Out_Stock where Out_s_no in (%1)").arg(moved.select), moved.params);
    transaction.commit();
}

namespace {
// The declared column of that name, as the schema spells it; empty when none.
QString declaredColumn(const TableDef &table, const QString &name)
{
    for (const ColumnDef &c : table.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c.name;
    return {};
}
}

// Replaces data key by key: for each key value in the source, the live rows with that key are
// deleted and the source's rows inserted. If bill A has 5 lines here and 3 in the source, 3
// remain. Keys the source does not have are left alone. One transaction covers the tables
// together, so an error in a later table also keeps the earlier ones from being committed.
void DataProcessing::import(Connection &live, const QString &sourceFile)
{
    // Checked before a connection is opened; a folder of that name is turned down as well.
    if (!QFileInfo(sourceFile).isFile())
        throw DbError(QStringLiteral("%1 does not exist").arg(sourceFile));
    ConnectionParams params;
    params.file = sourceFile;
    Connection source(params);
    Transaction transaction(live);
    Dataset contact(&live);
    // Contact is read from the live database, not from the source file, so the receiving side
    // decides what is merged. An empty Contact merges nothing.
    contact.open(QStringLiteral("select TableName, DeleteIndex from Contact"));
    for (contact.first(); !contact.eof(); contact.next()) {
        // Names from the data become SQL only as our own declared names.
        const TableDef *table = Schema::instance().table(contact.asString(QStringLiteral("TableName")));
        // An unknown table gives an empty key, and the test below checks the key first, so
        // table->name is never read through a null pointer. One entry that cannot be merged stops
        // the whole import.
        const QString key = table ? declaredColumn(*table, contact.asString(QStringLiteral("DeleteIndex"))) : QString();
        if (key.isEmpty() || !source.hasTable(table->name))
            throw DbError(QStringLiteral("%1.%2 cannot be merged")
                              .arg(contact.asString(QStringLiteral("TableName")),
                                   contact.asString(QStringLiteral("DeleteIndex"))));
        // Takes the columns both sides know: a source column the schema does not declare is
        // dropped, and a declared one missing from the source is not named in the insert.
        QStringList columns;
        for (const QString &c : source.columnNames(table->name)) {
            const QString declared = declaredColumn(*table, c);
            if (!declared.isEmpty())
                columns << declared;
        }
        // Names are quoted by the dialect of the connection they are used on, since the two
        // databases may quote differently.
        const QString liveTable = live.dialect().quoteIdentifier(table->name);
        const QString liveKey = live.dialect().quoteIdentifier(key);
        const QString sourceTable = source.dialect().quoteIdentifier(table->name);
        const QString sourceKey = source.dialect().quoteIdentifier(key);
        Dataset keys(&source);
        // Rows without a key are left out, as "= ?" could not match them in the delete or the
        // select. "distinct" matters too: a repeated key would only delete and insert the same
        // rows again.
        keys.open(QStringLiteral("select distinct %1 from %2 where %1 is not null").arg(sourceKey, sourceTable));
        for (keys.first(); !keys.eof(); keys.next()) {
            const QVariant value = keys.value(key);
            // The delete takes in the live rows with this key, however many there are, and must
            // come before the inserts, or it would remove the rows just copied.
            live.exec(QStringLiteral("delete from %1 where %2 = ?").arg(liveTable, liveKey), {value});
            Dataset rows(&source);
            rows.open(QStringLiteral("select * from %1 where %2 = ?").arg(sourceTable, sourceKey), {value});
            for (rows.first(); !rows.eof(); rows.next()) {
                QStringList names, marks;
                QVariantList values;
                for (const QString &c : columns) {
                    // Null values are left out of the insert, so those columns take the live
                    // table's default. The key is not null by the query above, so the lists do not
                    // end up empty.
                    if (rows.isNull(c))
                        continue;
                    names << live.dialect().quoteIdentifier(c);
                    marks << QStringLiteral("?");
                    values << Schema::instance().stored(table->name, c, rows.value(c));
                }
                live.exec(QStringLiteral("insert into %1(%2) values (%3)")
                              .arg(liveTable, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          values);
            }
        }
    }
    // Reached only when the entries of Contact have been merged without an exception.
    transaction.commit();
}

TStaticForm::TStaticForm(QWidget *parent) : ListForm(true, parent)
{
    setWindowTitle(QStringLiteral("数据处理"));
    ADOQuery1 = listQuery();
    dxDBGrid1 = listGrid();
    ADOQuery2 = detailQuery();
    dxDBGrid2 = detailGrid();
    DateTimePicker1 = ReportControls::datePicker();
    DateTimePicker2 = ReportControls::datePicker();
    addFilter(0, 0, QStringLiteral("业务时间"), DateTimePicker1);
    addFilter(0, 2, QStringLiteral("==>>>"), DateTimePicker2);
    packFilters();
    SpeedButton6 = addToolButton(QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    SpeedButton1 = addToolButton(QStringLiteral("另存为"), QStyle::SP_DialogSaveButton);
    SpeedButton2 = addToolButton(QStringLiteral("数据备份"), QStyle::SP_DriveHDIcon);
    SpeedButton3 = addToolButton(QStringLiteral("移出数据"), QStyle::SP_ArrowRight);
    SpeedButton7 = addToolButton(QStringLiteral("导出数据"), QStyle::SP_ArrowForward);
    SpeedButton4 = addToolButton(QStringLiteral("导入数据"), QStyle::SP_ArrowBack);
    SpeedButton5 = addToolButton(QStringLiteral("设定当前数据库"), QStyle::SP_DirOpenIcon);
    // Maintenance the shop reaches only through its service staff.
    for (QToolButton *hidden : {SpeedButton3, SpeedButton7, SpeedButton4, SpeedButton5})
        hidden->setVisible(false);

    PageControl1 = new QTabWidget(this);
    // gridPage() moves each grid out of the list form's own area into a tab page. That area is
    // then hidden and the tab control takes its place in the layout.
    TabSheet1 = ReportControls::gridPage(dxDBGrid1);
    TabSheet2 = ReportControls::gridPage(dxDBGrid2);
    PageControl1->addTab(TabSheet1, QStringLiteral("消费单据"));
    PageControl1->addTab(TabSheet2, QStringLiteral("收款单据"));
    listArea()->hide();
    layout()->addWidget(PageControl1);

    // The sums are on the line's quantity and on xj, both line columns; the bill's columns repeat
    // on each of its lines and carry no sum.
    setColumns(dxDBGrid1, {{"out_s_no", "单号", 150},           {"out_s_cust_no", "客户卡号", 90},
                           {"CustomerName", "客户姓名", 90},     {"cust_club_name", "会员级别", 80},
                           {"good_Type", "商品类型", 80},        {"GoodsBrand", "分组类别", 80},
                           {"out_s_good_no", "服务编码", 80},    {"GoodsSpecial", "规格", 80},
                           {"out_s_num", "数量", 70, "0.####", Summary::Sum},
                           {"out_s_price", "售价", 70, "0.00"},   {"xj", "小计", 80, "0.00", Summary::Sum},
                           {"out_s_prepaid_no", "预收单号/冲片单号", 140}, {"out_s_handle_no", "业务员", 70},
                           {"EmployeeName", "业务员姓名", 80},   {"out_s_KP_No", "扩片员", 70},
                           {"out_s_XP_No", "修片员", 70},        {"out_s_empl_no", "操作员编号", 80},
                           {"out_s_time", "业务时间", 140, "yyyy-MM-dd HH:mm:ss"},
                           {"out_s_type", "单据类型", 70},        {"Position", "站点", 70}});
    // Cells show up to four decimals and the total up to three. The format is written straight
    // into the column, so columnsChanged() is called after it.
    dxDBGrid1->column(QStringLiteral("out_s_num"))->footerFormat = QStringLiteral("0.###");
    dxDBGrid1->columnsChanged();
    // The selected rows name the customers whose bills are moved out by SpeedButton3Click().
    dxDBGrid1->setMultiSelect(true);
    setColumns(dxDBGrid2, {{"out_s_no", "单号", 150},           {"out_s_cust_no", "客户卡号", 90},
                           {"CustomerName", "客户姓名", 90},     {"cust_club_name", "会员级别", 80},
                           {"out_s_prepaid_no", "预收单号/冲片单号", 140}, {"out_s_empl_no", "业务员编号", 80},
                           {"EmployeeName", "业务员姓名", 80},
                           {"out_s_paid", "预收金额", 90, "0.00", Summary::Sum},
                           {"out_s_thispaid", "本单收款", 90, "0.00", Summary::Sum},
                           {"BillOwed", "本单欠收", 90, "0.00", Summary::Sum},
                           {"out_s_time", "业务时间", 140, "yyyy-MM-dd HH:mm:ss"},
                           {"out_s_type", "单据类型", 70},        {"Position", "站点", 70}});
    // The query delivers the bills by time; here the grid is set to order them by customer.
    dxDBGrid2->sortBy(QStringLiteral("out_s_cust_no"));
    for (DataGrid *g : {dxDBGrid1, dxDBGrid2}) {
        g->setGroupPanelVisible(true);
        g->setFooterVisible(true);
    }
    resize(1000, 620);
    setWindowState(Qt::WindowMaximized);

    connect(SpeedButton6, &QToolButton::clicked, this, &TStaticForm::SpeedButton6Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TStaticForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TStaticForm::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TStaticForm::SpeedButton3Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TStaticForm::SpeedButton7Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TStaticForm::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TStaticForm::SpeedButton5Click);
    FormCreate();
}

void TStaticForm::FormCreate()
{
    // The range starts as today and tomorrow. As the last day counts in full, it reaches to the
    // end of tomorrow. It is set once, at creation, and does not follow the clock afterwards.
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today.addDays(1));
}

bool TStaticForm::consumptionPage() const
{
    // Anything but the first tab counts as the collections page, so a third tab would need its own
    // case in the refresh and the export.
    return PageControl1->currentWidget() == TabSheet1;
}

void TStaticForm::SpeedButton6Click()
{
    // Refreshes the visible tab alone; the other keeps the rows of its last refresh, even if the
    // dates have changed since.
    const QDate first = DateTimePicker1->date(), last = DateTimePicker2->date();
    if (consumptionPage()) {
        const SqlQuery q = DataProcessing::consumptionLines(first, last);
        openList(q.sql, q.params);
    } else {
        const SqlQuery q = DataProcessing::collections(first, last);
        openDetail(q.sql, q.params);
    }
}

void TStaticForm::SpeedButton1Click()
{
    // Receives the filter entry chosen in the dialog. The test below looks for "HTML" at its
    // start, so it depends on the wording of gridFilter; any other entry, or none, goes to
    // toXlsx().
    QString filter;
    const QString name = Dialogs::getSaveFileName(this, QString(), gridFilter, &filter);
    if (name.isEmpty())
        return;
    // Exports the grid of the visible tab from the rows it already holds, without a new query.
    const DataGrid &grid = consumptionPage() ? *dxDBGrid1 : *dxDBGrid2;
    try {
        // The name stays exactly as chosen.
        if (filter.startsWith(QLatin1String("HTML")))
            GridExport::toHtml(grid, name);
        else
            GridExport::toXlsx(grid, name);
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

void TStaticForm::SpeedButton2Click()
{
    // An empty name means that the dialog was cancelled, and the handler ends without a message.
    // The other file buttons treat it the same way.
    const QString name = Dialogs::getSaveFileName(this, QStringLiteral(" 备份数据库... "), copyFilter);
    if (name.isEmpty())
        return;
    // A real backup of the database in use; success only after a complete one.
    if (DatabaseBackup::write(DataModule1->db(), name + QStringLiteral(".mdb")))
        Dialogs::showMessage(QStringLiteral("备份数据库成功！"));
    else
        Dialogs::showMessage(QStringLiteral("备份出错。"));
}

void TStaticForm::SpeedButton3Click()
{
    // The backup is an offer. Its outcome is not passed back, so the move goes on to ask for its
    // file whatever was answered or done there.
    if (Dialogs::messageBox(QStringLiteral("建议进行数据库备份，是否备份？"), QStringLiteral("警告"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
        == QMessageBox::Yes)
        SpeedButton2Click();
    const QString name = Dialogs::getSaveFileName(this, QStringLiteral(" 数据移出数据库... "), copyFilter);
    if (name.isEmpty())
        return;
    // Takes the customer number of each selected line, so a customer with three selected lines is
    // in the list three times. With nothing selected the list is empty.
    QStringList customers;
    for (int row : dxDBGrid1->selectedRows())
        customers << ADOQuery1->valueAt(row, ADOQuery1->fieldIndex(QStringLiteral("out_s_cust_no"))).toString();
    // Read once, so that the copy and the removal work on the same period.
    const QDate first = DateTimePicker1->date(), last = DateTimePicker2->date();
    // The live bills go only once their copy is complete.
    try {
        PeriodExport::write(DataModule1->db(), name + QStringLiteral(".mdb"), first, last, customers);
    } catch (const std::exception &) {
        Dialogs::showMessage(QStringLiteral("数据移出出错，请再试。"));
        // Leaves before removeMoved(), so a failed copy deletes nothing from the live database.
        return;
    }
    try {
        // If this fails, for instance because a slip's settlement would stay behind, nothing is
        // committed and the bills are still in the live database; the file written above stays as
        // well. The error text is shown in full because it tells the operator which period to
        // choose.
        DataProcessing::removeMoved(DataModule1->db(), first, last, customers);
    } catch (const std::exception &e) {
        Dialogs::showMessage(errorText(e));
        return;
    }
    Dialogs::showMessage(QStringLiteral("数据移出成功！"));
}

void TStaticForm::SpeedButton7Click()
{
    const QString name = Dialogs::getSaveFileName(this, QStringLiteral(" 数据导出数据库... "), copyFilter);
    if (name.isEmpty())
        return;
    try {
        // The same export as in moving out, but without a customer list and with no removal after
        // it: the live bills stay.
        PeriodExport::write(DataModule1->db(), name + QStringLiteral(".mdb"), DateTimePicker1->date(),
                            DateTimePicker2->date());
    } catch (const std::exception &) {
        Dialogs::showMessage(QStringLiteral("数据导出出错，请再试。"));
        return;
    }
    Dialogs::showMessage(QStringLiteral("数据导出成功！"));
}

void TStaticForm::SpeedButton4Click()
{
    const QString name = Dialogs::getOpenFileName(this, QStringLiteral("导入的源数据库..."), sourceFilter);
    if (name.isEmpty())
        return;
    // Becomes true only after import() has returned, that is, after its commit.
    bool merged = false;
    {
        // The inner block ends the wait cursor before the message box opens; otherwise the
        // operator would answer it under a busy pointer.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            DataProcessing::import(DataModule1->db(), name);
            merged = true;
        } catch (const std::exception &) {
        }
    }
    Dialogs::showMessage(merged ? QStringLiteral("导入成功！") : QStringLiteral("导入失败，请重试。"));
}

void TStaticForm::SpeedButton5Click()
{
    const QString name = Dialogs::getOpenFileName(this, QString(), sourceFilter);
    if (name.isEmpty())
        return;
    // The file is checked before the database in use is left: on any error
    // the program goes on with the former one.
    try {
        // A failure arrives as an exception, so the success message is reached only when the
        // switch has gone through.
        DataModule1->SwitchDatabase(name);
    } catch (const std::exception &e) {
        Dialogs::showMessage(errorText(e));
        return;
    }
    Dialogs::showMessage(QStringLiteral("设定数据库成功！"));
}
