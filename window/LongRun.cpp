/*
 * Filters input for the whole application while a run goes on, from the constructor to the
 * destructor. The constructor publishes a first progress state and then either shows the progress
 * window or starts a single-shot timer that will. Once the window exists, a second timer carries
 * the state from the shared RunControl to it, while its cancel signal goes the other way, as a
 * request in RunControl that WaitUnlessCancelled polls for.
 */
#include "window/LongRun.h"

#include "window/RunProgressWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace korvel {

namespace {

// How often a wait looks whether the user cancelled the run.
constexpr int CancelPollInterval = 50;  // ms

// Close, paint and timer events are not listed, so they still reach the windows during a run.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// How often the progress window follows the run.
constexpr std::chrono::milliseconds PollInterval{50};

}  // namespace

LongRun::LongRun(QWidget* window, RunKind kind, std::size_t files, std::chrono::milliseconds delay, LongRun*& current)
    : m_window(window), m_current(current), m_kind(kind), m_files(files)
{
    m_current = this;
    // Published before ShowProgress can run, because that reads the state at once; with a delay of
    // zero it is called a few lines below.
    m_control.Publish({RunProgress::Stage::Preparing, 0, files});
    qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &LongRun::ShowProgress);
    connect(&m_pollTimer, &QTimer::timeout, this, &LongRun::Poll);
    if (delay.count() <= 0)
        ShowProgress();
    else
        m_showTimer.start(delay);
}

LongRun::~LongRun()
{
    // The focus goes back to the window the run belongs to, also where no window
    // manager gives it back when the progress window goes.
    const bool progressActive = m_progress && m_progress->isActiveWindow();
    delete m_progress;
    if (progressActive)
        m_window->activateWindow();
    // Qt keeps override cursors on a stack, so this must stay paired with the one call in the
    // constructor.
    QGuiApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    m_current = nullptr;
}

void LongRun::ShowProgress()
{
    // Both the timer and CloseAfterwards lead here; whichever comes second finds the window
    // already made.
    if (m_progress)
        return;
    m_progress = new RunProgressWindow(m_kind, m_files, m_window);
    connect(m_progress, &RunProgressWindow::cancelRequested, this, [this] { m_control.RequestCancel(); });
    m_progress->Show(m_control.Progress());
    m_progress->show();
    m_pollTimer.start(PollInterval);
}

void LongRun::Poll()
{
    if (m_progress)
        m_progress->Show(m_control.Progress());
}

bool LongRun::WaitUnlessCancelled(QEventLoop& loop)
{
    bool cancelled = false;
    QTimer cancelAsked;
    connect(&cancelAsked, &QTimer::timeout, &loop, [&] {
        if (m_control.CancelRequested()) {
            cancelled = true;
            loop.quit();
        }
    });
    // The request is found by polling, so up to about 50 ms can pass before the loop quits.
    cancelAsked.start(CancelPollInterval);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    loop.exec();
    return cancelled;
}

void LongRun::CloseAfterwards()
{
    ShowProgress();
    m_progress->SayClosingAfterwards();
}

bool LongRun::IsProgressWindow(QObject* object) const
{
    if (!m_progress)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget == m_progress || m_progress->isAncestorOf(widget);
    // Qt delivers native input to the QWindow first and to the widgets after it. If only the
    // widgets passed, clicks on the progress window would be dropped one step earlier.
    if (auto* window = qobject_cast<QWindow*>(object))
        return window == m_progress->windowHandle();
    return false;
}

bool LongRun::eventFilter(QObject* watched, QEvent* event)
{
    return IsUserInput(event->type()) && !IsProgressWindow(watched);
}

}  // namespace korvel
