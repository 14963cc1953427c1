#pragma once

#include <QDateTime>
#include <QString>

#include "ReportData.h"
#include "ReportLayout.h"
#include "ReportTemplate.h"

class QWidget;

// A report object: one template, the datasets it reads, and the ways out
// (preview, print, PDF). Named objects keep what the program set in them
// until set again or until the template is loaded again.
class Report
{
public:
    explicit Report(const ReportSources *sources = nullptr) : m_sources(sources) {}

    const ReportSources *sources() const { return m_sources; }

    ReportTemplate &content() { return m_template; }
    const ReportTemplate &content() const { return m_template; }
    void setContent(ReportTemplate t) { m_template = std::move(t); }
    // The file last loaded; empty for a report never loaded.
    const QString &fileName() const { return m_fileName; }

    // Replaces the template by the file's. A file that does not exist leaves
    // the report as it was and returns false; a file that cannot be read
    // throws ReportError and leaves it as it was too.
    bool loadFromFile(const QString &fileName);

    int pageCount() const { return int(m_template.pages.size()); }
    ReportPage &page(int index) { return m_template.pages[index]; }
    // The object of that name on a page (0-based), or nullptr.
    ReportObject *findObject(int page, const QString &name) { return m_template.findObject(page, name); }

    // Lays the report out over its datasets. Throws ReportError.
    PageModel prepare(const QDateTime &now = QDateTime::currentDateTime()) const;

    // These tell the operator why when the report cannot be laid out or
    // printed, and return false then: a failed print never looks like a print.
    bool showReport(QWidget *parent = nullptr) const;
    bool print(int copies) const;

private:
    // prepare(), telling the operator why when the layout fails.
    bool tryPrepare(PageModel &model) const;

    const ReportSources *m_sources = nullptr;
    ReportTemplate m_template;
    QString m_fileName;
};
