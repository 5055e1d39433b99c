#include "engine/EqualNames.h"

#include "engine/NameParts.h"
#include "engine/RowsByKey.h"

#include <algorithm>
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

// What NumberEqualNames changes, for names given by index. Each name's folding is looked
// up among the names before it (a table of rows by their foldings, a slot of eight bytes
// per name): a name found there belongs to the group of the first name it equals. The
// numbers given are kept in a table of their own, so that no two get the same.
template <typename NameAt>
std::optional<NumberedNames> NumbersOfEqualNames(std::size_t count, const NameAt& nameAt,
                                                 const std::vector<std::int32_t>& subsecondNanos,
                                                 const CaseFolding& foldCase, const StopAsked& stop)
{
    std::string key;     // the folding looked up
    std::string stored;  // the folding of a name in a table, compared with key
    const auto foldingOfName = [&](std::size_t row) -> const std::string& {
        FoldNameInto(nameAt(row), foldCase, stored);
        return stored;
    };
    RowsByKey firstOfName(count);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> laterNames;  // (first of the group, a later name)
    for (std::size_t row = 0; row < count; ++row) {
        if (stop && row % StopCheckRows == 0 && stop())
            return std::nullopt;
        const std::string_view name = nameAt(row);
        if (name.empty())
            continue;  // stays empty, for the batch to refuse
        FoldNameInto(name, foldCase, key);
        const std::size_t first = firstOfName.FindOrInsert(key, row, foldingOfName);
        if (first != RowsByKey::None)
            laterNames.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(row)});
    }
    // By group, the groups in the order of their first names, each in the batch's order.
    std::sort(laterNames.begin(), laterNames.end());

    NameList givenFoldings;
    RowsByKey given(laterNames.size());
    const auto foldingGiven = [&](std::size_t index) { return givenFoldings[index]; };
    NameList newNames;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;  // (row, index in newNames)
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
                FoldNameInto(candidate, foldCase, key);
                if (firstOfName.Find(key, foldingOfName) != RowsByKey::None ||
                    given.FindOrInsert(key, givenFoldings.size(), foldingGiven) != RowsByKey::None)
                    continue;
                givenFoldings.Append(key);
                changed.push_back({static_cast<std::uint32_t>(order[k]), static_cast<std::uint32_t>(newNames.size())});
                newNames.Append(candidate);
                ++next;
                break;
            }
        }
    }
    std::sort(changed.begin(), changed.end());
    NumberedNames numbered;
    numbered.Reserve(changed.size(), newNames.Bytes());
    for (const auto& [row, index] : changed)
        numbered.Add(row, newNames[index]);
    return numbered;
}

}  // namespace

void FoldNameInto(std::string_view name, const CaseFolding& foldCase, std::string& folded)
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

void NumberedNames::Reserve(std::size_t rows, std::size_t bytes)
{
    m_rows.reserve(rows);
    m_names.Reserve(rows, bytes);
}

void NumberedNames::Add(std::size_t row, std::string_view name)
{
    m_rows.push_back(static_cast<std::uint32_t>(row));
    m_names.Append(name);
}

std::size_t NumberedNames::FirstFrom(std::size_t row) const
{
    return static_cast<std::size_t>(std::lower_bound(m_rows.begin(), m_rows.end(), row) - m_rows.begin());
}

std::optional<std::string_view> NumberedNames::NameOf(std::size_t row) const
{
    const std::size_t index = FirstFrom(row);
    if (index == size() || m_rows[index] != row)
        return std::nullopt;
    return m_names[index];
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
