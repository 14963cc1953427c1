#include "CashCollect.h"

#include "CashForm.h"
#include "platform/ui/Dialogs.h"

bool CashCollect::confirm(Money due, Money *received)
{
    TCashForm *cash = TCashForm::instance();
    // The texts stay from the last showing: all three are written every time.
    cash->Edit1->setText(QStringLiteral("0.00"));
    cash->Edit2->setText(due.toString());
    cash->Edit3->setText(QStringLiteral("0.00"));
    Dialogs::execModal(cash);
    if (received && !Money::tryParse(cash->Edit2->text().trimmed(), received))
        *received = due;
    return cash->Confirmed;
}

void CashCollect::openDrawer()
{
    TCashForm::startDrawer(TCashForm::drawerProgram());
}
