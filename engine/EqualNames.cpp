#include "engine/EqualNames.h"

#include "engine/NameParts.h"
#include "engine/RowsByKey.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace korvel {

namespace {

constexpr std::string_view DatePlaceholder = "[&]";

// How often the numbering of a long batch asks whether it is to stop.
constexpr std::size_t StopCheckRows = 4096;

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

// How many names ahead of its lookup a name is folded and its slot fetched: enough for
// the slot to arrive from memory meanwhile.
constexpr std::size_t FoldAheadRows = 16;

// What NumberEqualNames changes, for names given by index. Each name's folding is looked
// up among the names before it (a table of rows by their foldings, a slot of eight bytes
// per name): a name found there belongs to the group of the first name it equals. The
// numbers given are kept in a table of their own, so that no two get the same.
template <typename NameAt>
std::optional<NumberedNames> NumbersOfEqualNames(std::size_t count, const NameAt& nameAt,
                                                 const std::vector<std::int32_t>& subsecondNanos,
                                                 const CaseFolding& foldCase, const StopAsked& stop)
{
    std::string stored;  // the folding of a name in a table, compared with the one looked up
    const auto foldingOfName = [&](std::size_t row) -> const std::string& {
        FoldNameInto(nameAt(row), foldCase, stored);
        return stored;
    };
    RowsByKey firstOfName(count);
    // The foldings of the next names, made and announced to the table ahead of their turn.
    std::array<std::string, FoldAheadRows> ahead;
    const auto foldAhead = [&](std::size_t row) {
        std::string& key = ahead[row % FoldAheadRows];
        FoldNameInto(nameAt(row), foldCase, key);
        firstOfName.Prefetch(key);
    };
    for (std::size_t row = 0; row < std::min(count, FoldAheadRows); ++row)
        foldAhead(row);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> laterNames;  // (first of the group, a later name)
    std::size_t nameBytes = 0;
    for (std::size_t row = 0; row < count; ++row) {
        if (stop && row % StopCheckRows == 0 && stop())
            return std::nullopt;
        const std::string_view name = nameAt(row);
        nameBytes += name.size();
        // An empty name stays empty, for the batch to refuse.
        const std::size_t first =
            name.empty() ? RowsByKey::None : firstOfName.FindOrInsert(ahead[row % FoldAheadRows], row, foldingOfName);
        if (first != RowsByKey::None)
            laterNames.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(row)});
        if (row + FoldAheadRows < count)
            foldAhead(row + FoldAheadRows);
    }
    // By group, the groups in the order of their first names, each in the batch's order.
    std::sort(laterNames.begin(), laterNames.end());

    NameList newNames;
    newNames.Reserve(laterNames.size(), laterNames.size() * (nameBytes / std::max<std::size_t>(count, 1) + 8));
    std::string folded;  // of a candidate
    const auto foldingGiven = [&](std::size_t index) -> const std::string& {
        FoldNameInto(newNames[index], foldCase, stored);
        return stored;
    };
    RowsByKey given(laterNames.size());
    std::vector<NumberedNames::RowName> changed;
    changed.reserve(laterNames.size());
    std::string candidate;
    for (std::size_t begin = 0; begin < laterNames.size();) {
        if (stop && stop())
            return std::nullopt;
        std::vector<std::size_t> group = {laterNames[begin].first};
        std::size_t end = begin;
        for (; end < laterNames.size() && laterNames[end].first == laterNames[begin].first; ++end)
            group.push_back(laterNames[end].second);
        begin = end;
        // The one taken first keeps its name; each of the others gets a number of its own.
        const std::vector<std::size_t> order = CaptureOrder(std::move(group), subsecondNanos);
        int next = 2;
        for (std::size_t k = 1; k < order.size(); ++k) {
            const NameParts parts = SplitExtension(nameAt(order[k]));
            for (;; ++next) {
                candidate.assign(parts.stem).append(" (").append(std::to_string(next)).append(")").append(parts.extension);
                FoldNameInto(candidate, foldCase, folded);
                if (firstOfName.Find(folded, foldingOfName) != RowsByKey::None ||
                    given.FindOrInsert(folded, newNames.size(), foldingGiven) != RowsByKey::None)
                    continue;
                changed.push_back({static_cast<std::uint32_t>(order[k]), static_cast<std::uint32_t>(newNames.size())});
                newNames.Append(candidate);
                ++next;
                break;
            }
        }
    }
    std::sort(changed.begin(), changed.end());
    return NumberedNames(std::move(newNames), std::move(changed));
}

}  // namespace

void FoldNameInto(std::string_view name, const CaseFolding& foldCase, std::string& folded)
{
    if (!foldCase) {
        folded.assign(name);
        return;
    }
    folded.resize(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            folded = foldCase(name);
            return;
        }
        folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

NumberedNames::NumberedNames(NameList names, std::vector<RowName> rows) : m_names(std::move(names)), m_rows(std::move(rows))
{
}

std::size_t NumberedNames::FirstFrom(std::size_t row) const
{
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                     [](const RowName& entry, std::size_t wanted) { return entry.first < wanted; });
    return static_cast<std::size_t>(at - m_rows.begin());
}

std::optional<std::string_view> NumberedNames::NameOf(std::size_t row) const
{
    const std::size_t index = FirstFrom(row);
    if (index == size() || Row(index) != row)
        return std::nullopt;
    return Name(index);
}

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
    const std::optional<NumberedNames> changed = NumbersOfEqualNames(
        names.size(), [&names](std::size_t i) { return std::string_view(names[i]); }, subsecondNanos, foldCase, {});
    for (std::size_t i = 0; i < changed->size(); ++i)
        names[changed->Row(i)] = changed->Name(i);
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
                                 const CaseFolding& foldCase, const StopAsked& stop, NameList* composed)
{
    if (!NumbersEqualNames(settings))
        return {};
    // The names in one block of text while they are compared: a million names cost their
    // bytes, not a string each.
    NameList names;
    names.Reserve(count, count * 32);
    std::vector<std::int32_t> subseconds;
    subseconds.reserve(count);
    const NextSelectedRow noted = [&] {
        const NameAndDate row = nextRow();
        subseconds.push_back(row.subsecondNanos);
        return row;
    };
    if (!ComposeNewNames(settings, count, noted, [&](std::string_view name, bool) { names.Append(name); }, stop))
        return {};
    std::optional<NumberedNames> numbered = NumbersOfEqualNames(
        names.size(), [&](std::size_t i) { return names[i]; }, subseconds, foldCase, stop);
    if (!numbered)
        return {};
    if (composed != nullptr)
        *composed = std::move(names);
    return std::move(*numbered);
}

}  // namespace korvel
