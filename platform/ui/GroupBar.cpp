/*
 * Paints and runs a side bar of collapsible groups of clickable entries. The bar is a scroll area
 * whose content widget stacks the groups; each group paints its header itself and keeps its
 * entries in a body widget beneath, shown or hidden as it opens and closes. Qt's parent chain owns
 * the widgets, and the lists hold plain pointers for access by index. A press on a header toggles
 * its group, while an entry reports its click through QAbstractButton.
 */
#include "GroupBar.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor silver(192, 192, 192);
const QColor headerTop(250, 250, 252);
const QColor headerBottom(214, 220, 232);
const QColor hoverFill(255, 196, 136);
const QColor hoverFrame(255, 131, 6);
// The layout's top margin, the press test and the painting all use this height, so that the body
// starts where the painted header ends.
const int headerHeight = 28;
}

GroupBarItem::GroupBarItem(const QString &caption, const QString &key, QWidget *parent)
    : QAbstractButton(parent), m_key(key)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize GroupBarItem::sizeHint() const
{
    // The text begins 28 pixels in (4 of the frame's inset and 24 for the bullet), which leaves 8
    // of the 40 between its end and the inset on the right.
    return {fontMetrics().horizontalAdvance(text()) + 40, 26};
}

void GroupBarItem::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GroupBarItem::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GroupBarItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect().adjusted(4, 1, -4, -1);
    if (m_hover || isDown()) {
        p.setPen(hoverFrame);
        p.setBrush(hoverFill);
        // The half pixel puts the one-pixel pen on pixel centres; on whole coordinates
        // antialiasing would smear the line over two.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    // A small square bullet in front of each entry.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 131, 6));
    p.drawEllipse(QRectF(r.left() + 10, r.center().y() - 2.5, 5, 5));
    p.setPen(Qt::black);
    p.drawText(r.adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

GroupBarGroup::GroupBarGroup(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, headerHeight, 1, 1);
    layout->setSpacing(0);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 4, 0, 4);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(m_body);
    m_body->hide();
}

void GroupBarGroup::setColor(const QColor &color)
{
    m_color = color;
    update();
}

GroupBarItem *GroupBarGroup::addItem(const QString &caption, const QString &key)
{
    auto *item = new GroupBarItem(caption, key, m_body);
    m_bodyLayout->addWidget(item);
    m_items << item;
    m_body->setVisible(m_open);
    return item;
}

void GroupBarGroup::setOpen(bool open)
{
    m_open = open;
    // An empty group shows its header alone, but the state is kept, and the first addItem() shows
    // the body by it.
    m_body->setVisible(open && !m_items.isEmpty());
    update();
}

void GroupBarGroup::mousePressEvent(QMouseEvent *event)
{
    if (event->position().y() < headerHeight)
        setOpen(!m_open);
    QWidget::mousePressEvent(event);
}

void GroupBarGroup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_color);
    const QRect header(0, 0, width(), headerHeight);
    QLinearGradient g(header.topLeft(), header.bottomLeft());
    g.setColorAt(0, headerTop);
    g.setColorAt(1, headerBottom);
    p.fillRect(header, g);
    p.setPen(silver);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.drawLine(header.bottomLeft(), header.bottomRight());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QColor(40, 48, 70));
    // The 24 pixels on the right keep the caption's box clear of the chevron; an ampersand
    // underlines the letter after it but sets up no shortcut here.
    p.drawText(header.adjusted(10, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, m_caption);
    // The chevron tells whether the group is open.
    const int x = header.right() - 16, y = header.center().y();
    p.setPen(QPen(QColor(80, 90, 120), 1.6));
    if (m_open)
        p.drawPolyline(QPolygon({QPoint(x - 4, y - 2), QPoint(x, y + 2), QPoint(x + 4, y - 2)}));
    else
        p.drawPolyline(QPolygon({QPoint(x - 4, y + 2), QPoint(x, y - 2), QPoint(x + 4, y + 2)}));
}

GroupBar::GroupBar(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    QPalette pal = m_content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_content->setPalette(pal);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(6, 6, 6, 6);
    m_layout->setSpacing(6);
    m_layout->addStretch(1);
    setWidget(m_content);
}

GroupBarGroup *GroupBar::addGroup(const QString &name, const QString &caption)
{
    auto *group = new GroupBarGroup(name, caption, m_content);
    // The stretch stays the last item and holds the groups at the top: with it alone count() is 1,
    // so the first group goes in at 0 and the second at 1.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups << group;
    return group;
}

void GroupBar::removeGroup(int index)
{
    if (index < 0 || index >= m_groups.size())
        return;
    // Later groups move down one index. The entries die with their group at once, so pointers from
    // addGroup() or addItem() must not be used afterwards.
    GroupBarGroup *group = m_groups.takeAt(index);
    m_layout->removeWidget(group);
    delete group;
}
