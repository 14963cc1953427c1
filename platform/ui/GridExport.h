#pragma once

#include <QString>

class DataGrid;

// Writes what a grid shows (every row, the visible columns under their
// captions, the footers below) to a file. Throws std::runtime_error with the
// reason when the file cannot be written.
namespace GridExport {

// An Office Open XML workbook with one sheet.
void toXlsx(const DataGrid &grid, const QString &path);
// One plain HTML table.
void toHtml(const DataGrid &grid, const QString &path);

}
