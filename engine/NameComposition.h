#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The rename inputs at one moment, one field per control of the rename panel.
struct RenameSettings {
    std::string mask;
    int startNumber = 1;
    int dateFormatIndex = 0;
    bool recordingDate = false;  // the date of "[&]" is the recording date (the date source list)
    std::string newExtension;
    std::string searchText;
    std::string replaceText;
    int rangeFrom = 0;
    int rangeTo = 0;
    std::string rangeText;
    int moveFrom = 0;
    int moveTo = 0;
    int moveTarget = 1;
};

struct DateFormat {
    std::string_view displayText;
    std::string_view pattern;
};

// Indexed by the item index of the date format list.
extern const std::array<DateFormat, 4> DateFormats;

std::string ComposeNewName(const RenameSettings& settings, std::string_view oldName,
                           std::string_view dateText, int number, int numberWidth);

int NumberWidth(int startNumber, int selectedCount);

// Unicode full case folding of a name; the program passes korvel::FoldCaseFull. Two
// new names clash when their foldings are equal. Left empty, names compare exactly.
using CaseFolding = std::function<std::string(std::string_view)>;

// The batch numbering shared by the preview and the rename batch: one new name per
// selected row, in list order, numbered from settings.startNumber.
struct NameAndDate {
    std::string_view name;
    std::string_view dateText;
    // Where the date is a recording date and the file states the fraction of its second
    // (0 to 999,999,999 nanoseconds); -1 otherwise. It orders burst shots.
    std::int32_t subsecondNanos = -1;
};
std::vector<std::string> ComposeNewNames(const RenameSettings& settings,
                                         const std::vector<NameAndDate>& selectedRows);

// The same names for count rows that nextRow gives one after the other, each handed to
// newName as it is made, in a buffer used again for the next name: a caller with a
// million rows selected need not hold the rows' list nor the names as strings of their
// own. tookDate tells whether the name took the
// row's date: the mask with its "[#]" and "[$]" put in held "[&]" (a "[&]" may also come
// in with the old name).
using NextSelectedRow = std::function<NameAndDate()>;
using NewNameSink = std::function<void(std::string_view newName, bool tookDate)>;
void ComposeNewNames(const RenameSettings& settings, std::size_t count, const NextSelectedRow& nextRow,
                     const NewNameSink& newName);

// Asked now and then during long work; true ends it early.
using StopAsked = std::function<bool()>;

// The same, asking stop every few hundred rows; false when it ended early.
bool ComposeNewNames(const RenameSettings& settings, std::size_t count, const NextSelectedRow& nextRow,
                     const NewNameSink& newName, const StopAsked& stop);

// The names of count rows of a batch of total rows, from its row first on (counted from
// 0), numbered as the whole batch numbers them: the preview composes the rows in sight.
void ComposeNewNamesOfPart(const RenameSettings& settings, std::size_t total, std::size_t first, std::size_t count,
                           const NextSelectedRow& nextRow, const NewNameSink& newName);

}  // namespace korvel
