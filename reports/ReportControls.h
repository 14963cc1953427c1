#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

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

// Range boxes that start at "today" or "now": a box nobody changed shows the
// time of each opening of its window, so a report printed later in the day
// reaches the bills written since; a box the operator (or the program) set
// keeps its value for the rest of the run. The end of a range nobody changed
// is the time of each query and print too: the bills another counter saved
// while the window stood open are in the report.
class ClockDefaults
{
public:
    enum class Set { AtOpening, AtEveryUse };
    void add(QLineEdit *box, std::function<QDateTime()> value, Set set = Set::AtOpening);
    void add(QDateEdit *picker, std::function<QDate()> value, Set set = Set::AtOpening);
    // Sets every box still at its default; at creation and at each opening.
    void refresh();
    // Sets the boxes still at their default that follow every use; before
    // each query and print.
    void beforeUse();

private:
    struct Box
    {
        std::function<void()> reset;
        Set set = Set::AtOpening;
        bool held = false;
    };
    // A change made other than by refresh(): the box keeps it from now on.
    void hold(qsizetype index);
    QList<Box> m_boxes;
    bool m_setting = false;
};

}
