/*
 * Takes each claimed journal from examination to a decision. ExamineRun notes in a bit mask per
 * file which of its three names hold it; the counts made from the masks choose between quiet
 * removal, a report and a question, and FinishRun moves the files by the same masks. Mask i
 * belongs to entry i of the journal's parallel lists, so these must keep their order until the
 * report is written. The folder may change while the question is open, which is why links are
 * checked again before removal. After moves, a journal shrinks or goes only once the folder is
 * synced.
 */
#include "engine/Recovery.h"

#include "engine/ReportText.h"

#include <cerrno>
#include <string_view>

namespace korvel {

namespace {

// Expects a single Holder bit. A mask of several bits, such as 3, matches no case and would yield
// the new name.
const std::string& NameOf(const UndoJournal& files, std::size_t i, std::uint8_t holder)
{
    switch (holder) {
    case ExaminedRun::AtOld: return files.oldNames[i];
    case ExaminedRun::AtTemporary: return files.tempNames[i];
    default: return files.newNames[i];
    }
}

// Any error from IdentityOf counts as "not held", so a name that cannot be examined is treated
// like one that is gone.
bool Holds(FolderAccess& folder, const std::string& name, const FileIdentity& recorded, IdentityRule rule)
{
    FileIdentity now;
    return folder.IdentityOf(name, now) == 0 && SameFile(recorded, now, rule);
}

// Tries all three names instead of stopping at the first hit, because a rename cut short between
// link and unlink leaves a file under two: old and temporary together give the mask 1 | 2 = 3.
void Locate(const UndoJournal& files, FolderAccess& folder, ExaminedRun& examined)
{
    const std::size_t count = files.Size();
    // The lists are read with one index, so unequal lengths would read past an end. In that case
    // no file is looked for, the masks stay 0 and Count puts every file under nowhere.
    const bool withIdentities = files.identities.size() == count && files.tempNames.size() == count &&
                                files.newNames.size() == count;
    for (std::size_t i = 0; i < count && withIdentities; ++i) {
        std::uint8_t holders = 0;
        for (const std::uint8_t holder : {ExaminedRun::AtOld, ExaminedRun::AtTemporary, ExaminedRun::AtNew})
            if (Holds(folder, NameOf(files, i, holder), files.identities[i], examined.rule))
                holders |= holder;
        examined.holders[i] = holders;
    }
}

// Counts each file once, so the four sums add up to holders.size(). A temporary name outweighs the
// others and the old name outweighs the new: mask 3 counts as atTemporary, mask 5 as atOld.
// FinishRun picks its source in the same order. The sums are added to, so they must start at 0.
void Count(ExaminedRun& examined)
{
    for (const std::uint8_t holders : examined.holders) {
        if (holders & ExaminedRun::AtTemporary)
            ++examined.atTemporary;
        else if (holders & ExaminedRun::AtOld)
            ++examined.atOld;
        else if (holders & ExaminedRun::AtNew)
            ++examined.atNew;
        else
            ++examined.nowhere;
    }
}

// A name that the file holds besides the one it keeps is a second hard link left by a
// rename through link and unlink that was cut short. Removing it loses nothing, but
// only where the identity proves it is the very same inode.
void RemoveSecondLinks(const UndoJournal& files, std::size_t i, std::uint8_t holders, const ExaminedRun& examined,
                       FolderAccess& folder)
{
    if (examined.rule != IdentityRule::Exact)
        return;
    // The masks were taken before the user answered, so the identity is asked once more right
    // before each link goes.
    for (const std::uint8_t holder : {ExaminedRun::AtOld, ExaminedRun::AtTemporary, ExaminedRun::AtNew}) {
        const std::string& name = NameOf(files, i, holder);
        if ((holders & holder) && Holds(folder, name, files.identities[i], IdentityRule::Exact))
            folder.RemoveSecondLink(name);
    }
}

// ---- Texts ---------------------------------------------------------------------------

std::string Counted(std::size_t count, std::string_view one, std::string_view many)
{
    // Zero takes the plural. The two texts carry their own trailing blank or verb, so the caller
    // can go on with the sentence directly.
    return Decimal(count) + " " + std::string(count == 1 ? one : many);
}

bool IsUndo(const RunJournal& journal)
{
    return journal.kind == RunKind::Undo;
}

// The names of a run in its own terms: a batch takes files from old to new names, an
// undo from the names after a batch back to those before it.
std::string_view OldNamesText(const RunJournal& journal)
{
    return IsUndo(journal) ? "den Namen vor dem Umbenennen" : "alten Namen";
}

std::string_view NewNamesText(const RunJournal& journal)
{
    return IsUndo(journal) ? "den Namen nach dem Umbenennen" : "neuen Namen";
}

// Both nouns are feminine, which lets the callers put "die" or "diese" in front of either.
std::string RunName(const RunJournal& journal)
{
    return IsUndo(journal) ? "Rücknahme" : "Umbenennung";
}

std::string Opening(const RunJournal& journal)
{
    return IsUndo(journal) ? "Korvel wurde beendet, bevor eine Rücknahme zu Ende geführt war.\r\r"
                           : "Korvel wurde beendet, bevor eine Umbenennung zu Ende geführt war.\r\r";
}

// Missing and Other both count as out of reach: in neither case may a file be moved or a journal
// dropped without an answer.
bool FolderReached(const ExaminedRun& examined)
{
    return examined.folder == ExaminedRun::Folder::Found;
}

// For a batch with the counts 3, 1, 0 and 2 the second line reads "3 Dateien unter alten Namen, 1
// unter vorläufigen Namen, 0 unter neuen Namen, 2 nicht gefunden."
std::string WhereTheFilesAre(const RunJournal& journal, const ExaminedRun& examined)
{
    std::string text = RunName(journal) + " im Ordner " + journal.folderPath + ":\r" +
                       Counted(examined.atOld, "Datei unter ", "Dateien unter ") + std::string(OldNamesText(journal)) +
                       ", " + Decimal(examined.atTemporary) + " unter vorläufigen Namen, " + Decimal(examined.atNew) +
                       " unter " + std::string(NewNamesText(journal));
    if (examined.nowhere > 0)
        text += ", " + Decimal(examined.nowhere) + " nicht gefunden";
    return text + ".";
}

std::string FolderNotReached(const RunJournal& journal, const ExaminedRun& examined)
{
    std::string text = "Der Ordner " + journal.folderPath +
                       " ist nicht erreichbar; er wird beim nächsten Start wieder angeboten.";
    if (examined.folder == ExaminedRun::Folder::Other)
        text += " (Unter diesem Pfad liegt jetzt ein anderer Ordner.)";
    else
        text += " (Vielleicht ist ein Datenträger nicht eingesteckt, oder der Ordner wurde verschoben.)";
    // No file was found here, or none was even looked for, so the journal's size is the one number
    // at hand; hence the wording "bis zu".
    return text + "\r\rSeine Dateien werden jetzt nicht angerührt; bis zu " +
           Counted(journal.files.Size(), "Datei trägt", "Dateien tragen") +
           " dort noch einen vorläufigen Namen.\r\r"
           "OK: Das Protokoll bleibt; Korvel fragt beim nächsten Start wieder.\r"
           "Aufgeben: Korvel vergisst diese " + RunName(journal) + ".";
}

// "Ja" means the old names and "Nein" the new ones for both kinds of run. What changes is which of
// them finishes the run: the old names complete an undo, the new names complete a batch. The
// explanations must therefore differ while the meaning of the answers stays the same.
std::string Question(const RunJournal& journal, const ExaminedRun& examined)
{
    const std::string oldNames(OldNamesText(journal));
    const std::string newNames(NewNamesText(journal));
    const std::string run = RunName(journal);
    std::string text = WhereTheFilesAre(journal, examined) + "\r\rSollen die Dateien " +
                       (IsUndo(journal) ? "die Namen vor dem Umbenennen bekommen?"
                                        : "ihre alten Namen zurückbekommen?") +
                       "\r\r";
    if (IsUndo(journal))
        text += "Ja: Die Rücknahme wird abgeschlossen: Die Dateien bekommen die Namen vor dem Umbenennen.\r"
                "Nein: Die Rücknahme unterbleibt: Die Dateien bekommen die Namen nach dem Umbenennen.\r";
    else
        text += "Ja: Die Dateien bekommen ihre alten Namen zurück.\r"
                "Nein: Die Umbenennung wird abgeschlossen: Die Dateien bekommen die neuen Namen.\r";
    return text + "Abbrechen: Jetzt wird nichts geändert; Korvel fragt beim nächsten Start wieder.\r"
                  "Aufgeben: Korvel vergisst diese " + run + "; Dateien unter vorläufigen Namen behalten sie.";
}

std::string GiveUpWarning(const RunJournal& journal, const ExaminedRun& examined)
{
    std::string text = "Soll Korvel die " + RunName(journal) + " im Ordner " + journal.folderPath +
                       " wirklich vergessen?\r\r";
    // This test has to come first: atTemporary is also 0 for a folder out of reach, and the next
    // branch would then claim that no file has a temporary name.
    if (!FolderReached(examined))
        text += "Bis zu " + Counted(journal.files.Size(), "Datei behält", "Dateien behalten") +
                " dann für immer einen vorläufigen Namen";
    else if (examined.atTemporary == 0)
        text += "Keine Datei trägt einen vorläufigen Namen, aber " + Decimal(examined.atOld) + " tragen " +
                std::string(OldNamesText(journal)) + " und " + Decimal(examined.atNew) + " " +
                std::string(NewNamesText(journal));
    else
        text += Counted(examined.atTemporary, "Datei behält", "Dateien behalten") +
                " dann für immer einen vorläufigen Namen";
    return text + " (" + std::string(TemporaryNamePrefix) +
           "…); welcher alte und welcher neue Name zu ihnen gehören, weiß danach niemand mehr.\r\r"
           "Das lässt sich nicht rückgängig machen.";
}

// The files the run could not move: named, and kept in the journal where they are
// still found, so that the next start asks about them again.
std::string UnmovedSection(const RunJournal& journal, const RecoveredRun& recovered, RecoveryAnswer answer,
                           const ErrorText& errorText, std::size_t shown, bool kept)
{
    // The heading gives the full count even where the list below it is cut to the number in shown.
    const std::size_t count = recovered.unmoved.size();
    const bool toNew = answer == RecoveryAnswer::NewNames;
    const std::string_view wanted = IsUndo(journal) ? (toNew ? "den Namen nach dem Umbenennen" : "den Namen vor dem Umbenennen")
                                                    : (toNew ? "ihren neuen Namen" : "ihren alten Namen");
    std::string text = journal.folderPath + ": " + Counted(count, "Datei bekam ", "Dateien bekamen ") +
                       std::string(wanted) + " nicht:\r";
    AppendFileLines(
        text, count,
        [&](std::size_t k) {
            // Two indexes are at work: k counts the unmoved files, file.entry points into the
            // journal's lists. If the first unmoved file is entry 7, k is 0 and its names are at
            // 7.
            const UnmovedFile& file = recovered.unmoved[k];
            // An empty nameNow is the mark for a file that was not found. There is no present name
            // to show then, so both journal names are given.
            if (file.nameNow.empty())
                return journal.files.oldNames[file.entry] + " / " + journal.files.newNames[file.entry] +
                       ": nicht gefunden, oder unter diesem Namen steht eine andere Datei";
            return file.nameNow + " (gewünschter Name: " + file.wantedName + "): " + ReasonOf(file.error, errorText);
        },
        shown);
    if (kept)
        text += "\rDie gefundenen Dateien bleiben im Protokoll; Korvel fragt beim nächsten Start wieder.";
    return text;
}

// A report in two lengths: the message's, naming twenty files a list, and the whole.
struct Report {
    std::string shown;
    std::string full;

    void Add(const std::string& section) { Add(section, section); }
    void Add(const std::string& shortSection, const std::string& fullSection)
    {
        // The blank line goes between sections, not before the first, so a report without sections
        // stays empty and the caller can tell that there is nothing to show.
        shown += (shown.empty() ? "" : "\r\r") + shortSection;
        full += (full.empty() ? "" : "\r\r") + fullSection;
    }
};

// One journal on its way through the recovery.
struct Claimed {
    LeftoverJournal leftover;
    std::unique_ptr<FolderAccess> folder;
    ExaminedRun examined;
};

// The files found but not under the chosen name: what the journal keeps.
std::vector<std::size_t> StillToSetRight(const RecoveredRun& recovered)
{
    // Files that were not found are left out, as a later start would have nothing to move. With
    // entry 2 not found and entry 5 refused, the result is {5}; with entry 2 alone it is empty and
    // the journal goes. The entries rise, because FinishRun walks the journal in order.
    std::vector<std::size_t> entries;
    for (const UnmovedFile& file : recovered.unmoved)
        if (!file.nameNow.empty())
            entries.push_back(file.entry);
    return entries;
}

}  // namespace

bool ExaminedRun::RunHadEnded(RunKind kind) const
{
    // Files not found do not stand against an ended run: a batch with four files at new names and
    // one missing has ended. At least one must be found, though, or a journal without a trace of
    // its files would vanish unreported. A file still held by its starting name as well keeps this
    // false, since Count prefers that name for a batch.
    return folder == Folder::Found && atTemporary == 0 && (kind == RunKind::Batch ? atOld == 0 : atNew == 0) &&
           nowhere < holders.size();
}

// A folder whose device number changed was mounted anew (a disk plugged in again, a
// network share, a subvolume after a restart); where inode numbers last, the same inode
// proves it is the folder. Where they do not last, the folder counts as the journal's
// when files of the journal are found in it by kind, size and time.
ExaminedRun ExamineRun(const RunJournal& journal, FolderAccess& folder)
{
    ExaminedRun examined;
    examined.holders.assign(journal.files.Size(), 0);
    const FileIdentity now = folder.Identity();
    const FileIdentity& recorded = journal.files.folder;
    // Folder stays at its default, Missing. Counting every file as nowhere keeps the sums complete
    // though no name was tried.
    if (!now.Known()) {
        examined.nowhere = examined.holders.size();
        return examined;
    }
    const bool inodesLast = folder.InodesLast();
    const bool sameInode = now.inode == recorded.inode;
    // Say the journal recorded device 8, inode 40. Where inode numbers last, 8/40 gives Exact,
    // 9/40 gives SameInode and 8/41 is another folder. Where they do not last, matching numbers
    // prove nothing and differing ones disprove nothing, so every case gives Appearance.
    if (now.device == recorded.device && sameInode)
        examined.rule = inodesLast ? IdentityRule::Exact : IdentityRule::Appearance;
    else if (inodesLast && sameInode)
        examined.rule = IdentityRule::SameInode;
    else if (!inodesLast)
        examined.rule = IdentityRule::Appearance;
    else {
        // Returns before Locate, so that files in a foreign folder are not matched against this
        // journal.
        examined.folder = ExaminedRun::Folder::Other;
        examined.nowhere = examined.holders.size();
        return examined;
    }
    // Locate compares by examined.rule, so the rule must be settled by now; Count reads the masks
    // that Locate writes.
    Locate(journal.files, folder, examined);
    Count(examined);
    const bool anyFound = examined.nowhere < examined.holders.size();
    // A lasting inode has already proved the folder, even with no file left in it. Otherwise one
    // recognized file is the proof needed.
    examined.folder = inodesLast || anyFound ? ExaminedRun::Folder::Found : ExaminedRun::Folder::Other;
    return examined;
}

// A file that cannot be moved is noted and the loop goes on, so one refusal does not hold up the
// rest. The entries in unmoved are indexes into this journal's lists and mean nothing for a
// reduced one.
RecoveredRun FinishRun(const RunJournal& journal, const ExaminedRun& examined, RecoveryAnswer answer,
                       FolderAccess& folder)
{
    RecoveredRun recovered;
    const UndoJournal& files = journal.files;
    const std::uint8_t wanted = answer == RecoveryAnswer::NewNames ? ExaminedRun::AtNew : ExaminedRun::AtOld;
    for (std::size_t i = 0; i < examined.holders.size(); ++i) {
        const std::uint8_t holders = examined.holders[i];
        const std::string& wantedName = NameOf(files, i, wanted);
        if (holders == 0) {
            recovered.unmoved.push_back({i, {}, wantedName, {}, ENOENT, 0});
            continue;
        }
        if (holders & wanted) {
            // The wanted bit must be masked out, or the name the file is to keep would be removed
            // too. With AtNew wanted, mask 6 leaves 2: the temporary name goes.
            RemoveSecondLinks(files, i, holders & ~wanted, examined, folder);
            continue;
        }
        // The wanted bit is known to be clear here, so one of the other two is set; AtNew is left
        // over only when the old name is wanted.
        const std::uint8_t from = (holders & ExaminedRun::AtTemporary) ? ExaminedRun::AtTemporary
                                  : (holders & ExaminedRun::AtOld)     ? ExaminedRun::AtOld
                                                                       : ExaminedRun::AtNew;
        const std::string& fromName = NameOf(files, i, from);
        const int error = folder.RenameNoReplace(fromName, wantedName);
        if (error != 0) {
            recovered.unmoved.push_back({i, fromName, wantedName, fromName, error, error});
            continue;
        }
        // Reached only after the rename worked; a refused file keeps all its links. With mask 3
        // and AtNew wanted, the temporary name was renamed, and 3 & ~(2 | 4) = 1 leaves the old
        // name to remove.
        RemoveSecondLinks(files, i, holders & ~(from | wanted), examined, folder);
    }
    // One sync covers all renames and removals above. Its result decides in SetRight whether the
    // journal may be touched.
    recovered.syncError = folder.Sync();
    return recovered;
}

RecoveryPrompt PromptFor(const LeftoverJournal& leftover, const ExaminedRun& examined)
{
    const RunJournal& journal = leftover.journal;
    RecoveryPrompt prompt;
    prompt.kind = journal.kind;
    prompt.folderReached = FolderReached(examined);
    prompt.heading = std::string(IsUndo(journal) ? UndoRecoveryHeading : RecoveryHeading);
    prompt.text = Opening(journal) +
                  (prompt.folderReached ? Question(journal, examined) : FolderNotReached(journal, examined));
    // Composed ahead of any answer, because the window shows it before it hands GiveUp back.
    prompt.giveUpWarning = GiveUpWarning(journal, examined);
    return prompt;
}

namespace {

// Carries out the answer for one journal whose folder was reached.
void SetRight(Claimed& claimed, RecoveryAnswer answer, LeftoverJournals& journals, const ErrorText& errorText,
              Report& report)
{
    LeftoverJournal& leftover = claimed.leftover;
    const RunJournal& journal = leftover.journal;
    const RecoveredRun recovered = FinishRun(journal, claimed.examined, answer, *claimed.folder);
    // Renames that may not be on the disk yet keep the whole journal for the next start.
    if (recovered.syncError != 0) {
        report.Add(journal.folderPath + ": Die Namen konnten nicht sicher auf den Datenträger geschrieben werden (" +
                   ReasonOf(recovered.syncError, errorText) +
                   "). Das Protokoll bleibt; Korvel fragt beim nächsten Start wieder.");
        return;
    }
    const std::vector<std::size_t> kept = StillToSetRight(recovered);
    int keepError = 0;
    // Also true when the only unmoved files are those not found: the journal goes, but the report
    // below still names them.
    if (kept.empty()) {
        journals.Remove(leftover);
    } else {
        // The report texts below still look up entries of the whole journal through the reference
        // journal, so the reduced lists are built apart and leftover.journal must keep its own.
        const UndoJournal remaining = JournalOfEntries(journal.files, kept);
        keepError = journals.Reduce(leftover, {journal.kind, journal.folderPath, remaining});
    }
    // Complete success adds nothing to the report.
    if (recovered.unmoved.empty())
        return;
    const bool keptAll = !kept.empty();
    std::string shortText = UnmovedSection(journal, recovered, answer, errorText, ReportedFilesShown, keptAll);
    std::string fullText = UnmovedSection(journal, recovered, answer, errorText, EveryFile, keptAll);
    if (keepError != 0) {
        const std::string note = "\rDas Protokoll konnte nicht verkleinert werden (" + ReasonOf(keepError, errorText) +
                                 "); es bleibt ganz erhalten.";
        shortText += note;
        fullText += note;
    }
    report.Add(shortText, fullText);
}

}  // namespace

RecoveryOutcome RecoverInterruptedRuns(LeftoverJournals& journals, const FolderOpener& openFolder,
                                       const RecoveryQuestion& ask, const ErrorText& errorText)
{
    RecoveryOutcome outcome;
    Report report;
    for (LeftoverJournal& leftover : journals.Claim()) {
        if (!leftover.unreadable.empty()) {
            report.Add("Das Protokoll " + leftover.location + " kann nicht gelesen werden (" + leftover.unreadable +
                       "). Korvel lässt es, wo es ist; bitte sehen Sie es sich an.");
            continue;
        }
        if (!leftover.damage.empty()) {
            // Set aside before the report is written, since the text names the new place that this
            // call returns.
            const std::string aside = journals.SetAside(leftover);
            report.Add("Das Protokoll " + leftover.location + " ist beschädigt (" + leftover.damage +
                       ") und wurde nicht verwendet. Es liegt jetzt unter " + aside + ".");
            continue;
        }
        std::unique_ptr<FolderAccess> folder = openFolder(leftover.journal.folderPath);
        // The loop's leftover and folder are moved from here on and must not be read again;
        // claimed owns both until this pass ends.
        Claimed claimed{std::move(leftover), std::move(folder), {}};
        claimed.examined = ExamineRun(claimed.leftover.journal, *claimed.folder);
        const ExaminedRun& examined = claimed.examined;
        if (examined.RunHadEnded(claimed.leftover.journal.kind)) {
            journals.Remove(claimed.leftover);
            continue;
        }
        // The test for a reached folder matters: nowhere also equals the file count when a disk is
        // unplugged, and that journal has to wait for the disk.
        if (FolderReached(examined) && examined.nowhere == examined.holders.size()) {
            report.Add(claimed.leftover.journal.folderPath +
                       ": Keine Datei der unterbrochenen " + RunName(claimed.leftover.journal) +
                       " wurde mehr gefunden.");
            journals.Remove(claimed.leftover);
            continue;
        }
        // Set only when a question is really put; journals removed quietly or merely reported
        // leave it false.
        outcome.asked = true;
        const RecoveryAnswer answer = ask(PromptFor(claimed.leftover, examined));
        // Handled before the test for reach, so that a journal whose folder is gone for good can
        // still be dropped.
        if (answer == RecoveryAnswer::GiveUp) {
            journals.Remove(claimed.leftover);
            continue;
        }
        // A folder out of reach keeps its journal whatever the answer.
        if (answer == RecoveryAnswer::Later || !FolderReached(examined))
            continue;
        SetRight(claimed, answer, journals, errorText, report);
    }
    outcome.report = std::move(report.shown);
    outcome.fullReport = std::move(report.full);
    return outcome;
}

}  // namespace korvel
