#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include "platform/db/Schema.h"

class QLabel;
class QProgressBar;
class QWidget;

// The window a start shows while it grows the database: what is being built
// and how far, or what it waits for (another program's upgrade, or a
// counter's save). It appears only when there is such work, and goes when
// the growing ends.
class UpgradeProgress : public SchemaProgress
{
public:
    UpgradeProgress();
    ~UpgradeProgress() override;

    void waiting(Holder holder) override;
    void step(const QString &what, int step, int steps) override;
    // The step's time so far shown, and the window drawn and moved by the
    // system while the step's statements hold the program.
    void working() override;

    // The window while it is shown, for tests.
    QWidget *window() const { return m_window; }

private:
    void show(const QString &text, int value, int maximum);
    QString stepText() const;

    QPointer<QWidget> m_window;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QString m_what;
    int m_step = 0, m_steps = 0;
    QElapsedTimer m_stepClock;
};
