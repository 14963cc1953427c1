/*
 * Keeps one row at a time in edit: append() or edit() leaves Browse, setValue() changes the row's
 * cells in m_rows, and post() sends them out with write() before setPosted() returns to Browse,
 * while cancel() takes the change back. m_original is the row as edit() found it: cancel()
 * restores it, and write() compares with it and takes the update's keys from it; for an appended
 * row it is empty. While m_cached is set, write() and deleteRecord() send no statement. Otherwise
 * setUpdateTable() must have named a table and its keys, or both throw.
 */
#include "Dataset.h"
#include "Connection.h"
#include "DbError.h"
#include "Schema.h"

// The dataset's rows changed in memory (append, edit, post, delete) and
// written to their table.

void Dataset::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    m_table = table;
    m_keyFields = keyFields;
    // The scales belong to the old table. write() rebuilds them only when their number differs
    // from the fields', so without this a new table would be rounded by the old one's decimals.
    m_amountScales.clear();
}

Dataset::State Dataset::state() const
{
    return m_state;
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::append()
{
    if (!m_open)
        throw DbError(QStringLiteral("数据集未打开"));
    // An unposted change is dropped here, not saved.
    if (isEditing())
        cancel();
    m_rows.appendRow();
    m_original.clear();
    m_current = recordCount() - 1;
    m_eof = m_bof = false;
    // The state changes before newRecord goes out, so that a slot can fill in defaults with
    // setValue(), which throws outside an edit.
    setState(State::Insert);
    emit rowsChanged();
    emit newRecord();
    emit currentChanged(m_current);
}

void Dataset::edit()
{
    // A second call during an edit does nothing: taking m_original again would lose the values
    // cancel() has to restore.
    if (!m_open || m_current < 0 || isEditing())
        return;
    m_original = m_rows[m_current];
    setState(State::Edit);
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        m_rows.removeAt(m_current);
        // Goes to the last row left, not to the row that was current before append(): with 5 rows
        // the new one is row 5, and cancelling it leaves row 4 current. With no rows left it is
        // -1.
        m_current = m_rows.isEmpty() ? -1 : recordCount() - 1;
        m_eof = m_bof = m_rows.isEmpty();
        setState(State::Browse);
        emit rowsChanged();
        emit currentChanged(m_current);
    } else if (m_state == State::Edit) {
        m_rows[m_current] = m_original;
        m_original.clear();
        setState(State::Browse);
        // Column -1 stands for the whole row.
        emit valueChanged(m_current, -1);
        emit currentChanged(m_current);
    }
}

void Dataset::post()
{
    if (!isEditing())
        return;
    // When write() throws, setPosted() is not reached: the dataset stays in edit with the typed
    // values, to be corrected or cancelled.
    write();
    setPosted();
}

void Dataset::setPosted()
{
    if (!isEditing())
        return;
    m_original.clear();
    setState(State::Browse);
}

void Dataset::write()
{
    // In cached mode this returns before beforePost, so its slots do not run either.
    if (!isEditing() || m_cached)
        return;
    if (m_table.isEmpty() || m_keyFields.isEmpty())
        throw DbError(QStringLiteral("数据集没有可写的表"));
    // Emitted while the row is still in edit and before it is read below, so what a slot sets with
    // setValue() is written too.
    emit beforePost();
    // The row in place, not a copy of it: a header is dozens of fields.
    const auto row = std::as_const(m_rows)[m_current];
    QStringList columns;
    QVariantList values;
    // Amounts go in rounded to their column's decimals, so both engines store
    // the same; the row then shows what was stored.
    QVector<QVariant> stored(m_fields.size());
    QList<std::pair<int, QVariant>> rounded;
    if (m_amountScales.size() != m_fields.size()) {
        m_amountScales.resize(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            m_amountScales[i] = Schema::instance().amountScale(m_table, m_fields[i]);
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        stored[i] = Schema::storedAmount(m_amountScales[i], row[i]);
        if (stored[i].metaType() != QMetaType::fromType<Money>() || stored[i] == row[i])
            continue;
        const Money amount = stored[i].value<Money>();
        // The cell keeps its type: Money gets Money, a double gets a double. A cell of another
        // type is written as the stored amount but is not itself replaced.
        if (row[i].metaType() == QMetaType::fromType<Money>())
            rounded.append({i, stored[i]});
        else if (row[i].typeId() == QMetaType::Double && row[i].toDouble() != amount.toDouble())
            rounded.append({i, amount.toDouble()});
    }
    if (m_state == State::Insert) {
        for (int i = 0; i < tableFieldCount(); ++i) {
            // A null field is left out of the statement, so the database gives the column its
            // default.
            if (row[i].isNull())
                continue;
            columns << QLatin1Char('[') + m_fields[i] + QLatin1Char(']');
            values << stored[i];
        }
        if (columns.isEmpty())
            throw DbError(QStringLiteral("空记录不能保存"));
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString insert = QStringLiteral("insert into %1(%2) values (%3)")
                                   .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // A generated key is asked for only when the key is a single field.
        const int keyColumn = m_keyGenerated && m_keyFields.size() == 1 ? requireField(m_keyFields.first()) : -1;
        if (keyColumn >= 0 && row[keyColumn].isNull()) {
            // The null key was skipped above, so the database makes it and hands it back. The row
            // needs it: a later edit or delete finds its record by this value.
            const QVariant key = m_db->scalar(insert + QStringLiteral(" returning [%1]").arg(m_keyFields.first()), values);
            m_rows[m_current][keyColumn] = key;
            emit valueChanged(m_current, keyColumn);
        } else {
            m_db->exec(insert, values);
        }
    } else {
        // Only what the operator changed: the running totals that bill saves
        // keep on the same row must not be written back from a stale copy.
        for (int i = 0; i < tableFieldCount(); ++i) {
            const QVariant &was = m_original[i];
            // Nullness is compared first, so a null and a value always differ, and two nulls are
            // equal whatever their types.
            if (row[i].isNull() == was.isNull() && (row[i].isNull() || row[i] == was))
                continue;
            columns << QLatin1Char('[') + m_fields[i] + QStringLiteral("] = ?");
            values << stored[i];
        }
        // An edit that changed nothing sends no statement.
        if (!columns.isEmpty()) {
            QStringList where;
            for (const QString &key : m_keyFields) {
                where << QLatin1Char('[') + key + QStringLiteral("] = ?");
                // The key as it was before the edit: if the operator changed it from A to B, the
                // record is still stored under A. These values follow those of the set list, in
                // the order of the question marks.
                values << m_original[requireField(key)];
            }
            m_db->exec(QStringLiteral("update %1 set %2 where %3")
                           .arg(m_table, columns.join(QStringLiteral(", ")), where.join(QStringLiteral(" and "))),
                       values);
        }
    }
    // Only after the statement went through; had it failed, the cells would still show what was
    // typed.
    for (const auto &[column, value] : rounded) {
        m_rows[m_current][column] = value;
        emit valueChanged(m_current, column);
    }
}

Dataset::EditBuffer Dataset::editBuffer() const
{
    if (!isEditing() || m_current < 0)
        return {};
    return {m_state, m_current, m_rows[m_current], m_original};
}

void Dataset::resumeEdit(const EditBuffer &buffer)
{
    if (buffer.state != State::Edit && buffer.state != State::Insert)
        return;
    // The row is found by its number alone, so it must still stand at the same place. For an
    // insert too it must already be there, as nothing is appended here.
    if (buffer.row < 0 || buffer.row >= m_rows.size())
        return;
    m_current = buffer.row;
    m_rows[m_current] = buffer.values;
    // The values from before the edit come back as well, so that write() still sees which fields
    // changed and cancel() can undo them.
    m_original = buffer.original;
    m_eof = m_bof = false;
    setState(buffer.state);
    emit valueChanged(m_current, -1);
    emit currentChanged(m_current);
}

void Dataset::deleteRecord()
{
    if (!m_open || m_current < 0)
        return;
    // For a row in edit this puts the original key values back, which the where clause below needs
    // to find the record.
    if (isEditing())
        cancel();
    if (m_current < 0)
        return;
    if (!m_cached) {
        if (m_table.isEmpty() || m_keyFields.isEmpty())
            throw DbError(QStringLiteral("数据集没有可写的表"));
        QStringList where;
        QVariantList values;
        for (const QString &key : m_keyFields) {
            where << QLatin1Char('[') + key + QStringLiteral("] = ?");
            values << m_rows[m_current][requireField(key)];
        }
        // The database goes first: if it refuses, the row stays in the list.
        m_db->exec(QStringLiteral("delete from %1 where %2").arg(m_table, where.join(QStringLiteral(" and "))), values);
    }
    m_rows.removeAt(m_current);
    // The next row moves up into the same number. Deleting row 2 of 5 leaves 2 current, deleting
    // row 4 leaves 3, and deleting the only row leaves -1.
    m_current = qMin(m_current, recordCount() - 1);
    m_eof = m_bof = m_rows.isEmpty();
    emit rowsChanged();
    emit currentChanged(m_current);
}

QVariant Dataset::convertForField(int column, const QVariant &value) const
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    // Emptied text becomes a null of the column's type, not a zero or an empty string.
    if (text.isEmpty())
        return QVariant(m_types.value(column).isValid() ? m_types[column] : QMetaType::fromType<QString>());
    const QMetaType type = m_types.value(column);
    if (isNumberType(type)) {
        if (type == QMetaType::fromType<Money>()) {
            // Read digit by digit: a double keeps no cent of an amount of
            // fifteen digits. An amount no bill holds is refused as it is
            // typed, like a text that is no number, rather than at the next sum.
            Money m;
            if (Money::tryParse(text, &m) && m.inRange())
                return QVariant::fromValue(m);
            bool number = false;
            text.trimmed().toDouble(&number);   // only to tell which refusal it is
            if (!number)
                throw DbError(QStringLiteral("'%1' 不是有效的数值").arg(text));
            throw DbError(QStringLiteral("金额超出可记录的范围：") + text.trimmed());
        }
        if (type.id() == QMetaType::Double || type.id() == QMetaType::Float) {
            bool ok = false;
            const double d = text.trimmed().toDouble(&ok);
            if (!ok)
                throw DbError(QStringLiteral("'%1' 不是有效的数值").arg(text));
            return d;
        }
        bool ok = false;
        // What remains of the number types are the integers. "12.5" is refused here, and the
        // result is a qlonglong whatever the column's width.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(text));
        return n;
    }
    // A date column gets a QDateTime too; toDateTime() throws for text it cannot read.
    if (type.id() == QMetaType::QDateTime || type.id() == QMetaType::QDate)
        return toDateTime(text);
    return text;
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int column = requireField(field);
    if (!isEditing())
        throw DbError(QStringLiteral("数据集不在编辑状态"));
    if (isCalculated(column))
        throw DbError(QStringLiteral("字段 %1 是计算字段，不能修改").arg(field));
    // Converted before the cell is touched, so a refused text leaves the old value in place.
    const QVariant converted = convertForField(column, value);
    QVariant &cell = m_rows[m_current][column];
    // An equal value of another type still replaces the cell; only a true repeat is passed over
    // without a signal.
    if (cell.isNull() == converted.isNull() && (cell.isNull() || cell == converted)
        && cell.metaType() == converted.metaType())
        return;
    cell = converted;
    emit valueChanged(m_current, column);
    emitCalculatedChanged(m_current, column);
}

QVariant Dataset::originalValue(const QString &field) const
{
    const int column = requireField(field);
    // An edited row answers from its snapshot, a new row has no earlier value, and outside an edit
    // the current value is the original.
    if (m_state == State::Edit)
        return m_original.value(column);
    if (m_state == State::Insert)
        return {};
    return value(field);
}
