#pragma once

#include <QPointer>
#include <QTableView>
#include <optional>

#include "DataGrid.h"

// An editable grid over a dataset whose rows are edited in memory (a bill's
// lines). Columns keep their index whether shown or not, because the windows
// steer the entry by column number (SelectedIndex). Typing into a cell puts
// the row into editing; moving to another row posts it.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const;

    DataGridColumn &addColumn(const QString &field, const QString &caption, int width = 0);
    int columnCount() const { return int(m_columns.size()); }
    DataGridColumn &column(int index) { return m_columns[index]; }
    void setColumnVisible(int index, bool visible);
    void setColumnReadOnly(int index, bool on) { m_columns[index].readOnly = on; }
    // The width that shows every shown column whole, with room for the
    // vertical scroll bar that many lines bring.
    int fullWidth() const;

    // The selected column by index; moving it keeps the row.
    int SelectedIndex() const;
    void setSelectedIndex(int index);
    // The dataset row and column shown in a cell, as the grid shows it.
    QString cellText(int row, int column) const;
    // Writes an open cell editor's text into the row and closes the editor;
    // false when the row refused the text (it was told, the cell is as it was).
    bool commitEditor();
    bool isEditorOpen() const;
    // The text typed into the open cell editor, in the cell it stands in;
    // none when no editor is open.
    struct OpenEditor
    {
        int row = -1;
        int column = -1;
        QString text;
    };
    std::optional<OpenEditor> openEditor() const;
    // Whether the widget is the grid, its viewport or a cell editor of it.
    bool owns(const QWidget *widget) const;

signals:
    // The ellipsis button of a column with editButton was pressed, or Ctrl+Enter in its cell.
    void editButtonClick(int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool lookupKey(QKeyEvent *event);
    void syncFromDataset();
    void reload();
    void applyColumnLayout();
    QWidget *editorWidget() const;

    class Model;
    class Delegate;
    Model *m_model;
    QList<DataGridColumn> m_columns;
    QList<QMetaObject::Connection> m_connections;
    bool m_syncing = false;
    bool m_refused = false;   // the last text written into a row was refused
};
