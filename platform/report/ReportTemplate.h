#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A template that cannot be read, or a report that cannot be laid out; the
// text says why and, for a template, on which line.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

enum class ReportObjectKind { Text, Line, Rect, Picture };

// One placed object of a band. Positions and sizes are millimetres from the
// band's top left corner; font sizes are points.
struct ReportObject
{
    ReportObjectKind kind = ReportObjectKind::Text;
    QString name;
    double x = 0, y = 0, w = 0, h = 0;
    bool visible = true;
    // Text
    QString text;
    QString font;          // empty: the report's font
    double size = 0;       // 0: the report's size
    bool bold = false;
    bool italic = false;
    QString align = QStringLiteral("left");     // left, center, right
    QString valign = QStringLiteral("top");     // top, center, bottom
    bool wrap = true;
    bool frame = false;
    bool grow = false;     // grows downward to hold all of its text, and its band with it
    QString format;        // display format of every field in the text without one of its own
    // Line and rectangle
    double width = 0.2;    // pen width in millimetres
    bool dash = false;
    QColor fill;           // rectangle: invalid = not filled
    // Picture
    QString file;          // relative to the template's folder
    QStringList comments;  // comment lines kept above the object
};

enum class BandKind { Title, PageHeader, Master, GroupHeader, GroupFooter, Summary, PageFooter };

struct ReportBand
{
    BandKind kind = BandKind::Master;
    double height = 0;
    QString dataset;       // master band: the dataset it repeats over
    QString field;         // group header: "Dataset.Field" whose change starts a group
    QList<ReportObject> objects;
    QStringList comments;
};

struct ReportPage
{
    QString name;
    double width = 80, height = 200;
    bool autoHeight = false;   // roll paper: the sheet is as long as what is printed on it
    double left = 0, top = 0, right = 0, bottom = 0;
    bool visible = true;
    QList<ReportBand> bands;
    QStringList comments;
};

// The template of one report, as read from its text (see FORMAT.md). It holds
// data only: nothing in a template runs.
class ReportTemplate
{
public:
    QString title;
    QString font = QStringLiteral("Noto Sans CJK SC");
    double size = 9;
    QList<ReportPage> pages;
    QStringList comments;          // comments above the report line
    QStringList trailingComments;  // comments after the last object
    QString folder;                // where pictures are looked up

    // Throws ReportError naming the line of the first fault.
    static ReportTemplate parse(const QString &text);
    static ReportTemplate load(const QString &fileName);
    QString toText() const;
    // Throws ReportError when the file cannot be written.
    void save(const QString &fileName) const;
    // Writes template text to a file whole, or not at all. Throws ReportError.
    static void writeText(const QString &fileName, const QString &text);

    // The object of that name on a page (0-based), or nullptr.
    ReportObject *findObject(int page, const QString &name);
    const ReportObject *findObject(int page, const QString &name) const;
    // Set the named object's text or visibility; a template without it is left as it is.
    void setText(int page, const QString &name, const QString &text);
    void setVisible(int page, const QString &name, bool visible);

    static QString bandKeyword(BandKind kind);
};
