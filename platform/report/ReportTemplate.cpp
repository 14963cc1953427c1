/*
 * Turns a line-based text description of a report into a tree of pages, bands and objects, and
 * writes that tree back as text. Reading goes line by line: splitLine cuts a line into attributes,
 * an Attrs object hands them out by key and rejects what is left over, and the result is attached
 * to the last page or band read so far. Nesting therefore comes from the order of lines, not from
 * indentation. Writing walks the same tree and leaves out most values that equal their defaults.
 * Comment lines travel with the element that follows them, so they survive a load and save.
 */
#include "ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace {

// One word of a line, the leading keyword included. "wrap=0" gives key "wrap", value "0" and flag
// false; "bold" gives key "bold", an empty value and flag true.
struct Attr
{
    QString key;
    QString value;
    bool flag = false;   // a bare word: "bold"
};

// Lines count from 1. The message goes in with the last arg call, so a "%1" that it quotes from
// the template is not taken for a placeholder.
QString lineError(int line, const QString &what)
{
    return QStringLiteral("模板第 %1 行：%2").arg(line).arg(what);
}

// Splits "keyword key=value key="quoted \"text\"" flag" into its parts.
QList<Attr> splitLine(const QString &line, int lineNo)
{
    QList<Attr> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && line[i].isSpace())
            ++i;
        if (i >= n)
            break;
        Attr a;
        while (i < n && !line[i].isSpace() && line[i] != QLatin1Char('='))
            a.key += line[i++];
        // The "=" must touch both key and value. In "x = 5" the "x" ends as a bare word, and the
        // lone "=" then starts an entry with an empty key, which is refused below. "x=" alone is
        // an empty value, not a flag.
        if (i < n && line[i] == QLatin1Char('=')) {
            ++i;
            if (i < n && line[i] == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = line[i++];
                    if (c == QLatin1Char('"')) {
                        closed = true;
                        break;
                    }
                    // A backslash takes the next character literally, except that "\n" becomes a
                    // line break: "a\"b" reads as a"b, and "\\" as one backslash. A backslash that
                    // ends the line has nothing to escape and is kept, but the value is then
                    // unclosed and throws.
                    if (c == QLatin1Char('\\') && i < n) {
                        const QChar e = line[i++];
                        a.value += e == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : e;
                    } else {
                        a.value += c;
                    }
                }
                if (!closed)
                    throw ReportError(lineError(lineNo, QStringLiteral("引号没有结束")));
                // Without this check, name="a"x=1 would quietly be read as two attributes.
                if (i < n && !line[i].isSpace())
                    throw ReportError(lineError(lineNo, QStringLiteral("引号后缺少空格")));
            } else {
                // A bare value runs to the next space, and quotes, backslashes and "=" inside it
                // have no special meaning, so fill=#ff0000 needs no quotes.
                while (i < n && !line[i].isSpace())
                    a.value += line[i++];
            }
        } else {
            a.flag = true;
        }
        if (a.key.isEmpty())
            throw ReportError(lineError(lineNo, QStringLiteral("缺少属性名")));
        out << a;
    }
    return out;
}

// The inverse of the quoted branch of splitLine; the two must change together. A line break has to
// be written as "\n", since parse cuts the text into lines before it looks at quotes.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// A value written bare where it reads back as one word, quoted otherwise.
QString word(const QString &text)
{
    for (const QChar c : text)
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return quoted(text);
    return text.isEmpty() ? quoted(text) : text;
}

QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// The one list of band keywords, used by parse to read them and by bandKeyword to write them. A
// new band kind needs an entry here or it can be neither read nor written properly.
const QHash<QString, BandKind> &bandKinds()
{
    static const QHash<QString, BandKind> kinds{
        {QStringLiteral("title"), BandKind::Title},
        {QStringLiteral("pageheader"), BandKind::PageHeader},
        {QStringLiteral("master"), BandKind::Master},
        {QStringLiteral("groupheader"), BandKind::GroupHeader},
        {QStringLiteral("groupfooter"), BandKind::GroupFooter},
        {QStringLiteral("summary"), BandKind::Summary},
        {QStringLiteral("pagefooter"), BandKind::PageFooter},
    };
    return kinds;
}

// Reads the attributes of one line, each at most once, and complains about
// any that the keyword does not know.
class Attrs
{
public:
    // Reading starts at index `from`, which skips the words already used: 1 after a plain keyword,
    // 2 after "band" and its kind. A repeated key throws here, so neither value silently wins.
    Attrs(const QList<Attr> &attrs, int from, int lineNo) : m_line(lineNo)
    {
        for (int i = from; i < attrs.size(); ++i) {
            if (m_values.contains(attrs[i].key))
                throw ReportError(lineError(lineNo, QStringLiteral("属性 %1 重复").arg(attrs[i].key)));
            m_values.insert(attrs[i].key, attrs[i]);
        }
    }
    // Neither has nor peek uses up the attribute. A caller must still read it with text, number,
    // flag or choice, or finish will report it as unknown.
    bool has(const QString &key) const { return m_values.contains(key); }
    QString peek(const QString &key) const { return m_values.value(key).value; }
    // Removes the attribute as it reads it, so a second call for the same key gets the fallback. A
    // bare word is an error here, while "title=" is accepted as an empty text.
    QString text(const QString &key, const QString &fallback = QString())
    {
        if (!m_values.contains(key))
            return fallback;
        const Attr a = m_values.take(key);
        if (a.flag)
            throw ReportError(lineError(m_line, QStringLiteral("属性 %1 缺少值").arg(key)));
        return a.value;
    }
    double number(const QString &key, double fallback, bool required = false)
    {
        if (!m_values.contains(key)) {
            if (required)
                throw ReportError(lineError(m_line, QStringLiteral("缺少属性 %1").arg(key)));
            return fallback;
        }
        // Going through text uses up the attribute and refuses a bare word such as "width" before
        // any conversion is tried.
        const QString t = text(key);
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            throw ReportError(lineError(m_line, QStringLiteral("属性 %1 的值 '%2' 不是数字").arg(key, t)));
        return v;
    }
    // The bare word, "1" and "yes" mean true, "0" and "no" mean false; other values, an empty one
    // included, throw. The fallback applies when the key is absent, so an option that is on by
    // default needs "wrap=0" to turn it off.
    bool flag(const QString &key, bool fallback)
    {
        if (!m_values.contains(key))
            return fallback;
        const Attr a = m_values.take(key);
        if (a.flag || a.value == QLatin1String("1") || a.value == QLatin1String("yes"))
            return true;
        if (a.value == QLatin1String("0") || a.value == QLatin1String("no"))
            return false;
        throw ReportError(lineError(m_line, QStringLiteral("属性 %1 的值 '%2' 应为 1 或 0").arg(key, a.value)));
    }
    // The first entry of `allowed` doubles as the default, so its place in the list matters. The
    // comparison is case-sensitive: "Left" is refused.
    QString choice(const QString &key, const QStringList &allowed)
    {
        const QString v = text(key, allowed.first());
        if (!allowed.contains(v))
            throw ReportError(lineError(m_line, QStringLiteral("属性 %1 的值 '%2' 应为 %3")
                                                    .arg(key, v, allowed.join(QLatin1Char('/')))));
        return v;
    }
    // Must come after all reads of the line, since whatever is still held counts as unknown. With
    // several leftovers, the one named in the message depends on hash order.
    void finish() const
    {
        if (!m_values.isEmpty())
            throw ReportError(lineError(m_line, QStringLiteral("未知属性 %1").arg(m_values.begin().key())));
    }

private:
    QHash<QString, Attr> m_values;
    int m_line;
};

}

// Searches the keyword table by value. Each kind stands there once, so the unordered walk has a
// single answer; a kind without an entry gives an empty string.
QString ReportTemplate::bandKeyword(BandKind kind)
{
    const auto &kinds = bandKinds();
    for (auto it = kinds.begin(); it != kinds.end(); ++it)
        if (it.value() == kind)
            return it.key();
    return QString();
}

// Builds the tree in one pass and throws at the first faulty line. It leaves `folder` alone,
// because text by itself has no place on disk; load fills that in.
ReportTemplate ReportTemplate::parse(const QString &text)
{
    ReportTemplate t;
    // Comment lines waiting for the element they stand above.
    QStringList pending;
    bool sawReport = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // The index runs over blank and comment lines too, so the number matches what an editor
        // shows.
        const int lineNo = i + 1;
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // "#" starts a comment only at the head of a line; further on it belongs to a word or
        // value, as in a colour. The trimmed form is stored, and toText indents it anew.
        if (trimmed.startsWith(QLatin1Char('#'))) {
            pending << trimmed;
            continue;
        }
        const QList<Attr> parts = splitLine(trimmed, lineNo);
        // The first word must be bare: a line that starts with "title=..." has no keyword. The
        // line is not blank at this point, so first() has an entry to return.
        if (!parts.first().flag)
            throw ReportError(lineError(lineNo, QStringLiteral("行首应为关键字")));
        const QString keyword = parts.first().key;
        if (keyword == QLatin1String("report")) {
            // The line may be left out, in which case title, font and size keep their initial
            // values. Comments at the top then go to the first page instead of the template.
            if (sawReport || !t.pages.isEmpty())
                throw ReportError(lineError(lineNo, QStringLiteral("report 只能出现一次，且在第一页之前")));
            sawReport = true;
            Attrs a(parts, 1, lineNo);
            t.title = a.text(QStringLiteral("title"));
            t.font = a.text(QStringLiteral("font"), t.font);
            t.size = a.number(QStringLiteral("size"), t.size);
            a.finish();
            t.comments = pending;
        } else if (keyword == QLatin1String("page")) {
            Attrs a(parts, 1, lineNo);
            ReportPage p;
            // The default name counts the pages read before this one, so the first unnamed page is
            // "Page1". toText writes it out, after which it no longer follows the page's position.
            p.name = a.text(QStringLiteral("name"), QStringLiteral("Page%1").arg(t.pages.size() + 1));
            p.width = a.number(QStringLiteral("width"), 0, true);
            // "auto" has to be caught before number, which would refuse it. Since peek leaves the
            // attribute in place, the text call below is there just to use it up for finish.
            if (a.peek(QStringLiteral("height")) == QLatin1String("auto")) {
                a.text(QStringLiteral("height"));
                p.autoHeight = true;
                p.height = 0;
            } else {
                p.height = a.number(QStringLiteral("height"), 0, true);
            }
            // "margin" is merely the default for the four sides: "margin=5 left=10" gives 10 on
            // the left and 5 on the others.
            const double margin = a.number(QStringLiteral("margin"), 0);
            p.left = a.number(QStringLiteral("left"), margin);
            p.top = a.number(QStringLiteral("top"), margin);
            p.right = a.number(QStringLiteral("right"), margin);
            p.bottom = a.number(QStringLiteral("bottom"), margin);
            p.visible = a.flag(QStringLiteral("visible"), true);
            a.finish();
            // Some printable space must remain: a width of 80 with margins of 40 on both sides is
            // refused. An automatic height is stored as 0, so the vertical check would reject
            // every such page and is skipped.
            if (p.width <= p.left + p.right || (!p.autoHeight && p.height <= p.top + p.bottom))
                throw ReportError(lineError(lineNo, QStringLiteral("页面尺寸小于页边距")));
            p.comments = pending;
            t.pages << p;
        } else if (keyword == QLatin1String("band")) {
            if (t.pages.isEmpty())
                throw ReportError(lineError(lineNo, QStringLiteral("band 之前缺少 page")));
            // The kind must be the second word and bare; "band height=10 master" is refused
            // because the second word carries a value.
            if (parts.size() < 2 || !parts[1].flag || !bandKinds().contains(parts[1].key))
                throw ReportError(lineError(lineNo, QStringLiteral("band 后应为 title、pageheader、master、groupheader、"
                                                                   "groupfooter、summary 或 pagefooter")));
            ReportBand b;
            b.kind = bandKinds().value(parts[1].key);
            Attrs a(parts, 2, lineNo);
            b.height = a.number(QStringLiteral("height"), 0, true);
            // dataset and field are read just for the kinds that use them, so finish rejects them
            // on any other band as unknown attributes.
            if (b.kind == BandKind::Master) {
                b.dataset = a.text(QStringLiteral("dataset"));
                if (b.dataset.isEmpty())
                    throw ReportError(lineError(lineNo, QStringLiteral("master 带区缺少 dataset")));
            }
            if (b.kind == BandKind::GroupHeader) {
                b.field = a.text(QStringLiteral("field"));
                if (!b.field.contains(QLatin1Char('.')))
                    throw ReportError(lineError(lineNo, QStringLiteral("groupheader 带区的 field 应写成 数据集.字段")));
            }
            a.finish();
            if (b.height <= 0)
                throw ReportError(lineError(lineNo, QStringLiteral("带区高度应大于 0")));
            ReportPage &page = t.pages.last();
            // findObject and the writer accept any number of bands, so the limit of one of each
            // kind per page is enforced here alone, for templates read from text.
            for (const ReportBand &other : page.bands) {
                if (other.kind == b.kind)
                    throw ReportError(lineError(lineNo, QStringLiteral("一页只能有一个 %1 带区").arg(parts[1].key)));
            }
            b.comments = pending;
            page.bands << b;
        } else if (keyword == QLatin1String("text") || keyword == QLatin1String("line")
                   || keyword == QLatin1String("rect") || keyword == QLatin1String("picture")) {
            // An object joins the last band of the last page. Right after a new page line there is
            // no band yet, even if earlier pages have some, and the object is refused.
            if (t.pages.isEmpty() || t.pages.last().bands.isEmpty())
                throw ReportError(lineError(lineNo, QStringLiteral("%1 之前缺少 band").arg(keyword)));
            Attrs a(parts, 1, lineNo);
            ReportObject o;
            o.kind = keyword == QLatin1String("text") ? ReportObjectKind::Text
                : keyword == QLatin1String("line")    ? ReportObjectKind::Line
                : keyword == QLatin1String("rect")    ? ReportObjectKind::Rect
                                                      : ReportObjectKind::Picture;
            o.name = a.text(QStringLiteral("name"));
            o.x = a.number(QStringLiteral("x"), 0, true);
            o.y = a.number(QStringLiteral("y"), 0, true);
            // w and h are optional at this point because the other kinds may leave them at 0; text
            // objects are checked further down.
            o.w = a.number(QStringLiteral("w"), 0);
            o.h = a.number(QStringLiteral("h"), 0);
            o.visible = a.flag(QStringLiteral("visible"), true);
            switch (o.kind) {
            case ReportObjectKind::Text:
                o.text = a.text(QStringLiteral("text"));
                // An empty font and a size of 0 mean "not set here", and toText omits both.
                o.font = a.text(QStringLiteral("font"));
                o.size = a.number(QStringLiteral("size"), 0);
                o.bold = a.flag(QStringLiteral("bold"), false);
                o.italic = a.flag(QStringLiteral("italic"), false);
                o.align = a.choice(QStringLiteral("align"),
                                   {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")});
                o.valign = a.choice(QStringLiteral("valign"),
                                    {QStringLiteral("top"), QStringLiteral("center"), QStringLiteral("bottom")});
                o.wrap = a.flag(QStringLiteral("wrap"), true);
                o.frame = a.flag(QStringLiteral("frame"), false);
                o.grow = a.flag(QStringLiteral("grow"), false);
                o.format = a.text(QStringLiteral("format"));
                if (o.w <= 0 || o.h <= 0)
                    throw ReportError(lineError(lineNo, QStringLiteral("文本框需要大于 0 的 w 和 h")));
                break;
            case ReportObjectKind::Line:
                o.width = a.number(QStringLiteral("width"), o.width);
                o.dash = a.flag(QStringLiteral("dash"), false);
                break;
            case ReportObjectKind::Rect:
                o.width = a.number(QStringLiteral("width"), o.width);
                // Without "fill" the colour stays invalid, which toText takes as no fill. The
                // check is needed because an unreadable colour name also gives an invalid colour
                // and would pass as no fill.
                if (a.has(QStringLiteral("fill"))) {
                    const QString fill = a.text(QStringLiteral("fill"));
                    o.fill = QColor::fromString(fill);
                    if (!o.fill.isValid())
                        throw ReportError(lineError(lineNo, QStringLiteral("颜色 '%1' 无效").arg(fill)));
                }
                break;
            case ReportObjectKind::Picture:
                // The name is kept as written; it is neither resolved nor opened here.
                o.file = a.text(QStringLiteral("file"));
                break;
            }
            a.finish();
            o.comments = pending;
            t.pages.last().bands.last().objects << o;
        } else {
            throw ReportError(lineError(lineNo, QStringLiteral("未知关键字 %1").arg(keyword)));
        }
        // Reached after each keyword line but not after blank or comment lines, which `continue`
        // earlier. A blank line between a comment and its element therefore does not part them.
        pending.clear();
    }
    // Comments below the last element have nothing to attach to and are kept for the end of the
    // text.
    t.trailingComments = pending;
    return t;
}

ReportTemplate ReportTemplate::load(const QString &fileName)
{
    QFile file(fileName);
    // This error stands outside the try block, so it carries the full path and does not get the
    // short file name put in front a second time.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("无法打开模板文件 %1：%2").arg(fileName, file.errorString()));
    try {
        ReportTemplate t = parse(QString::fromUtf8(file.readAll()));
        t.folder = QFileInfo(fileName).absolutePath();
        return t;
    } catch (const ReportError &e) {
        // Parse errors know their line but not their file. The name is added here, giving
        // "file：line message", still as a ReportError for the caller.
        throw ReportError(QStringLiteral("%1：%2").arg(QFileInfo(fileName).fileName(), e.message()));
    }
}

// Produces text that parse accepts, with attributes in a fixed order and spacing of its own; the
// blank lines and attribute order of the text that was read are not kept.
QString ReportTemplate::toText() const
{
    QStringList out;
    auto put = [&](const QStringList &c, const QString &indent) {
        for (const QString &line : c)
            out << indent + line;
    };
    // These must precede the report line, since parse gives comments to the element that follows
    // them.
    put(comments, QString());
    QString head = QStringLiteral("report");
    if (!title.isEmpty())
        head += QStringLiteral(" title=") + quoted(title);
    head += QStringLiteral(" font=") + quoted(font) + QStringLiteral(" size=") + number(size);
    out << head;
    for (const ReportPage &p : pages) {
        out << QString();
        put(p.comments, QString());
        // All values go in with one arg call, so a page name that contains "%2" is not filled with
        // the width.
        QString l = QStringLiteral("page name=%1 width=%2 height=%3")
                        .arg(quoted(p.name), number(p.width), p.autoHeight ? QStringLiteral("auto") : number(p.height));
        // Four equal margins shrink to "margin=5", and four zeros to nothing, as 0 is what parse
        // assumes. If one side differs, all four are written.
        if (p.left == p.top && p.top == p.right && p.right == p.bottom) {
            if (p.left != 0)
                l += QStringLiteral(" margin=") + number(p.left);
        } else {
            l += QStringLiteral(" left=%1 top=%2 right=%3 bottom=%4")
                     .arg(number(p.left), number(p.top), number(p.right), number(p.bottom));
        }
        if (!p.visible)
            l += QStringLiteral(" visible=0");
        out << l;
        for (const ReportBand &b : p.bands) {
            put(b.comments, QStringLiteral("  "));
            QString bl = QStringLiteral("  band %1 height=%2").arg(bandKeyword(b.kind), number(b.height));
            if (b.kind == BandKind::Master)
                bl += QStringLiteral(" dataset=") + word(b.dataset);
            if (b.kind == BandKind::GroupHeader)
                bl += QStringLiteral(" field=") + word(b.field);
            out << bl;
            for (const ReportObject &o : b.objects) {
                put(o.comments, QStringLiteral("    "));
                // Indexed by the value of the object's kind, so the order of these words must
                // follow the order of ReportObjectKind.
                static const char *const keywords[] = {"text", "line", "rect", "picture"};
                QString ol = QStringLiteral("    ") + QLatin1String(keywords[int(o.kind)]);
                if (!o.name.isEmpty())
                    ol += QStringLiteral(" name=") + word(o.name);
                ol += QStringLiteral(" x=%1 y=%2 w=%3 h=%4").arg(number(o.x), number(o.y), number(o.w), number(o.h));
                // Options are written when they differ from what parse assumes: bare words for
                // those that are off by default, "wrap=0" for the one that is on. A changed
                // default in parse must be changed here as well, or saved templates will read back
                // differently.
                switch (o.kind) {
                case ReportObjectKind::Text:
                    if (!o.font.isEmpty())
                        ol += QStringLiteral(" font=") + quoted(o.font);
                    if (o.size > 0)
                        ol += QStringLiteral(" size=") + number(o.size);
                    if (o.bold)
                        ol += QStringLiteral(" bold");
                    if (o.italic)
                        ol += QStringLiteral(" italic");
                    if (o.align != QLatin1String("left"))
                        ol += QStringLiteral(" align=") + o.align;
                    if (o.valign != QLatin1String("top"))
                        ol += QStringLiteral(" valign=") + o.valign;
                    if (!o.wrap)
                        ol += QStringLiteral(" wrap=0");
                    if (o.frame)
                        ol += QStringLiteral(" frame");
                    if (o.grow)
                        ol += QStringLiteral(" grow");
                    if (!o.format.isEmpty())
                        ol += QStringLiteral(" format=") + quoted(o.format);
                    break;
                case ReportObjectKind::Line:
                case ReportObjectKind::Rect:
                    ol += QStringLiteral(" width=") + number(o.width);
                    if (o.dash)
                        ol += QStringLiteral(" dash");
                    if (o.fill.isValid())
                        ol += QStringLiteral(" fill=") + o.fill.name();
                    break;
                case ReportObjectKind::Picture:
                    ol += QStringLiteral(" file=") + quoted(o.file);
                    break;
                }
                if (!o.visible)
                    ol += QStringLiteral(" visible=0");
                // The text goes last and is written even when empty. Its place does not matter to
                // parse, which looks attributes up by key.
                if (o.kind == ReportObjectKind::Text)
                    ol += QStringLiteral(" text=") + quoted(o.text);
                out << ol;
            }
        }
    }
    if (!trailingComments.isEmpty()) {
        out << QString();
        put(trailingComments, QString());
    }
    // The closing line break makes parse see one more, empty line, which it skips.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ReportTemplate::save(const QString &fileName) const
{
    writeText(fileName, toText());
}

// Writes the given text as UTF-8 without parsing it. QSaveFile works on a temporary file and
// replaces the target in commit, so a failure before that leaves an existing template as it was.
void ReportTemplate::writeText(const QString &fileName, const QString &text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw ReportError(QStringLiteral("无法写入模板文件 %1：%2").arg(fileName, file.errorString()));
}

// Pages count from 0, and names match without regard to case. Parse does not demand unique names,
// so the first match in band order wins. The pointer leads into the page's own lists and must not
// be kept once bands or objects are added or removed.
ReportObject *ReportTemplate::findObject(int page, const QString &name)
{
    // Unnamed objects have an empty name, so without the last test an empty search name would hit
    // the first of them.
    if (page < 0 || page >= pages.size() || name.isEmpty())
        return nullptr;
    for (ReportBand &b : pages[page].bands)
        for (ReportObject &o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
    return nullptr;
}

const ReportObject *ReportTemplate::findObject(int page, const QString &name) const
{
    return const_cast<ReportTemplate *>(this)->findObject(page, name);
}

// Does nothing when the page or name is not found, so callers get no sign of a misspelt name. The
// change lives in memory until save is called.
void ReportTemplate::setText(int page, const QString &name, const QString &text)
{
    if (ReportObject *o = findObject(page, name))
        o->text = text;
}

// As with setText, an unknown name is passed over. Hiding keeps the object in its band, and toText
// records it as "visible=0".
void ReportTemplate::setVisible(int page, const QString &name, bool visible)
{
    if (ReportObject *o = findObject(page, name))
        o->visible = visible;
}
