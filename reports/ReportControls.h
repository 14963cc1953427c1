#pragma once

#include <QDateTime>
#include <QString>

class DataGrid;
class QDateEdit;
class QLayout;
class QLineEdit;
class QWidget;

// The controls the report windows share.
namespace ReportControls {

// A date picker with its calendar, as wide as the date it shows.
QDateEdit *datePicker(QWidget *parent = nullptr, const QString &format = QStringLiteral("yyyy-MM-dd"));
// A box typed as "yyyy-MM-dd HH:mm:ss", as wide as that text.
QLineEdit *dateTimeBox(QWidget *parent = nullptr);
// What a date-time box holds; throws DbError with the conversion message
// when the text is no date and time.
QDateTime readDateTime(const QString &text);
QString dateTimeText(const QDateTime &value);
// A page of a tab control: its bar (may be null) above the grid.
QWidget *gridPage(DataGrid *grid, QLayout *bar = nullptr);

}
