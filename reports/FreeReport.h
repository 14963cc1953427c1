#pragma once

#include <QDateTime>
#include <QString>

class Report;

// The free report of the report windows: a template of the "Report" folder
// loaded just before it runs, so an edited template takes effect at the next
// print, over the receipt printer's datasets.
namespace FreeReport {

// Loads the file of the "Report" folder into the free report. A missing or
// unreadable file is told to the operator and gives nullptr: a report never
// shows this report's data in another report's layout.
Report *load(const QString &fileName);

// Writes the range of bill times into the object "Period" of every page that
// has one, so the paper says which bills it covers.
void showPeriod(Report &report, const QDateTime &from, const QDateTime &to);

}
