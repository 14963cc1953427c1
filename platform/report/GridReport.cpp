#include "GridReport.h"

#include "platform/ui/DataGrid.h"

namespace {
constexpr double PageWidth = 297, PageHeight = 210, Margin = 10;
constexpr double TitleHeight = 10, RowHeight = 5.5, FooterHeight = 7;
constexpr double ScreenMillimetresPerPixel = 25.4 / 96;
const QString Font = QStringLiteral("Noto Sans CJK SC");

PageItem text(const QRectF &rect, const QString &s, Qt::Alignment align, double size = 8, bool bold = false)
{
    PageItem item;
    item.rect = rect;
    item.text = s;
    item.font = Font;
    item.size = size;
    item.bold = bold;
    item.align = align | Qt::AlignVCenter;
    item.wrap = false;
    return item;
}

PageItem rule(double y, double width)
{
    PageItem item;
    item.kind = ReportObjectKind::Line;
    item.rect = QRectF(Margin, y, PageWidth - 2 * Margin, 0);
    item.width = width;
    return item;
}
}

PageModel GridReport::layout(const DataGrid &grid, const QString &title, const QDateTime &now)
{
    const QList<int> columns = grid.visibleColumns();
    const QList<int> rows = grid.shownRows();
    // Columns keep their proportions on screen, squeezed onto the sheet.
    double pixels = 0;
    for (int c : columns)
        pixels += grid.column(c).width > 0 ? grid.column(c).width : 100;
    const double scale = pixels > 0 ? (PageWidth - 2 * Margin) / pixels : 0;
    // Text shrinks with its columns, as far as it stays readable.
    const double size = qBound(6.0, 9 * scale / ScreenMillimetresPerPixel, 9.0);
    QList<double> lefts, widths;
    double x = Margin;
    for (int c : columns) {
        const double w = (grid.column(c).width > 0 ? grid.column(c).width : 100) * scale;
        lefts << x;
        widths << w;
        x += w;
    }
    auto alignOf = [&grid](int datasetRow, int c) {
        return Dataset::isNumberType(grid.cellValue(datasetRow, c).metaType()) ? Qt::AlignRight : Qt::AlignLeft;
    };

    const double bodyTop = Margin + TitleHeight + RowHeight + 1;
    const double bodyBottom = PageHeight - Margin - FooterHeight;
    const int perPage = qMax(1, int((bodyBottom - bodyTop - (grid.hasFooters() ? RowHeight + 1 : 0)) / RowHeight));
    const int sheets = qMax(1, int((rows.size() + perPage - 1) / perPage));

    PageModel model;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        LaidOutPage page;
        page.width = PageWidth;
        page.height = PageHeight;
        page.items << text(QRectF(Margin, Margin, PageWidth - 2 * Margin, TitleHeight), title, Qt::AlignHCenter, 13, true);
        page.items << text(QRectF(Margin, Margin, PageWidth - 2 * Margin, TitleHeight),
                           now.toString(QStringLiteral("yyyy-MM-dd HH:mm")), Qt::AlignRight, 8);
        const double headerTop = Margin + TitleHeight;
        for (int i = 0; i < columns.size(); ++i)
            page.items << text(QRectF(lefts[i] + 0.5, headerTop, widths[i] - 1, RowHeight), grid.column(columns[i]).caption,
                               grid.column(columns[i]).footer == Summary::None ? Qt::AlignLeft : Qt::AlignRight, size,
                               true);
        page.items << rule(headerTop + RowHeight + 0.5, 0.3);
        double y = bodyTop;
        for (int r = sheet * perPage; r < qMin(int(rows.size()), (sheet + 1) * perPage); ++r, y += RowHeight)
            for (int i = 0; i < columns.size(); ++i)
                page.items << text(QRectF(lefts[i] + 0.5, y, widths[i] - 1, RowHeight), grid.cellText(rows[r], columns[i]),
                                   alignOf(rows[r], columns[i]), size);
        if (sheet == sheets - 1 && grid.hasFooters()) {
            page.items << rule(y + 0.5, 0.2);
            for (int i = 0; i < columns.size(); ++i)
                page.items << text(QRectF(lefts[i] + 0.5, y + 1, widths[i] - 1, RowHeight), grid.footerText(columns[i]),
                                   Qt::AlignRight, size, true);
        }
        page.items << text(QRectF(Margin, PageHeight - Margin - FooterHeight + 2, PageWidth - 2 * Margin, 5),
                           QStringLiteral("第 %1 页，共 %2 页").arg(sheet + 1).arg(sheets), Qt::AlignHCenter, 8);
        model.pages << page;
    }
    return model;
}
