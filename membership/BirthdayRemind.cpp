/*
 * Lists the customers whose birthday falls within a number of days from today. The constructor
 * only arranges the grid; the query runs in FormShow, which passes the server time and the
 * configured days to BirthdayList::open. That function compares month and day without the year and
 * opens the form's dataset with the result.
 */
#include "BirthdayRemind.h"

#include <QTabWidget>

#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

TBirthdayRemindForm *BirthdayRemindForm = nullptr;

namespace BirthdayList {
void open(Dataset &list, const QDateTime &now, int days)
{
    // Compared as "MM-dd" text, which both engines form alike from the stored date.
    Connection &db = *list.connection();
    // Characters 6 to 10 of "1985-03-07" give "03-07". Both parts have two digits, so text order
    // is calendar order.
    const QString monthDay = QStringLiteral("substr(%1, 6, 5)").arg(db.dialect().dateText(QStringLiteral("cust_birthday")));
    QString sql = QStringLiteral(" Select * From customer_master Where cust_birthday is not null ");
    QVariantList params;
    const QDate today = now.date();
    // A negative number of days counts as 0, which leaves today alone.
    const QDate last = today.addDays(qMax(days, 0));
    // A span of 365 days or more takes in every birthday, so no range is added and only the null
    // test remains.
    if (today.daysTo(last) < 365) {
        const QString from = today.toString(QStringLiteral("MM-dd"));
        QString to = last.toString(QStringLiteral("MM-dd"));
        // Without a 29 February this year, that birthday is kept on the 28th.
        if (to == QLatin1String("02-28") && !QDate::isLeapYear(last.year()))
            to = QStringLiteral("02-29");
        // A look-ahead past New Year's Eve goes on with next January.
        const bool wraps = last.year() != today.year();
        // From 2024-12-28 with 7 days the bounds are "12-28" and "01-04". No text is both at least
        // the first and at most the second, so "or" joins the two ends of the year.
        sql += QStringLiteral(" and (%1 >= ? %2 %1 <= ?) ").arg(monthDay, wraps ? QStringLiteral("or") : QStringLiteral("and"));
        params << from << to;
    }
    // Sorts by the whole date, birth year first, so the eldest customer leads.
    list.open(sql + QStringLiteral(" order by cust_birthday "), params);
}
}

TBirthdayRemindForm::TBirthdayRemindForm(QWidget *parent) : ListForm(false, parent)
{
    BirthdayRemindForm = this;
    setWindowTitle(QStringLiteral("生日提醒"));
    ADOQuery1 = listQuery();
    dxDBGrid1 = listGrid();
    toolBar()->hide();
    filterPanel()->hide();
    // The list on its one page.
    PageControl1 = listOnPage(QStringLiteral("生日提醒"));

    setColumns(dxDBGrid1, {{"cust_no", "客户编号", 90, nullptr, Summary::Count},
                           {"cust_name", "姓名", 80},
                           {"cust_id", "身份证号", 150},
                           {"cust_mender", "性别", 45},
                           {"cust_birthday", "生日", 90, "yyyy-MM-dd"},
                           {"cust_address", "地址", 160},
                           {"cust_phone", "电话", 100},
                           {"cust_mobile", "移动电话", 100},
                           {"cust_club_name", "类别", 70},
                           {"rate", "额度", 70, "0.00"},
                           {"card_state", "状态", 60},
                           {"cust_firm_no", "", 0},
                           {"cust_bank", "", 0},
                           {"cust_bank_no", "", 0},
                           {"cust_accounts_st", "", 0},
                           {"cust_accounts", "", 0},
                           {"card_no", "", 0},
                           {"card_type", "", 0}});
    for (const char *hidden :
         {"cust_firm_no", "cust_bank", "cust_bank_no", "cust_accounts_st", "cust_accounts", "card_no", "card_type"})
        dxDBGrid1->setColumnVisible(QString::fromLatin1(hidden), false);
    // The column exists only after setColumns(). Its footer format is written straight into it, so
    // columnsChanged() has to follow.
    dxDBGrid1->column(QStringLiteral("cust_no"))->footerFormat = QStringLiteral("0");
    dxDBGrid1->columnsChanged();
    dxDBGrid1->setGroupPanelVisible(true);
    dxDBGrid1->sortBy(QStringLiteral("cust_birthday"));
    resize(900, 460);
}

TBirthdayRemindForm::~TBirthdayRemindForm()
{
    // A form created later has taken over the pointer, which must then stay.
    if (BirthdayRemindForm == this)
        BirthdayRemindForm = nullptr;
}

void TBirthdayRemindForm::FormShow()
{
    try {
        BirthdayList::open(*ADOQuery1, DataModule1->GetServerTime(), DataModule1->BirthdayRemind);
    } catch (const std::exception &e) {
        // Closed before the message, so rows from an earlier showing don't remain behind it.
        ADOQuery1->close();
        showError(errorText(e));
    }
}
