#pragma once

#include "engine/RunControl.h"
#include "engine/RunJournal.h"
#include "window/WorkOffWindowThread.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <memory>

class QWidget;

namespace korvel {

class RunProgressWindow;

// A batch or an undo carried out off the window's thread, for as long as the object
// lives. Meanwhile:
// - the window goes on painting and answering the window system;
// - no input reaches it: keys, clicks, the wheel and shortcuts are dropped, not held
//   back, so that nothing typed in impatience acts on the list once the run is done;
// - a run that is still going after `delay` shows its progress in a small window of
//   its own, whose "Abbrechen" (its close box, Esc) is the one input that passes; it
//   asks the run to turn back through RunControl.
// `current` points at the object for its life, so that the window can keep what would
// disturb the run (fills, a change of folder, its own close) away.
class LongRun : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds UsualDelay{330};

    LongRun(QWidget* window, RunKind kind, std::size_t files, std::chrono::milliseconds delay, LongRun*& current);
    ~LongRun() override;
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // Runs work(control) on a thread of its own and returns its result; one such work at
    // a time.
    template <typename Work>
    auto Run(Work work)
    {
        return WorkOffWindowThread([&] { return work(m_control); }, QEventLoop::AllEvents);
    }

    RunControl& Control() { return m_control; }

    // Runs loop until something quits it, the user cancels the run or the program is
    // about to quit; true where it ended for one of the last two.
    bool WaitUnlessCancelled(QEventLoop& loop);

    // The user asked to close the window: the progress shows at once and says that the
    // window closes when the run has ended.
    void CloseAfterwards();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowProgress();
    void Poll();
    bool IsProgressWindow(QObject* object) const;

    RunControl m_control;
    QWidget* m_window;
    LongRun*& m_current;
    RunKind m_kind;
    std::size_t m_files;
    QPointer<RunProgressWindow> m_progress;
    QTimer m_showTimer;
    QTimer m_pollTimer;
};

}  // namespace korvel
