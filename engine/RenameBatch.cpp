/*
 * Tests a batch of new names before a file is touched, then turns finished runs into results,
 * journals and the German texts shown to the user. CheckBatch walks the composed names once and
 * fills a journal with old, temporary and new names; that journal is what CarryOutBatch gives to a
 * RenameRun. Afterwards BatchResultOf or UndoResultOf reads from the run where the files ended up
 * and cuts the journal down to the entries that still matter. An undo is the same run in the other
 * direction over the kept journal. The report functions work only on the list of unmoved files, so
 * they need neither the folder nor the run.
 */
#include "engine/RenameBatch.h"

#include "engine/EqualNames.h"
#include "engine/NameParts.h"
#include "engine/RenameRun.h"
#include "engine/ReportText.h"

#include <algorithm>
#include <charconv>

namespace korvel {

namespace {

// How often a long check asks whether it is to stop.
constexpr std::size_t StopCheckRows = 1024;

// Appends prefix, day text, index padded to six digits, and extension. With a seven-byte day text
// and index 42 the stem is 15 + 7 + 6 = 28 bytes and the index reads 000042. An index above 999999
// is written in full and makes the name longer. The stem itself is never shortened, so the result
// can still exceed nameMax; CheckBatch tests for that.
void AppendTemporaryName(std::string& name, std::string_view dayText, std::size_t index, std::string_view oldName,
                         std::size_t nameMax)
{
    // A 64-bit index has at most 20 digits, so the conversion cannot run out of room and its error
    // needs no look.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, index);
    const auto length = static_cast<std::size_t>(end - digits);
    const std::size_t stem = TemporaryNamePrefix.size() + dayText.size() + std::max<std::size_t>(length, 6);
    std::string_view extension = SplitExtension(oldName).extension;
    // The extension only lets a file manager show the kind of file meanwhile; where it
    // would make the name too long for the folder, it is left out.
    if (stem + extension.size() > nameMax)
        extension = {};
    name.reserve(stem + extension.size());
    name.append(TemporaryNamePrefix);
    name.append(dayText);
    // The sizes are unsigned: without this condition a seven-digit index would make 6 - length
    // wrap to a huge count.
    if (length < 6)
        name.append(6 - length, '0');
    name.append(digits, length);
    name.append(extension);
}

// The clock is read for every entry, but it moves on only every few milliseconds, so
// the day number is formatted only when it has changed.
class TemporaryNames {
public:
    // Keeps a reference to the clock, which therefore has to outlive this object.
    TemporaryNames(const DayClock& clock, std::size_t nameMax) : m_clock(clock), m_nameMax(nameMax) {}

    std::string Next(std::string_view oldName)
    {
        const double dayNumber = m_clock.dayNumberNow();
        // The test for an empty text makes the first call format even when the clock returns 0,
        // the value m_dayNumber starts with.
        if (m_dayText.empty() || dayNumber != m_dayNumber) {
            m_dayNumber = dayNumber;
            m_dayText = FormatDayNumber(dayNumber, m_clock.decimalSeparator);
        }
        std::string name;
        // The index goes up with each name and does not start again when the day text changes, so
        // two names with the same day text differ in their index.
        AppendTemporaryName(name, m_dayText, m_index++, oldName, m_nameMax);
        return name;
    }

private:
    const DayClock& m_clock;
    std::size_t m_nameMax;
    double m_dayNumber = 0;
    std::string m_dayText;
    std::size_t m_index = 0;
};

// Takes the check over by value, so the caller moves it in and the journal filled so far comes
// back with the failure noted. A stop gets no message, as the user asked for it.
BatchCheck Fail(BatchCheck check, NameTest test, std::size_t row, std::string newName, std::size_t nameMax)
{
    check.failedTest = test;
    check.failedRow = row;
    switch (test) {
    case NameTest::Characters: check.message = ForbiddenCharacterMessage(); break;
    case NameTest::Duplicate: check.message = DuplicateNameMessage(newName); break;
    case NameTest::Clash: check.message = NameTakenMessage(newName); break;
    case NameTest::TooLong: check.message = NameTooLongMessage(newName, nameMax); break;
    case NameTest::Stopped:
    case NameTest::None: break;
    }
    // Moved only now, because the messages above are built from newName.
    check.newName = std::move(newName);
    return check;
}

// "<count> <singular or plural text>" followed by one line per file, the first twenty
// of them, and how many more there are.
template <typename LineOf>
std::string ListSection(const std::vector<const UnmovedFile*>& files, std::string_view singular,
                        std::string_view plural, std::size_t shown, LineOf lineOf)
{
    // The singular text already contains its "1", while the plural text starts with a blank and
    // gets the count in front: three files give "3" + " Dateien ...".
    std::string text = files.size() == 1 ? std::string(singular) : Decimal(files.size()) + std::string(plural);
    text += "\r";
    AppendFileLines(text, files.size(), [&](std::size_t k) { return lineOf(*files[k]); }, shown);
    return text;
}

std::string StuckSection(const std::vector<const UnmovedFile*>& stuck, const ErrorText& errorText,
                         std::size_t shown)
{
    return ListSection(stuck, "1 Datei blieb unter einem vorläufigen Namen:",
                       " Dateien blieben unter vorläufigen Namen:", shown, [&](const UnmovedFile& file) {
                           // Two reasons are given: why the new name could not be set, and why the
                           // way back to the former name failed as well.
                           return file.nameBefore + " heißt jetzt " + file.nameNow + ": " +
                                  ReasonOf(file.error, errorText) +
                                  "; Rückbenennung: " + ReasonOf(file.returnError, errorText);
                       });
}

// Files back under their former names first, then those left under a temporary name.
template <typename LineOf>
std::string Report(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                   std::string_view singular, std::string_view plural, std::size_t shown, LineOf lineOf)
{
    std::vector<const UnmovedFile*> returned;
    std::vector<const UnmovedFile*> stuck;
    // A return error of 0 covers files that never left their former name as well as those that
    // were brought back to it. Another value means that the return failed and the file still has
    // its temporary name.
    for (const UnmovedFile& file : unmoved)
        (file.returnError == 0 ? returned : stuck).push_back(&file);
    std::string text;
    if (!returned.empty())
        text = ListSection(returned, singular, plural, shown, lineOf);
    // The blank line belongs between two sections, so it is left out when no file was returned.
    if (!stuck.empty())
        text += (text.empty() ? "" : "\r\r") + StuckSection(stuck, errorText, shown);
    return text;
}

// A cancelled run: the files that are not back where they were, each with where it is
// now and why it could not go back.
std::string CancelledReport(std::string_view what, const std::vector<UnmovedFile>& unmoved,
                            const ErrorText& errorText, std::string_view singular, std::string_view plural,
                            std::string_view formerName, std::size_t shown)
{
    // With every file back there is nothing to tell, and the empty text lets the caller skip the
    // dialog.
    if (unmoved.empty())
        return {};
    std::vector<const UnmovedFile*> files;
    for (const UnmovedFile& file : unmoved)
        files.push_back(&file);
    return std::string(what) + " wurde abgebrochen.\r\r" +
           ListSection(files, singular, plural, shown, [&](const UnmovedFile& file) {
               // After a cancel RenameRun::Unmoved puts the starting name into wantedName, so this
               // is the name the file should have returned to, not the one the run was heading
               // for.
               return file.nameNow + " (" + std::string(formerName) + ": " + file.wantedName +
                      "): " + ReasonOf(file.returnError, errorText);
           });
}

}  // namespace

// Copies the given entries in the order of the list. Each index has to be below the size of the
// three name lists, as none is tested here.
UndoJournal JournalOfEntries(const UndoJournal& journal, const std::vector<std::size_t>& entries)
{
    UndoJournal part;
    // Identities are taken along only when the journal has one for each entry. Otherwise the part
    // gets none, and a run over it then skips the comparison of identities instead of pairing a
    // file with the wrong one.
    const bool withIdentities = journal.identities.size() == journal.Size();
    part.folder = journal.folder;
    part.oldNames.reserve(entries.size());
    part.newNames.reserve(entries.size());
    part.tempNames.reserve(entries.size());
    for (const std::size_t i : entries) {
        part.oldNames.push_back(journal.oldNames[i]);
        part.newNames.push_back(journal.newNames[i]);
        part.tempNames.push_back(journal.tempNames[i]);
        if (withIdentities)
            part.identities.push_back(journal.identities[i]);
    }
    return part;
}

// Also serves for an empty name, which TestOf maps to the same test; hence the closing words of
// the text.
std::string ForbiddenCharacterMessage()
{
    std::string characters;
    for (const char c : ForbiddenCharacters) {
        if (!characters.empty())
            characters += "   ";
        characters += c;
    }
    return "Der Name darf keines der folgenden Zeichen enthalten:\r\r" + characters + "\r\roder leer sein.";
}

std::string DuplicateNameMessage(std::string_view newName)
{
    return "Der Dateiname: " + std::string(newName) +
           " würde doppelt entstehen.\r\r"
           "Bitte ändern Sie die Vorgaben so, dass keine doppelten Dateinamen entstehen.";
}

std::string NameTakenMessage(std::string_view newName)
{
    return "Der Dateiname: " + std::string(newName) +
           " ist bereits vorhanden.\r\r"
           "Bitte ändern Sie die Vorgaben. Doppelte Dateinamen sind nicht zulässig.";
}

std::string NameTooLongMessage(std::string_view name, std::size_t nameMax)
{
    // The size is counted in bytes, as the folder's limit is. In UTF-8 a name of ten umlauts
    // counts as 20.
    return "Der Dateiname: " + std::string(name) + " ist zu lang (" + Decimal(name.size()) +
           " Bytes).\r\rDer Ordner erlaubt höchstens " + Decimal(nameMax) +
           " Bytes je Name. Bitte ändern Sie die Vorgaben.";
}

std::string RenamedCountText(std::size_t renamed, bool cancelled)
{
    const std::string count = FileCountText(renamed) + " umbenannt";
    return cancelled ? "Umbenennen abgebrochen, " + count : count;
}

std::string RenamedBackCountText(std::size_t renamedBack, bool cancelled)
{
    const std::string count = FileCountText(renamedBack) + " zurückbenannt";
    return cancelled ? "Zurücknehmen abgebrochen, " + count : count;
}

std::string FolderChangedMessage(std::string_view folderPath)
{
    return "Der Ordner " + std::string(folderPath) +
           " ist nicht mehr der Ordner, dessen Dateien die Liste zeigt: Er wurde umbenannt, verschoben, "
           "entfernt oder durch einen anderen ersetzt.\r\rEs wurde keine Datei umbenannt.";
}

std::string JournalNotWrittenMessage(std::string_view location, std::string_view reason, bool undo)
{
    return std::string(undo ? "Das Protokoll der Rücknahme" : "Das Protokoll der Umbenennung") +
           " konnte nicht geschrieben werden:\r\r" + std::string(location) + ": " + std::string(reason) +
           "\r\rOhne Protokoll könnten die Dateien bei einem Absturz ihre Namen verlieren. "
           "Es wurde keine Datei umbenannt.";
}

bool BatchMayStart(std::string_view mask, std::size_t selectedCount)
{
    // One row cannot collide with another, so any mask will do for it; an empty selection passes
    // too.
    return selectedCount <= 1 || mask.find("[#]") != std::string_view::npos ||
           mask.find("[$]") != std::string_view::npos;
}

namespace {

// The batch's own test for each kind of problem; its message names the new name.
NameTest TestOf(NameProblem problem)
{
    // Several problems share a test because they share a text: an empty name is covered by the
    // message on forbidden characters, and an unchanged name is reported as already taken.
    switch (problem) {
    case NameProblem::Empty:
    case NameProblem::Characters: return NameTest::Characters;
    case NameProblem::TooLong: return NameTest::TooLong;
    case NameProblem::Duplicate: return NameTest::Duplicate;
    case NameProblem::Unchanged:
    case NameProblem::Taken: return NameTest::Clash;
    case NameProblem::None: break;
    }
    return NameTest::None;
}

}  // namespace

bool BatchMayStart(const RenameSettings& settings, std::size_t selectedCount)
{
    return BatchMayStart(settings.mask, selectedCount) || NumbersEqualNames(settings);
}

// Each row goes through the same order: ask for a stop, note the old name, test the new name, make
// the temporary name, note both. The lists of a failed journal follow from it: a refusal at row 3
// leaves four old names but three new and three temporary ones, while a stop at row 2048 leaves
// 2048 in each. Identities are read last, so a failed check has none.
BatchCheck CheckBatch(const RenameSettings& settings, const std::vector<NameAndDate>& selectedRows,
                      FolderAccess& folder, const CaseFolding& foldCase, const DayClock& clock,
                      const std::function<bool()>& stop)
{
    // Asks at rows 0, 1024, 2048 and so on, so that a costly stop does not slow down each row. An
    // empty function is not called, since that would throw.
    const auto stopped = [&](std::size_t row) { return stop && row % StopCheckRows == 0 && stop(); };
    const BatchNames names(
        settings, selectedRows.size(), [&](std::size_t row) { return selectedRows[row]; }, foldCase, stop);
    const std::size_t nameMax = folder.NameMax();
    BatchCheck check;
    check.journal.oldNames.reserve(selectedRows.size());
    check.journal.newNames.reserve(selectedRows.size());
    check.journal.tempNames.reserve(selectedRows.size());
    check.journal.folder = folder.Identity();
    NameChecker checker(names, folder, foldCase);
    TemporaryNames temporaryNames(clock, nameMax);
    bool failed = false;
    // The walk ends when the lambda returns false; `failed` carries the outcome out to the code
    // after it.
    names.ForEach([&](std::size_t row, std::string_view oldName, std::string_view newName) {
        if (stopped(row)) {
            check = Fail(std::move(check), NameTest::Stopped, row, {}, nameMax);
            failed = true;
            return false;
        }
        // Noted before the test, so that the journal of a refused batch includes the old name of
        // the row that failed.
        check.journal.oldNames.emplace_back(oldName);
        if (const NameVerdict verdict = checker.Check(row, oldName, newName); verdict.problem != NameProblem::None) {
            check = Fail(std::move(check), TestOf(verdict.problem), row, std::string(newName), nameMax);
            failed = true;
            return false;
        }
        std::string temporary = temporaryNames.Next(oldName);
        // The extension has been dropped by now if it did not fit, so this fails only where the
        // stem alone is too long. A day text of 16 bytes and a six-digit index make 15 + 16 + 6 =
        // 37 bytes, too many for a limit of 36. The message then names the temporary name, not the
        // new one.
        if (temporary.size() > nameMax) {
            check = Fail(std::move(check), NameTest::TooLong, row, std::move(temporary), nameMax);
            failed = true;
            return false;
        }
        check.journal.tempNames.push_back(std::move(temporary));
        check.journal.newNames.emplace_back(newName);
        return true;
    });
    if (failed)
        return check;
    // Row 0 always passes the modulo test, so this asks once more after the last row and before
    // the identities of all files are read. It also covers an empty selection. The failed row is
    // then one past the last.
    if (stopped(0))
        return Fail(std::move(check), NameTest::Stopped, selectedRows.size(), {}, nameMax);
    // A file gone since the list was read keeps an unknown identity; its rename fails,
    // and the journal can never mistake another file for it.
    check.journal.identities = folder.IdentitiesOf(check.journal.oldNames);
    return check;
}

// std::to_chars ignores the locale and writes a point, which is then replaced by the separator, of
// whatever length: 45123.5 with a comma becomes "45123,5". For a day number of five digits before
// the point, 15 digits leave ten decimals.
std::string FormatDayNumber(double dayNumber, std::string_view decimalSeparator)
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, dayNumber, std::chars_format::general, 15);
    std::string text;
    for (const char* c = buffer; c != end; ++c) {
        if (*c == '.')
            text += decimalSeparator;
        else
            text += *c;
    }
    return text;
}

std::string TemporaryName(double dayNumber, std::string_view decimalSeparator, std::size_t index,
                          std::string_view oldName, std::size_t nameMax)
{
    std::string name;
    AppendTemporaryName(name, FormatDayNumber(dayNumber, decimalSeparator), index, oldName, nameMax);
    return name;
}

BatchResult CarryOutBatch(const UndoJournal& accepted, FolderAccess& folder)
{
    // The run points into the accepted journal instead of copying its names, so the journal must
    // stay in place until the result has been built.
    RenameRun run(accepted, RunDirection::ToNewNames, folder);
    run.RunToEnd();
    return BatchResultOf(accepted, run);
}

namespace {

// Everything but the journal. The run's reports name files through the accepted
// journal, so they are taken before that journal may move.
BatchResult ReportOfRun(const RenameRun& run)
{
    BatchResult result;
    result.unmoved = run.Unmoved();
    result.syncError = run.SyncError();
    result.cancelled = run.Cancelled();
    return result;
}

}  // namespace

BatchResult BatchResultOf(const UndoJournal& accepted, const RenameRun& run)
{
    BatchResult result = ReportOfRun(run);
    result.journal = JournalOfEntries(accepted, run.Arrived());
    return result;
}

BatchResult BatchResultOf(UndoJournal&& accepted, const RenameRun& run)
{
    BatchResult result = ReportOfRun(run);
    // The index list is fetched before the journal may be moved. If its size equals the journal's,
    // each entry arrived and the whole journal can be handed over; otherwise the arrived entries
    // are copied. After a move the run must no longer be asked for names, because the lists it
    // points to have been given away.
    const std::vector<std::size_t> arrived = run.Arrived();
    result.journal = arrived.size() == accepted.Size() ? std::move(accepted) : JournalOfEntries(accepted, arrived);
    return result;
}

IdentityRule IdentityRuleOf(FolderAccess& folder)
{
    return folder.InodesLast() ? IdentityRule::Exact : IdentityRule::Appearance;
}

RenameRun UndoRun(const UndoJournal& journal, FolderAccess& folder)
{
    // An undo can come long after its batch, so each file is compared with its recorded identity
    // before it is moved. Journal and folder must outlive the returned run, which refers to both.
    return RenameRun(journal, RunDirection::ToOldNames, folder, {true, IdentityRuleOf(folder)});
}

UndoResult UndoResultOf(const UndoJournal& journal, const RenameRun& run)
{
    UndoResult result;
    result.unmoved = run.Unmoved();
    result.syncError = run.SyncError();
    result.cancelled = run.Cancelled();
    // An undo starts from the new names, so Place::Start means that a file has its new name again.
    // Without a cancel `remaining` stays empty.
    if (result.cancelled) {
        std::vector<std::size_t> back;
        for (std::size_t i = 0; i < journal.Size(); ++i)
            if (run.PlaceOf(i) == RenameRun::Place::Start)
                back.push_back(i);
        result.remaining = JournalOfEntries(journal, back);
    }
    return result;
}

UndoResult UndoBatch(const UndoJournal& journal, FolderAccess& folder)
{
    RenameRun run = UndoRun(journal, folder);
    run.RunToEnd();
    return UndoResultOf(journal, run);
}

std::string BatchReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                               std::size_t shown)
{
    return Report(unmoved, errorText, "1 Datei behielt ihren alten Namen:", " Dateien behielten ihren alten Namen:",
                  shown, [&](const UnmovedFile& file) { return file.nameBefore + ": " + ReasonOf(file.error, errorText); });
}

std::string UndoReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                              std::size_t shown)
{
    return Report(unmoved, errorText, "1 Datei bekam ihren alten Namen nicht zurück:",
                  " Dateien bekamen ihren alten Namen nicht zurück:", shown, [&](const UnmovedFile& file) {
                      // In an undo nameBefore is the new name the file had when the run began, and
                      // wantedName the old one it should have got.
                      return file.nameBefore + " (alter Name: " + file.wantedName +
                             "): " + ReasonOf(file.error, errorText);
                  });
}

std::string CancelledBatchReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                                        bool undoPossible, std::size_t shown)
{
    std::string text = CancelledReport("Das Umbenennen", unmoved, errorText,
                                       "1 Datei bekam ihren alten Namen nicht zurück:",
                                       " Dateien bekamen ihren alten Namen nicht zurück:", "alter Name", shown);
    // The hint is added only to an existing report; on its own it would open a dialog although
    // every file is back.
    if (!text.empty() && undoPossible)
        text += "\r\r„Zurücknehmen“ versucht es für die Dateien, die noch ihren neuen Namen tragen, noch einmal.";
    return text;
}

std::string CancelledUndoReportMessage(const std::vector<UnmovedFile>& unmoved, const ErrorText& errorText,
                                       std::size_t shown)
{
    // The run began at the new names, so here the new name is the former one to which a cancel
    // should have led back.
    return CancelledReport("Das Zurücknehmen", unmoved, errorText, "1 Datei bekam ihren neuen Namen nicht zurück:",
                           " Dateien bekamen ihren neuen Namen nicht zurück:", "neuer Name", shown);
}

}  // namespace korvel
