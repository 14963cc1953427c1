#pragma once

#include <QStyle>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

// A row of tool buttons, left to right, with the room after them left empty.
// Whether a button takes the focus is chosen per button: one that takes it
// first closes the open editor (a grid cell is committed, a field's check
// runs); one that does not leaves the field being typed in as it is.
class ToolBar : public QWidget
{
    Q_OBJECT
public:
    // ByTab: the keyboard reaches the button, a click leaves the focus where it was.
    enum class TakesFocus { No, Yes, ByTab };
    enum class Look { Raised, Flat };
    static constexpr QStyle::StandardPixmap NoIcon = QStyle::SP_CustomBase;

    explicit ToolBar(QWidget *parent, Look look = Look::Raised);

    QToolButton *add(const QString &caption, TakesFocus focus, QStyle::StandardPixmap icon = NoIcon);
    // A button put before the one at the index (0 is the first).
    QToolButton *insert(int index, const QString &caption, TakesFocus focus, QStyle::StandardPixmap icon = NoIcon);

    // A button of the same make for a place outside a bar (beside a form's edits).
    static QToolButton *button(QWidget *parent, const QString &caption, TakesFocus focus,
                               QStyle::StandardPixmap icon = NoIcon);

private:
    QHBoxLayout *m_layout;
    Look m_look;
};
