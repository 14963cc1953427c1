#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVector>

class Dataset;

struct EditGridColumn
{
    enum Kind { Integer, Text, Check, Time, Pick };
    QString field;
    QString caption;
    int width = 80;
    Kind kind = Text;
    int size = 0;            // text: longest value
    QStringList picks;       // Pick: the values offered
};

// A grid's view of one table, opened in a dataset whose edit buffer holds the
// edits of a row until it is posted (by the window's save button, or by
// moving to another row) and writes them to the table by its key.
class TableEditModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // keyField: the column that names a row (left empty on a new row when the
    // engine numbers it).
    TableEditModel(Dataset *dataset, const QString &table, const QString &keyField, QList<EditGridColumn> columns,
                   QObject *parent = nullptr);

    const QList<EditGridColumn> &columns() const { return m_columns; }
    Dataset *dataset() const { return m_dataset; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setReadOnly(int column, bool on);
    // A check column writes at once, as a click on a check box is a whole edit.
    void setPostChecksAtOnce(bool on) { m_postChecks = on; }

    // Appends an empty row and starts editing it; returns its row number.
    int append();
    bool editing() const;
    int editRow() const;
    // Writes the row being edited. Throws DbError; the edit is kept then.
    void post();
    void cancel();
    // Deletes the row from the table at once. Throws DbError, on an empty
    // grid with the data layer's own words.
    void remove(int row);
    // Reopens the dataset, keeping the row number where it can.
    void reload();

private:
    QVariant cell(int row, int column) const;
    void beginEdit(int row);

    Dataset *m_dataset;
    QList<EditGridColumn> m_columns;
    QVector<bool> m_readOnly;
    bool m_postChecks = false;
};

// Editors of an editable grid: a time box typed through "##:##:00", a
// list for the pick columns.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(TableEditModel *model, QObject *parent = nullptr) : QStyledItemDelegate(parent), m_model(model) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    TableEditModel *m_model;
};
