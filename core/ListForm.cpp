#include "ListForm.h"

#include "DataModule.h"

ListForm::ListForm(bool withDetail, QWidget *parent)
    : ListWindow(DataModule1 ? DataModule1->ADOConnection1.get() : nullptr, withDetail, parent)
{
}

void ListForm::exportList()
{
    DataModule1->ExportGrid(listGrid());
}
