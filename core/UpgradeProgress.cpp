#include "UpgradeProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {
const QString Title = QStringLiteral("正在升级数据库…");
}

UpgradeProgress::UpgradeProgress() = default;

UpgradeProgress::~UpgradeProgress()
{
    delete m_window;
}

void UpgradeProgress::waiting()
{
    show(QStringLiteral("正在升级数据库…\n另一台电脑正在升级数据库，本机等待其完成后自动继续，请勿关闭程序。"), 0, 0);
}

void UpgradeProgress::step(const QString &what, int step, int steps)
{
    if (step >= steps) {
        delete m_window;
        return;
    }
    m_what = what;
    m_step = step;
    m_steps = steps;
    m_stepClock.start();
    show(stepText(), step, steps);
}

void UpgradeProgress::working()
{
    if (!m_window || !m_stepClock.isValid())
        return;
    show(stepText(), m_step, m_steps);
}

QString UpgradeProgress::stepText() const
{
    const qint64 seconds = m_stepClock.elapsed() / 1000;
    const QString spent = seconds < 60 ? QStringLiteral("%1 秒").arg(seconds)
                                       : QStringLiteral("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("正在升级数据库…\n%1（第 %2 步，共 %3 步），请勿关闭程序。\n本步已用 %4。")
        .arg(m_what)
        .arg(m_step + 1)
        .arg(m_steps)
        .arg(spent);
}

void UpgradeProgress::show(const QString &text, int value, int maximum)
{
    // Without windows (a tool run from a script) there is nothing to show.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        m_window->setWindowTitle(Title);
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto *layout = new QVBoxLayout(m_window);
        m_label = new QLabel(m_window);
        m_bar = new QProgressBar(m_window);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        m_window->resize(420, 110);
    }
    m_label->setText(text);
    m_bar->setRange(0, maximum);
    m_bar->setValue(value);
    m_window->show();
    m_window->raise();
    // The statements that follow hold the thread: the window is drawn now.
    QCoreApplication::processEvents();
}
