/*
 * Shows a small fixed-size window whose one button, after a confirmation, rebuilds the running
 * totals and then reports the end or the error.
 */
#include "ResetForm.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ResetTotals.h"
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TResetForm *ResetForm = nullptr;

TResetForm::TResetForm(QWidget *parent) : WindowBase(parent)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(235, 134);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("重新处理合计信息"), this);
    BitBtn1->setMinimumHeight(36);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(BitBtn1);
    layout->addStretch(1);

    connect(BitBtn1, &QPushButton::clicked, this, &TResetForm::BitBtn1Click);
}

void TResetForm::BitBtn1Click()
{
    if (Dialogs::messageBox(QStringLiteral("是否重新处理合计信息？"), QStringLiteral("警告"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning)
        != QMessageBox::Yes)
        return;
    // The rebuild runs within the click, so the window does not respond until it ends. It commits
    // as its last step, so an error means that no totals were changed; returning after it keeps
    // the closing message for a completed run.
    try {
        ResetTotals::run(DataModule1->db());
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
        return;
    }
    Dialogs::showMessage(QStringLiteral("处理结束。"));
}
