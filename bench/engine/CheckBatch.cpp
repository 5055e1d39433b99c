/*
 * Times the rename engine without a disk. A Batch supplies equally long file names, their rows and
 * a mask, and a MemoryFolder built from the same names answers the engine's questions about the
 * folder. One benchmark repeats only the check, the other checks once and then repeats the renames
 * and their undo. That second loop shares one folder between its iterations, so each undo has to
 * bring back the names the next round starts from.
 */
#include "engine/RenameBatch.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <string>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// A folder in memory that holds the batch's own files, so every clash and identity
// lookup is a real hash lookup and the renames of the two steps really move names.
class MemoryFolder : public korvel::FolderAccess {
public:
    explicit MemoryFolder(const std::vector<std::string>& names)
    {
        // The size is read before the insertion, so the files get the numbers 1, 2, 3 and so on. A
        // repeated name would keep its first number.
        for (const std::string& name : names)
            m_names.emplace(name, m_names.size() + 1);
    }

    bool EntryExists(const std::string& name) override { return m_names.contains(name); }

    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        // The target is tested first, so renaming a file to its own name yields EEXIST, and so
        // does a missing source whose target is taken.
        if (m_names.contains(to))
            return EEXIST;
        const auto source = m_names.find(from);
        if (source == m_names.end())
            return ENOENT;
        // Copied before the erase, which invalidates the iterator. The number travels with the
        // file, so IdentityOf gives the same answer under the new name.
        const std::uint64_t inode = source->second;
        m_names.erase(source);
        m_names.emplace(to, inode);
        return 0;
    }

    int IdentityOf(const std::string& name, korvel::FileIdentity& identity) override
    {
        const auto found = m_names.find(name);
        if (found == m_names.end())
            return ENOENT;
        // Only the second value tells files apart. The folder's own identity has 0 there, which no
        // file gets because their numbers start at 1.
        identity = {1, found->second, 1, 0, 0};
        return 0;
    }

    korvel::FileIdentity Identity() override { return {1, 0, 2, 0, 0}; }
    int RemoveSecondLink(const std::string&) override { return EPERM; }

private:
    std::unordered_map<std::string, std::uint64_t> m_names;
};

// Folds the 26 ASCII letters and leaves other bytes alone, so multi-byte UTF-8 stays intact. That
// is enough for the batch's ASCII names.
std::string FoldAscii(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

struct Batch {
    std::vector<std::string> names;
    std::vector<korvel::NameAndDate> rows;
    korvel::RenameSettings settings;

    explicit Batch(std::size_t count)
    {
        // 100,000 files run from IMG_20240305_100000.JPG to IMG_20240305_199999.JPG: all distinct
        // and of one length.
        for (std::size_t i = 0; i < count; ++i)
            names.push_back("IMG_20240305_" + std::to_string(100000 + i) + ".JPG");
        for (const std::string& name : names)
            rows.push_back({name, "05.03.2024 07:08:09"});
        settings.mask = "Foto [#] vom [&] [$]";
    }
};

// A fixed time, so each run composes its names under the same conditions.
const korvel::DayClock Clock{[] { return 45356.2959375; }, ","};

void BM_CheckBatch(benchmark::State& state)
{
    const Batch batch(static_cast<std::size_t>(state.range(0)));
    MemoryFolder folder(batch.names);
    for (auto _ : state) {
        korvel::BatchCheck check = korvel::CheckBatch(batch.settings, batch.rows, folder, FoldAscii, Clock);
        if (!check.Passed())
            state.SkipWithError("the batch did not pass");
        benchmark::DoNotOptimize(check.journal.tempNames.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both rename steps and the undo's two steps in memory: the engine's own cost per file.
void BM_CarryOutAndUndo(benchmark::State& state)
{
    const Batch batch(static_cast<std::size_t>(state.range(0)));
    MemoryFolder folder(batch.names);
    // Checked once outside the loop, so only the renames and the undo are timed.
    const korvel::BatchCheck check = korvel::CheckBatch(batch.settings, batch.rows, folder, FoldAscii, Clock);
    for (auto _ : state) {
        const korvel::BatchResult result = korvel::CarryOutBatch(check.journal, folder);
        // The undo works from the journal that the run returned, not from the one the check made.
        const korvel::UndoResult undo = korvel::UndoBatch(result.journal, folder);
        // A file left behind would make the next iteration start from other names than
        // check.journal describes.
        if (!result.unmoved.empty() || !undo.unmoved.empty())
            state.SkipWithError("a file did not move");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_CheckBatch)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarryOutAndUndo)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
