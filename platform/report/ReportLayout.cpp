/*
 * Turns a template and its datasets into sheets of positioned items, measured in millimetres.
 * Layout takes the visible template pages in turn: layPage walks the master rows and their groups,
 * and place puts the bands one below the other, going to a new sheet when one does not fit. A band
 * is first built by render, which expands its texts and lets it grow, and then copied to the sheet
 * by add. An ExpressionContext carries the current row, the row range for totals and the page
 * number down to evaluate, which expandText calls for the bracketed parts of a text.
 */
#include "ReportLayout.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "platform/base/NumberFormat.h"
#include "platform/base/ProgramFolder.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

// Also used to measure texts in textHeight and to find their glyphs in PdfTextMap, so a change
// here affects line breaks and glyph lookups as well.
QFont reportFont(const PageItem &item)
{
    QFont font(item.font);
    font.setPointSizeF(item.size);
    font.setBold(item.bold);
    font.setItalic(item.italic);
    // Shaped digits of the CJK font lose their code points in a PDF;
    // unshaped, a bill number can be searched for and copied from the file.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The pointers lead into this page's items and hold only while that list is neither changed nor
// destroyed.
QList<const PageItem *> LaidOutPage::named(const QString &name) const
{
    QList<const PageItem *> out;
    for (const PageItem &item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            out << &item;
    return out;
}

QList<const PageItem *> PageModel::named(const QString &name) const
{
    QList<const PageItem *> out;
    for (const LaidOutPage &page : pages)
        out << page.named(name);
    return out;
}

QStringList PageModel::texts() const
{
    QStringList out;
    for (const LaidOutPage &page : pages)
        for (const PageItem &item : page.items)
            if (item.kind == ReportObjectKind::Text)
                out << item.text;
    return out;
}

namespace {

// Needs at least one 0 besides the allowed signs: "#,##0.00" is a number format, while
// "yyyy-MM-dd" and "#.##" are not.
bool isNumberFormat(const QString &format)
{
    static const QRegularExpression pattern(QStringLiteral("^[#0,]*(\\.[#0]*)?$"));
    return pattern.match(format).hasMatch() && format.contains(QLatin1Char('0'));
}

}

// Null prints as nothing. An empty format gives the plain text, a number format applies to what
// reads as a number, and any other format is taken as a date pattern. A value that does not suit
// its format falls back to the plain text.
QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.typeId();
    if (format.isEmpty()) {
        if (type == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        return Dataset::toText(value);
    }
    if (isNumberFormat(format)) {
        bool ok = false;
        const double v = type == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        return ok ? formatNumber(v, format) : Dataset::toText(value);
    }
    try {
        const QDateTime when = Dataset::toDateTime(value);
        if (when.isValid())
            return when.toString(format);
    } catch (const DbError &) {
        // Text that is no date prints as it is.
    }
    return Dataset::toText(value);
}

namespace {

// A column named in an expression. The occurrence counts from 0 here, though it is written from 1.
struct FieldRef
{
    QString dataset;
    QString field;
    int occurrence = 0;
};

bool parseField(const QString &text, FieldRef *ref)
{
    // "bill.amount#2" gives dataset bill, field amount and occurrence 1; without "#2" the
    // occurrence is 0. A field name may hold any characters except blanks and the signs that
    // delimit expressions. *ref is untouched when nothing matches.
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\.([^\\s#,|()\\[\\]]+)(?:#([1-9][0-9]*))?$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    ref->dataset = m.captured(1);
    ref->field = m.captured(2);
    ref->occurrence = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt() - 1;
    return true;
}

// One alternative of an expression: what it shows, or nothing when its
// dataset or column is missing (the next alternative is tried then).
std::optional<QVariant> evaluate(const QString &expr, const ExpressionContext &c, bool *known)
{
    // Three outcomes are kept apart: `known` false for text that is no expression, nullopt for an
    // expression whose dataset or column is missing, and a value. A null QVariant is a value too,
    // so it prints as nothing and stops the search for alternatives.
    const QString e = expr.trimmed();
    const QString upper = e.toUpper();
    *known = true;
    if (upper == QLatin1String("PAGE"))
        return QVariant(c.page);
    if (upper == QLatin1String("DATE"))
        return QVariant(c.now.toString(QStringLiteral("yyyy-MM-dd")));
    if (upper == QLatin1String("TIME"))
        return QVariant(c.now.toString(QStringLiteral("HH:mm:ss")));
    if (upper == QLatin1String("LINE"))
        return c.row >= 0 && !c.master.isEmpty() ? QVariant(c.row - c.from + 1) : QVariant();
    static const QRegularExpression call(QStringLiteral("^(SUM|COUNT)\\((.*)\\)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = call.match(e);
    if (m.hasMatch()) {
        const bool sum = m.captured(1).toUpper() == QLatin1String("SUM");
        const QString inner = m.captured(2).trimmed();
        FieldRef ref;
        // SUM needs a column written as dataset.field, COUNT a dataset name alone.
        if (sum ? !parseField(inner, &ref) : inner.contains(QLatin1Char('.'))) {
            *known = false;
            return std::nullopt;
        }
        const QString name = sum ? ref.dataset : inner;
        const ReportData *data = c.sources ? c.sources->find(name) : nullptr;
        if (!data)
            return std::nullopt;
        // The master dataset is totalled over the context's range, `to` excluded; any other
        // dataset over all its rows.
        const bool isMaster = name.compare(c.master, Qt::CaseInsensitive) == 0;
        const int from = isMaster ? c.from : 0;
        const int to = isMaster ? c.to : data->rowCount();
        if (!sum)
            return QVariant(to - from);
        const int column = data->column(ref.field, ref.occurrence);
        if (column < 0)
            return std::nullopt;
        // Money adds exactly, as the grid's footers do; a double sum of many
        // amounts would drift.
        Money total;
        for (int r = from; r < to; ++r) {
            try {
                total += Money::fromVariant(data->value(r, column));
            } catch (const std::invalid_argument &) {
                // Text that is no number adds nothing.
            }
        }
        return QVariant(total.toDouble());
    }
    FieldRef ref;
    if (!parseField(e, &ref)) {
        *known = false;
        return std::nullopt;
    }
    const ReportData *data = c.sources ? c.sources->find(ref.dataset) : nullptr;
    if (!data)
        return std::nullopt;
    const int column = data->column(ref.field, ref.occurrence);
    if (column < 0)
        return std::nullopt;
    // A dataset other than the master has no current row here and is read at its first.
    const int row = ref.dataset.compare(c.master, Qt::CaseInsensitive) == 0 ? c.row : 0;
    // An empty dataset, or no current row, gives a null value rather than a missing one, so the
    // field prints blank.
    if (row < 0 || row >= data->rowCount())
        return QVariant();
    return data->value(row, column);
}

}

// Copies the text and replaces its bracketed parts. On page 2, "No. [PAGE] [x]" becomes "No. 2
// [x]", as x is no expression. An opening bracket without a closing one is printed with all that
// follows it.
QString expandText(const QString &text, const QString &defaultFormat, const ExpressionContext &context)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString inside = text.mid(open + 1, close - open - 1);
        QString body = inside;
        QString format;
        bool ownFormat = false;
        // The bar is looked for before the commas are split, so a format may hold commas itself,
        // as in "[bill.amount|#,##0.00]".
        const qsizetype bar = inside.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            body = inside.left(bar);
            format = inside.mid(bar + 1).trimmed();
            // Set even when nothing follows the bar: "[bill.amount|]" switches the object's own
            // format off.
            ownFormat = true;
        }
        bool allKnown = true;
        std::optional<QVariant> value;
        // Takes the first alternative whose dataset and column exist. One that is no expression
        // ends the search, and the whole bracket is then printed as written. If all are
        // expressions but none is found, nothing is printed.
        for (const QString &alternative : body.split(QLatin1Char(','))) {
            bool known = false;
            value = evaluate(alternative, context, &known);
            allKnown = allKnown && known;
            if (!known || value)
                break;
        }
        if (!allKnown)
            out += text.mid(open, close - open + 1);   // not an expression: printed as written
        else if (value)
            // Counts, line and page numbers are whole numbers whatever the object's format.
            out += formatValue(*value, ownFormat || value->typeId() == QMetaType::Int ? format : defaultFormat);
        // Goes on behind the bracket in the template text, so brackets inside a printed value are
        // not expanded.
        i = close + 1;
    }
    return out;
}

namespace {

// Holds the state of one layout run. The report and the sources are kept by reference and must
// outlive it; m_model gathers the sheets of all template pages, so page numbers run on from one to
// the next.
class Layout
{
public:
    Layout(const ReportTemplate &report, const ReportSources &sources, const QDateTime &now)
        : m_report(report), m_sources(sources), m_now(now)
    {
    }

    PageModel run()
    {
        for (const ReportPage &page : m_report.pages)
            if (page.visible)
                layPage(page);
        return m_model;
    }

private:
    // The first band of the kind counts; nullptr when the page has none.
    const ReportBand *band(const ReportPage &page, BandKind kind) const
    {
        for (const ReportBand &b : page.bands)
            if (b.kind == kind)
                return &b;
        return nullptr;
    }

    void layPage(const ReportPage &page)
    {
        m_page = &page;
        m_header = band(page, BandKind::PageHeader);
        m_footer = band(page, BandKind::PageFooter);
        const ReportBand *title = band(page, BandKind::Title);
        const ReportBand *master = band(page, BandKind::Master);
        const ReportBand *groupHeader = band(page, BandKind::GroupHeader);
        const ReportBand *groupFooter = band(page, BandKind::GroupFooter);
        const ReportBand *summary = band(page, BandKind::Summary);

        // What a sheet leaves for its bands. At 210 mm height, margins of 10 mm and a header and
        // footer of 15 mm each, that is 160 mm.
        const double usable = page.height - page.top - page.bottom - (m_footer ? m_footer->height : 0)
            - (m_header ? m_header->height : 0);
        // A band designed higher than this would not fit on a fresh sheet either, so it is refused
        // before anything is laid out. Growth is not known yet and not checked here. Pages with
        // automatic height have no such limit.
        for (const ReportBand &b : page.bands) {
            if (page.autoHeight)
                break;
            if (b.kind != BandKind::PageHeader && b.kind != BandKind::PageFooter && b.height > usable)
                throw ReportError(QStringLiteral("页 %1 的 %2 带区高于页面可用高度")
                                      .arg(page.name, ReportTemplate::bandKeyword(b.kind)));
        }

        ExpressionContext ctx;
        ctx.sources = &m_sources;
        ctx.now = m_now;
        const ReportData *data = nullptr;
        int rows = 0;
        // Without a master band there are no rows, but the title, summary, header and footer still
        // print.
        if (master) {
            data = m_sources.find(master->dataset);
            if (!data)
                throw ReportError(QStringLiteral("模板使用的数据集 %1 不存在").arg(master->dataset));
            rows = data->rowCount();
            ctx.master = master->dataset;
        }
        // With an empty master dataset the row is -1, which makes its fields print blank instead
        // of reading row 0.
        ctx.row = rows > 0 ? 0 : -1;
        ctx.from = 0;
        ctx.to = rows;

        // Opens the first sheet. place and add write to the last sheet of the model, so one has to
        // exist before them.
        startPage(ctx, title);
        if (master) {
            FieldRef group;
            int groupColumn = -1;
            const ReportData *groupData = nullptr;
            if (groupHeader) {
                parseField(groupHeader->field, &group);
                groupData = m_sources.find(group.dataset);
                if (groupData)
                    groupColumn = groupData->column(group.field, group.occurrence);
            }
            // Without a usable column every key is the same null, so all rows form one group. A
            // field from another dataset is read at its first row and has the same effect.
            auto groupKey = [&](int row) {
                if (groupColumn < 0)
                    return QVariant();
                const int r = groupData == data ? row : 0;
                return r < groupData->rowCount() ? groupData->value(r, groupColumn) : QVariant();
            };
            int groupStart = 0;
            for (int row = 0; row < rows; ++row) {
                // Compares neighbouring rows only, so the rows must come sorted by the field: keys
                // A, A, B, A make three groups.
                if (groupHeader && (row == 0 || groupKey(row) != groupKey(row - 1))) {
                    // The footer closes the group before this row: it totals groupStart to row - 1
                    // and shows the fields of row - 1. It has to print before groupStart moves on.
                    if (row > 0 && groupFooter)
                        placeRange(*groupFooter, ctx, groupStart, row, row - 1);
                    groupStart = row;
                }
                ExpressionContext rowCtx = ctx;
                rowCtx.row = row;
                // With groups the range starts at the group's first row, which makes [LINE] begin
                // at 1 again in each group.
                rowCtx.from = groupHeader ? groupStart : 0;
                rowCtx.to = rows;
                // A group's heading goes onto the sheet of its first row.
                if (groupHeader && groupStart == row)
                    placeRange(*groupHeader, ctx, row, rows, row, render(*master, rowCtx).height);
                place(*master, rowCtx);
            }
            // The last group has no following row to close it, so its footer is placed after the
            // loop.
            if (rows > 0 && groupHeader && groupFooter)
                placeRange(*groupFooter, ctx, groupStart, rows, rows - 1);
        }
        // Totals all rows and shows the fields of the last one. It prints with no rows too; the
        // row is then -1.
        if (summary)
            placeRange(*summary, ctx, 0, rows, rows - 1);
        finishPage(ctx);
    }

    // Places a band that speaks for the rows `from` up to, but not including, `to`; `row` supplies
    // its single fields.
    void placeRange(const ReportBand &b, const ExpressionContext &base, int from, int to, int row, double keepWith = 0)
    {
        ExpressionContext c = base;
        c.from = from;
        c.to = to;
        c.row = row;
        place(b, c, keepWith);
    }

    // The page header shows the row about to be printed; the footer the last
    // row printed on its page.
    // The title comes first on the first sheet, above the page header.
    void startPage(const ExpressionContext &ctx, const ReportBand *title = nullptr)
    {
        LaidOutPage p;
        p.width = m_page->width;
        p.height = m_page->height;
        // Appended before the title and header are rendered, as render takes the page number from
        // the count of sheets.
        m_model.pages << p;
        m_y = m_page->top;
        m_empty = true;
        m_lastRow = -1;
        // place passes no title when it opens a further sheet, so the title stays on the first.
        if (title)
            m_y += add(render(*title, ctx), m_y);
        if (m_header)
            m_y += add(render(*m_header, ctx), m_y);
    }

    void finishPage(const ExpressionContext &ctx)
    {
        const double footer = m_footer ? m_footer->height : 0;
        if (!m_footer) {
            // Without a footer, a page of automatic height is cut right below its last band plus
            // the bottom margin.
            if (m_page->autoHeight)
                m_model.pages.last().height = m_y + m_page->bottom;
            return;
        }
        // The caller's context may already stand at the row for the next sheet. A sheet without
        // any master row keeps the caller's row.
        ExpressionContext c = ctx;
        if (m_lastRow >= 0)
            c.row = m_lastRow;
        const Band band = render(*m_footer, c);
        // Roll paper makes room for a footer that grew; a sheet keeps it in its place.
        if (m_page->autoHeight)
            m_model.pages.last().height = m_y + band.height + m_page->bottom;
        // On a fixed sheet the footer starts at its designed place: height 210, bottom margin 10
        // and footer 15 put it at 185 mm.
        add(band, m_model.pages.last().height - m_page->bottom - (m_page->autoHeight ? band.height : footer));
    }

    // keepWith: the height of what must follow the band on its sheet.
    void place(const ReportBand &b, const ExpressionContext &ctx, double keepWith = 0)
    {
        const double limit = m_page->height - m_page->bottom - (m_footer ? m_footer->height : 0);
        Band band = render(b, ctx);
        // Breaks only when the sheet already holds a band, so one that has grown beyond a whole
        // sheet is placed at once and leaves no empty sheet before it. The small tolerance keeps a
        // band that fits exactly from moving on through rounding.
        if (!m_page->autoHeight && m_y + band.height + keepWith > limit + 1e-9 && !m_empty) {
            // The old sheet is finished first, while m_lastRow still names its last row; startPage
            // resets it.
            finishPage(ctx);
            startPage(ctx);
            band = render(b, ctx);   // [PAGE] is the new sheet's
        }
        m_y += add(band, m_y);
        m_empty = false;
        // Set after a possible break, so that the row counts for the sheet it was really placed
        // on.
        if (b.kind == BandKind::Master)
            m_lastRow = ctx.row;
    }

    // A band's items with rectangles from the band's top, and its height once
    // the texts that grow have grown.
    struct Band
    {
        QList<PageItem> items;
        double height = 0;
    };

    // Builds the band without placing it, which lets layPage call it just to learn a row's height
    // for keepWith.
    Band render(const ReportBand &b, const ExpressionContext &ctx) const
    {
        ExpressionContext c = ctx;
        c.page = int(m_model.pages.size());
        Band out;
        QList<double> tops, growths;   // per item: where it starts as designed, how much it grew
        for (const ReportObject &o : b.objects) {
            if (!o.visible)
                continue;
            PageItem item;
            item.kind = o.kind;
            item.name = o.name;
            // The left margin is added here, the height on the sheet later by add.
            item.rect = QRectF(m_page->left + o.x, o.y, o.w, o.h);
            item.width = o.width;
            item.dash = o.dash;
            item.fill = o.fill;
            double grown = 0;
            switch (o.kind) {
            case ReportObjectKind::Text: {
                item.text = expandText(o.text, o.format, c);
                item.font = o.font.isEmpty() ? m_report.font : o.font;
                item.size = o.size > 0 ? o.size : m_report.size;
                item.bold = o.bold;
                item.italic = o.italic;
                Qt::Alignment a = o.align == QLatin1String("center") ? Qt::AlignHCenter
                    : o.align == QLatin1String("right")              ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
                a |= o.valign == QLatin1String("center") ? Qt::AlignVCenter
                    : o.valign == QLatin1String("bottom") ? Qt::AlignBottom
                                                          : Qt::AlignTop;
                item.align = a;
                item.wrap = o.wrap;
                item.frame = o.frame;
                if (o.grow) {
                    // A text needing less room than designed keeps its height: growth is never
                    // negative.
                    grown = std::max(0.0, textHeight(item) - o.h);
                    item.rect.setHeight(o.h + grown);
                }
                break;
            }
            case ReportObjectKind::Picture:
                // A picture that is not there leaves its place empty.
                if (!o.file.isEmpty())
                    item.image = QImage(ProgramFolder(m_report.folder).path(o.file));
                // Skips the appends below as well, which keeps the three lists in step.
                if (item.image.isNull())
                    continue;
                break;
            case ReportObjectKind::Line:
            case ReportObjectKind::Rect:
                break;
            }
            out.items << item;
            tops << o.y;
            growths << grown;
        }
        // What lies wholly below a grown text moves down by its growth, and by
        // however far that text itself was moved; the band grows by the most.
        const qsizetype n = out.items.size();
        QList<int> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        // Sorted by designed top, so that the shift of everything above an item is final when the
        // item's turn comes. Without this order a push could not pass down through several texts.
        std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return tops[l] < tops[r]; });
        QList<double> shifts(n, 0);
        double extra = 0;
        for (int i : order) {
            for (int j : order) {
                if (tops[j] >= tops[i])
                    break;
                // The rectangle already includes the growth, so it is taken off to compare places
                // as designed. A text at 0 with height 5 that grows by 4 moves an item at 5 down
                // to 9, and a band of 10 becomes 14. An item at 3 lies beside the text and stays.
                const double designedBottom = tops[j] + out.items[j].rect.height() - growths[j];
                if (designedBottom <= tops[i] + 1e-9)
                    shifts[i] = std::max(shifts[i], shifts[j] + growths[j]);
            }
            extra = std::max(extra, shifts[i] + growths[i]);
        }
        for (int i = 0; i < n; ++i)
            out.items[i].rect.translate(0, shifts[i]);
        out.height = b.height + extra;
        return out;
    }

    // Places a rendered band at `top` on the current sheet; returns its height.
    double add(const Band &band, double top)
    {
        LaidOutPage &page = m_model.pages.last();
        // Works on copies, as the band's own rectangles stay relative to its top.
        for (PageItem item : band.items) {
            item.rect.translate(0, top);
            page.items << item;
        }
        return band.height;
    }

    // The height in millimetres that a text needs at its width.
    static double textHeight(const PageItem &item)
    {
        constexpr double dpi = 600;
        constexpr double perMm = dpi / 25.4;
        // A one-pixel image that is never drawn on: it only gives the metrics a resolution of 600
        // dpi, so that line breaks do not depend on the screen. At that resolution 100 mm are
        // about 2362 units.
        static QImage probe = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            return image;
        }();
        const QFontMetricsF metrics(reportFont(item), &probe);
        // As painted: a framed text keeps half a millimetre from each side.
        const double width = (item.rect.width() - (item.frame ? 1.0 : 0.0)) * perMm;
        // The rectangle is made practically endless in height, so only the width limits the text
        // and the result is the height it needs.
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, width, 1e7),
                                                   int(Qt::AlignLeft | Qt::AlignTop) | (item.wrap ? Qt::TextWordWrap : 0),
                                                   item.text);
        // A little room, so that rounding on the printer never loses the last line.
        return needed.height() / perMm + 0.3;
    }

    const ReportTemplate &m_report;
    const ReportSources &m_sources;
    QDateTime m_now;
    PageModel m_model;
    const ReportPage *m_page = nullptr;
    const ReportBand *m_header = nullptr;
    const ReportBand *m_footer = nullptr;
    // The next free height on the current sheet, in millimetres from its top edge.
    double m_y = 0;
    // True while the sheet holds nothing but title and header; place then does not break.
    bool m_empty = true;
    // The last master row placed on the current sheet, -1 for none; finishPage gives it to the
    // footer.
    int m_lastRow = -1;
};

}

PageModel layoutReport(const ReportTemplate &report, const ReportSources &sources, const QDateTime &now)
{
    return Layout(report, sources, now).run();
}
