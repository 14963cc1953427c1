/*
 * Lists the prepaid orders that still wait for sorting and hands the chosen one to the sorting
 * window. The constructor sets up the grid and its columns but loads no rows; the refresh button
 * runs the query, and the rows then stand until it is pressed again. Enter and a double click in
 * the grid both end in dxDBGrid2DblClick(), which passes on the number of the current row, or an
 * empty one when there is none. The sorting window is shared through GetHandleForm and made on
 * first use.
 */
#include "HandleRemind.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "GetHandle.h"
#include "core/DataModule.h"
#include "core/OutStockSql.h"
#include "platform/db/DbError.h"
#include "platform/db/Money.h"
#include "platform/ui/Dialogs.h"

THandleRemindForm *HandleRemindForm = nullptr;

THandleRemindForm::THandleRemindForm(QWidget *parent) : ListForm(false, parent)
{
    setWindowTitle(QStringLiteral("整理提醒"));
    ADOQuery1 = listQuery();
    dxDBGrid2 = listGrid();
    filterPanel()->hide();
    SpeedButton1 = addToolButton(QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    PageControl1 = listOnPage(QStringLiteral("整理提醒"));

    for (const char *f : {"out_s_amount", "out_s_prepaid", "out_s_paid", "out_s_addpaid", "out_s_thispaid",
                          "out_s_unpaid"})
        ADOQuery1->setFieldType(QLatin1String(f), QMetaType::fromType<Money>());
    const char *const time = "yyyy-MM-dd HH:mm";
    setColumns(dxDBGrid2, {{"out_s_no", "单据号码", 130},
                           {"out_s_prepaid_no", "原预收款单号", 0},
                           {"out_s_type", "单据类型", 80},
                           {"out_s_cust_no", "客户编码", 74},
                           {"CustName", "姓名", 70},
                           {"out_s_readytime", "取件时间", 125, time},
                           {"HandleTime", "整理时间", 125, time},
                           {"out_s_amount", "业务金额", 77, "0.00", Summary::Sum},
                           {"out_s_prepaid", "本单预收款", 82, "0.00", Summary::Sum},
                           {"out_s_paid", "已收款", 0, "0.00", Summary::Sum},
                           {"out_s_addpaid", "追收款", 0, "0.00", Summary::Sum},
                           {"out_s_thispaid", "本次实际收款", 97, "0.00", Summary::Sum},
                           {"out_s_unpaid", "本单欠收", 70, "0.00", Summary::Sum},
                           {"out_s_XP_No", "修片员", 80},
                           {"out_s_KP_No", "扩片员", 80},
                           {"out_s_empl_no", "开单人员", 70},
                           {"out_s_time", "单据时间", 130, "yyyy-MM-dd HH:mm:ss"},
                           {"out_s_memo", "单据备注", 120}});
    for (const char *hidden : {"out_s_prepaid_no", "out_s_paid", "out_s_addpaid"})
        dxDBGrid2->setColumnVisible(QString::fromLatin1(hidden), false);
    dxDBGrid2->columnsChanged();
    dxDBGrid2->setGroupPanelVisible(true);
    dxDBGrid2->sortBy(QStringLiteral("out_s_no"));
    resize(1000, 460);

    connect(SpeedButton1, &QToolButton::clicked, this, &THandleRemindForm::SpeedButton1Click);
    connect(dxDBGrid2, &DataGrid::doubleClicked, this, &THandleRemindForm::dxDBGrid2DblClick);
    // An item view receives its mouse events at the viewport, so a filter on the view itself would
    // miss the double click.
    dxDBGrid2->view()->viewport()->installEventFilter(this);
}

void THandleRemindForm::SpeedButton1Click()
{
    try {
        // The server's clock decides, so counters with different clocks get the same list. The
        // time of day is kept: with ZLRemind 2, a refresh on Monday at 14:30 asks for orders up to
        // Wednesday 14:30.
        const QDateTime before = DataModule1->GetServerTime().addDays(DataModule1->ZLRemind);
        openList(OutStockSql::unsortedPrepaidOrdersBefore(), {before});
    } catch (const std::exception &e) {
        // An exception must not leave a slot and enter Qt's event loop, so a failed query ends in
        // a message.
        showError(errorText(e));
    }
}

bool THandleRemindForm::windowKey(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = QApplication::focusWidget();
    // Enter on the number pad carries KeypadModifier, so that one is masked out; with Shift, Ctrl
    // or Alt the key goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focus
        && dxDBGrid2->isAncestorOf(focus)) {
        dxDBGrid2DblClick();
        return true;
    }
    return ListForm::windowKey(event);
}

bool THandleRemindForm::eventFilter(QObject *watched, QEvent *event)
{
    // The grid tells of a double click on a row only; a list never refreshed,
    // or with nothing due, still opens the sorting window, its number box empty.
    if (event->type() == QEvent::MouseButtonDblClick && watched == dxDBGrid2->view()->viewport()
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && dxDBGrid2->shownRows().isEmpty()) {
        dxDBGrid2DblClick();
        return true;
    }
    return ListForm::eventFilter(watched, event);
}

void THandleRemindForm::dxDBGrid2DblClick()
{
    const QString orderNo =
        ADOQuery1->isOpen() && !ADOQuery1->isEmpty() ? ADOQuery1->asString(QStringLiteral("out_s_no")) : QString();
    // The result of new is not assigned here: the code relies on the constructor to set
    // GetHandleForm, which the next statements use. The window gets this form's parent, so it does
    // not go away with the list.
    if (!GetHandleForm)
        new TGetHandleForm(parentWidget());
    // Shown over the list, which keeps its rows until the next refresh.
    GetHandleForm->presetNumber(orderNo);
    Dialogs::execModal(GetHandleForm);
}
