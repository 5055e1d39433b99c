// The main window driven offscreen: keystroke to preview with all rows selected, and
// the fill of the list, on generated folders on the disk.
#include "platform/SettingsStore.h"
#include "window/KorvelMain.h"
#include "window/PreviewView.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using korvel::TfrmKorvelMain;

// One generated folder per size, made on first use and removed at exit. Under /var/tmp
// by default so the folder lies on the disk, not in memory.
class GeneratedFolders {
public:
    const std::string& Folder(int count)
    {
        auto found = m_folders.find(count);
        if (found != m_folders.end())
            return found->second.second;
        auto dir = std::make_unique<QTemporaryDir>(BaseFolder() + QStringLiteral("/korvel-bench-XXXXXX"));
        std::string path = dir->path().toStdString() + "/";
        for (int i = 0; i < count; ++i) {
            const std::string name = path + "Urlaubsfoto " + std::to_string(i) + (i % 3 ? ".jpg" : ".png");
            ::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0644));
        }
        return m_folders.emplace(count, std::make_pair(std::move(dir), path)).first->second.second;
    }

private:
    static QString BaseFolder()
    {
        const QByteArray chosen = qgetenv("KORVEL_BENCH_DIR");
        return chosen.isEmpty() ? QStringLiteral("/var/tmp") : QString::fromLocal8Bit(chosen);
    }

    std::map<int, std::pair<std::unique_ptr<QTemporaryDir>, std::string>> m_folders;
};

GeneratedFolders& Folders()
{
    static GeneratedFolders folders;
    return folders;
}

std::unique_ptr<TfrmKorvelMain> OpenWindow(int count)
{
    auto window = std::make_unique<TfrmKorvelMain>();
    window->SetTreePath(Folders().Folder(count));
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void Type(QWidget* target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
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
    if (preview->Lines().size() != static_cast<std::size_t>(count)) {
        state.SkipWithError("not every row is in the preview");
        return;
    }
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            Type(mask, Qt::Key_X, QStringLiteral("x"));
        else
            Type(mask, Qt::Key_Backspace, {});
        letter = !letter;
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(preview->Lines().data());
    }
    // The keystrokes must have reached the mask and the preview must follow it.
    Type(mask, Qt::Key_Y, QStringLiteral("y"));
    const std::string& first = preview->Lines().front();
    if (!mask->text().endsWith(QLatin1Char('y')) || first.find("y.") == std::string::npos)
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The window reads its settings when shown; a file of the benchmark's own keeps
    // the user's settings out of the figures and untouched.
    QTemporaryDir settingsFolder;
    korvel::SetUserSettingsFilePath(settingsFolder.path() + QStringLiteral("/Tindel/Korvel.conf"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
