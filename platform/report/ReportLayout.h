#pragma once

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include "ReportData.h"
#include "ReportTemplate.h"

// One item placed on a laid-out page; rectangles are millimetres from the
// page's top left corner.
struct PageItem
{
    ReportObjectKind kind = ReportObjectKind::Text;
    QString name;
    QRectF rect;
    QString text;
    QString font;
    double size = 9;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = true;
    bool frame = false;
    double width = 0.2;
    bool dash = false;
    QColor fill;
    QImage image;
};

struct LaidOutPage
{
    double width = 0, height = 0;
    QList<PageItem> items;

    // Items of that name in the order they were placed (a master band's
    // object once per row).
    QList<const PageItem *> named(const QString &name) const;
};

// The font a text item is measured and painted with.
QFont reportFont(const PageItem &item);

// A report laid out: what a printer, a PDF file or the preview shows.
struct PageModel
{
    QList<LaidOutPage> pages;

    QList<const PageItem *> named(const QString &name) const;
    // Every text of every page, top to bottom, for a quick look.
    QStringList texts() const;
};

// Lays a template out over its datasets: the title once, page header and
// footer on every page, the master band once per row with its group header
// and footer where the group field changes, the summary at the end; a text
// that grows stretches its band and moves what lies below it. Pages
// hidden in the template are left out. Throws ReportError (a dataset the
// template names but nobody gave, a band taller than its page).
PageModel layoutReport(const ReportTemplate &report, const ReportSources &sources,
                       const QDateTime &now = QDateTime::currentDateTime());

// The text of a text object: literal text with "[Dataset.Field]" expressions
// (see FORMAT.md) filled from the given row.
struct ExpressionContext
{
    const ReportSources *sources = nullptr;
    QString master;          // dataset of the master band, whose row is `row`
    int row = -1;
    int from = 0, to = 0;    // rows of the master dataset that SUM and COUNT cover
    int page = 1;
    QDateTime now;
};
QString expandText(const QString &text, const QString &defaultFormat, const ExpressionContext &context);
// A value shown in a display format: "0.00", "#,##0", "0.###" for numbers,
// Qt's date letters ("yyyy-MM-dd HH:mm") for dates; empty shows it plainly.
QString formatValue(const QVariant &value, const QString &format);
