#include "CashForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "platform/db/Money.h"
#include "platform/ui/Dialogs.h"

TCashForm *CashForm = nullptr;

std::function<void(const QString &)> TCashForm::startDrawer = [](const QString &program) {
    // Whether the drawer program is there or starts is its own business: the
    // cash has been taken either way.
    QProcess::startDetached(program, {});
};

namespace {
const char *const InvalidAmount = "不是有效金额，请确认。";
const char *const PaymentTooSmall = "客户付款不得小于实际收款。";
const char *const RefundMustMatch = "退款操作客户付款应该等于实际收款金额。";

// Two decimals, and more only when the amount has them, so that the text
// reads back as the same amount.
QString exactText(Money amount)
{
    QString text = amount.toString(4);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
}
}

TCashForm::TCashForm(QWidget *parent) : WindowBase(parent)
{
    setWindowTitle(QStringLiteral("收款"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(217, 138);
    setEnterMovesFocus(false);

    GroupBox1 = new QGroupBox(QStringLiteral("收款"), this);
    Label1 = new QLabel(QStringLiteral("客户付现"), GroupBox1);
    Edit1 = new QLineEdit(QStringLiteral("0.00"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("实际收款"), GroupBox1);
    Edit2 = new QLineEdit(QStringLiteral("0.00"), GroupBox1);
    Edit2->setEnabled(false);
    Label3 = new QLabel(QStringLiteral("找          零"), GroupBox1);
    Edit3 = new QLineEdit(QStringLiteral("0.00"), GroupBox1);
    Edit3->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("确认"), GroupBox1);
    Button1->setAutoDefault(true);

    auto *grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(10, 6, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    const QList<QPair<QLabel *, QLineEdit *>> rows{{Label1, Edit1}, {Label2, Edit2}, {Label3, Edit3}};
    for (int row = 0; row < rows.size(); ++row) {
        QLineEdit *edit = rows[row].second;
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The due amount and the change are read out to the customer: only
        // the operator's typing is barred from them, not their legibility.
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Active, QPalette::Text));
        edit->setPalette(pal);
        grid->addWidget(rows[row].first, row, 0);
        grid->addWidget(edit, row, 1);
    }
    grid->addWidget(Button1, 3, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 3, 5, 5);
    layout->addWidget(GroupBox1);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Button1);

    connect(Button1, &QPushButton::clicked, this, &TCashForm::Button1Click);
    // Leaving Edit1 for another control of this dialog, not the dialog losing
    // the focus to a message box or another window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old == Edit1 && now && now->window() == this)
            Edit1Exit();
    });
}

TCashForm *TCashForm::instance()
{
    if (!CashForm)
        new TCashForm();   // kept for the run
    return CashForm;
}

QString TCashForm::drawerProgram()
{
    const ProgramFolder folder = DataModule1 ? DataModule1->programFolder() : ProgramFolder();
    return folder.path(QStringLiteral("win2k/open.exe"));
}

void TCashForm::paintEvent(QPaintEvent *)
{
    // Without a title bar the outline is what sets the dialog off the bill behind it.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TCashForm::FormShow()
{
    Confirmed = false;
    m_exitRefused = false;
    m_selectOnActivation = true;
    focusTendered();
}

bool TCashForm::windowKey(QKeyEvent *event)
{
    return FormKeyDown(event) || (focusWidget() == Edit1 && Edit1KeyPress(event));
}

bool TCashForm::FormKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool TCashForm::Edit1KeyPress(QKeyEvent *event)
{
    // Enter only walks on to 确认, checking the amount on the way; a second
    // Enter confirms.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    Button1->setFocus();
    return true;
}

bool TCashForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Button1 && event->type() == QEvent::MouseButtonPress && m_exitRefused) {
        m_exitRefused = false;
        return true;
    }
    // The window's activation deselects a field that has no focus yet; the
    // operator's first keys still replace the amount shown.
    if (watched == Edit1 && event->type() == QEvent::FocusIn && m_selectOnActivation
        && static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason) {
        m_selectOnActivation = false;
        Edit1->selectAll();
    }
    return WindowBase::eventFilter(watched, event);
}

void TCashForm::Edit1Exit()
{
    m_exitRefused = false;
    Money tendered;
    if (!Money::tryParse(Edit1->text(), &tendered)) {
        refuseTendered(QString::fromUtf8(InvalidAmount));
        return;
    }
    // A due amount that is no amount is named by 确认; leaving the field only
    // shows no change for it.
    Money due;
    if (!Money::tryParse(Edit2->text(), &due))
        return;
    if (due > tendered) {
        refuseTendered(QString::fromUtf8(PaymentTooSmall));
        return;
    }
    // Refunds are held to the exact amount only when confirming.
    Edit3->setText((tendered - due).toString());
}

void TCashForm::Button1Click()
{
    Money tendered;
    Money due;
    if (!Money::tryParse(Edit1->text(), &tendered)) {
        Dialogs::showMessage(QString::fromUtf8(InvalidAmount));
        focusTendered();
        return;
    }
    if (!Money::tryParse(Edit2->text(), &due)) {
        Dialogs::showMessage(QString::fromUtf8(InvalidAmount));
        return;
    }
    if (due < Money() && tendered != due) {
        Dialogs::showMessage(QString::fromUtf8(RefundMustMatch));
        // Offered for the next 确认: with all its decimals, or it would never
        // equal a refund of, say, 15.125.
        Edit1->setText(exactText(due));
        focusTendered();
        return;
    }
    if (due > tendered) {
        Dialogs::showMessage(QString::fromUtf8(PaymentTooSmall));
        focusTendered();
        return;
    }
    Edit3->setText((tendered - due).toString());
    // The drawer opens once the bill is stored: its window's save may still
    // refuse it (the balance spent or the order taken at another counter).
    Confirmed = true;
    close();
}

void TCashForm::refuseTendered(const QString &message)
{
    m_exitRefused = true;
    Dialogs::showMessage(message);
    focusTendered();
}

void TCashForm::focusTendered()
{
    // Selected, so the amount typed next replaces the one shown.
    Edit1->setFocus();
    Edit1->selectAll();
}
