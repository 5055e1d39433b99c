#include "engine/Recovery.h"

#include "engine/ReportText.h"

#include <cerrno>

namespace korvel {

namespace {

const std::string& NameOf(const UndoJournal& files, std::size_t i, std::uint8_t holder)
{
    switch (holder) {
    case ExaminedRun::AtOld: return files.oldNames[i];
    case ExaminedRun::AtTemporary: return files.tempNames[i];
    default: return files.newNames[i];
    }
}

bool Holds(FolderAccess& folder, const std::string& name, const FileIdentity& recorded, IdentityRule rule)
{
    FileIdentity now;
    return folder.IdentityOf(name, now) == 0 && SameFile(recorded, now, rule);
}

void Locate(const UndoJournal& files, FolderAccess& folder, ExaminedRun& examined)
{
    const std::size_t count = files.Size();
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
    for (const std::uint8_t holder : {ExaminedRun::AtOld, ExaminedRun::AtTemporary, ExaminedRun::AtNew}) {
        const std::string& name = NameOf(files, i, holder);
        if ((holders & holder) && Holds(folder, name, files.identities[i], IdentityRule::Exact))
            folder.RemoveSecondLink(name);
    }
}

// ---- Texts ---------------------------------------------------------------------------

std::string Counted(std::size_t count, std::string_view one, std::string_view many)
{
    return Decimal(count) + " " + std::string(count == 1 ? one : many);
}

std::string RunSummary(const LeftoverJournal& leftover, const ExaminedRun& examined)
{
    const RunJournal& journal = leftover.journal;
    std::string text = std::string(journal.kind == RunKind::Undo ? "Rücknahme" : "Umbenennung") + " im Ordner " +
                       journal.folderPath + ":\r";
    if (examined.folder != ExaminedRun::Folder::Found)
        return text + "Der Ordner ist nicht erreichbar oder ist ein anderer (etwa ein Datenträger, der nicht "
                      "eingesteckt ist). Seine Dateien werden nicht angerührt.";
    text += Counted(examined.atOld, "Datei", "Dateien") + " unter alten Namen, " +
            Decimal(examined.atTemporary) + " unter vorläufigen Namen, " + Decimal(examined.atNew) +
            " unter neuen Namen";
    if (examined.nowhere > 0)
        text += ", " + Decimal(examined.nowhere) + " nicht gefunden";
    return text + ".";
}

std::string QuestionText(const std::vector<std::string>& summaries)
{
    std::string text = summaries.size() == 1
                           ? "Korvel wurde beendet, bevor eine Umbenennung zu Ende geführt war."
                           : "Korvel wurde beendet, bevor " + Decimal(summaries.size()) +
                                 " Umbenennungen zu Ende geführt waren.";
    for (const std::string& summary : summaries)
        text += "\r\r" + summary;
    return text +
           "\r\rSollen die Dateien ihre alten Namen zurückbekommen?\r\r"
           "Ja: Die Dateien bekommen ihre alten Namen zurück.\r"
           "Nein: Die Umbenennung wird mit den neuen Namen abgeschlossen.\r"
           "Abbrechen: Jetzt wird nichts geändert; Korvel fragt beim nächsten Start wieder.";
}

std::string UnmovedSection(const RunJournal& journal, const RecoveredRun& recovered, RecoveryAnswer answer,
                           const ErrorText& errorText)
{
    const std::size_t count = recovered.unmoved.size();
    std::string text = journal.folderPath + ": " + Counted(count, "Datei bekam", "Dateien bekamen") +
                       (answer == RecoveryAnswer::NewNames ? " ihren neuen Namen nicht:" : " ihren alten Namen nicht:") +
                       "\r";
    AppendFileLines(text, count, [&](std::size_t k) {
        const UnmovedFile& file = recovered.unmoved[k];
        if (file.nameNow.empty())
            return journal.files.oldNames[file.entry] + " / " + journal.files.newNames[file.entry] +
                   ": nicht gefunden, oder unter diesem Namen steht eine andere Datei";
        return file.nameNow + " (gewünschter Name: " + file.wantedName + "): " + ReasonOf(file.error, errorText);
    });
    return text;
}

void AddSection(std::string& report, const std::string& section)
{
    report += (report.empty() ? "" : "\r\r") + section;
}

// One journal on its way through the recovery.
struct Claimed {
    LeftoverJournal leftover;
    std::unique_ptr<FolderAccess> folder;
    ExaminedRun examined;
};

}  // namespace

bool ExaminedRun::RunHadEnded(RunKind kind) const
{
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
    if (!now.Known()) {
        examined.nowhere = examined.holders.size();
        return examined;
    }
    const bool inodesLast = folder.InodesLast();
    const bool sameInode = now.inode == recorded.inode;
    if (now.device == recorded.device && sameInode)
        examined.rule = inodesLast ? IdentityRule::Exact : IdentityRule::Appearance;
    else if (inodesLast && sameInode)
        examined.rule = IdentityRule::SameInode;
    else if (!inodesLast)
        examined.rule = IdentityRule::Appearance;
    else {
        examined.folder = ExaminedRun::Folder::Other;
        examined.nowhere = examined.holders.size();
        return examined;
    }
    Locate(journal.files, folder, examined);
    Count(examined);
    const bool anyFound = examined.nowhere < examined.holders.size();
    examined.folder = inodesLast || anyFound ? ExaminedRun::Folder::Found : ExaminedRun::Folder::Other;
    return examined;
}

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
            RemoveSecondLinks(files, i, holders & ~wanted, examined, folder);
            continue;
        }
        const std::uint8_t from = (holders & ExaminedRun::AtTemporary) ? ExaminedRun::AtTemporary
                                  : (holders & ExaminedRun::AtOld)     ? ExaminedRun::AtOld
                                                                       : ExaminedRun::AtNew;
        const std::string& fromName = NameOf(files, i, from);
        const int error = folder.RenameNoReplace(fromName, wantedName);
        if (error != 0) {
            recovered.unmoved.push_back({i, fromName, wantedName, fromName, error, error});
            continue;
        }
        RemoveSecondLinks(files, i, holders & ~(from | wanted), examined, folder);
    }
    recovered.syncError = folder.Sync();
    return recovered;
}

RecoveryOutcome RecoverInterruptedRuns(LeftoverJournals& journals, const FolderOpener& openFolder,
                                       const RecoveryQuestion& ask, const ErrorText& errorText)
{
    RecoveryOutcome outcome;
    std::vector<Claimed> open;
    for (LeftoverJournal& leftover : journals.Claim()) {
        if (!leftover.damage.empty()) {
            const std::string aside = journals.SetAside(leftover);
            AddSection(outcome.report, "Das Protokoll " + leftover.location + " ist beschädigt (" + leftover.damage +
                                           ") und wurde nicht verwendet. Es liegt jetzt unter " + aside + ".");
            continue;
        }
        std::unique_ptr<FolderAccess> folder = openFolder(leftover.journal.folderPath);
        Claimed claimed{std::move(leftover), std::move(folder), {}};
        claimed.examined = ExamineRun(claimed.leftover.journal, *claimed.folder);
        const ExaminedRun& examined = claimed.examined;
        if (examined.RunHadEnded(claimed.leftover.journal.kind)) {
            journals.Remove(claimed.leftover);
            continue;
        }
        if (examined.folder == ExaminedRun::Folder::Found && examined.nowhere == examined.holders.size()) {
            AddSection(outcome.report, claimed.leftover.journal.folderPath +
                                           ": Keine Datei der unterbrochenen Umbenennung wurde mehr gefunden.");
            journals.Remove(claimed.leftover);
            continue;
        }
        open.push_back(std::move(claimed));
    }
    if (open.empty())
        return outcome;

    std::vector<std::string> summaries;
    for (const Claimed& claimed : open)
        summaries.push_back(RunSummary(claimed.leftover, claimed.examined));
    outcome.asked = true;
    outcome.answer = ask(QuestionText(summaries));
    if (outcome.answer == RecoveryAnswer::Later)
        return outcome;

    for (Claimed& claimed : open) {
        const RunJournal& journal = claimed.leftover.journal;
        if (claimed.examined.folder != ExaminedRun::Folder::Found) {
            AddSection(outcome.report, RunSummary(claimed.leftover, claimed.examined));
            journals.Remove(claimed.leftover);
            continue;
        }
        const RecoveredRun recovered = FinishRun(journal, claimed.examined, outcome.answer, *claimed.folder);
        if (!recovered.unmoved.empty())
            AddSection(outcome.report, UnmovedSection(journal, recovered, outcome.answer, errorText));
        // Renames that may not be on the disk yet keep their journal for the next start.
        if (recovered.syncError == 0)
            journals.Remove(claimed.leftover);
    }
    return outcome;
}

}  // namespace korvel
