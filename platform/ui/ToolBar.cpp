/*
 * Builds rows of equal-sized tool buttons. The layout ends in a stretch, and add() and insert()
 * both place a button made by button() in front of it, so the row stays packed to the left.
 */
#include "ToolBar.h"

#include <QHBoxLayout>
#include <QToolButton>

ToolBar::ToolBar(QWidget *parent, Look look) : QWidget(parent), m_layout(new QHBoxLayout(this)), m_look(look)
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->addStretch();
}

QToolButton *ToolBar::add(const QString &caption, TakesFocus focus, QStyle::StandardPixmap icon)
{
    return insert(m_layout->count() - 1, caption, focus, icon);
}

QToolButton *ToolBar::insert(int index, const QString &caption, TakesFocus focus, QStyle::StandardPixmap icon)
{
    QToolButton *b = button(this, caption, focus, icon);
    b->setAutoRaise(m_look == Look::Flat);
    // The stretch is the last item, at count() - 1. With three buttons count() is 4, so an index
    // of 9 becomes 3, right before the stretch, and -1 becomes 0.
    m_layout->insertWidget(qBound(0, index, m_layout->count() - 1), b);
    return b;
}

QToolButton *ToolBar::button(QWidget *parent, const QString &caption, TakesFocus focus, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    if (icon == NoIcon) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        b->setIcon(b->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setMinimumSize(76, 28);
    b->setFocusPolicy(focus == TakesFocus::Yes     ? Qt::StrongFocus
                      : focus == TakesFocus::ByTab ? Qt::TabFocus
                                                   : Qt::NoFocus);
    return b;
}
