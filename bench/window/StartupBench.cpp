// The start of the program on a generated folder on the disk: the first activation,
// which reads the list and selects the files named on the command line (none, two, or
// every other file, as a file manager passes a large selection), and the whole way from
// creating the main window with such a command line to its first activation.
#include "window/WindowBenchSupport.h"
#include "window/KorvelMain.h"

#include <QTreeView>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::TfrmKorvelMain;
using korvel::bench::GeneratedFolder;

// The command line: no names, two names, or every other file of the folder.
std::vector<std::string> Arguments(const GeneratedFolder& folder, int selection)
{
    std::vector<std::string> arguments;
    if (selection == 0)
        return {folder.path};
    const std::size_t step = selection == 2 ? folder.names.size() / 2 : 2;
    for (std::size_t i = 0; i < folder.names.size(); i += step)
        arguments.push_back(folder.path + folder.names[i]);
    return arguments;
}

std::vector<std::string> NamesOf(const std::vector<std::string>& arguments)
{
    std::vector<std::string> names;
    for (const std::string& argument : arguments)
        names.push_back(argument.substr(argument.rfind('/') + 1));
    return names;
}

// The first activation runs once the window has the focus, which it asks for itself.
bool WaitUntilActive(QWidget& window)
{
    QElapsedTimer clock;
    clock.start();
    while (!window.isActiveWindow() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return window.isActiveWindow();
}

void WaitForTheTree(QWidget& window, const std::string& folder)
{
    auto* model = window.findChild<korvel::FolderTreeModel*>();
    if (model == nullptr)
        return;
    const std::string path = folder.substr(0, folder.size() - 1);
    QEventLoop loop;
    QObject::connect(model, &korvel::FolderTreeModel::folderRead, &loop, [&](const QModelIndex& read) {
        if (model->PathOf(read) == path)
            loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
}

void SetSelectedCounter(benchmark::State& state, const TfrmKorvelMain& window, std::size_t expected)
{
    state.counters["rows"] = window.RowCount();
    state.counters["selected"] = window.SelectedCount();
    if (static_cast<std::size_t>(window.SelectedCount()) != expected)
        state.SkipWithError("not every file of the command line is selected");
}

void BM_FirstActivation(benchmark::State& state)
{
    const GeneratedFolder& folder = korvel::bench::BenchFolder(static_cast<int>(state.range(0)));
    const std::vector<std::string> arguments = Arguments(folder, static_cast<int>(state.range(1)));
    const std::vector<std::string> names = state.range(1) == 0 ? std::vector<std::string>() : NamesOf(arguments);
    TfrmKorvelMain window;
    window.SetCommandLineArguments(arguments);
    window.show();
    if (!WaitUntilActive(window)) {
        state.SkipWithError("the window never became active");
        return;
    }
    // The first activation opens the folder's node in the tree, whose model then reads the
    // folder's sub-folders in the background; that is left to finish before the measurement.
    WaitForTheTree(window, folder.path);
    auto* list = window.findChild<QTreeView*>(QStringLiteral("XFiles"));
    for (auto _ : state) {
        // The selection of the round before is taken down outside the measurement: at the
        // program's start there is none.
        state.PauseTiming();
        list->clearSelection();
        QCoreApplication::processEvents();
        window.State().commandLineNames = names;
        state.ResumeTiming();
        window.FormActivate();
        QCoreApplication::processEvents();
    }
    SetSelectedCounter(state, window, names.size());
}
BENCHMARK(BM_FirstActivation)
    ->Args({10000, 0})->Args({10000, 2})->Args({10000, 1})
    ->Args({100000, 0})->Args({100000, 2})->Args({100000, 1})
    ->ArgNames({"rows", "names"})->Unit(benchmark::kMillisecond);

void BM_StartToFirstActivation(benchmark::State& state)
{
    const GeneratedFolder& folder = korvel::bench::BenchFolder(static_cast<int>(state.range(0)));
    const std::vector<std::string> arguments = Arguments(folder, static_cast<int>(state.range(1)));
    std::size_t selected = 0;
    for (auto _ : state) {
        auto window = std::make_unique<TfrmKorvelMain>();
        window->SetCommandLineArguments(arguments);
        window->show();
        if (!WaitUntilActive(*window)) {
            state.SkipWithError("the window never became active");
            return;
        }
        selected = static_cast<std::size_t>(window->SelectedCount());
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["selected"] = static_cast<double>(selected);
    if (state.range(1) != 0 && selected != arguments.size())
        state.SkipWithError("not every file of the command line is selected");
}
BENCHMARK(BM_StartToFirstActivation)
    ->Args({10000, 2})->Args({100000, 2})->Args({100000, 1})
    ->ArgNames({"rows", "names"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return korvel::bench::RunWindowBenchmarks(argc, argv);
}
