/*
 * Lets a Qt table view edit the rows of a Dataset in place. The model holds no rows: it reads each
 * cell from the dataset and passes the dataset's signals on as model signals. One row at a time is
 * in edit; setData() converts the input, opens the row through beginEdit() and sets the field, and
 * post() writes the row, also before another row is edited or appended. GridDelegate picks the
 * editor for a column's kind and hands its text to setData(). Nothing here catches what the
 * dataset throws.
 */
#include "TableEditModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

// m_readOnly takes its size from m_columns, as the argument is already moved from; m_columns must
// therefore be declared before it in the class.
TableEditModel::TableEditModel(Dataset *dataset, const QString &table, const QString &keyField,
                               QList<EditGridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns)), m_readOnly(m_columns.size(), false)
{
    m_dataset->setUpdateTable(table, {keyField});
    connect(m_dataset, &Dataset::rowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(m_dataset, &Dataset::valueChanged, this, [this](int row, int column) {
        if (column < 0) {
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            return;
        }
        // The dataset counts its own fields, so the number is matched to the shown columns by
        // field name; a field not shown signals nothing.
        for (int c = 0; c < m_columns.size(); ++c)
            if (m_dataset->fieldIndex(m_columns[c].field) == column)
                emit dataChanged(index(row, c), index(row, c));
    });
    // The star in the row header depends on the edit state, so the row headers are drawn again.
    connect(m_dataset, &Dataset::stateChanged, this, [this] { emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1); });
}

bool TableEditModel::editing() const
{
    return m_dataset->isEditing();
}

int TableEditModel::editRow() const
{
    return m_dataset->isEditing() ? m_dataset->recNo() : -1;
}

int TableEditModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataset->recordCount();
}

int TableEditModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableEditModel::cell(int row, int column) const
{
    return m_dataset->valueAt(row, m_dataset->fieldIndex(m_columns[column].field));
}

QVariant TableEditModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const EditGridColumn &col = m_columns[index.column()];
    const QVariant v = cell(index.row(), index.column());
    if (col.kind == EditGridColumn::Check) {
        // Null and whatever reads as 0 are unchecked; for other texts toBool() decides, which
        // takes an empty one and "false" as unchecked too.
        if (role == Qt::CheckStateRole)
            return (!v.isNull() && Dataset::toText(v) != QLatin1String("0") && v.toBool()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v.isNull() ? QVariant() : QVariant(Dataset::toText(v));
    if (role == Qt::TextAlignmentRole && col.kind == EditGridColumn::Integer)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void TableEditModel::beginEdit(int row)
{
    if (editRow() == row)
        return;
    // Must come before setRecNo(), as the open edit belongs to the current row. If it throws, the
    // move does not happen.
    post();
    m_dataset->setRecNo(row);
    m_dataset->edit();
}

bool TableEditModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || m_readOnly[index.column()])
        return false;
    const EditGridColumn &col = m_columns[index.column()];
    // Input is checked and converted before beginEdit(), so a refused value neither posts the row
    // in edit nor opens another.
    QVariant v = value;
    if (col.kind == EditGridColumn::Check) {
        if (role != Qt::CheckStateRole)
            return false;
        // Only Checked counts as true; PartiallyChecked is stored as false.
        v = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    } else if (col.kind == EditGridColumn::Integer) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty()) {
            // An emptied number is stored as null, not 0.
            v = QVariant();
        } else {
            bool ok = false;
            v = t.toInt(&ok);
            if (!ok)
                return false;
        }
    } else {
        QString t = value.toString();
        // Also cuts what the pick box lets through, as it gets no length limit of its own: with
        // size 3, ABCD becomes ABC.
        if (col.size > 0)
            t = t.left(col.size);
        v = t;
    }
    beginEdit(index.row());
    m_dataset->setValue(col.field, v);
    // The post writes the row's other pending changes along with the tick.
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
        return section == editRow() ? QStringLiteral("*") : QString();
    return {};
}

void TableEditModel::setReadOnly(int column, bool on)
{
    m_readOnly[column] = on;
}

int TableEditModel::append()
{
    post();
    m_dataset->append();
    return m_dataset->recNo();
}

void TableEditModel::post()
{
    if (!m_dataset->isEditing())
        return;
    m_dataset->post();
    reload();
}

void TableEditModel::cancel()
{
    m_dataset->cancel();
}

void TableEditModel::remove(int row)
{
    // A row still being inserted is not in the table yet, so giving up the insert is enough.
    if (m_dataset->state() == Dataset::State::Insert && row == m_dataset->recNo()) {
        cancel();
        return;
    }
    // Unlike beginEdit() and append(), this drops an open edit instead of posting it; the bounds
    // below are checked against the count after that.
    cancel();
    if (m_dataset->recordCount() == 0 || row < 0 || row >= m_dataset->recordCount())
        throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_dataset->setRecNo(row);
    m_dataset->deleteRecord();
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
    if (parts.join(QString()).trimmed().isEmpty())
        return QString();
    // With 12:30 typed the seconds part is empty and is filled up, giving 12:30:00.
    if (parts.size() == 3)
        parts[2] = parts[2].trimmed().leftJustified(2, QLatin1Char('0'));
    return parts.join(QLatin1Char(':'));
}

}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const EditGridColumn &col = m_model->columns()[index.column()];
    switch (col.kind) {
    case EditGridColumn::Time: {
        auto *e = new QLineEdit(parent);
        // In a mask 9 is a required digit and 0 an optional one, which is why typedTime() may find
        // the seconds missing.
        e->setInputMask(QStringLiteral("99:99:00"));
        return e;
    }
    case EditGridColumn::Pick: {
        auto *c = new QComboBox(parent);
        c->setEditable(true);
        c->addItems(col.picks);
        return c;
    }
    case EditGridColumn::Integer: {
        auto *s = new QLineEdit(parent);
        // This limits typing only; setData() itself takes any int.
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
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The combo box is read by its text, not its index, since it may hold one outside the picks.
    // When setData() refuses a value, the cell keeps its old one.
    if (auto *c = qobject_cast<QComboBox *>(editor))
        model->setData(index, c->currentText(), Qt::EditRole);
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        model->setData(index, m_model->columns()[index.column()].kind == EditGridColumn::Time ? typedTime(e->text()) : e->text(),
                       Qt::EditRole);
}
