#pragma once

// Setting right at the next start what a batch or an undo cut short left behind. The
// window calls RecoverInterruptedRuns before it reads its folder:
//
//   1. Every journal left behind is claimed; a damaged one is set aside and named in
//      the report, one that cannot be opened (no permission, not a regular file) is
//      named and left where it is.
//   2. Each file of a journal is looked for under its old, temporary and new name, by
//      its identity: an entry of that name that is another file does not count.
//   3. A journal whose run had in fact ended (every file found is where the run was
//      taking it) is removed without a word; one in which no file is found any more
//      is removed and named in the report.
//   4. For each of the others one question, worded for its kind of run: old names back
//      (the default), finish with the new names, decide later, or give the journal up
//      (never a default; the window warns how many files keep temporary names). A
//      journal whose folder cannot be reached can only wait or be given up.
//   5. Each file goes straight from where it is to the chosen name, never replacing
//      anything, and the folder is synced. The journal goes only when every file found
//      has its chosen name; otherwise it is reduced to the files that could not be
//      moved, and the next start asks about them again. The report names every file
//      that could not be moved.

#include "engine/FolderAccess.h"
#include "engine/RenameBatch.h"
#include "engine/RunJournal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

enum class RecoveryAnswer { OldNames, NewNames, Later, GiveUp };

inline constexpr std::string_view RecoveryHeading = "Umbenennung unterbrochen";
inline constexpr std::string_view UndoRecoveryHeading = "Rücknahme unterbrochen";
inline constexpr std::string_view GiveUpHeading = "Protokoll aufgeben";

// The question about one journal.
struct RecoveryPrompt {
    RunKind kind = RunKind::Batch;
    // False when the folder cannot be reached: the answer is then Later or GiveUp.
    bool folderReached = true;
    std::string heading;
    std::string text;
    // Asked before GiveUp is taken: how many files keep temporary names for good.
    std::string giveUpWarning;
};

// The folder of a journal, opened by its path; never null. A folder that cannot be
// reached has an unknown identity.
using FolderOpener = std::function<std::unique_ptr<FolderAccess>(const std::string& path)>;
using RecoveryQuestion = std::function<RecoveryAnswer(const RecoveryPrompt& prompt)>;

// Where the files of one journal are now.
struct ExaminedRun {
    enum class Folder { Found, Missing, Other };
    enum Holder : std::uint8_t { AtOld = 1, AtTemporary = 2, AtNew = 4 };

    Folder folder = Folder::Missing;
    IdentityRule rule = IdentityRule::Exact;
    std::vector<std::uint8_t> holders;  // per file: which of its names hold it (Holder bits)
    std::size_t atOld = 0;
    std::size_t atTemporary = 0;
    std::size_t atNew = 0;
    std::size_t nowhere = 0;

    // Every file found stands where its run was taking it: only the removal of the
    // journal was missed.
    bool RunHadEnded(RunKind kind) const;
};

ExaminedRun ExamineRun(const RunJournal& journal, FolderAccess& folder);

struct RecoveredRun {
    std::vector<UnmovedFile> unmoved;  // nameNow empty: the file was not found
    int syncError = 0;
};

// Moves every file found to its old or its new name and syncs the folder.
RecoveredRun FinishRun(const RunJournal& journal, const ExaminedRun& examined, RecoveryAnswer answer,
                       FolderAccess& folder);

struct RecoveryOutcome {
    bool asked = false;
    std::string report;      // empty when there is nothing to tell; names twenty files a list
    std::string fullReport;  // the same naming every file, to be copied or saved
};

// The texts of the question about one journal, from where its files are now.
RecoveryPrompt PromptFor(const LeftoverJournal& leftover, const ExaminedRun& examined);

RecoveryOutcome RecoverInterruptedRuns(LeftoverJournals& journals, const FolderOpener& openFolder,
                                       const RecoveryQuestion& ask, const ErrorText& errorText);

}  // namespace korvel
