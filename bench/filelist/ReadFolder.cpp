/*
 * Times reading a generated folder into rows, with and without sorting by name, against a plain
 * directory loop over the same files. main makes the folders, reads each once to warm the caches
 * and only then starts the benchmarks, which reach the folders through a global pointer.
 */
#include "BenchRows.h"
#include "common/ListingFloor.h"

#include "filelist/FileList.h"
#include "platform/Collation.h"

#include <memory>

// Reading a folder into sorted rows, beside the floor of the same work: a bare readdir
// and fstatat loop over the same folder.

namespace {

// Benchmark functions receive only their state, so the folders are passed to them here. main sets
// this before the run and clears it afterwards.
std::unique_ptr<korvel::bench::GeneratedFolders> g_folders;

void BM_ReadFolderAndSortByName(benchmark::State& state)
{
    // main has already made this folder, so the call only looks up its path.
    const std::string folder = g_folders->Folder(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<korvel::FileEntry> rows = korvel::ReadFolder(folder, "", true);
        korvel::SortRows(rows, korvel::ColumnName, true);
        benchmark::DoNotOptimize(rows.data());
        state.counters["rows"] = static_cast<double>(rows.size());
    }
}

void BM_ReadFolderOnly(benchmark::State& state)
{
    const std::string folder = g_folders->Folder(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<korvel::FileEntry> rows = korvel::ReadFolder(folder, "", true);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_ReaddirFstatatFloor(benchmark::State& state)
{
    const std::string folder = g_folders->Folder(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const std::size_t entries = korvel::bench::ListWithStat(folder);
        // The floor skips no entry, so it also counts "." and "..": a folder of 1000 files shows
        // 1002 rows here.
        state.counters["rows"] = static_cast<double>(entries);
    }
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    // Wall-clock time also covers waiting for the file system, which CPU time would leave out.
    benchmark->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ReaddirFstatatFloor)->Apply(Sizes);
BENCHMARK(BM_ReadFolderAndSortByName)->Apply(Sizes);
BENCHMARK(BM_ReadFolderOnly)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    // Without a display Qt can still start on the offscreen platform. A platform chosen by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Taken out first, so that neither Qt nor the benchmark library sees a flag it does not know.
    const std::string parent = korvel::bench::TakeBenchDir(argc, argv);
    QGuiApplication app(argc, argv);
    // A fixed locale keeps the sort order, and so the work, independent of the user's settings.
    korvel::SetUserCollatorLocale("de_DE");

    g_folders = std::make_unique<korvel::bench::GeneratedFolders>(parent);
    if (!g_folders->ok()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", parent.c_str());
        return 1;
    }
    // Warm-up: the folders exist and sit in the caches, the type cache is filled.
    for (std::size_t count : {1000, 10000, 100000})
        korvel::ReadFolder(g_folders->Folder(count), "", true);

    std::vector<char*> args = korvel::bench::WithDefaultRepetitions(argc, argv);
    // The list ends with a null pointer, which argc does not count.
    int benchArgc = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroying the object deletes the generated files from the disk.
    g_folders.reset();
    return 0;
}
