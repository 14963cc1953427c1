/*
 * Qt controls that show and edit one field of a dataset's current row, and a box that draws a
 * decoded picture. A dataset signal reaches the control's link, which runs the control's show();
 * input goes the other way, from the widget's signal through the link's write() into the row. One
 * flag in the link guards both directions, so a value being shown is not written back and a write
 * does not redraw the box being typed in. Until it is bound, a link reads null and drops what is
 * written.
 */
#include "DataControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QStyle>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "platform/base/NumberFormat.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"

FieldLink::FieldLink(QWidget *control, std::function<void()> refresh) : QObject(control), m_refresh(std::move(refresh))
{
}

void FieldLink::bind(Dataset *dataset, const QString &field)
{
    // Without this a control bound a second time would still be refreshed by its earlier dataset.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    m_field = field;
    // Two datasets may stand at the same fields version, so the version alone would not show that
    // the cached index belongs to the earlier one.
    m_columnKnown = false;
    if (dataset) {
        auto again = [this] { refresh(); };
        auto fieldsChanged = [this] { m_columnKnown = false; };
        m_connections << connect(dataset, &Dataset::opened, this, fieldsChanged)
                      << connect(dataset, &Dataset::closed, this, fieldsChanged)
                      << connect(dataset, &Dataset::currentChanged, this, again)
                      << connect(dataset, &Dataset::rowsChanged, this, again)
                      << connect(dataset, &Dataset::stateChanged, this, again)
                      << connect(dataset, &Dataset::valueChanged, this, [this](int row, int column) {
                             // With row 3 current, a change in row 5 is passed over. A column
                             // below zero counts as a change of the whole row.
                             if (row == m_dataset->recNo() && (column < 0 || column == this->column()))
                                 refresh();
                         });
    }
    refresh();
}

int FieldLink::column() const
{
    if (!bound())
        return -1;
    // A dataset opened again may hold other fields: the column is looked up
    // again whenever they may have moved.
    if (!m_columnKnown || m_fieldsVersion != m_dataset->fieldsVersion()) {
        m_column = m_dataset->fieldIndex(m_field);
        m_fieldsVersion = m_dataset->fieldsVersion();
        m_columnKnown = true;
    }
    return m_column;
}

QVariant FieldLink::value() const
{
    if (!bound() || !m_dataset->isOpen() || m_dataset->recNo() < 0)
        return {};
    const int c = column();
    return c < 0 ? QVariant() : m_dataset->valueAt(m_dataset->recNo(), c);
}

int FieldLink::columnSize() const
{
    if (!bound())
        return 0;
    // A null table gives an empty list to walk and so ends at 0, as does a column that is not
    // text, whatever size it declares.
    const TableDef *table = Schema::instance().table(m_dataset->updateTable());
    for (const ColumnDef &c : table ? table->columns : QList<ColumnDef>())
        if (c.name.compare(m_field, Qt::CaseInsensitive) == 0)
            return c.type == ColumnType::Text ? c.size : 0;
    return 0;
}

void FieldLink::write(const QVariant &value)
{
    if (!canWrite() || m_updating)
        return;
    m_updating = true;
    // The flag must be put back before the error goes on to the caller; left set, it would block
    // later writes and refreshes of this control.
    try {
        m_dataset->setValue(m_field, value);
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void FieldLink::refresh()
{
    // An empty std::function throws when called, so a link without a refresh stops here.
    if (m_updating || !m_refresh)
        return;
    m_updating = true;
    m_refresh();
    m_updating = false;
}

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_link(this, [this] { show(); })
{
    // textEdited comes from the operator's typing and not from setText(), so show() does not set
    // off a write.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        try {
            m_link.write(text);
        } catch (...) {
            // Half-typed numbers are kept as typed; the save checks them.
            // Meanwhile the row holds no number for the box rather than the
            // digits before the last: a figure worked out from those (a
            // balance beyond what an amount holds) would be no figure shown.
            const Dataset *d = m_link.dataset();
            if (d && Dataset::isNumberType(d->fieldType(d->fieldIndex(m_link.field())))) {
                // The field may refuse the null as well. That error ends here too, because an
                // exception must not leave a slot called by Qt.
                try {
                    m_link.write(QVariant());
                } catch (...) {
                }
            }
        }
    });
}

namespace {
// QLineEdit's own default.
const int unlimitedLength = 32767;

void limitLength(QLineEdit *edit, const FieldLink &link)
{
    const int size = link.columnSize();
    edit->setMaxLength(size > 0 ? size : unlimitedLength);
}
}

void DBEdit::bind(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
    limitLength(this, m_link);
    // Shown again under the new limit: an earlier, shorter one may have cut the text.
    show();
}

DBButtonEdit::DBButtonEdit(QWidget *parent) : DBEdit(parent)
{
    m_button = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral("Ctrl+Space"));
    connect(m_button, &QAction::triggered, this, &DBButtonEdit::buttonClicked);
}

void DBButtonEdit::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be Ctrl alone; Ctrl+Shift+Space goes on to the edit. The key is used up
    // even when the box is read-only, but then nothing is emitted.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        if (isEnabled() && !isReadOnly())
            emit buttonClicked();
        return;
    }
    DBEdit::keyPressEvent(event);
}

// Stops at the first refusal, so the boxes visited before it have already been written to the row
// by then.
DBEdit *DBEdit::firstUntaken(QWidget *page, QString *error)
{
    for (DBEdit *edit : page->findChildren<DBEdit *>()) {
        FieldLink &link = edit->m_link;
        if (!link.canWrite())
            continue;
        const QMetaType type = link.dataset()->fieldType(link.dataset()->fieldIndex(link.field()));
        // A time is read again only where the operator typed: a masked box
        // shows its separators for an empty time too.
        const bool time = type.id() == QMetaType::QDateTime || type.id() == QMetaType::QDate;
        if (!Dataset::isNumberType(type) && !(time && edit->isModified()))
            continue;
        // A mask left as "- -" holds no digit and is written as empty text instead of being
        // refused as a date.
        QString text = edit->text();
        if (time && !text.contains(QRegularExpression(QStringLiteral("\\d"))))
            text.clear();
        try {
            link.write(text);
        } catch (const std::exception &e) {
            if (error)
                *error = errorText(e);
            return edit;
        }
    }
    return nullptr;
}

void DBEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    show();
}

// Hides QWidget::show(): this one fills the box from the field. Both ways out clear the modified
// flag, setText() by itself and the other branch by hand, since firstUntaken() takes that flag as
// the sign of typing in a date.
void DBEdit::show()
{
    const QVariant value = m_link.value();
    // Only a box with a format reads its value as a number: every box is
    // shown again at each change of the row's state.
    bool number = false;
    double d = 0;
    if (!m_displayFormat.isEmpty()
        && (Dataset::isNumberType(value.metaType()) || value.typeId() == QMetaType::QString)) {
        number = value.metaType() == QMetaType::fromType<Money>();
        d = value.isNull() ? 0 : number ? value.value<Money>().toDouble() : value.toDouble(&number);
    }
    const QString shown = number ? formatNumber(d, m_displayFormat) : Dataset::toText(value);
    // A box shown again with the text it has (every box at each change of
    // the row's state) is not set again: setting redoes its layout and
    // tells the accessibility layer, for nothing to see.
    if (shown != text())
        setText(shown);
    else
        setModified(false);
    // An unbound box stays open to typing. The cursor then goes to the start, so a text longer
    // than the box shows its beginning.
    setReadOnly(m_link.bound() && !m_link.canWrite());
    setCursorPosition(0);
}

DBComboBox::DBComboBox(QWidget *parent, bool freeText) : QComboBox(parent), m_link(this, [this] { show(); })
{
    setEditable(freeText);
    // Otherwise Enter in an editable box would add the typed text to the offered values.
    setInsertPolicy(QComboBox::NoInsert);
    if (freeText)
        connect(this, &QComboBox::editTextChanged, this, &DBComboBox::store);
    connect(this, &QComboBox::textActivated, this, &DBComboBox::store);
}

void DBComboBox::bind(Dataset *dataset, const QString &field)
{
    m_link.bind(dataset, field);
    if (lineEdit()) {
        limitLength(lineEdit(), m_link);
        show();
    }
}

void DBComboBox::store(const QString &text)
{
    m_link.write(text);
}

void DBComboBox::setOfferedItems(const QStringList &items)
{
    // clear() empties the edit line as well; with signals on, that would be stored as an empty
    // value in the row. A bound box gets its text back from the field through show(), an unbound
    // one from the copy taken here.
    const QSignalBlocker blocker(this);
    const QString text = currentText();
    clear();
    addItems(items);
    show();
    if (!m_link.bound())
        setCurrentText(text);
}

void DBComboBox::show()
{
    const QString text = Dataset::toText(m_link.value());
    const QSignalBlocker blocker(this);
    if (isEditable()) {
        // Up and Down step through the list from the value shown.
        setCurrentIndex(findText(text));
        // Comes after the index, because changing the index replaces the edit text and a value
        // missing from the list must still be shown.
        setEditText(text);
    } else {
        // A value that is not among the offered ones gives -1, which leaves the box blank.
        const int i = findText(text);
        setCurrentIndex(i);
    }
}

DBRadioGroup::DBRadioGroup(const QStringList &values, QWidget *parent)
    : QWidget(parent), m_values(values), m_link(this, [this] { show(); })
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(this);
    for (const QString &v : values) {
        auto *b = new QRadioButton(v, this);
        group->addButton(b);
        layout->addWidget(b);
        // Kept in the order of m_values, as show() compares button i with value i.
        m_buttons << b;
        // A change of choice toggles two buttons; the one going off must not write its value.
        connect(b, &QRadioButton::toggled, this, [this, v](bool on) {
            if (on)
                m_link.write(v);
        });
    }
    layout->addStretch();
}

void DBRadioGroup::show()
{
    const QString text = Dataset::toText(m_link.value());
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setAutoExclusive(false);
        m_buttons[i]->setChecked(m_values[i] == text);
        m_buttons[i]->setAutoExclusive(true);
    }
}

namespace {
// Stands for a null date in the picker, which has no empty state of its own. Choosing this very
// day therefore writes null.
const QDate nullDate(1900, 1, 1);
}

DBDateEdit::DBDateEdit(QWidget *parent) : QDateEdit(parent), m_link(this, [this] { show(); })
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(nullDate);
    // Shown in place of the minimum date. It is a space because an empty text would turn this
    // feature off.
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateEdit::dateChanged, this, [this](QDate d) {
        m_link.write(d == nullDate ? QVariant() : QVariant(d.startOfDay()));
    });
}

void DBDateEdit::show()
{
    QDateTime value;
    try {
        value = Dataset::toDateTime(m_link.value());
    } catch (...) {
    }
    // Sends dateChanged when the date differs, but the link is in the middle of a refresh and
    // drops that write. A value that could not be read as a date shows as empty.
    setDate(value.isValid() ? value.date() : nullDate);
    setReadOnly(m_link.bound() && !m_link.canWrite());
}

PictureBox::PictureBox(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(60, 60);
}

bool PictureBox::setImageData(const QByteArray &bytes, const char *format)
{
    m_image = QImage::fromData(bytes, format);
    update();
    return !m_image.isNull();
}

bool PictureBox::loadFile(const QString &path)
{
    QImageReader reader(path);
    // A failed read gives a null image, so the picture shown before is gone as well.
    m_image = reader.read();
    update();
    return !m_image.isNull();
}

void PictureBox::clearPicture()
{
    m_image = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fills the area inside the frame without keeping the picture's proportions.
    p.drawImage(contentsRect(), m_image);
}
