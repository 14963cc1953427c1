#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

// A group of choices of which one is taken, stored as its index. The choices
// lie in one row, or in the given number of columns, row by row.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr, int columns = 0);
    int ItemIndex() const;
    void setItemIndex(int index);
    QString itemText(int index) const;
    // The button at this index, for tests that click it as a user would.
    class QAbstractButton *button(int index) const;

signals:
    // The operator clicked an item (not emitted by setItemIndex()).
    void clicked(int index);

private:
    QButtonGroup *m_group;
};
