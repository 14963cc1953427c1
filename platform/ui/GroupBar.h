#pragma once

#include <QAbstractButton>
#include <QScrollArea>
#include <QString>

class QVBoxLayout;

// One clickable entry of a side-bar group; it keeps the key of what it opens.
class GroupBarItem : public QAbstractButton
{
    Q_OBJECT
public:
    GroupBarItem(const QString &caption, const QString &key, QWidget *parent = nullptr);
    QString caption() const { return text(); }
    const QString &key() const { return m_key; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_key;
    bool m_hover = false;
};

// A collapsible group of the side bar: a header with its caption, then its items.
class GroupBarGroup : public QWidget
{
    Q_OBJECT
public:
    GroupBarGroup(const QString &name, const QString &caption, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setColor(const QColor &color);
    GroupBarItem *addItem(const QString &caption, const QString &key);
    int itemCount() const { return int(m_items.size()); }
    GroupBarItem *item(int index) const { return m_items.value(index); }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_caption;
    QColor m_color = Qt::white;
    QList<GroupBarItem *> m_items;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    bool m_open = true;
};

// A bar of collapsible groups down the side of a window.
class GroupBar : public QScrollArea
{
    Q_OBJECT
public:
    explicit GroupBar(QWidget *parent = nullptr);
    GroupBarGroup *addGroup(const QString &name, const QString &caption);
    int groupCount() const { return int(m_groups.size()); }
    GroupBarGroup *group(int index) const { return m_groups.value(index); }
    void removeGroup(int index);

private:
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QList<GroupBarGroup *> m_groups;
};
