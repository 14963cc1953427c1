/*
 * Runs the window in which a report template is edited as text beside its preview. Typing marks
 * the text modified and restarts a timer; when it fires, refresh parses the text, lays it out into
 * m_model and has the preview repaint through paintPreview. The report passed in keeps its
 * template until saveFile has checked and written the text and loads it back. The save methods
 * answer false when nothing was saved, which reject relies on to keep the window open.
 */
#include "ReportEditor.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "ReportPrinter.h"
#include "platform/ui/Dialogs.h"

namespace {
const char *const kFilter = "报表模板 (*.frf);;所有文件 (*)";
}

// The report is not owned and must outlive the editor. The printer has no parent, so the
// destructor has to free it.
ReportEditor::ReportEditor(Report *report, const QString &folder, QWidget *parent)
    : QDialog(parent), m_report(report), m_folder(folder), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &caption) {
        auto *b = new QToolButton(this);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(72);
        bar->addWidget(b);
        return b;
    };
    OpenButton = button(QStringLiteral("打开"));
    SaveButton = button(QStringLiteral("保存"));
    SaveAsButton = button(QStringLiteral("另存为"));
    bar->addStretch();

    TextEdit = new QPlainTextEdit(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setFamilies({mono.family(), QStringLiteral("Noto Sans Mono CJK SC")});
    TextEdit->setFont(mono);
    TextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    Preview = new QPrintPreviewWidget(m_printer, this);
    Preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(TextEdit);
    splitter->addWidget(Preview);
    splitter->setSizes({600, 500});
    StatusLabel = new QLabel(this);
    StatusLabel->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusLabel);

    m_timer = new QTimer(this);
    // Restarted by every change, so the layout runs once typing has paused for 400 ms and not at
    // each key.
    m_timer->setSingleShot(true);
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, &ReportEditor::refresh);
    // setPlainText lands here too, so code that fills the editor has to clear m_modified
    // afterwards.
    connect(TextEdit, &QPlainTextEdit::textChanged, this, [this] {
        m_modified = true;
        updateTitle();
        m_timer->start();
    });
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, &ReportEditor::paintPreview);
    connect(OpenButton, &QToolButton::clicked, this, &ReportEditor::OpenButtonClick);
    connect(SaveButton, &QToolButton::clicked, this, &ReportEditor::SaveButtonClick);
    connect(SaveAsButton, &QToolButton::clicked, this, &ReportEditor::SaveAsButtonClick);

    // Room for the text and the receipt beside it, within the smallest
    // counter screen (1024 x 768) and its window frame.
    QSize size(1000, 700);
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);

    // Set before refresh below, which derives the picture folder from it.
    m_fileName = m_report->fileName();
    TextEdit->setPlainText(m_report->content().toText());
    m_modified = false;
    refresh();
    updateTitle();
}

ReportEditor::~ReportEditor()
{
    // The preview draws on the printer and must go first. Left to the cleanup of child widgets, it
    // would outlive the printer.
    delete Preview;
    delete m_printer;
}

void ReportEditor::updateTitle()
{
    const QString name = m_fileName.isEmpty() ? QStringLiteral("新报表") : QFileInfo(m_fileName).fileName();
    setWindowTitle(QStringLiteral("报表设置 - %1%2").arg(name, m_modified ? QStringLiteral(" *") : QString()));
}

// Works on a temporary report, so unsaved text does not reach m_report. If parsing or layout
// throws, m_model is not assigned and the preview keeps the last pages that worked.
bool ReportEditor::refresh()
{
    // A direct call does the work of a pending timer run, which would otherwise lay out the same
    // text again.
    m_timer->stop();
    try {
        ReportTemplate t = ReportTemplate::parse(TextEdit->toPlainText());
        // Pictures named in the template are looked up beside its file, or in m_folder while it
        // has none.
        t.folder = m_fileName.isEmpty() ? m_folder : QFileInfo(m_fileName).absolutePath();
        Report probe(m_report->sources());
        probe.setContent(std::move(t));
        m_model = probe.prepare();
        StatusLabel->setText(QStringLiteral("共 %1 页").arg(m_model.pages.size()));
        // Takes away the red left by an earlier failure.
        StatusLabel->setStyleSheet(QString());
    } catch (const ReportError &e) {
        StatusLabel->setText(e.message());
        StatusLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
        return false;
    }
    Preview->updatePreview();
    return true;
}

void ReportEditor::paintPreview(QPrinter *printer)
{
    // This runs inside the preview's signal, so an error goes to the status line and does not
    // escape into Qt.
    try {
        ReportPrinter::paint(m_model, printer);
    } catch (const ReportError &e) {
        StatusLabel->setText(e.message());
    }
}

bool ReportEditor::openFile(const QString &fileName)
{
    try {
        // Loaded before anything is assigned: an unreadable file leaves the name, the text and the
        // modified flag as they were.
        ReportTemplate t = ReportTemplate::load(fileName);
        m_fileName = fileName;
        TextEdit->setPlainText(t.toText());
    } catch (const ReportError &e) {
        Dialogs::error(e.message());
        return false;
    }
    // Has to follow setPlainText, whose textChanged signal has just set the flag.
    m_modified = false;
    // The result is ignored: a template that loads but cannot be laid out still opens, with the
    // reason in the status line, so that it can be corrected.
    refresh();
    updateTitle();
    return true;
}

bool ReportEditor::saveFile(const QString &fileName)
{
    try {
        // The text is kept as typed, once it is known to be a template.
        const QString text = TextEdit->toPlainText();
        // Called for its exception alone, which stops a text that does not parse before the file
        // is overwritten.
        ReportTemplate::parse(text);
        ReportTemplate::writeText(fileName, text);
        // Brings the saved template and its file name into the caller's report.
        m_report->loadFromFile(fileName);
    } catch (const ReportError &e) {
        Dialogs::error(QStringLiteral("模板未保存：") + e.message());
        return false;
    }
    m_fileName = fileName;
    m_modified = false;
    updateTitle();
    return true;
}

void ReportEditor::OpenButtonClick()
{
    const QString name =
        Dialogs::getOpenFileName(this, QStringLiteral("打开报表模板"), QString::fromUtf8(kFilter), m_folder);
    if (!name.isEmpty())
        openFile(name);
}

bool ReportEditor::SaveButtonClick()
{
    if (m_fileName.isEmpty())
        return SaveAsButtonClick();
    return saveFile(m_fileName);
}

// A cancelled dialog gives an empty name and so false, the same answer as a failed save.
bool ReportEditor::SaveAsButtonClick()
{
    const QString name = Dialogs::getSaveFileName(this, QStringLiteral("保存报表模板"), QString::fromUtf8(kFilter),
                                                  nullptr, m_folder);
    return !name.isEmpty() && saveFile(name);
}

void ReportEditor::reject()
{
    if (m_modified) {
        switch (Dialogs::messageBox(QStringLiteral("是否保存对报表的修改？"), QStringLiteral("确认"),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question)) {
        case QMessageBox::Yes:
            // A save that did not happen keeps the editor open with the work in it.
            if (!SaveButtonClick())
                return;
            break;
        case QMessageBox::No:
            break;
        // Cancel, or any answer other than yes and no, leaves the editor open.
        default:
            return;
        }
    }
    QDialog::reject();
}
