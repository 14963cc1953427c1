/*
 * Shows a dataset as an editable table and keeps the current cell and the dataset's current record
 * in step. Typed text goes from the editor through the delegate's setModelData to the model's
 * setData, which moves the dataset to that row, starts an edit and stores the value. The dataset's
 * signals come back to refresh rows or move the current cell. Both directions share m_syncing,
 * which stops one from triggering the other, and m_refused carries a rejected value from setData
 * to commitEditor.
 */
#include "DBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "Dialogs.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/DbError.h"

class DBGrid::Model : public DatasetModel
{
public:
    Model(DBGrid *grid) : DatasetModel(grid), m_grid(grid) {}

    // A cell can be edited when its column is not read-only and names a field the dataset has and
    // does not calculate.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = DatasetModel::flags(index);
        if (!index.isValid() || !dataset())
            return f;
        const DataGridColumn &c = m_grid->m_columns[index.column()];
        const int field = dataset()->fieldIndex(c.field);
        if (!c.readOnly && field >= 0 && !dataset()->isCalculated(field))
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The editor starts from the text as displayed, which setData later compares with what
        // comes back. If a cell shows 1.50, closing the editor untouched returns 1.50 and no edit
        // starts.
        if (role == Qt::EditRole)
            return cellText(index.row(), index.column());
        return DatasetModel::data(index, role);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        Dataset *d = dataset();
        if (role != Qt::EditRole || !d || !index.isValid())
            return false;
        const DataGridColumn &c = m_grid->m_columns[index.column()];
        if (value.toString() == cellText(index.row(), index.column()))
            return true;   // an editor closed untouched does not start an edit
        // setValue takes no row, so the dataset has to stand on this record first.
        d->setRecNo(index.row());
        d->edit();
        try {
            d->setValue(c.field, c.typedAsShown ? asShown(value, c.formatAt(index.row())) : value);
        } catch (const DbError &e) {
            // As the grid of the old platform: the conversion error, the cell as it was.
            m_grid->m_refused = true;
            Dialogs::applicationError(e.message());
            return false;
        }
        return true;
    }

private:
    // A number typed finer than its cell shows it is taken as shown; text
    // that is no number goes on to the field, which refuses it.
    static QVariant asShown(const QVariant &typed, const QString &format)
    {
        bool number = false;
        const double value = typed.toString().trimmed().toDouble(&number);
        return number ? QVariant(asShownNumber(value, format)) : typed;
    }

    DBGrid *m_grid;
};

class DBGrid::Delegate : public QStyledItemDelegate
{
public:
    Delegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const DataGridColumn &c = m_grid->m_columns[index.column()];
        // A pick list takes precedence over the ellipsis button. The box is editable, so a value
        // outside the list can be typed too.
        if (!c.pickList.isEmpty()) {
            auto *box = new QComboBox(parent);
            box->addItems(c.pickList);
            box->setEditable(true);
            return box;
        }
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (c.editButton) {
            // Copied because the model index is good only during this call, while the button is
            // pressed later.
            const int column = index.column();
            QAction *more = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
            more->setText(QStringLiteral("…"));
            more->setToolTip(QStringLiteral("查找"));
            connect(more, &QAction::triggered, m_grid, [this, column] { emit m_grid->editButtonClick(column); });
        }
        Q_UNUSED(option);
        return edit;
    }

    // An open editor gets the keys before the grid does, so the look-up key is tested here as well
    // as in keyPressEvent. The test precedes the base class, which takes Enter as the end of
    // editing.
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_grid->lookupKey(static_cast<QKeyEvent *>(event)))
            return true;
        return QStyledItemDelegate::eventFilter(editor, event);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentText(text);
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            model->setData(index, edit->text(), Qt::EditRole);
    }

private:
    DBGrid *m_grid;
};

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new Model(this))
{
    m_model->setColumns(&m_columns);
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    // setModel installs a new selection model, so this connection has to follow it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                // Moves within one row leave the dataset alone. With record 2 being edited and row
                // 5 clicked, record 2 is posted before setRecNo(5), and m_syncing makes
                // syncFromDataset return at once if that call signals a change.
                Dataset *d = dataset();
                if (m_syncing || !d || !now.isValid() || now.row() == before.row())
                    return;
                // Leaving a line keeps it, in memory.
                if (d->isEditing() && d->recNo() != now.row())
                    d->post();
                m_syncing = true;
                d->setRecNo(now.row());
                m_syncing = false;
            });
}

// Null detaches the grid. The old connections go first, or the previous dataset would keep driving
// a grid that no longer shows it.
void DBGrid::setDataset(Dataset *dataset)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_model->setDataset(dataset);
    if (dataset) {
        m_connections << connect(dataset, &Dataset::rowsChanged, this, &DBGrid::reload)
                      << connect(dataset, &Dataset::valueChanged, this,
                                 [this](int row) { m_model->rowChanged(row); })
                      << connect(dataset, &Dataset::currentChanged, this, &DBGrid::syncFromDataset);
    }
    reload();
}

Dataset *DBGrid::dataset() const
{
    return m_model->dataset();
}

// The reference points into m_columns, so finish with it before adding another column, which may
// move the elements. A width or visibility set through it takes effect when applyColumnLayout next
// runs, as in reload.
DataGridColumn &DBGrid::addColumn(const QString &field, const QString &caption, int width)
{
    m_columns.append(DataGridColumn{field, caption, width});
    m_model->setColumns(&m_columns);
    applyColumnLayout();
    return m_columns.last();
}

void DBGrid::setColumnVisible(int index, bool visible)
{
    m_columns[index].visible = visible;
    setColumnHidden(index, !visible);
}

// The scroll bar is counted whether or not it shows: columns of 250, a row header of 14, a frame
// of 1 and a bar of 16 give 250 + 14 + 2 + 16 = 282.
int DBGrid::fullWidth() const
{
    const int rowHeader = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    return horizontalHeader()->length() + rowHeader + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void DBGrid::applyColumnLayout()
{
    for (int i = 0; i < m_columns.size(); ++i) {
        setColumnHidden(i, !m_columns[i].visible);
        if (m_columns[i].width > 0)
            setColumnWidth(i, m_columns[i].width);
    }
}

void DBGrid::reload()
{
    // Read before the reset, which clears the current cell. If column 3 was current,
    // syncFromDataset then falls back to column 0 on the dataset's row, and setSelectedIndex moves
    // back to 3.
    const int column = SelectedIndex();
    m_model->reset();
    applyColumnLayout();
    syncFromDataset();
    if (column >= 0)
        setSelectedIndex(column);
}

void DBGrid::syncFromDataset()
{
    Dataset *d = dataset();
    if (m_syncing || !d || d->recNo() < 0)
        return;
    m_syncing = true;
    const int column = qMax(0, SelectedIndex() >= 0 ? SelectedIndex() : 0);
    setCurrentIndex(m_model->index(d->recNo(), column));
    m_syncing = false;
}

int DBGrid::SelectedIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DBGrid::setSelectedIndex(int index)
{
    Dataset *d = dataset();
    if (!d || d->recNo() < 0 || index < 0 || index >= m_columns.size())
        return;
    // Done before the move, while the current cell is still the one editorWidget looks under.
    if (isEditorOpen())
        commitEditor();
    m_syncing = true;
    setCurrentIndex(m_model->index(d->recNo(), index));
    m_syncing = false;
}

QString DBGrid::cellText(int row, int column) const
{
    return m_model->cellText(row, column);
}

bool DBGrid::lookupKey(QKeyEvent *event)
{
    // Ctrl+Enter presses the cell's ellipsis button, so that a look-up needs
    // no mouse. The open editor is written first: the look-up's code would
    // otherwise be overwritten by the text left in it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const int column = SelectedIndex();
    // Enter on the keypad carries KeypadModifier, which is masked out; Ctrl+Shift+Enter does not
    // match.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier || column < 0
        || !m_columns[column].editButton)
        return false;
    commitEditor();
    emit editButtonClick(column);
    return true;
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    if (!lookupKey(event))
        QTableView::keyPressEvent(event);
}

bool DBGrid::isEditorOpen() const
{
    return state() == QAbstractItemView::EditingState;
}

QWidget *DBGrid::editorWidget() const
{
    if (!isEditorOpen())
        return nullptr;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor) {
        // Direct children only, so that the line edit inside an editable combo box is not taken
        // for the editor itself.
        for (QWidget *w : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
                editor = w;
    }
    return editor;
}

std::optional<DBGrid::OpenEditor> DBGrid::openEditor() const
{
    QWidget *editor = editorWidget();
    if (!editor)
        return std::nullopt;
    OpenEditor open{currentIndex().row(), currentIndex().column(), {}};
    if (auto *box = qobject_cast<QComboBox *>(editor))
        open.text = box->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        open.text = edit->text();
    return open;
}

// commitData runs setModelData and setData before it returns, so m_refused, cleared just before,
// tells how this commit went. The editor closes even after a refusal, and the typed text goes with
// it. With no editor open the result is true.
bool DBGrid::commitEditor()
{
    QWidget *editor = editorWidget();
    if (!editor)
        return true;
    m_refused = false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !m_refused;
}

// Walks up the parents, so the grid itself and an editor in its viewport both count; null gives
// false.
bool DBGrid::owns(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}
