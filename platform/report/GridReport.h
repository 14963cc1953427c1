#pragma once

#include <QDateTime>
#include <QString>

#include "ReportLayout.h"

class DataGrid;

// A grid as the operator sees it (its visible columns under their captions,
// its rows in the order shown, its footers below) laid out on A4 landscape
// sheets, for the preview and the printer of the list windows.
namespace GridReport {

PageModel layout(const DataGrid &grid, const QString &title, const QDateTime &now = QDateTime::currentDateTime());

}
