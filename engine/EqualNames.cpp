#include "engine/EqualNames.h"

#include "engine/NameList.h"
#include "engine/NameParts.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace korvel {

namespace {

constexpr std::string_view DatePlaceholder = "[&]";

// A name as the batch compares names. Names of plain ASCII, most of them, fold by
// lowering A to Z, which is what full case folding does to them, without the caller's
// folding and its string.
void FoldInto(std::string_view name, const CaseFolding& foldCase, std::string& folded)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (foldCase && !ascii) {
        folded = foldCase(name);
        return;
    }
    folded.assign(name);
    if (foldCase)
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
}

// The names of a batch by index, and their foldings found by hash: the batch is hashed
// once, and only names whose hashes meet are folded a second time to be compared.
class FoldedNames {
public:
    using Source = std::function<std::string_view(std::size_t)>;

    FoldedNames(std::size_t count, Source nameAt, const CaseFolding& foldCase)
        : m_nameAt(std::move(nameAt)), m_foldCase(foldCase)
    {
        m_byHash.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m_byHash.push_back({HashOf(m_nameAt(i)), i});
        std::sort(m_byHash.begin(), m_byHash.end());
    }

    // Runs of names whose hashes are equal, each in the batch's order.
    template <typename Visit>
    void ForEachRunOfEqualHashes(Visit visit) const
    {
        for (std::size_t begin = 0; begin < m_byHash.size();) {
            std::size_t end = begin + 1;
            while (end < m_byHash.size() && m_byHash[end].hash == m_byHash[begin].hash)
                ++end;
            if (end - begin > 1) {
                std::vector<std::size_t> run;
                for (std::size_t k = begin; k < end; ++k)
                    run.push_back(m_byHash[k].index);
                visit(run);
            }
            begin = end;
        }
    }

    std::string Folded(std::string_view name) const
    {
        std::string folded;
        FoldInto(name, m_foldCase, folded);
        return folded;
    }

    std::string_view NameAt(std::size_t index) const { return m_nameAt(index); }

    // Whether a name of the batch folds to folded.
    bool Holds(const std::string& folded) const
    {
        const std::uint64_t hash = std::hash<std::string_view>{}(folded);
        auto at = std::lower_bound(m_byHash.begin(), m_byHash.end(), Entry{hash, 0});
        for (; at != m_byHash.end() && at->hash == hash; ++at)
            if (Folded(m_nameAt(at->index)) == folded)
                return true;
        return false;
    }

private:
    struct Entry {
        std::uint64_t hash;
        std::size_t index;
        bool operator<(const Entry& other) const
        {
            return hash != other.hash ? hash < other.hash : index < other.index;
        }
    };

    std::uint64_t HashOf(std::string_view name)
    {
        FoldInto(name, m_foldCase, m_scratch);
        return std::hash<std::string_view>{}(m_scratch);
    }

    Source m_nameAt;
    const CaseFolding& m_foldCase;
    std::vector<Entry> m_byHash;
    std::string m_scratch;
};

// The members of one group of equal names in capture order.
std::vector<std::size_t> CaptureOrder(std::vector<std::size_t> members, const std::vector<std::int32_t>& subsecondNanos)
{
    const auto subsecond = [&](std::size_t i) { return i < subsecondNanos.size() ? subsecondNanos[i] : -1; };
    const bool allTimed = std::all_of(members.begin(), members.end(), [&](std::size_t i) { return subsecond(i) >= 0; });
    if (allTimed)
        std::stable_sort(members.begin(), members.end(),
                         [&](std::size_t a, std::size_t b) { return subsecond(a) < subsecond(b); });
    return members;
}

// The groups of equal names (two or more, not empty), each in the batch's order, the
// groups in the order of their first names.
std::vector<std::vector<std::size_t>> GroupsOfEqualNames(const FoldedNames& names)
{
    std::vector<std::vector<std::size_t>> groups;
    names.ForEachRunOfEqualHashes([&](const std::vector<std::size_t>& run) {
        // Equal hashes are equal names but for a rare collision: the run splits by the
        // foldings themselves.
        std::vector<std::pair<std::string, std::vector<std::size_t>>> split;
        for (const std::size_t index : run) {
            if (names.NameAt(index).empty())
                continue;
            std::string folded = names.Folded(names.NameAt(index));
            const auto same = std::find_if(split.begin(), split.end(), [&](const auto& g) { return g.first == folded; });
            if (same == split.end())
                split.push_back({std::move(folded), {index}});
            else
                same->second.push_back(index);
        }
        for (auto& [folded, members] : split)
            if (members.size() > 1)
                groups.push_back(std::move(members));
    });
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
    return groups;
}

using NewNames = NumberedNames;  // by index, ascending

// What NumberEqualNames changes, for names given by index.
NewNames NumbersOfEqualNames(std::size_t count, FoldedNames::Source nameAt,
                             const std::vector<std::int32_t>& subsecondNanos, const CaseFolding& foldCase)
{
    const FoldedNames names(count, std::move(nameAt), foldCase);
    NewNames changed;
    std::unordered_set<std::string> given;  // foldings of the numbered names
    for (const std::vector<std::size_t>& group : GroupsOfEqualNames(names)) {
        // The one taken first keeps its name; each of the others gets a number to its own.
        const std::vector<std::size_t> order = CaptureOrder(group, subsecondNanos);
        int next = 2;
        for (std::size_t k = 1; k < order.size(); ++k) {
            const NameParts parts = SplitExtension(names.NameAt(order[k]));
            for (;; ++next) {
                std::string candidate(parts.stem);
                candidate.append(" (").append(std::to_string(next)).append(")").append(parts.extension);
                std::string folded = names.Folded(candidate);
                if (names.Holds(folded) || given.contains(folded))
                    continue;
                given.insert(std::move(folded));
                changed.push_back({order[k], std::move(candidate)});
                ++next;
                break;
            }
        }
    }
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return changed;
}

}  // namespace

bool NumbersEqualNames(const RenameSettings& settings)
{
    if (!settings.recordingDate || settings.dateFormatIndex < 0 ||
        settings.dateFormatIndex >= static_cast<int>(DateFormats.size()))
        return false;
    const bool writesTime = DateFormats[static_cast<std::size_t>(settings.dateFormatIndex)].pattern.find("hh") !=
                            std::string_view::npos;
    return writesTime && settings.mask.find(DatePlaceholder) != std::string::npos;
}

void NumberEqualNames(std::vector<std::string>& names, const std::vector<std::int32_t>& subsecondNanos,
                      const CaseFolding& foldCase)
{
    NewNames changed = NumbersOfEqualNames(
        names.size(), [&names](std::size_t i) { return std::string_view(names[i]); }, subsecondNanos, foldCase);
    for (auto& [index, name] : changed)
        names[index] = std::move(name);
}

std::vector<std::string> ComposeBatchNames(const RenameSettings& settings, const std::vector<NameAndDate>& rows,
                                           const CaseFolding& foldCase)
{
    std::vector<std::string> names = ComposeNewNames(settings, rows);
    if (NumbersEqualNames(settings)) {
        std::vector<std::int32_t> subseconds;
        subseconds.reserve(rows.size());
        for (const NameAndDate& row : rows)
            subseconds.push_back(row.subsecondNanos);
        NumberEqualNames(names, subseconds, foldCase);
    }
    return names;
}

NumberedNames NumberedEqualNames(const RenameSettings& settings, std::size_t count, const NextSelectedRow& nextRow,
                                 const CaseFolding& foldCase, const StopAsked& stop)
{
    if (!NumbersEqualNames(settings))
        return {};
    // The names in one block of text while they are compared: a million names cost their
    // bytes, not a string each.
    NameList names;
    names.Reserve(count, count * 24);
    std::vector<std::int32_t> subseconds;
    subseconds.reserve(count);
    const NextSelectedRow noted = [&] {
        const NameAndDate row = nextRow();
        subseconds.push_back(row.subsecondNanos);
        return row;
    };
    if (!ComposeNewNames(settings, count, noted, [&](std::string_view name, bool) { names.Append(name); }, stop))
        return {};
    return NumbersOfEqualNames(
        names.size(), [&](std::size_t i) { return names[i]; }, subseconds, foldCase);
}

}  // namespace korvel
