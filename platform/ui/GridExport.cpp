#include "GridExport.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <stdexcept>
#include <xlsxwriter.h>

#include "platform/base/PrivateFile.h"
#include "platform/db/Money.h"

#include "DataGrid.h"

namespace GridExport {

namespace {
bool isNumberField(const DataGrid &grid, int column)
{
    Dataset *d = grid.dataset();
    return d && Dataset::isNumberType(d->fieldType(d->fieldIndex(grid.column(column).field)));
}

// The number behind a column's footer, over the rows written: a count or an
// exact sum, as the grid works its footer out.
QVariant footerNumber(const DataGrid &grid, int column, const QList<int> &rows)
{
    const DataGridColumn &c = grid.column(column);
    if (c.footer == Summary::Count)
        return double(rows.size());
    Dataset *d = grid.dataset();
    const int field = d ? d->fieldIndex(c.field) : -1;
    if (c.footer != Summary::Sum || field < 0)
        return {};
    Money sum;
    for (int r : rows) {
        try {
            sum += Money::fromVariant(d->valueAt(r, field));
        } catch (...) {
        }
    }
    return sum.toDouble();
}

// The sheet's number format for a footer format: words around the number
// ("共0条") stay as quoted text; fixed decimals stay fixed, optional ones
// ("0.###", "#.##") show as the sheet's general number.
QByteArray sheetFormat(const QString &format)
{
    static const QString placeholders = QStringLiteral("0#.,");
    qsizetype first = 0, last = format.size();
    while (first < last && !placeholders.contains(format.at(first)))
        ++first;
    while (last > first && !placeholders.contains(format.at(last - 1)))
        --last;
    const QString core = format.mid(first, last - first);
    const bool fixed = !core.isEmpty() && !core.contains(QLatin1Char('#'));
    auto quoted = [](const QString &text) {
        return text.isEmpty() ? QString() : QLatin1Char('"') + QString(text).remove(QLatin1Char('"')) + QLatin1Char('"');
    };
    return (quoted(format.left(first)) + (fixed ? core : QStringLiteral("General")) + quoted(format.mid(last))).toUtf8();
}

// The sheet's format of a time the grid shows in one of the program's forms,
// or nothing for any other text.
QByteArray sheetTimeFormat(const QString &shown)
{
    static const struct { QRegularExpression shape; const char *format; } forms[] = {
        {QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")), "yyyy-mm-dd hh:mm:ss"},
        {QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")), "yyyy-mm-dd hh:mm"},
        {QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")), "yyyy-mm-dd"},
    };
    for (const auto &form : forms)
        if (form.shape.match(shown).hasMatch())
            return form.format;
    return {};
}

// The time behind a value, when it is one: stored times are text on the
// embedded engine and times on the server.
QDateTime timeOf(const QVariant &value)
{
    try {
        return Dataset::toDateTime(value);
    } catch (...) {
        return {};
    }
}
}

void toXlsx(const DataGrid &grid, const QString &path)
{
    // The library writes into the file as it finds it: made private first,
    // it never holds the sheet readable by others, even for a moment.
    const bool made = !QFile::exists(path);
    if (made)
        PrivateFile::create(path);
    else
        PrivateFile::restrict(path);
    const auto removeMade = [&] {
        if (made)
            QFile::remove(path);
    };
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book) {
        removeMade();
        throw std::runtime_error(QStringLiteral("无法创建文件 %1").arg(path).toStdString());
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    const QList<int> columns = grid.visibleColumns();
    QVector<bool> numberField;
    for (int i = 0; i < columns.size(); ++i) {
        numberField << isNumberField(grid, columns[i]);
        const DataGridColumn &c = grid.column(columns[i]);
        worksheet_write_string(sheet, 0, lxw_col_t(i), c.caption.toUtf8().constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), c.width > 0 ? c.width / 7.0 : 14, nullptr);
    }
    // Amounts keep the decimals the grid shows them with ("0.00"), as the
    // footer under them does; a column without a fixed format stays general.
    QVector<lxw_format *> numberFormat(columns.size(), nullptr);
    for (int i = 0; i < columns.size(); ++i) {
        const QString shown = grid.column(columns[i]).displayFormat;
        if (shown.isEmpty() || shown.contains(QLatin1String("yyyy")))
            continue;
        const QByteArray format = sheetFormat(shown);
        if (format == "General")
            continue;
        numberFormat[i] = workbook_add_format(book);
        format_set_num_format(numberFormat[i], format.constData());
    }
    QHash<QByteArray, lxw_format *> timeFormats;
    lxw_row_t row = 1;
    for (int datasetRow : grid.shownRows()) {
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = grid.cellValue(datasetRow, columns[i]);
            if (v.isNull())
                continue;
            // Times are the sheet's own dates, shown as the grid shows them,
            // so the sheet sorts and filters them as dates, not as text.
            const QString shown = grid.cellText(datasetRow, columns[i]);
            if (const QByteArray format = sheetTimeFormat(shown); !format.isEmpty()) {
                if (const QDateTime when = timeOf(v); when.isValid()) {
                    lxw_format *&cellFormat = timeFormats[format];
                    if (!cellFormat) {
                        cellFormat = workbook_add_format(book);
                        format_set_num_format(cellFormat, format.constData());
                    }
                    lxw_datetime at{when.date().year(), when.date().month(), when.date().day(),
                                    when.time().hour(), when.time().minute(), double(when.time().second())};
                    worksheet_write_datetime(sheet, row, lxw_col_t(i), &at, cellFormat);
                    continue;
                }
            }
            bool ok = v.metaType() == QMetaType::fromType<Money>();
            const double d = ok ? v.value<Money>().toDouble() : v.toDouble(&ok);
            // Numbers stay numbers so the sheet can add them up; codes such as
            // "0012" are text columns and keep their leading zeros.
            if (ok && (numberField[i] || Dataset::isNumberType(v.metaType())))
                worksheet_write_number(sheet, row, lxw_col_t(i), d, numberFormat[i]);
            else
                worksheet_write_string(sheet, row, lxw_col_t(i), shown.toUtf8().constData(), nullptr);
        }
        ++row;
    }
    if (grid.hasFooters()) {
        // Totals are numbers too, so the sheet can go on reckoning with them.
        const QList<int> rows = grid.shownRows();
        for (int i = 0; i < columns.size(); ++i) {
            const QString text = grid.footerText(columns[i]);
            if (text.isEmpty())
                continue;
            const QVariant number = footerNumber(grid, columns[i], rows);
            if (number.isNull()) {
                worksheet_write_string(sheet, row, lxw_col_t(i), text.toUtf8().constData(), bold);
                continue;
            }
            lxw_format *total = workbook_add_format(book);
            format_set_bold(total);
            format_set_num_format(total, sheetFormat(grid.column(columns[i]).footerFormat).constData());
            worksheet_write_number(sheet, row, lxw_col_t(i), number.toDouble(), total);
        }
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        removeMade();
        throw std::runtime_error(QStringLiteral("无法写入文件 %1：%2")
                                     .arg(path, QString::fromUtf8(lxw_strerror(result)))
                                     .toStdString());
    }
}

void toHtml(const DataGrid &grid, const QString &path)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("无法写入文件 %1：%2").arg(path, out.errorString()).toStdString());
    // A grid shows the shop's customers and money: readable by the account
    // running the program alone, set on the new file before it takes the old
    // one's place.
    out.setPermissions(PrivateFile::OwnerOnly);
    QString html;
    QTextStream s(&html);
    s << "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"/><title></title></head>\n<body>\n"
      << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead><tr>";
    const QList<int> columns = grid.visibleColumns();
    QVector<bool> numberField;
    for (int c : columns) {
        numberField << isNumberField(grid, c);
        s << "<th>" << grid.column(c).caption.toHtmlEscaped() << "</th>";
    }
    s << "</tr></thead>\n<tbody>\n";
    for (int datasetRow : grid.shownRows()) {
        s << "<tr>";
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const bool number = numberField[i] || Dataset::isNumberType(grid.cellValue(datasetRow, c).metaType());
            s << (number ? "<td align=\"right\">" : "<td>") << grid.cellText(datasetRow, c).toHtmlEscaped() << "</td>";
        }
        s << "</tr>\n";
    }
    s << "</tbody>\n";
    if (grid.hasFooters()) {
        s << "<tfoot><tr>";
        for (int c : columns)
            s << "<td align=\"right\"><b>" << grid.footerText(c).toHtmlEscaped() << "</b></td>";
        s << "</tr></tfoot>\n";
    }
    s << "</table>\n</body>\n</html>\n";
    s.flush();
    out.write(html.toUtf8());
    if (!out.commit())
        throw std::runtime_error(QStringLiteral("无法写入文件 %1：%2").arg(path, out.errorString()).toStdString());
}

}
