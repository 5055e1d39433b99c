// The main window driven offscreen: keystroke to preview with all rows selected, and
// the fill of the list, on generated folders on the disk.
#include "window/WindowBenchSupport.h"
#include "window/KorvelMain.h"
#include "window/PreviewView.h"

#include <QLineEdit>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using korvel::TfrmKorvelMain;

std::unique_ptr<TfrmKorvelMain> OpenWindow(int count)
{
    auto window = std::make_unique<TfrmKorvelMain>();
    const std::string& folder = korvel::bench::BenchFolder(count).path;
    const korvel::bench::TreeReadWaiter treeRead(*window, folder);
    window->SetTreePath(folder);
    window->show();
    QCoreApplication::processEvents();
    treeRead.Wait();
    return window;
}

// One keystroke into the mask until the preview holds the new names and the window
// has painted them. Keystrokes alternate between a letter and Backspace so the mask
// stays the same length.
void BM_KeystrokeToPreview(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto window = OpenWindow(count);
    auto* mask = window->findChild<QLineEdit*>(QStringLiteral("editMaske"));
    auto* preview = window->findChild<korvel::PreviewView*>(QStringLiteral("memVorschau"));
    mask->setText(QStringLiteral("[$] - Nr. [#]"));
    window->actAlleAuswaehlenExecute();
    mask->setFocus();
    mask->end(false);
    QCoreApplication::processEvents();
    if (preview->LineCount() != static_cast<std::size_t>(count)) {
        state.SkipWithError("not every row is in the preview");
        return;
    }
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            korvel::bench::Type(mask, Qt::Key_X, QStringLiteral("x"));
        else
            korvel::bench::Type(mask, Qt::Key_Backspace, {});
        letter = !letter;
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(preview->Line(0).data());
    }
    // The keystrokes must have reached the mask and the preview must follow it.
    korvel::bench::Type(mask, Qt::Key_Y, QStringLiteral("y"));
    const std::string_view first = preview->Line(0);
    if (!mask->text().endsWith(QLatin1Char('y')) || first.find("y.") == std::string_view::npos)
        state.SkipWithError("the preview does not follow the keystrokes");
    state.counters["rows"] = count;
}
BENCHMARK(BM_KeystrokeToPreview)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_FillList(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto window = OpenWindow(count);
    for (auto _ : state) {
        window->FillList("", true);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = window->RowCount();
}
BENCHMARK(BM_FillList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto window = OpenWindow(count);
    auto* list = window->findChild<QTreeView*>(QStringLiteral("XFiles"));
    for (auto _ : state) {
        state.PauseTiming();
        list->clearSelection();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->actAlleAuswaehlenExecute();
        QCoreApplication::processEvents();
    }
    state.counters["selected"] = window->SelectedCount();
}
BENCHMARK(BM_SelectAll)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_HeaderClickWithAllSelected(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto window = OpenWindow(count);
    window->actAlleAuswaehlenExecute();
    for (auto _ : state) {
        window->XFilesColumnClick(0);
        QCoreApplication::processEvents();
    }
    state.counters["selected"] = window->SelectedCount();
}
BENCHMARK(BM_HeaderClickWithAllSelected)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return korvel::bench::RunWindowBenchmarks(argc, argv);
}
