#pragma once

#include <QPointer>

#include "platform/db/Schema.h"

class QLabel;
class QProgressBar;
class QWidget;

// The window a start shows while it grows the database: what is being built
// and how far, or that it waits for another program's upgrade. It appears
// only when there is such work, and goes when the growing ends.
class UpgradeProgress : public SchemaProgress
{
public:
    UpgradeProgress();
    ~UpgradeProgress() override;

    void waiting() override;
    void step(const QString &what, int step, int steps) override;

    // The window while it is shown, for tests.
    QWidget *window() const { return m_window; }

private:
    void show(const QString &text, int value, int maximum);

    QPointer<QWidget> m_window;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
};
