#pragma once

// The rename batch and its undo, without any window or operating-system call of its
// own. The window drives a batch in this order:
//
//   1. BatchMayStart(mask, selected count); on false show PlaceholderMissingMessage
//      (title and heading AttentionText, error icon, OK), focus the mask and stop.
//   2. Ask ConfirmRenameQuestion (title AttentionText, heading RenameHeading, question
//      icon, Yes/No, default No); stop unless the answer is Yes.
//   3. CheckBatch over the selected rows in list order. When it fails, show its message
//      (title and heading AttentionText, error icon, OK) and focus the mask; nothing has
//      been touched. When it passes, its journal holds every row.
//   4. CarryOutBatch with that journal. Keep the result's journal for the undo command
//      (it holds only the files really renamed), refill the list, and when the result
//      names unmoved files show BatchReportMessage (AttentionText, error icon, OK).
//
// The undo runs UndoBatch over the kept journal, refills the list and shows
// UndoReportMessage when files are named in its result; an undo where everything
// went well shows nothing.
//
// Names are byte strings exactly as the file system gave them; they are never
// converted, so names that are not valid UTF-8 take part like any other.

#include "engine/NameComposition.h"
#include "engine/UndoJournal.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// What the engine needs of the folder; the real one lives in platform/, tests pass fakes.
class FolderAccess {
public:
    virtual ~FolderAccess() = default;
    virtual bool EntryExists(const std::string& name) = 0;          // any entry: file, folder, link
    virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;  // 0 or an errno value
};

// Unicode full case folding of a name; the program passes korvel::FoldCaseFull. Two
// new names clash when their foldings are equal. Left empty, names compare exactly.
using CaseFolding = std::function<std::string(std::string_view)>;

// The system's text for an errno value; the program passes strerror or the like.
using ErrorText = std::function<std::string(int errorNumber)>;

// The local clock as the temporary names need it; the program passes
// LocalDayNumberNow and LocaleDecimalSeparator().
struct DayClock {
    std::function<double()> dayNumberNow;  // days since 30 Dec 1899, time of day as fraction
    std::string decimalSeparator;
};

// ---- Texts of the dialogs. A line break is one carriage return.

inline constexpr std::string_view AttentionText = "Achtung";
inline constexpr std::string_view RenameHeading = "Umbenennen";
inline constexpr std::string_view PlaceholderMissingMessage =
    "Bitte fügen Sie entweder die Nummereierung oder die Originalnamen ein.";
inline constexpr std::string_view ConfirmRenameQuestion =
    "Sollen die ausgewählten Dateien wirklich umbenannt werden ?";

std::string ForbiddenCharacterMessage();
std::string DuplicateNameMessage(std::string_view newName);
std::string NameTakenMessage(std::string_view newName);

// ---- Stage 1: the precondition

// False when more than one row is selected and the mask holds neither "[#]" nor "[$]",
// since every file would get the same name.
bool BatchMayStart(std::string_view mask, std::size_t selectedCount);

// ---- Stage 2: compose and test every name before any file is touched

enum class NameTest {
    None,        // every row passed
    Characters,  // empty, or one of \ / : * ? " < > |
    Duplicate,   // equal, ignoring letter case, to a name given to an earlier row
    Clash,       // an entry of that name (file, folder, link, dangling link) exists
};

struct BatchCheck {
    // Passed: one entry per row in each list. Failed: oldNames up to and including the
    // failing row, newNames and tempNames of the rows before it.
    UndoJournal journal;
    NameTest failedTest = NameTest::None;
    std::size_t failedRow = 0;  // index into the selected rows
    std::string message;        // the text for failedTest; empty when every row passed
    std::string newName;        // the failing row's new name

    bool Passed() const { return failedTest == NameTest::None; }
};

// Numbers the rows with ComposeNewNames and tests each row in list order: characters,
// then duplicates, then clashes; it stops at the first failing row.
BatchCheck CheckBatch(const RenameSettings& settings, const std::vector<NameAndDate>& selectedRows,
                      FolderAccess& folder, const CaseFolding& foldCase, const DayClock& clock);

// ---- Temporary names: prefix, day number, six-digit index, the old name's extension

inline constexpr std::string_view TemporaryNamePrefix = "y1q2x3v4z5u6j7w";

// General format with at most 15 significant digits and no trailing zeros.
std::string FormatDayNumber(double dayNumber, std::string_view decimalSeparator);

std::string TemporaryName(double dayNumber, std::string_view decimalSeparator, std::size_t index,
                          std::string_view oldName);

// ---- Stages 3 and 4: the two rename steps of a batch and of its undo

// A file that did not get the name it was meant to get.
struct UnmovedFile {
    std::size_t entry = 0;   // its index in the journal
    std::string nameBefore;  // the name it bore before: the old name (batch) or the new name (undo)
    std::string wantedName;  // the name it was meant to get
    std::string nameNow;     // where the file was left: nameBefore, or its temporary name when
                             // even the way back failed (a file gone before its first
                             // step is wherever someone else put it)
    int error = 0;           // errno of the rename that failed
    int returnError = 0;     // errno of the failed way back to nameBefore; 0 when it is back there
};

struct BatchResult {
    UndoJournal journal;               // the files really renamed, for the undo command
    std::vector<UnmovedFile> unmoved;  // in journal order
};

// First step: every old name to its temporary name; second step: every temporary name
// to its new name. A file whose second step fails goes back to its old name at once,
// so every file ends under its old or its new name. Nothing is ever replaced.
BatchResult CarryOutBatch(const UndoJournal& accepted, FolderAccess& folder);

// The same two steps from the new names back to the old ones. A file whose old name has
// been taken meanwhile returns to its new name. Returns the files that did not get
// their old names back, in journal order.
std::vector<UnmovedFile> UndoBatch(const UndoJournal& journal, FolderAccess& folder);

// ---- Reports after the list has been refilled; empty when nothing is to be reported.
// Each lists the first twenty files with the system's reason, then how many more.

std::string BatchReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText);
std::string UndoReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText);

}  // namespace korvel
