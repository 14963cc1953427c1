/*
 * Replaces the measuring and painting of menus on top of the Fusion style. Sizes come from
 * sizeFromContents() and painting from drawControl(); both send menu bar items to the Parent
 * methods and drop-down items to the Child methods, and leave other elements to the base style.
 * Measuring and drawing share the left inset of 30 and the bold font, so a change to one side
 * needs the same change on the other. No state is kept between calls.
 */
#include "DrawnMenuStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {
const QColor selectedFill(255, 196, 136);
const QColor selectedFrame(255, 131, 6);
const QColor strip(240, 240, 240);

// Shortcut text travels after a tab in a menu item's text.
QString captionOf(const QStyleOptionMenuItem *item)
{
    // "Save\tCtrl+S" gives "Save" here and "Ctrl+S" in shortcutOf(); without a tab the whole text
    // is the caption and the shortcut is empty.
    return item->text.section(QLatin1Char('\t'), 0, 0);
}
QString shortcutOf(const QStyleOptionMenuItem *item)
{
    return item->text.section(QLatin1Char('\t'), 1);
}
}

DrawnMenuStyle::DrawnMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QString DrawnMenuStyle::shortened(const QString &caption)
{
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    if (open < 0)
        return caption;
    // remove() changes the string in place, hence the copy. "Save(&S)..." becomes "Save...", as
    // only four characters go and the rest moves up.
    QString text = caption;
    return text.remove(open, 4);
}

int DrawnMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // With these margins at zero the items lie edge to edge, so their fixed sizes alone make up
    // the bar and the menu; the drop-down keeps a one-pixel border.
    switch (metric) {
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
    case PM_MenuBarPanelWidth:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    case PM_MenuPanelWidth:
        return 1;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize DrawnMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    if (type == CT_MenuBarItem)
        return ParentMeasureItem(option);
    if (type == CT_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator)
            return {100, 7};
        return ChildMeasureItem(option);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void DrawnMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == CE_MenuBarItem) {
        ParentDrawItem(option, painter, widget);
        return;
    }
    if (element == CE_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // Separators and empty areas fall through to the base style, which paints the separator in
        // the 7-pixel height given by sizeFromContents().
        if (item && item->menuItemType != QStyleOptionMenuItem::Separator
            && item->menuItemType != QStyleOptionMenuItem::EmptyArea) {
            ChildDrawItem(option, painter, widget);
            return;
        }
    }
    if (element == CE_MenuBarEmptyArea) {
        // The same brush as an unselected top item, so the rest of the bar blends with the items.
        painter->fillRect(option->rect, option->palette.button());
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize DrawnMenuStyle::ParentMeasureItem(const QStyleOption *) const
{
    return {90, 25};
}

void DrawnMenuStyle::ParentDrawItem(const QStyleOption *option, QPainter *painter, const QWidget *) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    const QRect r = option->rect;
    painter->save();
    const bool selected = (option->state & State_Selected) || (option->state & State_Sunken);
    if (selected) {
        painter->fillRect(r, selectedFill);
        painter->setPen(selectedFrame);
        // A one-pixel outline covers one pixel more than the rectangle's width and height. For a
        // 90 x 25 item the rectangle is 89 x 24, which keeps the right and bottom lines inside the
        // item.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        painter->fillRect(r, option->palette.button());
    }
    painter->setPen(Qt::black);
    painter->setClipRect(r);
    // No mnemonic flag is passed, so an "&" still in the caption would be painted as a character.
    // The clip cuts a caption wider than the 76 pixels left of 90.
    painter->drawText(QRect(r.left() + 14, r.top() + 3, r.width() - 14, r.height() - 3),
                      Qt::AlignLeft | Qt::AlignTop, captionOf(item));
    painter->restore();
}

QSize DrawnMenuStyle::ChildMeasureItem(const QStyleOption *option) const
{
    // At least 100 wide; a longer caption widens the whole drop-down rather
    // than being cut off.
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    int width = 100;
    if (item) {
        // Measured in bold because a selected item is drawn in bold; with the normal font the text
        // could be cut off on selection.
        QFont bold = item->font;
        bold.setBold(true);
        const QString shortcut = shortcutOf(item);
        const QString text = captionOf(item) + shortcut;
        // A bold text 60 wide gives 30 + 60 + 22 = 112, while one of 40 gives 92 and stays at 100.
        // The 22 on the right leaves room for the submenu arrow.
        width = qMax(width, 30 + QFontMetrics(bold).horizontalAdvance(text) + 22);
    }
    return {width, 30};
}

void DrawnMenuStyle::ChildDrawItem(const QStyleOption *option, QPainter *painter, const QWidget *) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    const QRect r = option->rect;
    painter->save();
    QFont font = item->font;
    const bool selected = option->state & State_Selected;
    if (selected) {
        font.setBold(true);
        painter->fillRect(r, selectedFill);
        painter->setPen(selectedFrame);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        painter->fillRect(r, Qt::white);
        painter->setPen(strip);
        painter->setBrush(strip);
        painter->drawRect(QRect(r.left(), r.top(), 30, 30));
    }
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->setClipRect(r);
    const QString shortcut = shortcutOf(item);
    const QString text = captionOf(item) + shortcut;
    painter->drawText(QRect(r.left() + 30, r.top() + 7, r.width() - 30, r.height() - 7),
                      Qt::AlignLeft | Qt::AlignTop, text);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // Nested groups show where they lead.
        painter->setRenderHint(QPainter::Antialiasing);
        // The brush still holds the strip colour on an unselected item, so it is set again to fill
        // the arrow black.
        painter->setBrush(Qt::black);
        // For an item 100 x 30 at the origin, right() is 99 and the centre row 14, so the arrow
        // runs from (87, 10) to its tip at (91, 14) and back to (87, 18).
        const int x = r.right() - 12, y = r.center().y();
        painter->drawPolygon(QPolygon({QPoint(x, y - 4), QPoint(x + 4, y), QPoint(x, y + 4)}));
    }
    // Undoes the clip, font, brush and smoothing, which would otherwise carry over to the next
    // item painted.
    painter->restore();
}
