#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "platform/ui/GlobalInstance.h"
#include "platform/ui/WindowBase.h"

class TCashForm;
extern TCashForm *CashForm;

// "收款": takes the customer's cash for a payment a bill window is about to
// book and shows the change. One instance for the run.
//
// A bill window collects with it only while DataModule1->UseCashBox is on
// (otherwise its collect key just moves the focus to its paid-now field),
// through CashCollect, after every check its save would make that the window
// can make itself:
//
//     TCashForm *cash = TCashForm::instance();
//     cash->Edit1->setText(QStringLiteral("0.00"));   // tendered
//     cash->Edit2->setText(amount.toString());        // due, "0.00"
//     cash->Edit3->setText(QStringLiteral("0.00"));   // change
//     Dialogs::execModal(cash);                       // its result code means nothing
//     if (cash->Confirmed)
//         ...book the payment and save the bill; otherwise leave it open.
//     ...the bill stored (its transaction committed): startDrawer(drawerProgram()),
//     once; a save refused after the confirmation leaves the drawer shut and
//     tells the clerk that the payment was not booked, and why.
//
// Confirming only takes the cash: the drawer opens for a bill that is
// stored, never for one another counter or a failing save kept out of the
// books. The three texts stay from the last showing, so write all three each
// time. Edit2 comes back exactly as written; tendered cash and change are
// not kept.
class TCashForm : public WindowBase
{
    Q_OBJECT
public:
    explicit TCashForm(QWidget *parent = nullptr);
    static TCashForm *instance();

    QGroupBox *GroupBox1;   // 收款
    QLabel *Label1;         // 客户付现
    QLineEdit *Edit1;       // tendered, typed by the operator
    QLabel *Label2;         // 实际收款
    QLineEdit *Edit2;       // due, written by the caller
    QLabel *Label3;         // 找零
    QLineEdit *Edit3;       // change
    QPushButton *Button1;   // 确认

    // True only when this showing ended with a confirmed payment.
    bool Confirmed = false;

    // Starts the drawer program without waiting for it, once a bill that took
    // cash here is stored; tests replace it to see the drawer open without
    // running a program.
    static std::function<void(const QString &program)> startDrawer;
    // "win2k/open.exe" in the program's folder.
    static QString drawerProgram();

    bool FormKeyDown(QKeyEvent *event);
    bool Edit1KeyPress(QKeyEvent *event);

public slots:
    void Edit1Exit();
    void Button1Click();

protected:
    void FormShow() override;
    bool windowKey(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refuseTendered(const QString &message);
    void focusTendered();
    // Set when leaving Edit1 was refused: a mouse press on 确认 that moved the
    // focus must not go on to press the button under the message.
    bool m_exitRefused = false;
    bool m_selectOnActivation = false;

private:
    GlobalInstance<TCashForm> m_instance{CashForm, this};
};
