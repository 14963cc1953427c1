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
#include "membership/ScoreCard.h"
#include "membership/StaticScore.h"
#include "photojobs/CPKJ.h"
#include "photojobs/CPQJ.h"
#include "photojobs/CPYW.h"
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
    WindowDispatch &d = WindowDispatch::instance();
    d.addWindow(QStringLiteral("SCORECARD"), windowOf(ScoreCardForm));
    d.addWindow(QStringLiteral("FORMULA"), windowOf(FormulaForm));
    d.addWindow(QStringLiteral("CARDPUBLISH"), windowOf(CardPublishForm));
    d.addWindow(QStringLiteral("PAYSCORE"), windowOf(PayScoreForm));
    d.addWindow(QStringLiteral("STATICSCORE"), windowOf(StaticScoreForm));
    d.addWindow(QStringLiteral("EMPLOYEE"), windowOf(EmployeeMaster_FM));
    d.addWindow(QStringLiteral("CUSTOMER"), windowOf(CustomerMaster_FM));
    d.addWindow(QStringLiteral("SUPPLY"), windowOf(SupplyMaster_FM));
    d.addWindow(QStringLiteral("GOODS"), windowOf(GoodMaster_FM));
    d.addPending(QStringLiteral("ACCOUNTITEM"));        // TAccountItemForm
    d.addWindow(QStringLiteral("PRICESET"), windowOf(PriceSetForm));
    d.addWindow(QStringLiteral("POSFRONT"), windowOf(POSFrontForm));
    d.addWindow(QStringLiteral("NORMAL"), windowOf(OutStockFront_FM));
    d.addPending(QStringLiteral("ORDERPRICE"));         // TOutStockFrontPrepaid_FM
    d.addPending(QStringLiteral("ORDERPRICECHECK"));    // TOutStockFrontCheck_FM
    d.addPending(QStringLiteral("GETHANDLE"));          // TGetHandleForm
    d.addPending(QStringLiteral("HANDLECHECK"));        // THandleCheckForm
    d.addWindow(QStringLiteral("WASH"), windowOf(CPYWForm));
    d.addWindow(QStringLiteral("CPKJ"), windowOf(CPKJForm));
    d.addWindow(QStringLiteral("WASHCHECK"), windowOf(CPQJForm));
    d.addPending(QStringLiteral("SIGNMONEY"));          // TSignMoneyForm
    d.addPending(QStringLiteral("SIGN"));               // TSIGNForm
    d.addPending(QStringLiteral("CHECKSIGN"));          // TCheckSignForm
    d.addPending(QStringLiteral("WORKSHOP"));           // TWorkShopForm
    d.addPending(QStringLiteral("BAD"));                // TBadForm
    d.addWindow(QStringLiteral("GET"), windowOf(OutStockFrontGet_FM));
    d.addWindow(QStringLiteral("GETSEND"), windowOf(OutStockFrontGetSendForm));
    d.addWindow(QStringLiteral("SEND"), windowOf(SendForm));
    d.addWindow(QStringLiteral("RETURN"), windowOf(ReturnForm));
    d.addPending(QStringLiteral("INSTOCK"));            // TInStock_FM
    d.addPending(QStringLiteral("DISTRIBUTESTOCK"));    // TDistributeStockForm
    d.addPending(QStringLiteral("GOODSSTOCK"));         // TGoodsStockForm
    d.addPending(QStringLiteral("ORDERTS"));            // TOrderTSForm
    d.addPending(QStringLiteral("ORDERXP"));            // TOrderXPForm
    d.addPending(QStringLiteral("ORDERKP"));            // TOrderKPForm
    d.addPending(QStringLiteral("ORDER"));              // TOrderForm, kind "正常", prepaid controls hidden
    d.addPending(QStringLiteral("ORDERYS"));            // TOrderForm, kind "预收", prepaid controls shown
    d.addPending(QStringLiteral("ORDERCHECK"));         // TOrderCheckForm
    d.addPending(QStringLiteral("ORDERYSCHECK"));       // TOrderYSCheckForm
    d.addWindow(QStringLiteral("SEARCH"), windowOf(SearchForm));
    d.addPending(QStringLiteral("HANDLEREMIND"));       // THandleRemindForm
    d.addPending(QStringLiteral("PHOTONUM"));           // TPhotoNumForm
    d.addWindow(QStringLiteral("GROUPSTATIC"), windowOf(GroupStaticForm));
    d.addWindow(QStringLiteral("DAYREPORT"), windowOf(DayReportForm));
    d.addWindow(QStringLiteral("MONTHREPORT"), windowOf(MonthReportForm));
    d.addPending(QStringLiteral("STOCKSTATIC"));        // TStockStaticForm
    d.addWindow(QStringLiteral("CUSTOMERANYLYSIS"), windowOf(CustomerAnylysisForm));
    d.addWindow(QStringLiteral("CUSTOMERHISTORY"), windowOf(CustomerHistoryForm));
    d.addWindow(QStringLiteral("STATIC"), windowOf(StaticForm));
    d.addPending(QStringLiteral("RESET"));              // TResetForm
    d.addAction(QStringLiteral("BFSJK"), [] { DataModule1->BackupDatabase(); });
    d.addWindow(QStringLiteral("QXSZ"), windowOf(AuthorityForm));
    d.addWindow(QStringLiteral("CODESET"), windowOf(chgpwd_fm));
    d.addWindow(QStringLiteral("SYSSET"), windowOf(SystemSetForm));
    d.addWindow(QStringLiteral("UP"), windowOf(UpForm));
    d.addWindow(QStringLiteral("CARDMANAGE"), windowOf(CardManageForm));
}

void connectMainWindow(TMAIN_FM &main)
{
    main.birthdayList = windowOf(BirthdayRemindForm);
}
