/*
 * Builds a row or grid of radio buttons whose ids in a QButtonGroup are their positions in the
 * item list, so the choice is read and set as an index.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent, int columns)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    int id = 0;
    if (columns > 0) {
        auto *layout = new QGridLayout(this);
        layout->setContentsMargins(10, 4, 10, 4);
        for (const QString &item : items) {
            auto *button = new QRadioButton(item, this);
            // With 3 columns item 4 lands in row 1, column 1.
            layout->addWidget(button, id / columns, id % columns);
            m_group->addButton(button, id++);
        }
        // The row after the last is empty and takes the spare height.
        layout->setRowStretch(layout->rowCount(), 1);
    } else {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 4, 10, 4);
        for (const QString &item : items) {
            auto *button = new QRadioButton(item, this);
            m_group->addButton(button, id++);
            layout->addWidget(button);
        }
        layout->addStretch();
    }
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

QAbstractButton *RadioGroup::button(int index) const
{
    return m_group->button(index);
}

int RadioGroup::ItemIndex() const
{
    // This is -1 while no button is checked.
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index without a button, -1 too, leaves the choice as it is.
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}

QString RadioGroup::itemText(int index) const
{
    const QAbstractButton *b = m_group->button(index);
    return b ? b->text() : QString();
}
