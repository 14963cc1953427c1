#pragma once

#include <QDialog>

class QKeyEvent;

// Base of every business window: a dialog shown modally and kept for the run.
// Enter moves to the next field, as the counter staff type without the mouse,
// and every key pressed anywhere in the window passes windowKey() first, so a
// window can answer F8..F12, Esc, Insert and Delete wherever the focus is.
class WindowBase : public QDialog
{
    Q_OBJECT
public:
    explicit WindowBase(QWidget *parent = nullptr);

    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }

protected:
    // The window opens maximised over the work area of the main window's
    // screen, at each showing, also where no window manager maximises it.
    void openMaximised();

    // Called at each showing, before the window is painted (not when the
    // window comes back from being minimised).
    virtual void FormShow() {}
    // Window-level keys; return true when the key was handled.
    virtual bool windowKey(QKeyEvent *event);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillWorkArea();

    bool m_enterMovesFocus = true;
    bool m_filtering = false;
    bool m_maximised = false;
};
