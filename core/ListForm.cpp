/*
 * Joins a list window to the data module for its connection and export, and lays out the preview
 * from the same grid.
 */
#include "ListForm.h"

#include "DataModule.h"
#include "platform/report/GridReport.h"
#include "platform/report/ReportPrinter.h"

// Without a data module the window gets a null connection; exportList needs the module to exist.
ListForm::ListForm(bool withDetail, QWidget *parent)
    : ListWindow(DataModule1 ? DataModule1->ADOConnection1.get() : nullptr, withDetail, parent)
{
}

void ListForm::exportList()
{
    DataModule1->ExportGrid(listGrid());
}

void ListForm::previewList()
{
    ReportPrinter::preview(GridReport::layout(*listGrid(), windowTitle()), windowTitle(), this);
}
