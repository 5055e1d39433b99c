#include "engine/Recovery.h"

#include "engine/RenameRun.h"

#include "FakeFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvel {
namespace {

using test::FakeFolder;

std::string ErrorName(int error)
{
    return "E" + std::to_string(error);
}

// Journals left behind, in memory.
// Journals left behind, in memory. A journal reduced replaces the one claimed, so the
// next Claim (the next start) sees the reduced one.
class FakeLeftovers : public LeftoverJournals {
public:
    std::vector<LeftoverJournal> journals;
    std::vector<std::string> removed;
    std::vector<std::string> setAside;
    int reduceError = 0;

    std::vector<LeftoverJournal> Claim() override { return journals; }
    int Remove(const LeftoverJournal& journal) override
    {
        removed.push_back(journal.location);
        std::erase_if(journals, [&](const LeftoverJournal& j) { return j.location == journal.location; });
        return 0;
    }
    std::string SetAside(const LeftoverJournal& journal) override
    {
        setAside.push_back(journal.location);
        return journal.location + ".damaged";
    }
    int Reduce(LeftoverJournal& journal, const RunJournalView& remaining) override
    {
        if (reduceError != 0)
            return reduceError;
        for (LeftoverJournal& kept : journals)
            if (kept.location == journal.location)
                kept.journal = {remaining.kind, remaining.folderPath, remaining.files};
        return 0;
    }
};

// A folder in which a batch of four files was cut short after `renames` renames.
struct CutShort {
    FakeFolder folder;
    std::vector<int> ids;
    RunJournal journal;
    FakeLeftovers leftovers;
    int questions = 0;
    RecoveryPrompt prompt;

    explicit CutShort(std::size_t renames, RunKind kind = RunKind::Batch)
    {
        journal.kind = kind;
        journal.folderPath = "/home/u/Fotos/";
        journal.files = test::AddBatch(folder, 4, ids);
        const UndoJournal& files = journal.files;
        if (kind == RunKind::Undo)
            CarryOutBatch(files, folder);
        RenameRun run(files, kind == RunKind::Batch ? RunDirection::ToNewNames : RunDirection::ToOldNames, folder);
        run.Advance(renames);
        leftovers.journals.push_back({"/state/run-1.journal", {}, {}, journal});
    }

    RecoveryOutcome Recover(RecoveryAnswer answer)
    {
        const FolderOpener open = [this](const std::string& path) -> std::unique_ptr<FolderAccess> {
            EXPECT_EQ(path, journal.folderPath);
            return std::make_unique<Borrowed>(folder);
        };
        return RecoverInterruptedRuns(
            leftovers, open,
            [&](const RecoveryPrompt& asked) {
                ++questions;
                prompt = asked;
                return answer;
            },
            ErrorName);
    }

    std::vector<std::string> NamesNow() const
    {
        std::vector<std::string> names;
        for (const int id : ids)
            names.push_back(folder.NameOf(id));
        return names;
    }

    // The opener hands out the fixture's folder; the recovery owns only this wrapper.
    class Borrowed : public FolderAccess {
    public:
        explicit Borrowed(FakeFolder& folder) : m_folder(folder) {}
        bool EntryExists(const std::string& name) override { return m_folder.EntryExists(name); }
        int RenameNoReplace(const std::string& from, const std::string& to) override
        {
            return m_folder.RenameNoReplace(from, to);
        }
        int IdentityOf(const std::string& name, FileIdentity& identity) override
        {
            return m_folder.IdentityOf(name, identity);
        }
        FileIdentity Identity() override { return m_folder.Identity(); }
        int Sync() override { return m_folder.Sync(); }
        bool InodesLast() override { return m_folder.InodesLast(); }
        int RemoveSecondLink(const std::string& name) override { return m_folder.RemoveSecondLink(name); }

    private:
        FakeFolder& m_folder;
    };
};

const std::vector<std::string> OldNames = {"alt0", "alt1", "alt2", "alt3"};
const std::vector<std::string> NewNames = {"neu0", "neu1", "neu2", "neu3"};

struct RecoveryCase {
    const char* what;
    std::size_t renames;
    RunKind kind;
    std::function<void(CutShort&)> meanwhile;
};

// Cut short anywhere, in a batch or an undo, on a folder found again as it was or
// mounted anew: either answer brings every file to its old or its new name.
TEST(RecoverInterruptedRuns, EitherAnswerBringsEveryFileToOneName)
{
    const std::vector<RecoveryCase> cases = {
        {"nothing renamed yet", 0, RunKind::Batch, {}},
        {"in step one", 2, RunKind::Batch, {}},
        {"between the steps", 4, RunKind::Batch, {}},
        {"in step two", 6, RunKind::Batch, {}},
        {"in an undo", 5, RunKind::Undo, {}},
        {"mounted anew, inode numbers kept", 6, RunKind::Batch, [](CutShort& c) { c.folder.Remount(true); }},
        {"mounted anew, inode numbers changed (FAT)", 6, RunKind::Batch,
         [](CutShort& c) { c.folder.Remount(false); }},
    };
    for (const RecoveryCase& c : cases) {
        for (const RecoveryAnswer answer : {RecoveryAnswer::OldNames, RecoveryAnswer::NewNames}) {
            SCOPED_TRACE(std::string(c.what) + (answer == RecoveryAnswer::OldNames ? ", old" : ", new"));
            CutShort cut(c.renames, c.kind);
            if (c.meanwhile)
                c.meanwhile(cut);
            const RecoveryOutcome outcome = cut.Recover(answer);
            EXPECT_EQ(cut.questions, 1);
            EXPECT_TRUE(outcome.asked);
            EXPECT_EQ(outcome.report, "");
            EXPECT_EQ(cut.NamesNow(), answer == RecoveryAnswer::OldNames ? OldNames : NewNames);
            EXPECT_EQ(cut.folder.Names().size(), 4u);
            EXPECT_EQ(cut.leftovers.removed, std::vector<std::string>{"/state/run-1.journal"});
        }
    }
}

// Each answer is worded in the terms of the run cut short: a batch's old and new names,
// or, for an undo, the names before and after the batch it was taking back.
TEST(RecoverInterruptedRuns, QuestionSpeaksInTheTermsOfTheRunCutShort)
{
    CutShort batch(6);
    batch.Recover(RecoveryAnswer::Later);
    EXPECT_EQ(batch.prompt.heading, "Umbenennung unterbrochen");
    EXPECT_TRUE(batch.prompt.folderReached);
    EXPECT_EQ(batch.prompt.text,
              "Korvel wurde beendet, bevor eine Umbenennung zu Ende geführt war.\r\r"
              "Umbenennung im Ordner /home/u/Fotos/:\r"
              "0 Dateien unter alten Namen, 2 unter vorläufigen Namen, 2 unter neuen Namen.\r\r"
              "Sollen die Dateien ihre alten Namen zurückbekommen?\r\r"
              "Ja: Die Dateien bekommen ihre alten Namen zurück.\r"
              "Nein: Die Umbenennung wird abgeschlossen: Die Dateien bekommen die neuen Namen.\r"
              "Abbrechen: Jetzt wird nichts geändert; Korvel fragt beim nächsten Start wieder.\r"
              "Aufgeben: Korvel vergisst diese Umbenennung; Dateien unter vorläufigen Namen behalten sie.");
    EXPECT_EQ(batch.prompt.giveUpWarning,
              "Soll Korvel die Umbenennung im Ordner /home/u/Fotos/ wirklich vergessen?\r\r"
              "2 Dateien behalten dann für immer einen vorläufigen Namen (y1q2x3v4z5u6j7w…); welcher alte und "
              "welcher neue Name zu ihnen gehören, weiß danach niemand mehr.\r\r"
              "Das lässt sich nicht rückgängig machen.");

    CutShort undo(5, RunKind::Undo);  // the undo's first step done, one file at the old name
    undo.Recover(RecoveryAnswer::Later);
    EXPECT_EQ(undo.prompt.heading, "Rücknahme unterbrochen");
    EXPECT_EQ(undo.prompt.text,
              "Korvel wurde beendet, bevor eine Rücknahme zu Ende geführt war.\r\r"
              "Rücknahme im Ordner /home/u/Fotos/:\r"
              "1 Datei unter den Namen vor dem Umbenennen, 3 unter vorläufigen Namen, 0 unter den Namen nach dem "
              "Umbenennen.\r\r"
              "Sollen die Dateien die Namen vor dem Umbenennen bekommen?\r\r"
              "Ja: Die Rücknahme wird abgeschlossen: Die Dateien bekommen die Namen vor dem Umbenennen.\r"
              "Nein: Die Rücknahme unterbleibt: Die Dateien bekommen die Namen nach dem Umbenennen.\r"
              "Abbrechen: Jetzt wird nichts geändert; Korvel fragt beim nächsten Start wieder.\r"
              "Aufgeben: Korvel vergisst diese Rücknahme; Dateien unter vorläufigen Namen behalten sie.");
}

// Giving up forgets the journal and touches no file.
TEST(RecoverInterruptedRuns, GivingUpRemovesTheJournalAndTouchesNothing)
{
    CutShort cut(3);
    const std::vector<std::string> before = cut.NamesNow();
    const RecoveryOutcome outcome = cut.Recover(RecoveryAnswer::GiveUp);
    EXPECT_EQ(cut.NamesNow(), before);
    EXPECT_EQ(cut.leftovers.removed, std::vector<std::string>{"/state/run-1.journal"});
    EXPECT_EQ(outcome.report, "");
}

TEST(RecoverInterruptedRuns, LaterTouchesNothingAndKeepsTheJournal)
{
    CutShort cut(3);
    const std::vector<std::string> before = cut.NamesNow();
    const RecoveryOutcome outcome = cut.Recover(RecoveryAnswer::Later);
    EXPECT_EQ(cut.questions, 1);
    EXPECT_EQ(cut.NamesNow(), before);
    EXPECT_TRUE(cut.leftovers.removed.empty());
    EXPECT_EQ(outcome.report, "");
}

// A run whose every file already stands where it was going only missed removing its
// journal: removed without a question.
TEST(RecoverInterruptedRuns, RunThatHadEndedIsRemovedWithoutAQuestion)
{
    for (const RunKind kind : {RunKind::Batch, RunKind::Undo}) {
        CutShort cut(8, kind);
        const RecoveryOutcome outcome = cut.Recover(RecoveryAnswer::OldNames);
        EXPECT_EQ(cut.questions, 0);
        EXPECT_EQ(outcome.report, "");
        EXPECT_EQ(cut.NamesNow(), kind == RunKind::Batch ? NewNames : OldNames);
        EXPECT_EQ(cut.leftovers.removed.size(), 1u);
    }
}

// Files gone, another file under a name, a name taken: left alone and named. The file
// found but not moved stays in the journal, and the next start, once its name is free,
// brings it home; the file that is gone is not asked about again.
TEST(RecoverInterruptedRuns, WhatCannotBeMovedStaysInTheJournalUntilItIsHome)
{
    CutShort cut(6);  // 0 and 1 under new names, 2 and 3 under temporary names
    ASSERT_EQ(cut.folder.RenameNoReplace("neu0", "woanders"), 0);
    const int stranger = cut.folder.Add("neu0");
    const int taken = cut.folder.Add("alt2");
    const RecoveryOutcome outcome = cut.Recover(RecoveryAnswer::OldNames);
    EXPECT_EQ(cut.NamesNow(), (std::vector<std::string>{"woanders", "alt1", "y1q2x3v4z5u6j7w2", "alt3"}));
    EXPECT_EQ(cut.folder.NameOf(stranger), "neu0");
    EXPECT_EQ(cut.folder.NameOf(taken), "alt2");
    EXPECT_EQ(outcome.report,
              "/home/u/Fotos/: 2 Dateien bekamen ihren alten Namen nicht:\r"
              "\ralt0 / neu0: nicht gefunden, oder unter diesem Namen steht eine andere Datei"
              "\ry1q2x3v4z5u6j7w2 (gewünschter Name: alt2): E17"
              "\rDie gefundenen Dateien bleiben im Protokoll; Korvel fragt beim nächsten Start wieder.");
    EXPECT_TRUE(cut.leftovers.removed.empty());
    ASSERT_EQ(cut.leftovers.journals.size(), 1u);
    EXPECT_EQ(cut.leftovers.journals[0].journal.files.oldNames, std::vector<std::string>{"alt2"});

    ASSERT_EQ(cut.folder.RenameNoReplace("alt2", "fremd"), 0);
    cut.questions = 0;
    const RecoveryOutcome next = cut.Recover(RecoveryAnswer::OldNames);
    EXPECT_EQ(cut.questions, 1);
    EXPECT_EQ(next.report, "");
    EXPECT_EQ(cut.folder.NameOf(cut.ids[2]), "alt2");
    EXPECT_EQ(cut.folder.NameOf(taken), "fremd");
    EXPECT_TRUE(cut.leftovers.journals.empty());
}

// A journal that cannot be reduced stays whole: nothing is lost, the next start asks
// about every file again, and those already home count as such.
TEST(RecoverInterruptedRuns, JournalThatCannotBeReducedStaysWhole)
{
    CutShort cut(6);
    cut.folder.Add("alt2");
    cut.leftovers.reduceError = 28;
    const RecoveryOutcome outcome = cut.Recover(RecoveryAnswer::OldNames);
    EXPECT_NE(outcome.report.find("Das Protokoll konnte nicht verkleinert werden (E28); es bleibt ganz erhalten."),
              std::string::npos);
    ASSERT_EQ(cut.leftovers.journals.size(), 1u);
    EXPECT_EQ(cut.leftovers.journals[0].journal.files.Size(), 4u);
}

// The message names twenty files; the whole list names every one, for the user to copy
// or save.
TEST(RecoverInterruptedRuns, FullReportNamesEveryFile)
{
    FakeFolder folder;
    std::vector<int> ids;
    RunJournal journal{RunKind::Batch, "/f/", test::AddBatch(folder, 30, ids)};
    RenameRun run(journal.files, RunDirection::ToNewNames, folder);
    run.Advance(30);  // every file under its temporary name
    for (int i = 0; i < 30; ++i)
        folder.Add("alt" + std::to_string(i));  // and every old name taken
    FakeLeftovers leftovers;
    leftovers.journals.push_back({"/state/j", {}, {}, journal});
    const RecoveryOutcome outcome = RecoverInterruptedRuns(
        leftovers,
        [&](const std::string&) { return std::unique_ptr<FolderAccess>(std::make_unique<CutShort::Borrowed>(folder)); },
        [](const RecoveryPrompt&) { return RecoveryAnswer::OldNames; }, ErrorName);
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\r'); };
    EXPECT_NE(outcome.report.find("\rund 10 weitere."), std::string::npos);
    EXPECT_EQ(outcome.fullReport.find("weitere"), std::string::npos);
    EXPECT_EQ(lines(outcome.fullReport), 32);  // heading, 30 files, the closing line
    EXPECT_NE(outcome.fullReport.find("y1q2x3v4z5u6j7w29 (gewünschter Name: alt29): E17"), std::string::npos);
    EXPECT_EQ(leftovers.journals[0].journal.files.Size(), 30u);
}

// A rename by link and unlink cut short between the two leaves a file under two names;
// the second link goes, the file keeps the chosen one.
TEST(RecoverInterruptedRuns, SecondLinkOfAnInterruptedRenameGoes)
{
    for (const RecoveryAnswer answer : {RecoveryAnswer::OldNames, RecoveryAnswer::NewNames}) {
        CutShort cut(1);  // alt0 under its temporary name
        cut.folder.Link("alt0", cut.ids[0]);
        cut.Recover(answer);
        const std::string wanted = answer == RecoveryAnswer::OldNames ? "alt0" : "neu0";
        EXPECT_EQ(cut.folder.NamesOf(cut.ids[0]), std::vector<std::string>{wanted});
    }
}

// A folder out of reach keeps its journal whatever the answer, and the question says
// it will be asked about again; only giving up removes the journal.
TEST(RecoverInterruptedRuns, FolderOutOfReachKeepsItsJournalUnlessGivenUp)
{
    const std::vector<std::pair<const char*, std::function<void(CutShort&)>>> cases = {
        {"unreachable", [](CutShort& c) { c.folder.SetReachable(false); }},
        {"another folder at the path", [](CutShort& c) { c.journal.files.folder.inode = 1; }},
    };
    for (const auto& [what, change] : cases) {
        for (const RecoveryAnswer answer :
             {RecoveryAnswer::OldNames, RecoveryAnswer::NewNames, RecoveryAnswer::Later, RecoveryAnswer::GiveUp}) {
            SCOPED_TRACE(std::string(what) + ", answer " + std::to_string(static_cast<int>(answer)));
            CutShort cut(3);
            change(cut);
            cut.leftovers.journals[0].journal = cut.journal;
            const std::vector<std::string> before = cut.NamesNow();
            const RecoveryOutcome outcome = cut.Recover(answer);
            EXPECT_EQ(cut.questions, 1);
            EXPECT_FALSE(cut.prompt.folderReached);
            EXPECT_NE(cut.prompt.text.find(
                          "Der Ordner /home/u/Fotos/ ist nicht erreichbar; er wird beim nächsten Start wieder angeboten."),
                      std::string::npos);
            EXPECT_NE(cut.prompt.giveUpWarning.find("Bis zu 4 Dateien behalten dann für immer einen vorläufigen Namen"),
                      std::string::npos);
            EXPECT_EQ(cut.NamesNow(), before);
            EXPECT_EQ(cut.leftovers.journals.size(), answer == RecoveryAnswer::GiveUp ? 0u : 1u);
            EXPECT_EQ(outcome.report, "");
        }
    }
}

// A journal that cannot be opened is named, never removed nor set aside.
TEST(RecoverInterruptedRuns, UnreadableJournalIsNamedAndLeftAlone)
{
    FakeLeftovers leftovers;
    LeftoverJournal unreadable;
    unreadable.location = "/state/run-3.journal";
    unreadable.unreadable = "eine symbolische Verknüpfung, keine gewöhnliche Datei";
    leftovers.journals.push_back(unreadable);
    const RecoveryOutcome outcome = RecoverInterruptedRuns(
        leftovers, [](const std::string&) { return std::unique_ptr<FolderAccess>(std::make_unique<FakeFolder>()); },
        [](const RecoveryPrompt&) { return RecoveryAnswer::OldNames; }, ErrorName);
    EXPECT_FALSE(outcome.asked);
    EXPECT_TRUE(leftovers.removed.empty());
    EXPECT_TRUE(leftovers.setAside.empty());
    EXPECT_EQ(outcome.report, "Das Protokoll /state/run-3.journal kann nicht gelesen werden (eine symbolische "
                              "Verknüpfung, keine gewöhnliche Datei). Korvel lässt es, wo es ist; bitte sehen Sie es "
                              "sich an.");
}

TEST(RecoverInterruptedRuns, DamagedJournalIsSetAsideAndNamed)
{
    FakeLeftovers leftovers;
    leftovers.journals.push_back({"/state/run-2.journal", "Prüfsumme falsch", {}, {}});
    int opened = 0;
    const RecoveryOutcome outcome = RecoverInterruptedRuns(
        leftovers,
        [&](const std::string&) {
            ++opened;
            return std::unique_ptr<FolderAccess>(std::make_unique<FakeFolder>());
        },
        [](const RecoveryPrompt&) { return RecoveryAnswer::OldNames; }, ErrorName);
    EXPECT_FALSE(outcome.asked);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(leftovers.setAside, std::vector<std::string>{"/state/run-2.journal"});
    EXPECT_EQ(outcome.report, "Das Protokoll /state/run-2.journal ist beschädigt (Prüfsumme falsch) und wurde nicht "
                              "verwendet. Es liegt jetzt unter /state/run-2.journal.damaged.");
}

}  // namespace
}  // namespace korvel
