/*
 * Loads a report template, lays it out and passes the pages to the preview or the printer. Both
 * ways out go through tryPrepare first, which turns a layout failure into a message and false
 * before anything is shown or printed.
 */
#include "Report.h"

#include <QFileInfo>

#include "ReportPrinter.h"
#include "platform/ui/Dialogs.h"

namespace {
// Lets a report built without sources be laid out as long as its template has no master band.
const ReportSources &noSources()
{
    static const ReportSources none;
    return none;
}

void tellLayoutFailed(const ReportError &e)
{
    Dialogs::error(QStringLiteral("报表无法生成：") + e.message());
}
}

bool Report::tryPrepare(PageModel &model) const
{
    try {
        model = prepare();
        return true;
    } catch (const ReportError &e) {
        tellLayoutFailed(e);
        return false;
    }
}

bool Report::loadFromFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    // A throwing load leaves before either assignment, so template and file name still belong
    // together.
    m_template = ReportTemplate::load(fileName);
    m_fileName = fileName;
    return true;
}


PageModel Report::prepare(const QDateTime &now) const
{
    return layoutReport(m_template, m_sources ? *m_sources : noSources(), now);
}

bool Report::showReport(QWidget *parent) const
{
    PageModel model;
    if (!tryPrepare(model))
        return false;
    ReportPrinter::preview(model, m_template.title, parent);
    return true;
}

bool Report::print(int copies) const
{
    PageModel model;
    if (!tryPrepare(model))
        return false;
    try {
        ReportPrinter::print(model, {m_template.title, copies, false});
    } catch (const ReportError &e) {
        Dialogs::error(QStringLiteral("报表打印失败：") + e.message());
        return false;
    }
    return true;
}
