#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class Dataset;

// The rows a report reads, addressed by column name. A name may occur more
// than once in one result (a bill's amount and a line's amount): occurrence
// picks the first, second, ... column of that name.
class ReportData
{
public:
    virtual ~ReportData() = default;
    virtual int rowCount() const = 0;
    // -1 when there is no such column.
    virtual int column(const QString &name, int occurrence) const = 0;
    virtual QVariant value(int row, int column) const = 0;
};

// A dataset's rows as they are when the report is laid out.
class DatasetReportData : public ReportData
{
public:
    explicit DatasetReportData(const Dataset *dataset) : m_dataset(dataset) {}
    int rowCount() const override;
    int column(const QString &name, int occurrence) const override;
    QVariant value(int row, int column) const override;

private:
    const Dataset *m_dataset;
};

// The datasets a template may name, by name without regard to case.
class ReportSources
{
public:
    void add(const QString &name, const ReportData *data) { m_sources.insert(name.toLower(), data); }
    const ReportData *find(const QString &name) const { return m_sources.value(name.toLower()); }

private:
    QHash<QString, const ReportData *> m_sources;
};
