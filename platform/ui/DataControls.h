#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>
#include <functional>

#include "platform/db/Dataset.h"

// Ties one control to one field of a dataset: the control shows the current
// row's value whenever the row, the rows or the field change, and writes what
// the operator types into the edit buffer. It is read-only unless the dataset
// is being edited.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    FieldLink(QWidget *control, std::function<void()> refresh);

    void bind(Dataset *dataset, const QString &field);
    Dataset *dataset() const { return m_dataset; }
    const QString &field() const { return m_field; }
    bool bound() const { return m_dataset && !m_field.isEmpty(); }
    // The most characters the field's column holds, as the schema declares it
    // for the dataset's update table; 0 when nothing limits it.
    int columnSize() const;
    // Null without a current row or field.
    QVariant value() const;
    bool canWrite() const
    {
        if (!bound() || !m_dataset->isEditing())
            return false;
        const int c = column();
        return c >= 0 && !m_dataset->isCalculated(c);
    }
    // Writes while editing; the control's own refresh is skipped meanwhile,
    // and a control set by a refresh writes nothing back.
    void write(const QVariant &value);
    void refresh();

private:
    // The field's column in the rows the dataset holds, -1 when it has none.
    int column() const;

    QPointer<Dataset> m_dataset;
    QString m_field;
    // Looked up once per opening: a box is shown again at every change of
    // its dataset, and a field is found by name among dozens.
    mutable int m_column = -1;
    mutable bool m_columnKnown = false;
    mutable quint64 m_fieldsVersion = 0;
    std::function<void()> m_refresh;
    QList<QMetaObject::Connection> m_connections;
    bool m_updating = false;
};

class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    // Takes no more characters than the field's column holds: the database
    // would refuse the rest at the save, after all the typing.
    void bind(Dataset *dataset, const QString &field);
    FieldLink &link() { return m_link; }

    // A number typed half-way ("-", ".") is kept on screen but never reaches
    // the edit buffer, which still holds the field's earlier value; so does an
    // impossible date. Before a save, this writes the text of every editable
    // number edit under the widget, and of every date edit typed in, and
    // returns the first one whose text is no number or date (its reason in
    // error), or nullptr when all were taken.
    static DBEdit *firstUntaken(QWidget *page, QString *error);

    // Numbers shown by a format such as "0.00"; empty: as they are.
    void setDisplayFormat(const QString &format);

private:
    void show();
    FieldLink m_link;
    QString m_displayFormat;
};

// A bound edit with a find button at its end; Ctrl+Space presses it too.
// The owner answers buttonClicked(), typically with a look-up dialog.
class DBButtonEdit : public DBEdit
{
    Q_OBJECT
public:
    explicit DBButtonEdit(QWidget *parent = nullptr);
    QAction *findButton() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *m_button;
};

// A drop-down of offered values; editable boxes also take free text.
class DBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr, bool freeText = true);
    // Free text is held to the column's length, as in DBEdit.
    void bind(Dataset *dataset, const QString &field);
    FieldLink &link() { return m_link; }
    // Replaces the offered values, keeping the text shown.
    void setOfferedItems(const QStringList &items);

private:
    void show();
    void store(const QString &text);
    FieldLink m_link;
};

// One radio button per stored value.
class DBRadioGroup : public QWidget
{
    Q_OBJECT
public:
    DBRadioGroup(const QStringList &values, QWidget *parent = nullptr);
    void bind(Dataset *dataset, const QString &field) { m_link.bind(dataset, field); }
    FieldLink &link() { return m_link; }
    QRadioButton *button(int i) const { return m_buttons.value(i); }

private:
    void show();
    QStringList m_values;
    QList<QRadioButton *> m_buttons;
    FieldLink m_link;
};

// A date picker; a null date shows as an empty box.
class DBDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void bind(Dataset *dataset, const QString &field) { m_link.bind(dataset, field); }
    FieldLink &link() { return m_link; }

private:
    void show();
    FieldLink m_link;
};

// A picture stretched over the box, decoded from stored bytes or a file.
class PictureBox : public QFrame
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    // format: "BMP", "JPG" ... or nullptr to let the bytes tell. False when
    // the bytes are no picture; the box is then empty.
    bool setImageData(const QByteArray &bytes, const char *format = nullptr);
    bool loadFile(const QString &path);
    void clearPicture();
    const QImage &image() const { return m_image; }
    bool hasPicture() const { return !m_image.isNull(); }

    QSize sizeHint() const override { return minimumSize().expandedTo(QSize(120, 150)); }

protected:
    // Drawn as it is whether or not the page around it is enabled: a record
    // shown read-only still shows its photo plainly.
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
