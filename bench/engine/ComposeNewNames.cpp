/*
 * Times how long it takes to compose new names from settings and rows of names and dates. Rows
 * makes the input and RealisticSettings turns on the search, range and move steps; ComposeBatch
 * runs these over ASCII names or names with umlauts. A third benchmark uses a bare mask, which
 * shows what the extra steps cost.
 */
#include "engine/NameComposition.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Names and dates as a camera folder has them; the second set is mostly non-ASCII so
// that the code-point walk of the range and move steps is measured too.
struct Rows {
    std::vector<std::string> names;
    std::vector<std::string> dates;
    std::vector<korvel::NameAndDate> rows;

    Rows(std::size_t count, bool umlauts)
    {
        names.reserve(count);
        dates.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Five digits up to i = 89999 and six from there on, so the largest batch holds names
            // of two lengths.
            const std::string number = std::to_string(10000 + i);
            names.push_back(umlauts ? "Größenübersicht_äöü_" + number + ".jpeg" : "IMG_20240305_" + number + ".JPG");
            // Days stay within 10 to 27 and minutes within 10 to 59, so no padding is needed. For
            // i = 57 the text is 13.03.2024 07:17:09.
            dates.push_back(std::to_string(10 + i % 18) + ".03.2024 07:" + std::to_string(10 + i % 50) + ":09");
        }
        for (std::size_t i = 0; i < count; ++i)
            rows.push_back({names[i], dates[i]});
    }
};

korvel::RenameSettings RealisticSettings()
{
    korvel::RenameSettings settings;
    settings.mask = "Foto [#] vom [&] [$]";
    settings.dateFormatIndex = 2;
    // This word stands in the mask itself, so a match does not depend on what the files are
    // called.
    settings.searchText = "vom";
    settings.replaceText = "am";
    settings.rangeFrom = 1;
    settings.rangeTo = 4;
    settings.rangeText = "Bild";
    settings.moveFrom = 6;
    settings.moveTo = 8;
    settings.moveTarget = 30;
    return settings;
}

void ComposeBatch(benchmark::State& state, bool umlauts)
{
    // Rows and settings are made before the loop and only read in it, so their construction is not
    // timed.
    const Rows rows(static_cast<std::size_t>(state.range(0)), umlauts);
    const korvel::RenameSettings settings = RealisticSettings();
    for (auto _ : state) {
        // The vector lives for one iteration, so freeing the composed names is part of the
        // measured time.
        std::vector<std::string> names = korvel::ComposeNewNames(settings, rows.rows);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ComposeNewNames(benchmark::State& state)
{
    ComposeBatch(state, false);
}

void BM_ComposeNewNamesUmlauts(benchmark::State& state)
{
    ComposeBatch(state, true);
}

// The plain mask as the preview first sees it: one placeholder, every other step off.
void BM_ComposeNewNamesStemOnly(benchmark::State& state)
{
    const Rows rows(static_cast<std::size_t>(state.range(0)), false);
    korvel::RenameSettings settings;
    settings.mask = "[$]";
    for (auto _ : state) {
        std::vector<std::string> names = korvel::ComposeNewNames(settings, rows.rows);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Tenfold steps show whether the time grows in proportion to the number of names.
BENCHMARK(BM_ComposeNewNames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeNewNamesUmlauts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeNewNamesStemOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
