#pragma once

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"

// The preview titled caption prints to the file, as it does once the print
// dialog's "打印到文件" has named one, and closes.
inline ExpectedDialog printToFile(const QString &caption, const QString &file)
{
    return ExpectedDialog::modal(caption, [file](QDialog *dialog) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return int(QDialog::Rejected);
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(file);
        preview->findChild<QPrintPreviewWidget *>()->print();
        return int(QDialog::Accepted);
    });
}

// What pdftotext reads from the file: the text layer a search or a copy finds.
inline QString pdfText(const QString &file, const QStringList &options = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// True when accounts other than the file's owner can neither read nor write it.
inline bool ownerOnly(const QString &file)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther;
    return QFile::exists(file) && !(QFile::permissions(file) & others);
}

// The characters of the printed texts that the file's text lacks: none when
// the file reads as the paper does.
inline QString charactersMissing(const QString &text, const QStringList &printed)
{
    QString missing;
    for (const QString &line : printed)
        for (const QChar c : line)
            if (!c.isSpace() && !text.contains(c) && !missing.contains(c))
                missing += c;
    return missing;
}

// The text without its blanks and line breaks, which the reading of a page
// places as it sees fit.
inline QString unspaced(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}
