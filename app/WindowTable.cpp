/*
 * Fills the shared window dispatch with an entry for each menu key and gives the main window two
 * hooks of its own. main calls registerProgramWindows before the data module and the main window
 * exist, so that step only records what a key stands for. connectMainWindow comes later, when
 * there is a main window to receive the hooks. Both functions refer to the forms through variables
 * declared in the forms' own headers, and those variables are the state they share with the rest
 * of the program.
 */
#include "WindowTable.h"

#include "core/Authority.h"
#include "core/ChgPwd.h"
#include "core/DataModule.h"
#include "core/MainForm.h"
#include "core/SystemSet.h"
#include "core/UpForm.h"
#include "core/WindowDispatch.h"
#include "counter/ReturnForm.h"
#include "counter/SearchForm.h"
#include "counter/SendForm.h"
#include "counter/OutStockFront.h"
#include "counter/OutStockFrontGet.h"
#include "counter/POSFront.h"
#include "masterdata/AccountItem.h"
#include "masterdata/CustomerMaster.h"
#include "masterdata/EmployeeMaster.h"
#include "masterdata/GoodMaster.h"
#include "masterdata/SupplyMaster.h"
#include "membership/BirthdayRemind.h"
#include "membership/CardManage.h"
#include "membership/CardPublish.h"
#include "membership/Formula.h"
#include "membership/PayScore.h"
#include "membership/PriceSet.h"
#include "membership/ResetForm.h"
#include "membership/ScoreCard.h"
#include "membership/StaticScore.h"
#include "orders/Checksign.h"
#include "orders/OrderCheck.h"
#include "orders/OrderForm.h"
#include "orders/OrderSteps.h"
#include "orders/OrderYSCheck.h"
#include "orders/Sign.h"
#include "orders/Signmoney.h"
#include "photojobs/CPKJ.h"
#include "photojobs/CPQJ.h"
#include "photojobs/Bad.h"
#include "photojobs/CPYW.h"
#include "photojobs/GetHandle.h"
#include "photojobs/HandleCheck.h"
#include "photojobs/HandleRemind.h"
#include "photojobs/PhotoNum.h"
#include "photojobs/WorkShop.h"
#include "stock/DistributeStock.h"
#include "stock/GoodsStock.h"
#include "stock/InStock.h"
#include "stock/StockStatic.h"
#include "photojobs/OutStockFrontCheck.h"
#include "photojobs/OutStockFrontPrepaid.h"
#include "reports/CustomerAnylysis.h"
#include "reports/CustomerHistory.h"
#include "reports/DayReport.h"
#include "reports/GroupStatic.h"
#include "reports/MonthReport.h"
#include "reports/Static.h"

// One line per menu key. A key whose window is not part of the program yet is
// pending: its menu item opens nothing until its window takes the line.
void registerProgramWindows()
{
    // A reference to the shared dispatch, not a copy: the entries added here have to be there
    // after this function returns.
    WindowDispatch &d = WindowDispatch::instance();
    // The key is plain text that the compiler cannot check. A misspelt key still builds, but its
    // entry is then stored under a name that the menu does not ask for.
    d.addWindow(QStringLiteral("SCORECARD"), windowOf(ScoreCardForm));
    d.addWindow(QStringLiteral("FORMULA"), windowOf(FormulaForm));
    d.addWindow(QStringLiteral("CARDPUBLISH"), windowOf(CardPublishForm));
    d.addWindow(QStringLiteral("PAYSCORE"), windowOf(PayScoreForm));
    d.addWindow(QStringLiteral("STATICSCORE"), windowOf(StaticScoreForm));
    d.addWindow(QStringLiteral("EMPLOYEE"), windowOf(EmployeeMaster_FM));
    d.addWindow(QStringLiteral("CUSTOMER"), windowOf(CustomerMaster_FM));
    d.addWindow(QStringLiteral("SUPPLY"), windowOf(SupplyMaster_FM));
    d.addWindow(QStringLiteral("GOODS"), windowOf(GoodMaster_FM));
    d.addWindow(QStringLiteral("ACCOUNTITEM"), windowOf(AccountItemForm));
    d.addWindow(QStringLiteral("PRICESET"), windowOf(PriceSetForm));
    d.addWindow(QStringLiteral("POSFRONT"), windowOf(POSFrontForm));
    d.addWindow(QStringLiteral("NORMAL"), windowOf(OutStockFront_FM));
    d.addWindow(QStringLiteral("ORDERPRICE"), windowOf(OutStockFrontPrepaid_FM));
    d.addWindow(QStringLiteral("ORDERPRICECHECK"), windowOf(OutStockFrontCheck_FM));
    d.addWindow(QStringLiteral("GETHANDLE"), windowOf(GetHandleForm));
    d.addWindow(QStringLiteral("HANDLECHECK"), windowOf(HandleCheckForm));
    // Keys and form names do not always match: WASH opens CPYWForm and WASHCHECK opens CPQJForm,
    // while CPKJ opens the form of the same name. Search by the key when tracing a menu item to
    // its window.
    d.addWindow(QStringLiteral("WASH"), windowOf(CPYWForm));
    d.addWindow(QStringLiteral("CPKJ"), windowOf(CPKJForm));
    d.addWindow(QStringLiteral("WASHCHECK"), windowOf(CPQJForm));
    d.addWindow(QStringLiteral("SIGNMONEY"), windowOf(SignMoneyForm));
    d.addWindow(QStringLiteral("SIGN"), windowOf(SIGNForm));
    d.addWindow(QStringLiteral("CHECKSIGN"), windowOf(CheckSignForm));
    d.addWindow(QStringLiteral("WORKSHOP"), windowOf(WorkShopForm));
    d.addWindow(QStringLiteral("BAD"), windowOf(BadForm));
    d.addWindow(QStringLiteral("GET"), windowOf(OutStockFrontGet_FM));
    d.addWindow(QStringLiteral("GETSEND"), windowOf(OutStockFrontGetSendForm));
    d.addWindow(QStringLiteral("SEND"), windowOf(SendForm));
    d.addWindow(QStringLiteral("RETURN"), windowOf(ReturnForm));
    d.addWindow(QStringLiteral("INSTOCK"), windowOf(InStock_FM));
    d.addWindow(QStringLiteral("DISTRIBUTESTOCK"), windowOf(DistributeStockForm));
    d.addWindow(QStringLiteral("GOODSSTOCK"), windowOf(GoodsStockForm));
    // The next three forms are also the ones that refreshStepWindows goes through in
    // connectMainWindow, where they are listed separately. A further desk of this kind needs a
    // line in both places.
    d.addWindow(QStringLiteral("ORDERTS"), windowOf(OrderTSForm));
    d.addWindow(QStringLiteral("ORDERXP"), windowOf(OrderXPForm));
    d.addWindow(QStringLiteral("ORDERKP"), windowOf(OrderKPForm));
    // ORDER and ORDERYS name the same OrderForm variable, so the key alone decides the bill type
    // through the function passed along: ORDER sets 正常 and ORDERYS sets 预收. Leaving it out of one
    // entry would let that key open the form without choosing a type.
    d.addWindow(QStringLiteral("ORDER"),
                windowOf<TOrderForm>(OrderForm, [](TOrderForm &w) { w.setBillType(QStringLiteral("正常")); }));
    d.addWindow(QStringLiteral("ORDERYS"),
                windowOf<TOrderForm>(OrderForm, [](TOrderForm &w) { w.setBillType(QStringLiteral("预收")); }));
    d.addWindow(QStringLiteral("ORDERCHECK"), windowOf(OrderCheckForm));
    d.addWindow(QStringLiteral("ORDERYSCHECK"), windowOf(OrderYSCheckForm));
    d.addWindow(QStringLiteral("SEARCH"), windowOf(SearchForm));
    d.addWindow(QStringLiteral("HANDLEREMIND"), windowOf(HandleRemindForm));
    d.addWindow(QStringLiteral("PHOTONUM"), windowOf(PhotoNumForm));
    d.addWindow(QStringLiteral("GROUPSTATIC"), windowOf(GroupStaticForm));
    d.addWindow(QStringLiteral("DAYREPORT"), windowOf(DayReportForm));
    d.addWindow(QStringLiteral("MONTHREPORT"), windowOf(MonthReportForm));
    d.addWindow(QStringLiteral("STOCKSTATIC"), windowOf(StockStaticForm));
    d.addWindow(QStringLiteral("CUSTOMERANYLYSIS"), windowOf(CustomerAnylysisForm));
    d.addWindow(QStringLiteral("CUSTOMERHISTORY"), windowOf(CustomerHistoryForm));
    d.addWindow(QStringLiteral("STATIC"), windowOf(StaticForm));
    d.addWindow(QStringLiteral("RESET"), windowOf(ResetForm));
    // The one entry that runs a function and opens no window. The lambda reads DataModule1 when it
    // is run and not when it is registered, which matters because main builds the data module only
    // after this table is filled.
    d.addAction(QStringLiteral("BFSJK"), [] { DataModule1->BackupDatabase(); });
    d.addWindow(QStringLiteral("QXSZ"), windowOf(AuthorityForm));
    d.addWindow(QStringLiteral("CODESET"), windowOf(chgpwd_fm));
    d.addWindow(QStringLiteral("SYSSET"), windowOf(SystemSetForm));
    d.addWindow(QStringLiteral("UP"), windowOf(UpForm));
    d.addWindow(QStringLiteral("CARDMANAGE"), windowOf(CardManageForm));
}

// main calls this before it shows the window: the login happens at the first showing, and the
// birthday list that may follow it needs its hook by then.
void connectMainWindow(TMAIN_FM &main)
{
    main.birthdayList = windowOf(BirthdayRemindForm);
    // The lambda captures nothing and reads the three form variables at each call, so a desk
    // created after this assignment is still found. The casts give the list one common pointer
    // type and keep a null pointer null, and the test then skips a desk that has not been created.
    main.refreshStepWindows = [] {
        // The desks created this run, in the order an order passes them.
        for (TOrderStepForm *desk : {static_cast<TOrderStepForm *>(OrderXPForm), static_cast<TOrderStepForm *>(OrderTSForm),
                                     static_cast<TOrderStepForm *>(OrderKPForm)})
            if (desk)
                desk->timerQuery();
    };
}
