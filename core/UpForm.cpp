/*
 * Lets the operator pick a period and a file name, then has the bills of that period written to an
 * MDB file. The constructor builds the window and ends in FormCreate, which presets the two dates
 * from the server's clock. A click on the button hands both dates and the file name to
 * PeriodExport, and its outcome comes back as a return or an exception, shown as a message.
 */
#include "UpForm.h"

#include <QDateEdit>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataModule.h"
#include "PeriodExport.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"

TUpForm *UpForm = nullptr;

TUpForm::TUpForm(QWidget *parent) : WindowBase(parent)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setMinimumSize(273, 108);

    SpeedButton7 = new QToolButton(this);
    SpeedButton7->setText(QStringLiteral("上传数据"));
    SpeedButton7->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton7->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    Label1 = new QLabel(QStringLiteral("业务时间"), this);
    DateTimePicker1 = new QDateEdit(this);
    Label2 = new QLabel(QStringLiteral("==>>>"), this);
    DateTimePicker2 = new QDateEdit(this);
    for (QDateEdit *picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }

    auto *dates = new QHBoxLayout;
    dates->addWidget(Label1);
    dates->addWidget(DateTimePicker1);
    dates->addWidget(Label2);
    dates->addWidget(DateTimePicker2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SpeedButton7, 0, Qt::AlignLeft);
    layout->addLayout(dates);
    layout->addStretch(1);

    connect(SpeedButton7, &QToolButton::clicked, this, &TUpForm::SpeedButton7Click);
    // Comes last, because FormCreate writes into the two date boxes made above.
    FormCreate();
}

void TUpForm::FormCreate()
{
    try {
        // The server's day is used, so a wrong clock on this workstation does not shift the preset
        // period. If it cannot be read, the boxes keep QDateEdit's own starting date and the
        // window still opens.
        const QDate today = DataModule1->GetServerTime().date();
        DateTimePicker1->setDate(today);
        // On 2024-03-05 the boxes show 2024-03-05 and 2024-03-06.
        DateTimePicker2->setDate(today.addDays(1));
    } catch (const std::exception &e) {
        Dialogs::applicationError(errorText(e));
    }
}

void TUpForm::SpeedButton7Click()
{
    const QString chosen = Dialogs::getSaveFileName(this, QStringLiteral(" 数据上传数据库... "),
                                                    QStringLiteral("MDB(*.mdb)"));
    // A cancelled dialog returns an empty name, and nothing is written.
    if (chosen.isEmpty())
        return;
    // The name as the dialog returns it: a name typed with ".mdb" gets a second one.
    const QString file = chosen + QStringLiteral(".mdb");
    try {
        // The copy's connection is closed once the deletions are committed.
        PeriodExport::write(DataModule1->db(), file, DateTimePicker1->date(), DateTimePicker2->date());
    } catch (const PeriodExport::CopyFailed &e) {
        // The engine's wording is for the log; the operator picks another place.
        qWarning("period export to %s failed: %s", qPrintable(file), qPrintable(e.message()));
        Dialogs::showMessage(QStringLiteral("数据上传出错，请再试。"));
        return;
    } catch (const std::exception &e) {
        Dialogs::showMessage(errorText(e));
        return;
    }
    // Reached only when write() returned normally, since both handlers above return.
    Dialogs::showMessage(QStringLiteral("数据上传成功！"));
}
