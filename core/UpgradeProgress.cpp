#include "UpgradeProgress.h"

#include "platform/db/UpgradeMarker.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {
const QString Title = QStringLiteral("正在升级数据库…");

// Keys and clicks given while a save waits for another program's upgrade:
// the window that shows the wait lets them through to the bill, where they
// would start a second save inside the first. Dropped until the wait ends.
class DroppedInput : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

// The bill keeps the keyboard once the wait is over: the window of the wait
// took it while shown.
class WaitingSave : public UpgradeProgress
{
public:
    WaitingSave() : m_focus(QApplication::focusWidget()), m_active(QApplication::activeWindow())
    {
        QCoreApplication::instance()->installEventFilter(&m_input);
    }
    ~WaitingSave() override
    {
        delete window();
        if (m_active)
            QApplication::setActiveWindow(m_active);
        if (m_focus)
            m_focus->setFocus();
    }

private:
    DroppedInput m_input;
    QPointer<QWidget> m_focus, m_active;
};

const bool shownToWaitingSaves = [] {
    UpgradeMarker::setWaitShown([]() -> std::unique_ptr<SchemaProgress> {
        // Only the windows' thread has windows.
        const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        return std::make_unique<WaitingSave>();
    });
    return true;
}();
}

UpgradeProgress::UpgradeProgress() = default;

UpgradeProgress::~UpgradeProgress()
{
    delete m_window;
}

void UpgradeProgress::waiting(Holder holder)
{
    show(holder == Holder::Upgrade
             ? QStringLiteral("正在升级数据库…\n另一台电脑正在升级数据库，本机等待其完成后自动继续，请勿关闭程序。")
             : QStringLiteral("正在升级数据库…\n数据库正被另一台收银电脑占用，本机的数据库升级等它用完后自动开始，请勿关闭程序。"),
         0, 0);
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
