/*
 * Runs the three production desks from one form: the step given to the constructor decides which
 * radio group stays open, and which flag and staff column a mark reads. The radio groups feed
 * listFilter, which the inherited query uses to fill ADOQuery1. A double click, or Enter inside
 * the grid, takes the current row from there, passes the opposite of its flag to OrderSql::mark
 * and reads the list again. The derived forms add a step and a title, no behaviour.
 */
#include "OrderSteps.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TOrderXPForm *OrderXPForm = nullptr;
TOrderTSForm *OrderTSForm = nullptr;
TOrderKPForm *OrderKPForm = nullptr;

namespace {
// The order of the texts must match the two indexes below, since the groups are set and read by
// index.
const QStringList YesNo{QStringLiteral("是"), QStringLiteral("否")};
constexpr int Yes = 0;
constexpr int No = 1;
}

TOrderStepForm::TOrderStepForm(OrderSql::Step step, const QString &caption, QWidget *parent)
    : TOrderListForm(parent), m_step(step)
{
    setWindowTitle(caption);
    RzBitBtn1 = addToolButton(QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    RzBitBtn4 = addToolButton(QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    RzBitBtn4->setVisible(false);

    RadioGroup1 = new RadioGroup(QStringLiteral("是否修片"), YesNo, this);
    RadioGroup2 = new RadioGroup(QStringLiteral("是否调色"), YesNo, this);
    RadioGroup3 = new RadioGroup(QStringLiteral("是否扩片"), YesNo, this);
    int column = 4;
    // The comparison below relies on Step's enumerators standing in working order. At the Colour
    // desk RadioGroup1 is fixed at 是, RadioGroup2 starts at 否 and can be changed, and RadioGroup3
    // is fixed at 否.
    for (OrderSql::Step s : {OrderSql::Step::Retouch, OrderSql::Step::Colour, OrderSql::Step::Enlarge}) {
        RadioGroup *g = group(s);
        // Earlier steps are done and later ones not; the desk's own is the operator's choice.
        g->setItemIndex(s < step ? Yes : No);
        g->setEnabled(s == step);
        filterLayout()->addWidget(g, 0, column++);
    }

    setOrderColumns({{"out_s_no", "单据号码", 130},
                     {"out_s_cust_no", "客户编码", 80},
                     {"CustName", "姓名", 80},
                     {"out_s_memo", "单据备注", 140},
                     {"FilePath", "文件路径", 140},
                     {"out_s_empl_no", "开单人员", 70},
                     {"out_s_XP_No", "修片员", 60},
                     {"out_s_TS_No", "调色员", 60},
                     {"out_s_KP_No", "扩片员", 60},
                     {"TSState", "是否调色", 60, nullptr, Summary::None, true},
                     {"XPState", "是否修片", 60, nullptr, Summary::None, true},
                     {"KPState", "是否扩片", 60, nullptr, Summary::None, true},
                     {"out_s_readytime", "取件时间", 120, "yyyy-MM-dd HH:mm"},
                     {"out_s_time", "单据时间", 140},
                     {"out_s_SY_No", "收银员", 60},
                     {"DJState", "单据状态", 60}});
    connect(RzBitBtn1, &QToolButton::clicked, this, &TOrderStepForm::RzBitBtn1Click);
    connect(RzBitBtn4, &QToolButton::clicked, this, &TOrderStepForm::RzBitBtn4Click);
    connect(dxDBGrid1, &DataGrid::doubleClicked, this, &TOrderStepForm::dxDBGrid1DblClick);
}

// The constructor uses the result without a null test, so a step added to its loop needs a case
// here, and the groups must exist before the first call.
RadioGroup *TOrderStepForm::group(OrderSql::Step step) const
{
    switch (step) {
    case OrderSql::Step::Retouch: return RadioGroup1;
    case OrderSql::Step::Colour: return RadioGroup2;
    case OrderSql::Step::Enlarge: return RadioGroup3;
    }
    return nullptr;
}

OrderSql::ListFilter TOrderStepForm::listFilter() const
{
    OrderSql::ListFilter f;
    // Any index other than Yes filters for false, so a group cannot ask for both states at once.
    f.XPState = RadioGroup1->ItemIndex() == Yes;
    f.TSState = RadioGroup2->ItemIndex() == Yes;
    f.KPState = RadioGroup3->ItemIndex() == Yes;
    return f;
}

void TOrderStepForm::RzBitBtn1Click()
{
    runQuery();
}

bool TOrderStepForm::windowKey(QKeyEvent *event)
{
    // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out before testing
    // for no modifiers. Enter outside the grid goes on to the base form.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = QApplication::focusWidget();
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focus
        && dxDBGrid1->isAncestorOf(focus)) {
        dxDBGrid1DblClick();
        return true;
    }
    return TOrderListForm::windowKey(event);
}

void TOrderStepForm::dxDBGrid1DblClick()
{
    if (ADOQuery1->isEmpty() || ADOQuery1->recNo() < 0)
        return;
    // The flag and the staff column must belong to the same step, or the check below would compare
    // the login with another desk's operator.
    const QString flag = m_step == OrderSql::Step::Retouch ? QStringLiteral("XPState")
        : m_step == OrderSql::Step::Colour                 ? QStringLiteral("TSState")
                                                           : QStringLiteral("KPState");
    const QString staffColumn = OrderSql::staffColumn(m_step);
    const bool marked = ADOQuery1->asBool(flag);
    const QString markedBy = ADOQuery1->asString(staffColumn);
    const QString login = DataModule1->LoginNo;
    // An unmarked order skips this test, so whoever is logged in may mark it. If 012 marked it,
    // login 015 gets the message and nothing is written, while 012 reaches mark with false and
    // takes it back.
    if (marked && markedBy != login) {
        Dialogs::showMessage(QStringLiteral("只有工号：") + markedBy + QStringLiteral("才可取消。"));
        return;
    }
    try {
        // Another desk may have moved the order since the list was read: then
        // nothing is written and the list shows where the order stands now.
        OrderSql::mark(DataModule1->db(), m_step, ADOQuery1->asString(QStringLiteral("out_s_no")), !marked, login);
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    // Reached whenever mark did not throw, even if it wrote nothing; after an error the list stays
    // as it was read.
    requery();
}

TOrderXPForm::TOrderXPForm(QWidget *parent)
    : TOrderStepForm(OrderSql::Step::Retouch, QStringLiteral("修片工序"), parent)
{
}

TOrderTSForm::TOrderTSForm(QWidget *parent)
    : TOrderStepForm(OrderSql::Step::Colour, QStringLiteral("订单调色"), parent)
{
}

TOrderKPForm::TOrderKPForm(QWidget *parent)
    : TOrderStepForm(OrderSql::Step::Enlarge, QStringLiteral("扩片工序"), parent)
{
}
