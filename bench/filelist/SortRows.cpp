/*
 * Times sorting the same 100,000 shuffled rows by each column, against a bare strcmp sort of their
 * names. The rows are built once and stay unchanged; each iteration sorts a fresh copy, made while
 * the clock is stopped.
 */
#include "BenchRows.h"

#include "filelist/FileList.h"
#include "platform/Collation.h"
#include "platform/FileTypes.h"

#include <algorithm>
#include <cstring>
#include <random>

// Sorting 100,000 rows by each column, beside std::sort of the bare names with strcmp.

namespace {

constexpr std::size_t RowCount = 100000;

const std::vector<korvel::FileEntry>& ShuffledRows()
{
    // Built on the first call and kept until the program ends, so references and pointers into the
    // rows stay valid.
    static const std::vector<korvel::FileEntry> rows = [] {
        std::vector<korvel::FileEntry> made;
        made.reserve(RowCount);
        for (std::size_t i = 0; i < RowCount; ++i) {
            const korvel::bench::GeneratedEntry entry = korvel::bench::MakeEntry(i);
            korvel::FileEntry& row = made.emplace_back();
            row.name = entry.name;
            row.isFolder = entry.isFolder;
            // Folders get an empty size text instead of a formatted number.
            row.sizeText = entry.isFolder ? std::string() : korvel::SizeText(entry.size, ".");
            row.dateText = korvel::DateText(entry.modificationTime);
            const korvel::FileTypeInfo& type = korvel::LookUpFileType(row.name, row.isFolder);
            row.typeText = type.typeText;
            row.iconIndex = type.iconIndex;
        }
        // The fixed seed gives the same starting order on each run, so results can be compared.
        std::shuffle(made.begin(), made.end(), std::mt19937(20240305));
        return made;
    }();
    return rows;
}

void BM_SortRows(benchmark::State& state)
{
    const int column = static_cast<int>(state.range(0));
    const bool ascending = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        // SortRows works in place. Without a new copy, the second iteration would sort rows that
        // are already in order.
        std::vector<korvel::FileEntry> rows = ShuffledRows();
        state.ResumeTiming();
        korvel::SortRows(rows, column, ascending);
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        // Freeing 100,000 rows with their strings is kept out of the timing too; otherwise it
        // would happen at the end of the iteration, with the clock running.
        rows.clear();
        rows.shrink_to_fit();
        state.ResumeTiming();
    }
}

void BM_StrcmpSortFloor(benchmark::State& state)
{
    // Only pointers into the shared rows are sorted, so the floor moves no strings or rows.
    std::vector<const char*> shuffled;
    for (const korvel::FileEntry& row : ShuffledRows())
        shuffled.push_back(row.name.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<const char*> names = shuffled;
        state.ResumeTiming();
        std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        benchmark::DoNotOptimize(names.data());
    }
}

BENCHMARK(BM_StrcmpSortFloor)->Unit(benchmark::kMillisecond);
// Five runs: columns 0 to 3 ascending, then column 0 descending.
BENCHMARK(BM_SortRows)
    ->ArgNames({"column", "ascending"})
    ->ArgsProduct({{0, 1, 2, 3}, {1}})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    korvel::SetUserCollatorLocale("de_DE");
    // Builds the rows now, so that the first benchmark does not pay for it.
    ShuffledRows();

    std::vector<char*> args = korvel::bench::WithDefaultRepetitions(argc, argv);
    int benchArgc = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
