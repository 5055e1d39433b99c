#pragma once

// The rename batch and its undo, without any window or operating-system call of its
// own. The window drives a batch in this order:
//
//   1. BatchMayStart(settings, selected count); on false show PlaceholderMissingMessage
//      (title and heading AttentionText, error icon, OK), focus the mask and stop.
//   2. Ask ConfirmRenameQuestion (title AttentionText, heading RenameHeading, question
//      icon, Yes/No, default No); stop unless the answer is Yes.
//   3. When the folder at the shown path is no longer that folder, show
//      FolderChangedMessage and stop. CheckBatch over the selected rows in list order. When it fails, show its message
//      (title and heading AttentionText, error icon, OK) and focus the mask; nothing has
//      been touched. When it passes, its journal holds every row.
//   4. Write the run's journal (RunJournal.h) where it survives a crash; when it cannot
//      be written show JournalNotWrittenMessage and stop, nothing has moved.
//   5. CarryOutBatch with that journal. Remove the journal file unless the folder
//      could not be synced. Keep the result's journal for the undo command (it holds
//      only the files really renamed), refill the list, and when the result names
//      unmoved files show BatchReportMessage (AttentionText, error icon, OK).
//
// The undo checks the folder and writes its journal the same way, runs UndoBatch over
// the kept journal, refills the list and shows UndoReportMessage when files are named
// in its result; an undo where everything went well shows nothing.
//
// Names are byte strings exactly as the file system gave them; they are never
// converted, so names that are not valid UTF-8 take part like any other.

#include "engine/FolderAccess.h"
#include "engine/NameChecks.h"
#include "engine/NameComposition.h"
#include "engine/UndoJournal.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class RenameRun;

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
std::string NameTooLongMessage(std::string_view name, std::size_t nameMax);

// The status line after a batch and after an undo: "60.000 Dateien umbenannt",
// "1 Datei zurückbenannt", and that it was cancelled.
std::string RenamedCountText(std::size_t renamed, bool cancelled);
std::string RenamedBackCountText(std::size_t renamedBack, bool cancelled);

// The folder at the path shown is no longer the one whose files the list shows.
std::string FolderChangedMessage(std::string_view folderPath);

// The journal of a batch or an undo could not be written; nothing has been renamed.
std::string JournalNotWrittenMessage(std::string_view location, std::string_view reason, bool undo);

// ---- Stage 1: the precondition

// False when more than one row is selected and the mask holds neither "[#]" nor "[$]",
// since every file would get the same name.
bool BatchMayStart(std::string_view mask, std::size_t selectedCount);
// The same, where "[&]" also tells the files apart when equal names are numbered
// (NumbersEqualNames, EqualNames.h).
bool BatchMayStart(const RenameSettings& settings, std::size_t selectedCount);

// ---- Stage 2: compose and test every name before any file is touched

enum class NameTest {
    None,        // every row passed
    Characters,  // empty, or one of \ / : * ? " < > |
    Duplicate,   // equal, ignoring letter case, to a name given to an earlier row
    Clash,       // an entry of that name (file, folder, link, dangling link) exists
    TooLong,     // longer than the folder's file system takes
    Stopped,     // the user cancelled before every name was tested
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

// Composes every row's name (BatchNames, NameChecks.h) and tests each row in list order with a
// NameChecker (NameChecks.h): characters, length, duplicates, clashes; it stops at the
// first failing row. A name longer than
// the folder's limit could never be made, and on some file systems (FAT through FUSE)
// the attempt costs the file, so it is refused before anything moves. A passed
// journal holds the identity of every file and of the folder. A check of a million
// names takes seconds; `stop`, asked between rows and while equal names are numbered,
// ends it early (NameTest::Stopped, no message).
BatchCheck CheckBatch(const RenameSettings& settings, const std::vector<NameAndDate>& selectedRows,
                      FolderAccess& folder, const CaseFolding& foldCase, const DayClock& clock,
                      const std::function<bool()>& stop = {});

// ---- Temporary names: prefix, day number, six-digit index, the old name's extension

inline constexpr std::string_view TemporaryNamePrefix = "y1q2x3v4z5u6j7w";

// General format with at most 15 significant digits and no trailing zeros.
std::string FormatDayNumber(double dayNumber, std::string_view decimalSeparator);

// Without the extension when the whole name would be longer than nameMax bytes; the
// prefix, the day number and the index keep it unique.
std::string TemporaryName(double dayNumber, std::string_view decimalSeparator, std::size_t index,
                          std::string_view oldName, std::size_t nameMax = 255);

// ---- Stages 3 and 4: the two rename steps of a batch and of its undo (RenameRun.h
// carries them out a slice at a time)

struct BatchResult {
    UndoJournal journal;               // the files really renamed, for the undo command
    std::vector<UnmovedFile> unmoved;  // in journal order
    int syncError = 0;                 // a failed sync of the folder: the journal must stay
    bool cancelled = false;            // unmoved then lists the files not back under their old names
};

// First step: every old name to its temporary name; second step: every temporary name
// to its new name. A file whose second step fails goes back to its old name at once,
// so every file ends under its old or its new name. Nothing is ever replaced. The
// folder is synced after each step.
BatchResult CarryOutBatch(const UndoJournal& accepted, FolderAccess& folder);

// The result of a finished batch run that was driven a slice at a time: the journal of
// the files under their new names (also after a cancel, for those that could not go
// back), the files reported, the sync.
BatchResult BatchResultOf(const UndoJournal& accepted, const RenameRun& run);
// The same, taking the accepted journal over where every file arrived, so that the names
// of a big batch are not copied once more.
BatchResult BatchResultOf(UndoJournal&& accepted, const RenameRun& run);

// The same two steps from the new names back to the old ones, for the files that still
// bear their new names: an entry under a new name that is not the file the batch
// renamed is left alone and reported as gone (ENOENT). A file whose old name has been
// taken meanwhile returns to its new name. Returns the files that did not get their
// old names back, in journal order.
struct UndoResult {
    std::vector<UnmovedFile> unmoved;
    int syncError = 0;
    bool cancelled = false;
    // After a cancel: the files back under their new names, which a later undo can
    // still give their old names. unmoved then lists the files that are not.
    UndoJournal remaining;
};
UndoResult UndoBatch(const UndoJournal& journal, FolderAccess& folder);

// The run an undo drives a slice at a time, and its result once it has finished.
RenameRun UndoRun(const UndoJournal& journal, FolderAccess& folder);
UndoResult UndoResultOf(const UndoJournal& journal, const RenameRun& run);

// How identities of one folder are compared while the program runs.
IdentityRule IdentityRuleOf(FolderAccess& folder);

// ---- Reports after the list has been refilled; empty when nothing is to be reported.
// Each lists the first `shown` files with the system's reason, then how many more. A
// message names twenty; the list the user can copy or save names every file.

inline constexpr std::size_t ReportedFilesShown = 20;
inline constexpr std::size_t EveryFile = static_cast<std::size_t>(-1);

std::string BatchReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                               std::size_t shown = ReportedFilesShown);
std::string UndoReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                              std::size_t shown = ReportedFilesShown);

// After a cancel: the files that are not back under the names they had before the run.
// A cancelled batch whose files under new names can still be undone says so.
std::string CancelledBatchReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                                        bool undoPossible, std::size_t shown = ReportedFilesShown);
std::string CancelledUndoReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                                       std::size_t shown = ReportedFilesShown);

// The entries of a journal named, in journal order, with the journal's folder.
UndoJournal JournalOfEntries(const UndoJournal& journal, const std::vector<std::size_t>& entries);

}  // namespace korvel
