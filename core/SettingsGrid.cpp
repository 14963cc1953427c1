/*
 * Shows a dataset's rows as an editable grid and writes changes back one row at a time. A changed
 * cell goes through setData into m_buffer, which holds the single row under edit, m_editRow; the
 * dataset itself is not touched. post turns that buffer into an insert or an update inside a
 * transaction and then reloads the dataset, while cancel just drops it. The delegate builds an
 * editor to suit the column's kind and hands the typed text back to setData, where it is converted
 * or refused.
 */
#include "SettingsGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

// The read-only flags are sized from the member m_columns, because the parameter has already been
// moved from; m_columns therefore has to be declared before m_readOnly. Every column starts out
// editable.
TableEditModel::TableEditModel(Dataset *dataset, QString table, QString keyField, bool autoKey,
                               QList<EditGridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_table(std::move(table)), m_key(std::move(keyField)),
      m_autoKey(autoKey), m_columns(std::move(columns)), m_readOnly(m_columns.size(), false)
{
    // New rows in the dataset end a pending edit: m_editRow is a row number and may point at a
    // different record afterwards. The typed values are dropped with it.
    connect(m_dataset, &Dataset::rowsChanged, this, [this] {
        beginResetModel();
        m_editRow = -1;
        m_inserting = false;
        endResetModel();
    });
}

int TableEditModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // A row being inserted is not in the dataset yet, so it is counted on top: with 4 records it
    // is row 4 and the grid has 5 rows.
    return m_dataset->recordCount() + (m_inserting ? 1 : 0);
}

int TableEditModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableEditModel::cell(int row, int column) const
{
    // The row under edit is read from the buffer, so the grid shows what was typed before it is
    // saved.
    if (row == m_editRow)
        return m_buffer.value(column);
    // A column whose field the dataset lacks shows as empty instead of failing.
    const int c = m_dataset->fieldIndex(m_columns[column].field);
    return c < 0 || row >= m_dataset->recordCount() ? QVariant() : m_dataset->valueAt(row, c);
}

QVariant TableEditModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const EditGridColumn &col = m_columns[index.column()];
    const QVariant v = cell(index.row(), index.column());
    if (col.kind == EditGridColumn::Check) {
        if (role == Qt::CheckStateRole)
            return (!v.isNull() && Dataset::toText(v) != QLatin1String("0") && v.toBool()) ? Qt::Checked : Qt::Unchecked;
        // Check columns answer no other role, which keeps the stored value from appearing as text
        // beside the box.
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v.isNull() ? QVariant() : QVariant(Dataset::toText(v));
    if (role == Qt::TextAlignmentRole && col.kind == EditGridColumn::Integer)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Copies the row into the buffer on its first change; a further change to the same row returns
// early, or it would overwrite what was already typed. A row past the last record, as append
// passes, starts with all values null.
void TableEditModel::beginEdit(int row)
{
    if (m_editRow == row)
        return;
    m_editRow = row;
    m_buffer.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const int f = m_dataset->fieldIndex(m_columns[c].field);
        m_buffer[c] = f < 0 || row >= m_dataset->recordCount() ? QVariant() : m_dataset->valueAt(row, f);
    }
}

bool TableEditModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || m_readOnly[index.column()])
        return false;
    const EditGridColumn &col = m_columns[index.column()];
    QVariant v = value;
    if (col.kind == EditGridColumn::Check) {
        if (role != Qt::CheckStateRole)
            return false;
        // Only a full tick counts as true; a partial one is stored as false.
        v = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    } else if (col.kind == EditGridColumn::Integer) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty()) {
            // An emptied number is stored as null, not as 0.
            v = QVariant();
        } else {
            bool ok = false;
            v = t.toInt(&ok);
            if (!ok)
                return false;
        }
    } else {
        QString t = value.toString();
        // The line editor limits its length itself, but the pick list's does not, so the text is
        // cut here for both.
        if (col.size > 0)
            t = t.left(col.size);
        v = t;
    }
    // Moving on to another row saves the one before it. If that save throws, the new value is not
    // taken.
    if (m_editRow >= 0 && m_editRow != index.row())
        post();
    beginEdit(index.row());
    m_buffer[index.column()] = v;
    emit dataChanged(index, index);
    if (col.kind == EditGridColumn::Check && m_postChecks)
        post();
    return true;
}

Qt::ItemFlags TableEditModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_readOnly[index.column()])
        return f;
    return f | (m_columns[index.column()].kind == EditGridColumn::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant TableEditModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section == m_editRow ? QStringLiteral("*") : QString();
    return {};
}

void TableEditModel::setReadOnly(int column, bool on)
{
    m_readOnly[column] = on;
}

// Saves a pending edit first, since the buffer holds one row only. The new row exists just in the
// model until post, and its number is returned so that the caller can select it.
int TableEditModel::append()
{
    if (m_editRow >= 0)
        post();
    const int row = m_dataset->recordCount();
    beginInsertRows({}, row, row);
    m_inserting = true;
    m_editRow = -1;
    beginEdit(row);
    endInsertRows();
    return row;
}

// Writes the buffered row. If the statement throws, the lines after the transaction are not
// reached, so the edit row and its typed values stay for another try or a cancel.
void TableEditModel::post()
{
    if (m_editRow < 0)
        return;
    Connection *db = m_dataset->connection();
    QStringList names;
    QVariantList values;
    for (int c = 0; c < m_columns.size(); ++c) {
        // An update leaves read-only columns as stored; an insert names them too, with whatever
        // the buffer holds, null if nothing was entered.
        if (m_readOnly[c] && !m_inserting)
            continue;
        names << QStringLiteral("[%1]").arg(m_columns[c].field);
        values << m_buffer[c];
    }
    {
        Transaction tx(*db);
        if (m_inserting) {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            db->exec(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values);
        } else {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = ?");
            // The row is found by the key as the dataset still holds it, not as typed: changing a
            // key from 3 to 5 sets 5 where the key is 3. It is appended last to match the final
            // placeholder.
            values << m_dataset->valueAt(m_editRow, m_dataset->fieldIndex(m_key));
            db->exec(QStringLiteral("update %1 set %2 where [%3] = ?").arg(m_table, sets.join(QStringLiteral(", ")), m_key),
                     values);
        }
        tx.commit();
    }
    m_editRow = -1;
    m_inserting = false;
    reload();
    emit posted();
}

// Nothing has reached the database yet, so resetting the model is enough to bring the stored
// values back or make the new row vanish.
void TableEditModel::cancel()
{
    if (m_editRow < 0)
        return;
    beginResetModel();
    m_editRow = -1;
    m_inserting = false;
    endResetModel();
}

// Removing the unsaved new row is a cancel, with no statement sent. Otherwise the record is
// deleted by its key, and values typed but not posted, in whichever row, are dropped.
void TableEditModel::remove(int row)
{
    if (m_editRow >= 0 && m_inserting && row == m_editRow) {
        cancel();
        return;
    }
    if (m_dataset->recordCount() == 0 || row < 0 || row >= m_dataset->recordCount())
        throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    Connection *db = m_dataset->connection();
    {
        Transaction tx(*db);
        db->exec(QStringLiteral("delete from %1 where [%2] = ?").arg(m_table, m_key),
                 {m_dataset->valueAt(row, m_dataset->fieldIndex(m_key))});
        tx.commit();
    }
    m_editRow = -1;
    m_inserting = false;
    reload();
}

void TableEditModel::reload()
{
    m_dataset->refresh();
}

namespace {

// A time typed through the mask: nothing typed is no time, and seconds left
// out are none, as the mask's "00" shows them.
QString typedTime(const QString &text)
{
    QStringList parts = text.split(QLatin1Char(':'));
    // An untouched mask yields just its colons, "::", which leaves nothing once split. "18:30:"
    // becomes "18:30:00".
    if (parts.join(QString()).trimmed().isEmpty())
        return QString();
    if (parts.size() == 3)
        parts[2] = parts[2].trimmed().leftJustified(2, QLatin1Char('0'));
    return parts.join(QLatin1Char(':'));
}

}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const EditGridColumn &col = m_model->columns()[index.column()];
    switch (col.kind) {
    case EditGridColumn::Time: {
        auto *e = new QLineEdit(parent);
        // In the mask a 9 is a required digit and a 0 an optional one, so the seconds may be left
        // out; typedTime fills them in.
        e->setInputMask(QStringLiteral("99:99:00"));
        return e;
    }
    case EditGridColumn::Pick: {
        auto *c = new QComboBox(parent);
        // The list only suggests: other text may be typed, and a stored value that is not among
        // the picks can still be shown.
        c->setEditable(true);
        c->addItems(col.picks);
        return c;
    }
    case EditGridColumn::Integer: {
        auto *s = new QLineEdit(parent);
        s->setValidator(new QIntValidator(-99999, 99999, s));
        return s;
    }
    default: {
        auto *e = new QLineEdit(parent);
        if (col.size > 0)
            e->setMaxLength(col.size);
        return e;
    }
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *c = qobject_cast<QComboBox *>(editor))
        c->setCurrentText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        e->setText(text);
}

// Every editor hands over text as EditRole; setData does the conversion to a number. Check columns
// do not pass here, as flags makes them checkable but not editable.
void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *c = qobject_cast<QComboBox *>(editor))
        model->setData(index, c->currentText(), Qt::EditRole);
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        model->setData(index, m_model->columns()[index.column()].kind == EditGridColumn::Time ? typedTime(e->text()) : e->text(),
                       Qt::EditRole);
}
