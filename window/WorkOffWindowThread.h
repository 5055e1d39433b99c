#pragma once

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace korvel {

// Runs work on a thread of its own and waits for its result in an event loop of the
// window's thread, so the windows go on painting and answering the window system (a
// desktop that pings a busy window does not mark it as hung). User input (keys, mouse,
// the close box) is held back meanwhile and delivered once the work is done; nothing
// typed or clicked is lost, and nothing acts on half-done state. Timers, queued calls
// and other window events do run while it waits, and may start other work of this kind
// inside it; the caller guards what must not run twice.
//
// The work must not touch widgets, and must share nothing with the window's thread that
// the window's thread may use while it waits.
//
// A caller that must let some input through (the "Abbrechen" of a progress window)
// passes QEventLoop::AllEvents and keeps the rest of the input away itself.
template <typename Work>
std::invoke_result_t<Work> WorkOffWindowThread(Work work,
                                               QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents)
{
    using Result = std::invoke_result_t<Work>;
    std::optional<Result> result;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        // Posted, so it is taken once the loop runs, even if the work ends before exec().
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop also ends early when the application is told to quit; the work is then
    // waited for here.
    loop.exec(flags);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

}  // namespace korvel
