#pragma once

#include <QDialog>

#include "Report.h"

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QTimer;
class QToolButton;

// The template editor: the template's text on the left, the report as it
// prints with the data at hand on the right, redrawn as the text changes.
// Open and save work on files; what is saved goes back into the report.
// Leaving with unsaved changes asks first.
class ReportEditor : public QDialog
{
    Q_OBJECT
public:
    // folder: where the open and save dialogs start, and where pictures of a
    // template never saved are looked up.
    ReportEditor(Report *report, const QString &folder, QWidget *parent = nullptr);
    ~ReportEditor() override;

    QToolButton *OpenButton;    // 打开
    QToolButton *SaveButton;    // 保存
    QToolButton *SaveAsButton;  // 另存为
    QPlainTextEdit *TextEdit;
    QPrintPreviewWidget *Preview;
    QLabel *StatusLabel;

    const QString &fileName() const { return m_fileName; }
    // The text shown parsed and laid out now; false (and the reason in the
    // status line) when it cannot be.
    bool refresh();
    bool openFile(const QString &fileName);
    bool saveFile(const QString &fileName);
    bool modified() const { return m_modified; }

    // Esc and closing the window come here.
    void reject() override;

private:
    void OpenButtonClick();
    // False when nothing was saved (cancelled or refused).
    bool SaveButtonClick();
    bool SaveAsButtonClick();
    void paintPreview(QPrinter *printer);
    void updateTitle();

    Report *m_report;
    QString m_folder;
    QString m_fileName;
    QPrinter *m_printer;
    QTimer *m_timer;
    PageModel m_model;
    bool m_modified = false;
};
