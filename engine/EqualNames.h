#pragma once

// Burst shots. A camera takes several photos within one second, and a mask such as
// "[&] Urlaub" with a date format that writes the time gives them all the same name.
// Where the date is the recording date, such names are told apart instead of refused:
// the one taken first keeps its name, the others get " (2)", " (3)", … in front of
// their extension, in the order they were taken. The preview and the batch both take
// their names from BatchNames (NameChecks.h), which numbers them with NumberedEqualNames,
// so the names shown are the names given.

#include "engine/NameComposition.h"
#include "engine/NameList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Whether equal names of a batch are numbered: the date of "[&]" is the recording date,
// the date format writes the time, and the mask holds "[&]". Then "[&]" alone tells
// the files of a batch apart.
bool NumbersEqualNames(const RenameSettings& settings);

// A name as the batch compares names, put into folded: foldCase applied, the name as it
// stands where foldCase is empty. Names of plain ASCII, most of them, are folded by
// lowering A to Z, which is what full case folding does to them, without the call.
void FoldNameInto(std::string_view name, const CaseFolding& foldCase, std::string& folded);

// Gives every name of a batch that equals an earlier one (after foldCase; exactly where
// it is empty) a number of its own: " (2)", " (3)", … in front of the extension, each
// the lowest from 2 on that no other name of the batch bears. Within a group of equal
// names the capture order decides who keeps the name and who gets which number: by
// subsecondNanos where every name of the group has one (0 to 999,999,999), else the
// batch's order. Empty names stay empty, so the batch still refuses them.
void NumberEqualNames(std::vector<std::string>& names, const std::vector<std::int32_t>& subsecondNanos,
                      const CaseFolding& foldCase);

// The rows whose names the numbering changed, by row ascending, with their new names.
// The rows and the names each lie in one block: the names of half a million burst shots
// are made, handed on and freed at the cost of a few allocations, not one apiece.
class NumberedNames {
public:
    void Reserve(std::size_t rows, std::size_t bytes);
    // Rows come in ascending order, each below 2^32.
    void Add(std::size_t row, std::string_view name);

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    std::size_t Row(std::size_t index) const { return m_rows[index]; }
    std::string_view Name(std::size_t index) const { return m_names[index]; }
    // The index of the first entry for row or a later one; size() where there is none.
    std::size_t FirstFrom(std::size_t row) const;
    // The new name of row, where the numbering changed it.
    std::optional<std::string_view> NameOf(std::size_t row) const;

private:
    std::vector<std::uint32_t> m_rows;
    NameList m_names;
};

// The names NumberEqualNames changes in a batch whose rows nextRow gives one after the
// other, each with its new name. Empty where NumbersEqualNames(settings) is false; the
// names are composed once to find them. Where composed is given, the names as composed
// (before any number) are left in it, every row's, for the caller to use again; only the
// changed names are kept otherwise. Stopped, it gives nothing, which the caller throws
// away.
NumberedNames NumberedEqualNames(const RenameSettings& settings, std::size_t count, const NextSelectedRow& nextRow,
                                 const CaseFolding& foldCase, const StopAsked& stop = {},
                                 NameList* composed = nullptr);

// The names a batch gives its rows: ComposeNewNames, then NumberEqualNames where
// NumbersEqualNames(settings).
std::vector<std::string> ComposeBatchNames(const RenameSettings& settings, const std::vector<NameAndDate>& rows,
                                           const CaseFolding& foldCase);

}  // namespace korvel
