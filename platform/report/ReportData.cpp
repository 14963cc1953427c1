/*
 * Reads report rows straight from a dataset; a closed one counts as having no rows and no columns.
 */
#include "ReportData.h"

#include "platform/db/Dataset.h"

int DatasetReportData::rowCount() const
{
    return m_dataset->isOpen() ? m_dataset->recordCount() : 0;
}

int DatasetReportData::column(const QString &name, int occurrence) const
{
    return m_dataset->isOpen() ? m_dataset->fieldIndex(name, occurrence) : -1;
}

QVariant DatasetReportData::value(int row, int column) const
{
    return m_dataset->valueAt(row, column);
}
