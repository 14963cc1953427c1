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
class ReportEditor : public QDialog
{
    Q_OBJECT
public:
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

private:
    void OpenButtonClick();
    void SaveButtonClick();
    void SaveAsButtonClick();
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
