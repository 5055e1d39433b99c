#pragma once

// What the benchmarks of the real window share: generated folders on the disk and a main
// that creates the application and keeps the user's settings out of the figures.
#include "platform/SettingsStore.h"

#include <QApplication>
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

// The windows read their settings when shown and write them when closed; a file of the
// benchmark's own keeps the user's settings untouched.
inline int RunWindowBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QTemporaryDir settingsFolder;
    SetUserSettingsFilePath(settingsFolder.path() + QStringLiteral("/Tindel/Korvel.conf"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korvel::bench
