#include "DataModule.h"

#include <QHeaderView>
#include <QTreeView>

#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridExport.h"

namespace {
const QString excelFilter = QStringLiteral("Excel(*.xlsx)");
const QString htmlFilter = QStringLiteral("HTML(*.html *.htm)");

bool endsWithAny(const QString &name, std::initializer_list<const char *> extensions)
{
    for (const char *e : extensions)
        if (name.endsWith(QLatin1String(e), Qt::CaseInsensitive))
            return true;
    return false;
}
}

void TDataModule1::ExportGrid(DataGrid *grid)
{
    QString filter;
    QString name = Dialogs::getSaveFileName(grid ? grid->window() : nullptr, QString(),
                                            excelFilter + QStringLiteral(";;") + htmlFilter, &filter);
    if (name.isEmpty())
        return;
    // The operator may type the extension or leave it to the filter; either
    // way the file gets exactly one.
    if (filter == htmlFilter) {
        if (!endsWithAny(name, {".html", ".htm"}))
            name += QStringLiteral(".html");
        GridExport::toHtml(*grid, name);
    } else {
        if (!endsWithAny(name, {".xlsx"}))
            name += QStringLiteral(".xlsx");
        GridExport::toXlsx(*grid, name);
    }
}

void TDataModule1::SetupGridSummary(DataGrid *grid, Dataset *dataSource)
{
    grid->setUpdatesEnabled(false);
    grid->setDataset(nullptr);
    // A shown header measures every caption again at each column added: a
    // report of ninety columns shaped its captions thousands of times.
    QHeaderView *header = grid->view()->header();
    const bool headerShown = !header->isHidden();
    header->hide();
    grid->clearColumns();
    for (int i = 0; i < dataSource->fieldCount(); ++i) {
        const QString field = dataSource->fieldName(i);
        DataGridColumn &column = grid->addColumn(field, field, 120);
        // Quantities and amounts are summed; text, dates, yes/no fields and
        // small integers are not. Both engines hand whole numbers back as
        // 64-bit integers (an amount column holding only whole amounts, the
        // sum of integer quantities), so those are numbers to sum as well.
        const QMetaType type = dataSource->fieldType(i);
        const bool summed = Dataset::isNumberType(type) && type.id() != QMetaType::Short;
        if (summed) {
            column.displayFormat = QStringLiteral("#.##");
            column.footer = Summary::Sum;
            column.footerFormat = QStringLiteral("#.##");
        }
    }
    grid->columnsChanged();
    header->setVisible(headerShown);
    grid->setFooterVisible(grid->hasFooters());
    grid->setDataset(dataSource);
    grid->setUpdatesEnabled(true);
}
