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

signals:
    // A choice was clicked by the operator.
    void clicked();

private:
    QButtonGroup *m_group;
};
