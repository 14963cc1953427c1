#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

// A group of choices of which one is taken, stored as its index.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);
    int ItemIndex() const;
    void setItemIndex(int index);

private:
    QButtonGroup *m_group;
};
