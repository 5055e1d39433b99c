// Long batches and undos: the progress window, its "Abbrechen", and what the window
// lets through while the files are being renamed. The user acts between two renames:
// the folder the window renames in is the real one, wrapped so that after a chosen
// rename the worker waits while the test clicks, types or closes on the window's
// thread, exactly as a person would at that moment.
#include "KorvelMainRenameFixture.h"

#include "common/ScopedEnvironmentVariable.h"
#include "engine/RenameBatch.h"
#include "platform/FolderAccessLinux.h"
#include "platform/RunJournalFiles.h"
#include "platform/RunJournalFormat.h"
#include "platform/SettingsStore.h"
#include "window/RunProgressWindow.h"
#include "window/TerminationWatch.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <cerrno>
#include <csignal>
#include <future>
#include <optional>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// Runs action on the window's thread and waits for it: called from the worker, it
// holds the run between two renames while the window goes on.
void OnWindowThread(const std::function<void()>& action)
{
    std::promise<void> done;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            action();
            done.set_value();
        },
        Qt::QueuedConnection);
    done.get_future().wait();
}

// The real folder, with the test's hands in it: after every rename (counted from 1)
// and at the first look the check takes into the folder.
class HookedFolder : public FolderAccess {
public:
    using AfterRename = std::function<void(int number, const std::string& from, const std::string& to, int result)>;

    HookedFolder(std::unique_ptr<FolderAccess> inner, AfterRename afterRename, std::function<void()> whileChecking)
        : m_inner(std::move(inner)), m_afterRename(std::move(afterRename)), m_whileChecking(std::move(whileChecking))
    {
    }

    bool EntryExists(const std::string& name) override
    {
        if (m_whileChecking && !m_checking) {
            m_checking = true;
            OnWindowThread(m_whileChecking);
        }
        return m_inner->EntryExists(name);
    }
    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        const int result = m_inner->RenameNoReplace(from, to);
        if (m_afterRename)
            OnWindowThread([&] { m_afterRename(++m_renames, from, to, result); });
        return result;
    }
    int IdentityOf(const std::string& name, FileIdentity& identity) override
    {
        return m_inner->IdentityOf(name, identity);
    }
    std::vector<FileIdentity> IdentitiesOf(const std::vector<std::string>& names) override
    {
        return m_inner->IdentitiesOf(names);
    }
    FileIdentity Identity() override { return m_inner->Identity(); }
    int Sync() override { return m_inner->Sync(); }
    std::size_t NameMax() override { return m_inner->NameMax(); }
    bool InodesLast() override { return m_inner->InodesLast(); }
    int RemoveSecondLink(const std::string& name) override { return m_inner->RemoveSecondLink(name); }

private:
    std::unique_ptr<FolderAccess> m_inner;
    AfterRename m_afterRename;
    std::function<void()> m_whileChecking;
    bool m_checking = false;
    int m_renames = 0;
};

class KorvelMainProgressTest : public KorvelMainRenameTest {
protected:
    void SetUp() override
    {
        KorvelMainRenameTest::SetUp();
        m_state = std::make_unique<ScopedEnvironmentVariable>("XDG_STATE_HOME",
                                                              QByteArray::fromStdString(Folder() + ".state"));
        window->SetFolderOpener([this](const std::string& path) {
            return std::make_unique<HookedFolder>(OpenFolderAccess(path), m_afterRename, m_whileChecking);
        });
    }

    void TearDown() override
    {
        KorvelMainRenameTest::TearDown();
        m_state.reset();
    }

    RunProgressWindow* ProgressWindow() const { return window->findChild<RunProgressWindow*>(); }

    void PressAbbrechen()
    {
        ASSERT_NE(ProgressWindow(), nullptr);
        QTest::mouseClick(ProgressWindow()->findChild<QPushButton*>(QStringLiteral("bbAbbrechen")), Qt::LeftButton);
    }

    // What the progress window says once it has caught up with the run, which waits
    // meanwhile: it follows the run at least every 50 ms.
    QString ProgressText() const
    {
        QTest::qWait(150);
        return ProgressWindow()->findChild<QLabel*>(QStringLiteral("lblFortschritt"))->text();
    }

    // The journals of runs under way or cut short; the history's records (of ended
    // runs) lie beside them and are not among them.
    std::vector<std::string> JournalFiles() const { return StateFiles(RunState::Running); }
    std::vector<std::string> RecordFiles() const { return StateFiles(RunState::Ended); }

    std::vector<std::string> StateFiles(RunState state) const
    {
        std::vector<std::string> files;
        for (const std::string& name : DiskNames(".state/Tindel/Korvel")) {
            if (!name.ends_with(".journal"))
                continue;
            const std::string path = Folder() + ".state/Tindel/Korvel/" + name;
            QFile file(QString::fromStdString(path));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray head = file.read(4096);
            if (DecodeRunJournalHeader(std::string_view(head.constData(), head.size()), true).state == state)
                files.push_back(path);
        }
        return files;
    }

    // The journal on the disk must name both places of every rename under one file of
    // it: a crash at this moment would find the file under one of the journal's names.
    void ExpectJournalNames(const std::string& from, const std::string& to, RunKind kind)
    {
        const std::vector<std::string> files = JournalFiles();
        ASSERT_EQ(files.size(), 1u) << "one journal for the run under way";
        QFile file(QString::fromStdString(files.front()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const DecodedRunJournal decoded = DecodeRunJournal(std::string_view(bytes.constData(), bytes.size()));
        ASSERT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.journal.kind, kind);
        const UndoJournal& names = decoded.journal.files;
        bool found = false;
        for (std::size_t i = 0; i < names.Size(); ++i) {
            const std::string* places[] = {&names.oldNames[i], &names.tempNames[i], &names.newNames[i]};
            const auto holds = [&](const std::string& name) {
                return std::any_of(std::begin(places), std::end(places), [&](const std::string* p) { return *p == name; });
            };
            found = found || (holds(from) && holds(to));
        }
        EXPECT_TRUE(found) << from << " -> " << to;
    }

    bool HasTemporaryName(const std::string& sub) const
    {
        const std::vector<std::string> names = DiskNames(sub);
        return std::any_of(names.begin(), names.end(),
                           [](const std::string& name) { return name.starts_with(TemporaryNamePrefix); });
    }

    HookedFolder::AfterRename m_afterRename;
    std::function<void()> m_whileChecking;

private:
    std::unique_ptr<ScopedEnvironmentVariable> m_state;
};

const std::vector<std::string> FiveEntries = {"a.txt", "b.txt", "c.txt", "d.txt", "ordner"};

// "Abbrechen" at any moment of a batch, the check included: every file and the
// sub-folder end under their old names, no temporary name is left, the journal agreed
// with every rename and is gone, and the window is as before the batch: the same list,
// selection and preview, nothing to undo, nothing to report.
TEST_F(KorvelMainProgressTest, CancelledBatchLeavesTheFolderAsItWas)
{
    struct Case {
        const char* name;
        int cancelAfter;  // renames before "Abbrechen"; 0: while the names are checked
    };
    const Case cases[] = {
        {"while the names are checked", 0}, {"after the first rename", 1}, {"in the first step", 3},
        {"at the end of the first step", 5}, {"in the second step", 7}, {"before the last rename", 9},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = "abbruch" + std::to_string(index++);
        ShowFolder(sub, {"a.txt", "b.txt", "c.txt", "d.txt"}, {"ordner"});
        const std::vector<std::string> before = DiskNames(sub);
        Select(FiveEntries);
        SetText("editMaske", "n[#]");
        const std::vector<std::string> listed = ListNames();
        const std::vector<std::string> preview = PreviewLines();
        int renames = 0;
        m_whileChecking = [&] {
            if (c.cancelAfter == 0)
                PressAbbrechen();
        };
        m_afterRename = [&](int number, const std::string& from, const std::string& to, int result) {
            renames = number;
            EXPECT_EQ(result, 0);
            ExpectJournalNames(from, to, RunKind::Batch);
            if (number == c.cancelAfter)
                PressAbbrechen();
        };
        m_messages.clear();
        PressRename();

        EXPECT_EQ(renames, c.cancelAfter + std::min(c.cancelAfter, 5)) << "one rename back for every file that moved";
        EXPECT_EQ(DiskNames(sub), before);
        EXPECT_FALSE(HasTemporaryName(sub));
        EXPECT_EQ(SizeOf(sub + "/ordner/innen.txt"), 0);
        EXPECT_TRUE(JournalFiles().empty());
        EXPECT_EQ(m_messages.size(), 1u) << "the question only";
        EXPECT_FALSE(UndoEnabled());
        EXPECT_FALSE(window->State().renameInProgress);
        EXPECT_FALSE(window->RunUnderWay());
        EXPECT_EQ(ListNames(), listed);
        EXPECT_EQ(window->SelectedCount(), 5);
        EXPECT_EQ(PreviewLines(), preview);
        EXPECT_EQ(ProgressWindow(), nullptr);
    }
}

// "Abbrechen" pressed after the last rename comes too late: the batch has ended, and
// it ends as any other.
TEST_F(KorvelMainProgressTest, CancelAfterTheLastRenameChangesNothing)
{
    ShowFolder("spaet", {"a.txt", "b.txt"});
    m_afterRename = [&](int number, const std::string&, const std::string&, int) {
        if (number == 4)
            PressAbbrechen();
    };
    Rename({"a.txt", "b.txt"}, "n[#]");
    EXPECT_THAT(DiskNames("spaet"), ElementsAre("n1.txt", "n2.txt"));
    EXPECT_THAT(ListNames(), ElementsAre("n1.txt", "n2.txt"));
    EXPECT_TRUE(UndoEnabled());
    EXPECT_TRUE(JournalFiles().empty());
}

// A cancelled undo gives the files their new names back, the state after the batch,
// which can then still be undone.
TEST_F(KorvelMainProgressTest, CancelledUndoGivesTheNewNamesBackAndStaysPossible)
{
    const int cancelPoints[] = {1, 5, 8};
    int index = 0;
    for (const int cancelAfter : cancelPoints) {
        SCOPED_TRACE(cancelAfter);
        const std::string sub = "zurueck" + std::to_string(index++);
        ShowFolder(sub, {"a.txt", "b.txt", "c.txt", "d.txt"}, {"ordner"});
        const std::vector<std::string> before = DiskNames(sub);
        m_afterRename = {};
        Rename(FiveEntries, "n[#]");
        const std::vector<std::string> renamed = DiskNames(sub);
        ASSERT_THAT(renamed, ElementsAre("n1", "n2.txt", "n3.txt", "n4.txt", "n5.txt")) << "the folder comes first";
        const std::vector<std::string> listed = ListNames();

        m_afterRename = [&](int number, const std::string& from, const std::string& to, int result) {
            EXPECT_EQ(result, 0);
            ExpectJournalNames(from, to, RunKind::Undo);
            if (number == cancelAfter)
                PressAbbrechen();
        };
        m_messages.clear();
        PressUndo();
        EXPECT_EQ(DiskNames(sub), renamed);
        EXPECT_EQ(ListNames(), listed);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_TRUE(JournalFiles().empty());
        EXPECT_TRUE(UndoEnabled());
        EXPECT_FALSE(window->State().renameInProgress);

        m_afterRename = {};
        PressUndo();
        EXPECT_EQ(DiskNames(sub), before);
        EXPECT_FALSE(UndoEnabled());
    }
}

// Files whose old names were taken while the batch ran cannot go back: the report names
// each with where it stayed. One still under its new name can be taken back by the
// undo once its old name is free; one left under its temporary name is named as such.
TEST_F(KorvelMainProgressTest, FilesThatCannotGoBackAreReported)
{
    ShowFolder("besetzt", {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    m_afterRename = [&](int number, const std::string&, const std::string&, int) {
        if (number != 7)  // a and b under new names, c, d and e under temporary ones
            return;
        CreateFile("besetzt/a.txt", 9);
        CreateFile("besetzt/d.txt", 9);
        PressAbbrechen();
    };
    Rename({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}, "n[#]");

    const std::vector<std::string> disk = DiskNames("besetzt");
    ASSERT_EQ(disk.size(), 7u);
    const std::string temporary = disk.back();
    ASSERT_TRUE(temporary.starts_with(TemporaryNamePrefix));
    EXPECT_EQ(SizeOf("besetzt/" + temporary), 4) << "d.txt's own content";
    EXPECT_EQ(std::vector<std::string>(disk.begin(), disk.end() - 1),
              (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "n1.txt"}));
    EXPECT_EQ(Sorted(ListNames()), disk) << "the list shows where the files are";
    EXPECT_TRUE(PreviewLines().empty());
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1].heading, QStringLiteral("Achtung"));
    EXPECT_EQ(m_messages[1].icon, TaskDialogIcon::Error);
    EXPECT_EQ(m_messages[1].text,
              Utf("Das Umbenennen wurde abgebrochen.\r\r2 Dateien bekamen ihren alten Namen nicht zurück:\r\r"
                  "n1.txt (alter Name: a.txt): " + Reason(EEXIST) + "\r" + temporary +
                  " (alter Name: d.txt): " + Reason(EEXIST) +
                  "\r\r„Zurücknehmen“ versucht es für die Dateien, die noch ihren neuen Namen tragen, noch einmal."));
    // The file left under its temporary name keeps the journal, reduced to it, for the
    // next start; the file under its new name is the undo's.
    const std::vector<std::string> journals = JournalFiles();
    ASSERT_EQ(journals.size(), 1u);
    QFile journal(QString::fromStdString(journals[0]));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const DecodedRunJournal kept = DecodeRunJournal(journal.readAll().toStdString());
    EXPECT_EQ(kept.error, "");
    EXPECT_EQ(kept.journal.files.oldNames, std::vector<std::string>{"d.txt"});
    EXPECT_EQ(kept.journal.files.tempNames, std::vector<std::string>{temporary});
    ASSERT_TRUE(UndoEnabled());

    ASSERT_EQ(::unlink((Folder() + "besetzt/a.txt").c_str()), 0);
    m_messages.clear();
    m_afterRename = {};
    PressUndo();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(SizeOf("besetzt/a.txt"), 1);
    EXPECT_FALSE(UndoEnabled());
}

// The progress window counts files, the way back after "Abbrechen" on its own, in
// German numbers.
TEST_F(KorvelMainProgressTest, ProgressSaysHowFarTheRunIs)
{
    struct Case {
        RunKind kind;
        RunProgress progress;
        const char* text;
    };
    const Case cases[] = {
        {RunKind::Batch, {RunProgress::Stage::Preparing, 0, 100000}, "Umbenennen: Die neuen Namen werden geprüft …"},
        {RunKind::Batch, {RunProgress::Stage::Renaming, 12345, 100000}, "Umbenennen: 12.345 von 100.000 Dateien"},
        {RunKind::Undo, {RunProgress::Stage::Preparing, 0, 1000000}, "Zurücknehmen: 0 von 1.000.000 Dateien"},
        {RunKind::Undo, {RunProgress::Stage::Renaming, 999, 1000}, "Zurücknehmen: 999 von 1.000 Dateien"},
        {RunKind::Batch, {RunProgress::Stage::GoingBack, 1, 2}, "Abbrechen: 1 von 2 Dateien zurückbenannt"},
        {RunKind::Undo, {RunProgress::Stage::GoingBack, 0, 40000}, "Abbrechen: 0 von 40.000 Dateien zurückbenannt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunProgressText(c.kind, c.progress), Utf(c.text));

    ShowFolder("zaehlen", {"a.txt", "b.txt", "c.txt", "d.txt"});
    std::vector<std::string> seen;
    const auto note = [&] {
        seen.push_back(ProgressWindow()->windowTitle().toStdString() + ": " + ProgressText().toStdString());
    };
    m_whileChecking = note;
    m_afterRename = [&](int number, const std::string&, const std::string&, int) {
        note();
        if (number == 6)
            PressAbbrechen();
    };
    Rename({"a.txt", "b.txt", "c.txt", "d.txt"}, "n[#]");
    // Each line is what the window showed while the rename of that number waited: the
    // renames before it were done.
    EXPECT_THAT(seen, ElementsAre("Umbenennen: Umbenennen: Die neuen Namen werden geprüft …",
                                  "Umbenennen: Umbenennen: 0 von 4 Dateien", "Umbenennen: Umbenennen: 0 von 4 Dateien",
                                  "Umbenennen: Umbenennen: 1 von 4 Dateien", "Umbenennen: Umbenennen: 1 von 4 Dateien",
                                  "Umbenennen: Umbenennen: 2 von 4 Dateien", "Umbenennen: Umbenennen: 2 von 4 Dateien",
                                  "Umbenennen: Abbrechen: 0 von 4 Dateien zurückbenannt",
                                  "Umbenennen: Abbrechen: 1 von 4 Dateien zurückbenannt",
                                  "Umbenennen: Abbrechen: 2 von 4 Dateien zurückbenannt",
                                  "Umbenennen: Abbrechen: 3 von 4 Dateien zurückbenannt"));

    m_whileChecking = {};
    seen.clear();
    m_afterRename = [&](int number, const std::string&, const std::string&, int) {
        if (number == 3)
            note();
    };
    Rename({"a.txt", "b.txt", "c.txt", "d.txt"}, "n[#]");
    PressUndo();
    EXPECT_THAT(seen, ElementsAre("Umbenennen: Umbenennen: 1 von 4 Dateien", "Zurücknehmen: Zurücknehmen: 1 von 4 Dateien"));
}

// While the files are renamed nothing the user does reaches the window: keys, clicks and
// shortcuts are dropped, a refill or a change of folder from a timer, a queued call or
// the window coming back to the front does not happen, and the commands stay off.
TEST_F(KorvelMainProgressTest, NothingActsOnTheWindowWhileTheRunGoes)
{
    ShowFolder("ruhig", {"a.txt", "b.txt", "c.txt", "d.txt"});
    const std::string folder = window->State().currentFolder;
    m_afterRename = [&](int number, const std::string&, const std::string&, int) {
        if (number != 3)
            return;
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Mask(), QStringLiteral("xyz"));
        QTest::keyClick(Mask(), Qt::Key_Z, Qt::ControlModifier);
        QTest::mouseClick(Find<QPushButton>("bbZurueknehmen"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>("bbBeenden"), Qt::LeftButton);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ClickRow(RowOf("d.txt"));
        window->FillList("*", true);
        window->FormActivate();
        window->SetTreePath(Folder());
        QCoreApplication::processEvents();
        EXPECT_EQ(window->State().currentFolder, folder);
        EXPECT_THAT(ListNames(), ElementsAre("a.txt", "b.txt", "c.txt", "d.txt")) << "no fill while names are temporary";
        EXPECT_EQ(window->SelectedCount(), 2);
        EXPECT_EQ(Mask()->text(), QStringLiteral("n[#]"));
        EXPECT_TRUE(window->isVisible());
        window->ActionListUpdate();
        for (const char* action : {"actUmbenennen", "actAlleAuswaehlen", "actZuruecknehmen"})
            EXPECT_FALSE(Action(action)->isEnabled()) << action;
    };
    Rename({"a.txt", "c.txt"}, "n[#]");
    EXPECT_THAT(DiskNames("ruhig"), ElementsAre("b.txt", "d.txt", "n1.txt", "n2.txt"));
    EXPECT_THAT(ListNames(), ElementsAre("b.txt", "d.txt", "n1.txt", "n2.txt"));
    EXPECT_EQ(window->State().currentFolder, folder);
    EXPECT_EQ(Mask()->text(), QStringLiteral("n[#]"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(UndoEnabled()) << "no undo ran";
}

// Esc and the close box of the progress window are "Abbrechen" too. The close box of
// the main window is held back: the run goes on to its end, the progress says that the
// window will close, and it closes then, every file under its new name.
TEST_F(KorvelMainProgressTest, ClosingTheProgressCancelsClosingTheWindowWaits)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        bool cancels;
    };
    const Case cases[] = {
        {"Esc in the progress window", [&] { QTest::keyClick(ProgressWindow(), Qt::Key_Escape); }, true},
        {"its close box", [&] { ProgressWindow()->close(); }, true},
        {"the main window's close box",
         [&] {
             window->close();
             EXPECT_TRUE(window->isVisible());
             EXPECT_TRUE(ProgressWindow()->findChild<QLabel*>(QStringLiteral("lblBeenden"))->isVisible());
         },
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window->isVisible())
            Show();
        const std::string sub = "schliessen" + std::to_string(index++);
        ShowFolder(sub, {"a.txt", "b.txt", "c.txt"});
        bool stillShown = false;
        m_afterRename = [&](int number, const std::string&, const std::string&, int) {
            if (number == 2)
                c.act();
            if (number == 4)
                stillShown = window->isVisible();
        };
        Rename({"a.txt", "b.txt", "c.txt"}, "n[#]");
        if (c.cancels) {
            EXPECT_THAT(DiskNames(sub), ElementsAre("a.txt", "b.txt", "c.txt"));
            EXPECT_TRUE(window->isVisible());
        } else {
            EXPECT_TRUE(stillShown);
            EXPECT_THAT(DiskNames(sub), ElementsAre("n1.txt", "n2.txt", "n3.txt"));
            EXPECT_FALSE(window->isVisible()) << "closed once the batch had ended";
        }
        EXPECT_TRUE(JournalFiles().empty());
    }
}

// SIGTERM (a logout, kill) ends the program as a close does: a batch under way is
// cancelled and every file that moved walked back before the window closes, the
// settings are written, the journal is gone and no message waits for anyone. Sent with
// no run under way, it closes the window at once.
TEST_F(KorvelMainProgressTest, TerminationSignalTurnsTheRunBackAndCloses)
{
    struct Case {
        const char* name;
        int signalAfter;  // renames before SIGTERM; 0: no run under way
        int cancelAfter;  // the user's "Abbrechen" before it, or 0
    };
    const Case cases[] = {
        {"in the first step", 2, 0},
        {"in the second step", 6, 0},
        {"during the walk-back of a cancelled batch", 6, 5},
        {"with no run under way", 0, 0},
    };
    int index = 0;
    const QString settingsFile = UserSettingsStore().filePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window that ended for a signal stays ended; each case starts a program anew.
        window = std::make_unique<TfrmKorvelMain>();
        window->SetRunProgressDelay(std::chrono::milliseconds(0));
        window->SetFolderOpener([this](const std::string& path) {
            return std::make_unique<HookedFolder>(OpenFolderAccess(path), m_afterRename, m_whileChecking);
        });
        Show();
        TaskDialog::Resume();
        TerminationWatch watch;
        QObject::connect(&watch, &TerminationWatch::requested, window.get(), &TfrmKorvelMain::CloseOnSignal);
        const std::string sub = "signal" + std::to_string(index++);
        ShowFolder(sub, {"a.txt", "b.txt", "c.txt", "d.txt"});
        const std::vector<std::string> before = DiskNames(sub);
        QFile::remove(settingsFile);
        m_afterRename = [&](int number, const std::string&, const std::string&, int) {
            if (number == c.cancelAfter)
                PressAbbrechen();
            if (number == c.signalAfter) {
                ::raise(SIGTERM);
                // The event loop reads the signal between two renames, as it would have
                // by the next one of a real batch.
                for (int waited = 0; waited < 200 && !window->EndingForSignal(); ++waited)
                    QTest::qWait(5);
            }
        };
        m_messages.clear();
        if (c.signalAfter > 0) {
            Rename({"a.txt", "b.txt", "c.txt", "d.txt"}, "n[#]");
        } else {
            ::raise(SIGTERM);
            QTest::qWait(200);
        }
        EXPECT_FALSE(window->isVisible()) << "closed";
        EXPECT_TRUE(QFile::exists(settingsFile)) << "settings written";
        EXPECT_EQ(DiskNames(sub), before);
        EXPECT_FALSE(HasTemporaryName(sub));
        EXPECT_TRUE(JournalFiles().empty());
        EXPECT_EQ(m_messages.size(), c.signalAfter > 0 ? 1u : 0u) << "the question only";
    }
    TaskDialog::Resume();
}

}  // namespace
}  // namespace korvel::test
