/*
 * Makes the date controls and grid pages of the report windows and keeps untouched date boxes in
 * step with the clock. ClockDefaults stores a reset function per box and listens to the box's
 * change signal; m_setting tells its own changes from those made elsewhere.
 */
#include "ReportControls.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"

namespace {
// Shared by reading and writing, so a text set by dateTimeText() can be read back; the input mask
// of dateTimeBox() must match it.
const QString boxFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QDateEdit *ReportControls::datePicker(QWidget *parent, const QString &format)
{
    auto *d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(format);
    d->setFixedWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    return d;
}

QLineEdit *ReportControls::dateTimeBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setInputMask(QStringLiteral("9999-99-99 99:99:99;_"));
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
    return box;
}

QDateTime ReportControls::readDateTime(const QString &text)
{
    // The mask lets month 13 through; the conversion does not.
    const QDateTime value = QDateTime::fromString(text.trimmed(), boxFormat);
    if (!value.isValid())
        throw DbError(QStringLiteral("“%1”不是有效的日期时间").arg(text));
    return value;
}

QString ReportControls::dateTimeText(const QDateTime &value)
{
    return value.toString(boxFormat);
}

void ReportControls::ClockDefaults::add(QLineEdit *box, std::function<QDateTime()> value, Set set)
{
    m_boxes.append({[box, value] { box->setText(dateTimeText(value())); }, set});
    // The box is known by its index because its entry may move when the list grows. The lambda
    // also keeps this object's address, so the object must stay in place while the box can signal.
    QObject::connect(box, &QLineEdit::textChanged, box, [this, index = m_boxes.size() - 1] { hold(index); });
}

void ReportControls::ClockDefaults::add(QDateEdit *picker, std::function<QDate()> value, Set set)
{
    m_boxes.append({[picker, value] { picker->setDate(value()); }, set});
    QObject::connect(picker, &QDateEdit::dateChanged, picker, [this, index = m_boxes.size() - 1] { hold(index); });
}

void ReportControls::ClockDefaults::hold(qsizetype index)
{
    if (!m_setting)
        m_boxes[index].held = true;
}

void ReportControls::ClockDefaults::refresh()
{
    m_setting = true;
    // The change signals arrive during reset(), while m_setting is true, so hold() leaves the
    // entries alone.
    for (const Box &box : std::as_const(m_boxes))
        if (!box.held)
            box.reset();
    m_setting = false;
}

void ReportControls::ClockDefaults::beforeUse()
{
    m_setting = true;
    for (const Box &box : std::as_const(m_boxes))
        if (!box.held && box.set == Set::AtEveryUse)
            box.reset();
    m_setting = false;
}

QWidget *ReportControls::gridPage(DataGrid *grid, QLayout *bar)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    if (bar)
        layout->addLayout(bar);
    layout->addWidget(grid);
    return page;
}
