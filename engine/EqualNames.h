#pragma once

// Burst shots. A camera takes several photos within one second, and a mask such as
// "[&] Urlaub" with a date format that writes the time gives them all the same name.
// Where the date is the recording date, such names are told apart instead of refused:
// the one taken first keeps its name, the others get " (2)", " (3)", … in front of
// their extension, in the order they were taken. The preview and the batch both take
// their names from BatchNames (NameChecks.h), which numbers them with NumberedEqualNames,
// so the names shown are the names given.

#include "engine/NameComposition.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

// Whether equal names of a batch are numbered: the date of "[&]" is the recording date,
// the date format writes the time, and the mask holds "[&]". Then "[&]" alone tells
// the files of a batch apart.
bool NumbersEqualNames(const RenameSettings& settings);

// Gives every name of a batch that equals an earlier one (after foldCase; exactly where
// it is empty) a number of its own: " (2)", " (3)", … in front of the extension, each
// the lowest from 2 on that no other name of the batch bears. Within a group of equal
// names the capture order decides who keeps the name and who gets which number: by
// subsecondNanos where every name of the group has one (0 to 999,999,999), else the
// batch's order. Empty names stay empty, so the batch still refuses them.
void NumberEqualNames(std::vector<std::string>& names, const std::vector<std::int32_t>& subsecondNanos,
                      const CaseFolding& foldCase);

// The names NumberEqualNames changes in a batch whose rows nextRow gives one after the
// other, each with its new name, by row ascending. Empty where NumbersEqualNames(settings)
// is false; the names are composed once to find them and only the changed ones are kept.
// Stopped, it gives what it has found, which the caller throws away.
using NumberedNames = std::vector<std::pair<std::size_t, std::string>>;
NumberedNames NumberedEqualNames(const RenameSettings& settings, std::size_t count, const NextSelectedRow& nextRow,
                                 const CaseFolding& foldCase, const StopAsked& stop = {});

// The names a batch gives its rows: ComposeNewNames, then NumberEqualNames where
// NumbersEqualNames(settings).
std::vector<std::string> ComposeBatchNames(const RenameSettings& settings, const std::vector<NameAndDate>& rows,
                                           const CaseFolding& foldCase);

}  // namespace korvel
