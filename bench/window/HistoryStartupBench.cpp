// Start-up with a history: the main window created and shown on a folder until its first
// activation has read the list, with no history and with 100 records of 100,000 pairs
// each, every one of them for the folder shown. That is the worst case for the offer of
// Zurücknehmen, which reads the newest record whole and looks up each of its files, off
// the window's thread. The records are hard links of a stock made once, laid into the
// state folder before each start: the start applies the bound (200 MB) and removes most
// of them, as the first start after such a history would.
#include "window/WindowBenchSupport.h"

#include "engine/RunJournal.h"
#include "platform/FolderAccessLinux.h"
#include "platform/RunJournalFiles.h"
#include "platform/RunJournalFormat.h"
#include "window/KorvelMain.h"
#include "window/UndoOffer.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

namespace {

using korvel::TfrmKorvelMain;

constexpr int Records = 100;
constexpr std::size_t Pairs = 100000;

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// 100 records of 100,000 pairs for the folder, made once.
const std::string& Stock(const std::string& folder)
{
    static std::string stock;
    if (!stock.empty())
        return stock;
    static QTemporaryDir dir(QStringLiteral("/var/tmp/korvel-history-XXXXXX"));
    stock = dir.path().toStdString();
    korvel::RunJournal journal;
    journal.folderPath = folder;
    journal.files.folder = korvel::IdentityOfPath(folder);
    journal.state = korvel::RunState::Ended;
    for (std::size_t i = 0; i < Pairs; ++i) {
        journal.files.oldNames.push_back("Urlaubsfoto " + std::to_string(i) + ".jpg");
        journal.files.tempNames.push_back("y1q2x3v4z5u6j7w45356,5" + std::to_string(i) + ".jpg");
        journal.files.newNames.push_back("2023-07-14 182205 Urlaub " + std::to_string(i) + ".jpg");
        journal.files.identities.push_back({2049, 1000000 + i, 0100000, 123456, 1700000000000000000});
    }
    for (int r = 0; r < Records; ++r) {
        journal.endedAt = 1'700'000'000 + r;
        const std::string bytes = korvel::EncodeRunJournal(journal);
        const std::string path = stock + "/run-1-" + std::to_string(1'700'000'000 + r) + "-0-0.journal";
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return stock;
}

void LayHistory(const std::string& stock, const std::string& state)
{
    ::mkdir((state.substr(0, state.rfind('/'))).c_str(), 0700);
    ::mkdir(state.c_str(), 0700);
    for (const std::string& name : NamesIn(stock))
        ::link((stock + "/" + name).c_str(), (state + "/" + name).c_str());
}

void ClearHistory(const std::string& state)
{
    for (const std::string& name : NamesIn(state))
        ::unlink((state + "/" + name).c_str());
}

bool WaitUntilActive(QWidget& window)
{
    QElapsedTimer clock;
    clock.start();
    while (!window.isActiveWindow() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return window.isActiveWindow();
}

void BM_StartWithHistory(benchmark::State& state)
{
    const korvel::bench::GeneratedFolder& folder = korvel::bench::BenchFolder(1000);
    const std::string history = korvel::RunJournalFolder();
    const bool withHistory = state.range(0) != 0;
    const std::string stock = withHistory ? Stock(folder.path) : std::string();
    double offerMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearHistory(history);
        if (withHistory)
            LayHistory(stock, history);
        ::sync();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<TfrmKorvelMain>();
        bool looked = false;
        QObject::connect(&window->Offer(), &korvel::UndoOffer::looked, [&] { looked = true; });
        window->SetCommandLineArguments({folder.path + folder.names[0]});
        window->show();
        if (!WaitUntilActive(*window)) {
            state.SkipWithError("the window never became active");
            return;
        }
        state.PauseTiming();
        while (!looked && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        offerMs += static_cast<double>(clock.elapsed());
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["records_left"] = static_cast<double>(NamesIn(history).size());
    state.counters["offer_answered_ms"] = offerMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartWithHistory)->Arg(0)->Arg(100)->ArgName("records")->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv)
{
    return korvel::bench::RunWindowBenchmarks(argc, argv);
}
