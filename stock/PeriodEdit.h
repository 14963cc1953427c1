#pragma once

#include <QDateTime>
#include <QLineEdit>

// A date and time typed into the mask "yyyy-mm-dd hh:nn:ss". An edit nobody
// typed into reads as untouched, which the windows tell apart from a time
// that cannot be read.
class PeriodEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PeriodEdit(QWidget *parent = nullptr);

    bool isUntouched() const;
    // Throws DbError naming the text when it is no date and time.
    QDateTime dateTime() const;
    void setDateTime(const QDateTime &value);
    static QString format() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }
};
