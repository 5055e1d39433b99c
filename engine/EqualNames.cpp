#include "engine/EqualNames.h"

#include "engine/NameParts.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace korvel {

namespace {

constexpr std::string_view DatePlaceholder = "[&]";

std::string Folded(std::string_view name, const CaseFolding& foldCase)
{
    return foldCase ? foldCase(name) : std::string(name);
}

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

// " (n)" in front of the extension, n the lowest from next on whose name no other name
// of the batch bears; taken then holds it too.
std::string NumberedName(std::string_view name, int& next, std::unordered_set<std::string>& taken,
                         const CaseFolding& foldCase)
{
    const NameParts parts = SplitExtension(name);
    for (;; ++next) {
        std::string candidate(parts.stem);
        candidate.append(" (").append(std::to_string(next)).append(")").append(parts.extension);
        if (taken.insert(Folded(candidate, foldCase)).second) {
            ++next;
            return candidate;
        }
    }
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
    // Each name's group: the index of the first name of the batch it equals.
    std::unordered_map<std::string, std::size_t> firstOf;
    firstOf.reserve(names.size());
    std::vector<std::size_t> group(names.size());
    bool anyEqual = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto [found, isNew] = firstOf.try_emplace(Folded(names[i], foldCase), i);
        group[i] = found->second;
        anyEqual = anyEqual || (!isNew && !names[i].empty());
    }
    if (!anyEqual)
        return;
    std::unordered_set<std::string> taken;
    taken.reserve(firstOf.size() * 2);
    std::unordered_map<std::size_t, std::vector<std::size_t>> members;
    for (auto& [folded, first] : firstOf) {
        taken.insert(folded);
        if (!names[first].empty())
            members[first];
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (const auto found = members.find(group[i]); found != members.end())
            found->second.push_back(i);
    // Groups in the order of their first names, so the numbers do not depend on hashing.
    for (std::size_t first = 0; first < names.size(); ++first) {
        const auto found = members.find(first);
        if (found == members.end() || found->second.size() < 2)
            continue;
        // The one taken first keeps its name; each of the others gets a number to its own.
        const std::vector<std::size_t> order = CaptureOrder(std::move(found->second), subsecondNanos);
        int next = 2;
        for (std::size_t k = 1; k < order.size(); ++k)
            names[order[k]] = NumberedName(names[order[k]], next, taken, foldCase);
    }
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

void ComposeBatchNames(const RenameSettings& settings, std::size_t count, const NextSelectedRow& nextRow,
                       const CaseFolding& foldCase, const NewNameSink& newName)
{
    if (!NumbersEqualNames(settings)) {
        ComposeNewNames(settings, count, nextRow, newName);
        return;
    }
    std::vector<std::string> names;
    std::vector<std::int32_t> subseconds;
    std::vector<bool> tookDate;
    names.reserve(count);
    subseconds.reserve(count);
    tookDate.reserve(count);
    const NextSelectedRow noted = [&] {
        const NameAndDate row = nextRow();
        subseconds.push_back(row.subsecondNanos);
        return row;
    };
    ComposeNewNames(settings, count, noted, [&](std::string_view name, bool took) {
        names.emplace_back(name);
        tookDate.push_back(took);
    });
    NumberEqualNames(names, subseconds, foldCase);
    for (std::size_t i = 0; i < names.size(); ++i)
        newName(names[i], tookDate[i]);
}

}  // namespace korvel
