#pragma once

#include <QProxyStyle>

// A menu bar and its drop-down menus drawn by the program itself, with fixed
// sizes and colours: top items 90 x 25 on the button face, nested items
// 100 x 30 on white with a light strip on the left; the selected item of
// either is filled light orange with an orange frame. A nested item shows its
// shortcut right after its caption. Captions are drawn as they stand; the
// builder of the menu shortens them (shortened()). Set the style on the menu
// bar and on each of its menus.
class DrawnMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    DrawnMenuStyle();

    // A caption as drawn: the accelerator suffix "(&X)" (four characters from
    // the first "(") removed; a caption without "(" stays as it is.
    static QString shortened(const QString &caption);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    QSize ParentMeasureItem(const QStyleOption *option) const;
    void ParentDrawItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    QSize ChildMeasureItem(const QStyleOption *option) const;
    void ChildDrawItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
};
