/*
 * Joins a line edit and a drop-down calendar into one date entry whose only value is the text in
 * the edit. Typing, setDate() and a click in the calendar all end in that text, and date() parses
 * it anew at each call, so a wrong date comes to light only when it is read.
 */
#include "DateField.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "platform/db/DbError.h"

namespace {
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
}

DateField::DateField(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    m_edit->setMaxLength(10);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    setFocusProxy(m_edit);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    connect(m_button, &QToolButton::clicked, this, &DateField::pick);
}

QString DateField::text() const
{
    return m_edit->text();
}

void DateField::setText(const QString &text)
{
    m_edit->setText(text);
}

bool DateField::isEmpty() const
{
    return m_edit->text().trimmed().isEmpty();
}

QDate DateField::date() const
{
    if (isEmpty())
        return {};
    const QString text = m_edit->text().trimmed();
    // Text of the right shape can still fail: "2024-02-30" is no real day, so it parses to an
    // invalid date and throws.
    const QDate d = QDate::fromString(text, DateFormat);
    if (!d.isValid())
        throw DbError(QStringLiteral("'%1' 不是有效的日期").arg(text));
    return d;
}

void DateField::setDate(const QDate &date)
{
    m_edit->setText(date.isValid() ? date.toString(DateFormat) : QString());
}

void DateField::pick()
{
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    // Each click makes a new calendar, so each must delete itself on closing.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // Parsed here rather than through date(), which would throw on half-typed text; the calendar
    // then opens without a preset day.
    const QDate shown = QDate::fromString(m_edit->text().trimmed(), DateFormat);
    if (shown.isValid())
        calendar->setSelectedDate(shown);
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](QDate d) {
        setDate(d);
        calendar->close();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}
