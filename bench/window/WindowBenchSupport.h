#pragma once

// What the benchmarks of the real window share: generated folders on the disk and a main
// that creates the application and keeps the user's settings out of the figures.
#include "platform/SettingsStore.h"
#include "window/FolderTreeModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace korvel::bench {

struct GeneratedFolder {
    std::unique_ptr<QTemporaryDir> dir;
    std::string path;  // with its final "/"
    std::vector<std::string> names;
};

// One folder of empty files per size, made on first use and removed at exit. Under
// /var/tmp by default (KORVEL_BENCH_DIR chooses another place), so the folder lies on
// the disk, not in memory.
inline const GeneratedFolder& BenchFolder(int count)
{
    static std::map<int, GeneratedFolder> folders;
    auto found = folders.find(count);
    if (found != folders.end())
        return found->second;
    const QByteArray chosen = qgetenv("KORVEL_BENCH_DIR");
    const QString base = chosen.isEmpty() ? QStringLiteral("/var/tmp") : QString::fromLocal8Bit(chosen);
    GeneratedFolder folder;
    folder.dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/korvel-bench-XXXXXX"));
    folder.path = folder.dir->path().toStdString() + "/";
    for (int i = 0; i < count; ++i) {
        folder.names.push_back("Urlaubsfoto " + std::to_string(i) + (i % 3 ? ".jpg" : ".png"));
        ::close(::open((folder.path + folder.names.back()).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    return folders.emplace(count, std::move(folder)).first->second;
}

// The folder tree reads the sub-folders of a node it opens in a thread of its own and
// puts them in on the window's thread. Waiting until it has done so measures the
// window's own work, not that one-time read. Call before the tree is pointed at the
// folder; only where the node is opened (the first activation opens the start folder's).
class TreeReadWaiter {
public:
    TreeReadWaiter(QWidget& window, const std::string& folder)
    {
        auto* model = window.findChild<korvel::FolderTreeModel*>();
        std::string path = folder;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (model != nullptr)
            QObject::connect(model, &korvel::FolderTreeModel::folderRead, model,
                             [this, model, path](const QModelIndex& read) {
                                 m_loaded = m_loaded || model->PathOf(read) == path;
                             });
    }

    // Until the folder is read and its entries have reached the model (at most 20 s).
    void Wait() const
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_loaded && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

private:
    bool m_loaded = false;
};

// One key pressed and released in a widget, as a user types it.
inline void Type(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// The windows read their settings when shown and write them when closed, and look for
// the journals of runs cut short; files of the benchmark's own keep the user's untouched.
inline int RunWindowBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QTemporaryDir settingsFolder;
    SetUserSettingsFilePath(settingsFolder.path() + QStringLiteral("/Tindel/Korvel.conf"));
    qputenv("XDG_STATE_HOME", settingsFolder.path().toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korvel::bench
