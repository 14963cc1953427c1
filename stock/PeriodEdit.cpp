/*
 * Uses one text format to show and read a date and time, and turns text that does not parse into a
 * DbError.
 */
#include "PeriodEdit.h"

#include "platform/db/DbError.h"

PeriodEdit::PeriodEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("0000-00-00 00:00:00;_"));
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
}

bool PeriodEdit::isUntouched() const
{
    // The mask's separators remain in text() when nothing is typed, so only a digit counts as
    // typing.
    for (const QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

QDateTime PeriodEdit::dateTime() const
{
    const QDateTime value = QDateTime::fromString(text(), format());
    if (!value.isValid())
        throw DbError(QStringLiteral("'%1' 不是有效的日期时间").arg(text()));
    return value;
}

void PeriodEdit::setDateTime(const QDateTime &value)
{
    setText(value.toString(format()));
}
