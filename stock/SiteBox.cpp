/*
 * An editable combo box that reads its list from the receipts again before each drop-down.
 */
#include "SiteBox.h"

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "stock/InStockSql.h"

SiteBox::SiteBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void SiteBox::readSites()
{
    const QString typed = currentText();
    try {
        const QStringList sites = InStockSql::receiptSites(DataModule1->db());
        // Clearing waits until the query has succeeded, so a failed read keeps the old list.
        clear();
        addItems(sites);
    } catch (const DbError &e) {
        Dialogs::applicationError(e.message());
    }
    setCurrentText(typed);
}

void SiteBox::showPopup()
{
    readSites();
    QComboBox::showPopup();
}
