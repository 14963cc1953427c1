/*
 * Corrects the character maps inside a finished PDF so that its text reads as the page model
 * printed it. printedIn lays out the model's characters once per font to learn which glyph draws
 * them, and returns a lookup from a map's character to the printed one. readAs finds the CMap
 * streams in the bytes, passes them through mendCMap with that lookup and collects the changes as
 * edits against the original offsets. As a mended stream may change length, the stream lengths,
 * the cross-reference table and the startxref number are edited too, and everything is applied
 * together at the end.
 */
#include "PdfTextMap.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <cctype>
#include <memory>

#include "ReportLayout.h"

namespace PdfTextMap {

namespace {

// A code point above 0xFFFF gives a surrogate pair, so one character may be two QChars long.
QString characterText(uint character)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(&character), 1);
}

// The characters a model prints by the glyphs that draw them, font by font:
// the fonts the text falls back on included, as a character missing from
// the template's font is drawn with another.
class Printed
{
public:
    // Gathers the distinct characters of each font first, so that a character is laid out once per
    // font however often the model prints it.
    explicit Printed(const PageModel &model)
    {
        QHash<QString, QFont> fonts;
        QHash<QString, QSet<uint>> characters;
        for (const LaidOutPage &page : model.pages) {
            for (const PageItem &item : page.items) {
                if (item.kind != ReportObjectKind::Text || item.text.isEmpty())
                    continue;
                const QFont font = reportFont(item);
                // Sizes share their glyphs; weights and slants may not.
                const QString key = QStringLiteral("%1/%2/%3").arg(font.family()).arg(font.weight()).arg(font.italic());
                fonts.insert(key, font);
                for (const uint c : item.text.toUcs4())
                    characters[key].insert(c);
            }
        }
        for (auto it = characters.cbegin(); it != characters.cend(); ++it)
            for (const uint c : it.value())
                add(fonts.value(it.key()), c);
    }

    // Goes from character to glyph in each known font, then from glyph back to the printed
    // character. If the model prints 日 (65E5) and is asked about ⽇ (2F47), the glyph they share in
    // the font leads to 65E5.
    uint operator()(uint character) const
    {
        // Must come before the glyph lookup: when the model prints two characters that share a
        // glyph, both stay themselves.
        if (m_printed.contains(character))
            return character;
        for (const Face &face : m_faces) {
            const QList<quint32> glyphs = face.font.glyphIndexesForString(characterText(character));
            if (glyphs.size() == 1 && face.byGlyph.contains(glyphs[0]))
                return face.byGlyph.value(glyphs[0]);
        }
        return character;
    }

private:
    // A font that drew some of the text, with the printed character behind each glyph seen in it.
    struct Face
    {
        QRawFont font;
        QHash<quint32, uint> byGlyph;
    };

    // The glyph the painter draws the character with, in whichever font.
    void add(const QFont &font, uint character)
    {
        // Recorded before the early return below, so that a character without one single glyph
        // still reads as itself.
        m_printed.insert(character);
        // A text layout resolves fallback fonts, so the raw font of its run is the one that really
        // supplies the glyph, not merely the font asked for.
        QTextLayout layout(characterText(character), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1)
            return;
        const QRawFont raw = runs[0].rawFont();
        // Family and style name identify a face, so characters that fall back from several
        // template fonts to the same font share one table.
        const QString name = raw.familyName() + QLatin1Char('/') + raw.styleName();
        auto face = std::find_if(m_faces.begin(), m_faces.end(), [&](const Face &f) {
            return f.font.familyName() + QLatin1Char('/') + f.font.styleName() == name;
        });
        if (face == m_faces.end())
            face = m_faces.insert(m_faces.end(), Face{raw, {}});
        // The first character added for a glyph keeps it. Later ones are still in m_printed and so
        // read as themselves.
        if (!face->byGlyph.contains(runs[0].glyphIndexes()[0]))
            face->byGlyph.insert(runs[0].glyphIndexes()[0], character);
    }

    QSet<uint> m_printed;
    QList<Face> m_faces;
};

// A character as the hex of its UTF-16 code units, as a CMap spells it.
QByteArray utf16Hex(uint character)
{
    // Characters above 0xFFFF give eight digits: 日 becomes 65E5, but 1F600 becomes D83DDE00.
    const QString units = QString::fromUcs4(reinterpret_cast<const char32_t *>(&character), 1);
    QByteArray out;
    for (const QChar unit : units)
        out += QByteArray::number(unit.unicode(), 16).toUpper().rightJustified(4, '0');
    return out;
}

// One target of a bfchar or bfrange entry: "<2F47>" and the like.
QByteArray mendTarget(const QByteArray &hex, const Reading &printed)
{
    // Targets other than a single UTF-16 unit, such as a ligature's several characters or a
    // surrogate pair, stay as written.
    if (hex.size() != 4)
        return hex;
    bool ok = false;
    const uint unit = hex.toUInt(&ok, 16);
    const uint read = ok ? printed(unit) : unit;
    return read != unit ? utf16Hex(read) : hex;
}

// The CMap text of a ToUnicode stream with its characters read as printed.
QByteArray mendCMap(const QByteArray &cmap, const Reading &printed)
{
    static const QRegularExpression hexToken(QStringLiteral("<([0-9A-Fa-f]*)>"));
    QList<QByteArray> lines = cmap.split('\n');
    enum { Outside, Chars, Ranges } section = Outside;
    for (QByteArray &line : lines) {
        const QByteArray word = line.trimmed();
        // The begin lines carry a count before the keyword, as in "2 beginbfchar", hence endsWith;
        // the end keywords stand alone on their line.
        if (word.endsWith("beginbfchar")) {
            section = Chars;
            continue;
        }
        if (word.endsWith("beginbfrange")) {
            section = Ranges;
            continue;
        }
        if (word == "endbfchar" || word == "endbfrange") {
            section = Outside;
            continue;
        }
        if (section == Outside)
            continue;
        // Latin-1 turns each byte into one character, so token positions found in the text are
        // also byte positions in the line.
        const QString text = QString::fromLatin1(line);
        QList<QRegularExpressionMatch> tokens;
        for (auto it = hexToken.globalMatch(text); it.hasNext();)
            tokens << it.next();
        // The first token (two in a range) is the glyph code: never touched.
        const int sources = section == Chars ? 1 : 2;
        if (tokens.size() <= sources)
            continue;
        QByteArray mended;
        // A range whose targets are already listed in brackets goes to the other branch, where
        // each target is mended by itself.
        if (section == Ranges && !text.contains(QLatin1Char('['))) {
            // "<lo> <hi> <first>": consecutive characters. Spelled out one by
            // one when any of them reads otherwise.
            bool okLo = false, okHi = false, okFirst = false;
            const uint lo = tokens[0].captured(1).toUInt(&okLo, 16);
            const uint hi = tokens[1].captured(1).toUInt(&okHi, 16);
            const uint first = tokens[2].captured(1).toUInt(&okFirst, 16);
            // A range that does not parse, runs backwards or starts at anything but one UTF-16
            // unit is left as written.
            if (!okLo || !okHi || !okFirst || hi < lo || tokens[2].captured(1).size() != 4 || first + (hi - lo) > 0xFFFF)
                continue;
            bool any = false;
            QByteArray targets;
            for (uint i = 0; i <= hi - lo; ++i) {
                const uint unit = first + i;
                const uint read = printed(unit);
                any = any || read != unit;
                targets += (i ? " <" : "<") + utf16Hex(read) + '>';
            }
            if (!any)
                continue;
            // The glyph codes stay and the start value becomes a list. If only 2F47 reads
            // otherwise, as 65E5, "<0003> <0005> <2F46>" becomes "<0003> <0005> [<2F46> <65E5>
            // <2F48>]".
            mended = line.left(tokens[1].capturedEnd()) + " [" + targets + "]";
        } else {
            mended = line;
            // From the last target back to the first, because a replacement may be longer than
            // what it replaces and would shift the positions of the tokens after it.
            for (qsizetype i = tokens.size() - 1; i >= sources; --i) {
                const QByteArray hex = tokens[i].captured(1).toLatin1();
                mended.replace(tokens[i].capturedStart(1), hex.size(), mendTarget(hex, printed));
            }
        }
        line = mended;
    }
    return lines.join('\n');
}

// Replaces `length` bytes at offset `at` by `with`. Offsets refer to the PDF as it came in,
// whatever other edits exist.
struct Edit
{
    qsizetype at;
    qsizetype length;
    QByteArray with;
};

}

Reading printedIn(const PageModel &model)
{
    // Shared, so that copies of the returned function use one set of tables. Printed keeps no
    // reference to the model, which may be gone when the function is called.
    auto printed = std::make_shared<const Printed>(model);
    return [printed](uint character) { return (*printed)(character); };
}

// Searches the raw bytes, so a map is found only where its stream is stored uncompressed.
QByteArray readAs(const QByteArray &pdf, const Reading &printed)
{
    QList<Edit> edits;
    for (qsizetype from = 0;;) {
        const qsizetype cmap = pdf.indexOf("begincmap", from);
        if (cmap < 0)
            break;
        // Moves past this hit before the checks, so that every `continue` below goes on to the
        // next map.
        from = cmap + 1;
        const qsizetype keyword = pdf.lastIndexOf("stream", cmap);
        const qsizetype object = pdf.lastIndexOf(" obj", cmap);
        // A "stream" found before the nearest " obj" belongs to an earlier object, not to the one
        // holding this map.
        if (keyword < 0 || object < 0 || keyword < object)
            continue;
        qsizetype start = keyword + 6;
        if (pdf.mid(start, 2) == "\r\n")
            start += 2;
        else if (pdf.mid(start, 1) == "\n")
            start += 1;
        else
            continue;
        // Only a direct length can be followed: "/Length 497".
        static const QRegularExpression directLength(QStringLiteral("/Length (\\d+)(?! \\d+ R)\\b"));
        // Latin-1 again: the position of the captured length, added to `object`, is its byte
        // offset in the file.
        const QString dictionary = QString::fromLatin1(pdf.mid(object, keyword - object));
        const QRegularExpressionMatch length = directLength.match(dictionary);
        if (!length.hasMatch())
            continue;
        const qsizetype size = length.captured(1).toLongLong();
        if (start + size > pdf.size())
            continue;
        const QByteArray old = pdf.mid(start, size);
        const QByteArray mended = mendCMap(old, printed);
        if (mended == old)
            continue;
        // The length in the dictionary has to change with the stream, as a reader finds the
        // stream's end by it.
        edits << Edit{object + length.capturedStart(1), length.capturedLength(1), QByteArray::number(mended.size())};
        edits << Edit{start, size, mended};
    }
    if (edits.isEmpty())
        return pdf;

    // Where an original offset ends up: it moves by the growth of the edits that start before it.
    // If a stream grows from 497 to 510 bytes, an object behind it at 9000 moves to 9013.
    auto shifted = [&edits](qsizetype offset) {
        qsizetype out = offset;
        for (const Edit &e : edits)
            if (e.at < offset)
                out += e.with.size() - e.length;
        return out;
    };

    // The cross-reference table: every object's offset moves with the edits before it.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    // From here on, a table that cannot be followed drops the edits altogether: mended streams
    // with stale offsets would leave a damaged file.
    if (startxref < 0)
        return pdf;
    qsizetype numberAt = startxref + 9;
    while (numberAt < pdf.size() && (pdf.at(numberAt) == '\n' || pdf.at(numberAt) == '\r' || pdf.at(numberAt) == ' '))
        ++numberAt;
    qsizetype numberEnd = numberAt;
    while (numberEnd < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf.at(numberEnd))))
        ++numberEnd;
    bool ok = false;
    const qsizetype xref = pdf.mid(numberAt, numberEnd - numberAt).toLongLong(&ok);
    // A file whose offset leads to a cross-reference stream instead of a plain table ends here.
    if (!ok || pdf.mid(xref, 4) != "xref")
        return pdf;
    QList<Edit> offsets;
    qsizetype at = xref + 4;
    auto skipSpace = [&pdf, &at] {
        while (at < pdf.size() && std::isspace(static_cast<unsigned char>(pdf.at(at))))
            ++at;
    };
    for (;;) {
        skipSpace();
        if (pdf.mid(at, 7) == "trailer")
            break;
        const qsizetype lineEnd = pdf.indexOf('\n', at);
        if (lineEnd < 0)
            return pdf;
        // The head of a subsection holds its first object number and its entry count, as in "0
        // 12".
        const QList<QByteArray> head = pdf.mid(at, lineEnd - at).trimmed().split(' ');
        bool okCount = false;
        const int count = head.size() == 2 ? head[1].toInt(&okCount) : 0;
        if (!okCount)
            return pdf;
        at = lineEnd + 1;
        // Entries are 20 bytes each: ten digits of offset, a space, five of generation, a space,
        // the type letter at index 17 and a two-byte line end.
        for (int i = 0; i < count; ++i, at += 20) {
            const QByteArray entry = pdf.mid(at, 20);
            if (entry.size() != 20)
                return pdf;
            // Free entries hold no byte offset, so they are not moved.
            if (entry.at(17) != 'n')
                continue;
            bool okOffset = false;
            const qsizetype offset = entry.left(10).toLongLong(&okOffset);
            if (!okOffset)
                return pdf;
            // Padded to ten digits again, so that the table keeps its size and its fixed columns.
            offsets << Edit{at, 10, QByteArray::number(shifted(offset)).rightJustified(10, '0')};
        }
    }
    offsets << Edit{numberAt, numberEnd - numberAt, QByteArray::number(shifted(xref))};
    edits << offsets;

    // Applied from the end of the file to its start, so that no replacement moves the place of one
    // still to be made.
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at > b.at; });
    QByteArray out = pdf;
    for (const Edit &e : edits)
        out.replace(e.at, e.length, e.with);
    return out;
}

}
