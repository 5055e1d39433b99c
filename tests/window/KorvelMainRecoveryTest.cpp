#include "KorvelMainStartupFixture.h"

#include "engine/RenameBatch.h"
#include "engine/RenameRun.h"
#include "platform/FolderAccessLinux.h"
#include "platform/RunJournalFiles.h"

#include <dirent.h>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> NamesOnDisk(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A start after a batch was cut short: the window asks once, before it reads any
// folder, and the list shows the answer carried out. A crash is left behind the way one
// leaves it: the journal written, some renames made, the journal never removed.
class KorvelMainRecoveryTest : public KorvelMainStartupTest {
protected:
    void SetUp() override
    {
        // Other tests of this program leave history records in the shared state folder.
        for (const std::string& name : NamesOnDisk(RunJournalFolder()))
            ::unlink((RunJournalFolder() + "/" + name).c_str());
        KorvelMainStartupTest::SetUp();
        TaskDialog::SetResponder([this](const TaskDialogSetup& setup) {
            m_messages.push_back(setup);
            // The list must not have been read yet when the question comes.
            m_rowsWhenAsked = window->RowCount();
            return m_answer;
        });
    }

    // A journal left by a failing test would be asked about by every later window.
    void TearDown() override
    {
        KorvelMainStartupTest::TearDown();
        for (const std::string& name : NamesOnDisk(RunJournalFolder()))
            ::unlink((RunJournalFolder() + "/" + name).c_str());
    }

    void MakeFotos(const std::string& name)
    {
        m_fotos = Folder() + name + "/";
        CreateFolder(name);
        for (const char* file : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            CreateFile(name + "/" + file);
    }

    void LeaveRunCutShort(std::size_t renames)
    {
        FolderAccessLinux folder(m_fotos);
        std::vector<NameAndDate> rows;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            rows.push_back({name, "05.03.2024 07:08:09"});
        RenameSettings settings;
        settings.mask = "Urlaub [#]";
        const BatchCheck check = CheckBatch(settings, rows, folder, {}, DayClock{[] { return 45356.5; }, ","});
        ASSERT_TRUE(check.Passed());
        JournalFileLinux journal;
        ASSERT_EQ(journal.Write({RunKind::Batch, m_fotos, check.journal}), 0);
        RenameRun run(check.journal, RunDirection::ToNewNames, folder);
        run.Advance(renames);
    }

    // Shows the window on the folder, as a start with a file of it on the command line.
    void StartOnFotos() { Start({m_fotos + "a.jpg"}); }

    std::string m_fotos;
    int m_rowsWhenAsked = -1;
};

// The folder's name is not valid UTF-8: the journal carries its bytes, and the question
// shows what it can of them.
TEST_F(KorvelMainRecoveryTest, AsksOnceAndGivesTheOldNamesBackBeforeAnyFolderIsRead)
{
    MakeFotos("Fotos \xFF\xFE");
    LeaveRunCutShort(6);  // four files under temporary names, two of them renamed on
    m_answer = TaskButtonYes;
    StartOnFotos();

    ASSERT_EQ(m_messages.size(), 1u);
    const TaskDialogSetup& question = m_messages[0];
    EXPECT_EQ(question.title, QStringLiteral("Achtung"));
    EXPECT_EQ(question.heading, QStringLiteral("Umbenennung unterbrochen"));
    EXPECT_EQ(question.icon, TaskDialogIcon::Question);
    EXPECT_EQ(question.buttons, TaskButtonYes | TaskButtonNo | TaskButtonCancel);
    EXPECT_EQ(question.defaultButton, TaskButtonYes);
    EXPECT_TRUE(question.text.contains(QStringLiteral("Fotos \uFFFD\uFFFD"))) << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(
        QStringLiteral("0 Dateien unter alten Namen, 2 unter vorläufigen Namen, 2 unter neuen Namen.")))
        << question.text.toStdString();
    EXPECT_EQ(m_rowsWhenAsked, 0);

    EXPECT_THAT(NamesOnDisk(m_fotos), ElementsAre("a.jpg", "b.jpg", "c.jpg", "d.jpg"));
    EXPECT_TRUE(NamesOnDisk(RunJournalFolder()).empty());
}

TEST_F(KorvelMainRecoveryTest, NoFinishesWithTheNewNamesAndCancelAsksAgainNextTime)
{
    MakeFotos("Fotos ä");
    LeaveRunCutShort(3);
    m_answer = TaskButtonCancel;
    StartOnFotos();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(NamesOnDisk(RunJournalFolder()).size(), 1u) << "kept for the next start";
    EXPECT_EQ(NamesOnDisk(m_fotos).size(), 4u);

    m_answer = TaskButtonNo;
    m_messages.clear();
    Restart({m_fotos + "a.jpg"});
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_THAT(NamesOnDisk(m_fotos), ElementsAre("Urlaub 1.jpg", "Urlaub 2.jpg", "Urlaub 3.jpg", "Urlaub 4.jpg"));
    EXPECT_THAT(ListNames(), ElementsAre("Urlaub 1.jpg", "Urlaub 2.jpg", "Urlaub 3.jpg", "Urlaub 4.jpg"));
    EXPECT_TRUE(NamesOnDisk(RunJournalFolder()).empty());

    m_messages.clear();
    Restart({m_fotos + "a.jpg"});
    EXPECT_TRUE(m_messages.empty()) << "nothing left to ask about";
}

// A journal whose run goes on in another instance is locked and never touched; a
// damaged one is set aside and named once.
TEST_F(KorvelMainRecoveryTest, LockedJournalsAreLeftAloneAndDamagedOnesSetAside)
{
    MakeFotos("Fotos");
    LeaveRunCutShort(2);
    {
        LeftoverJournalsLinux otherInstance;
        ASSERT_EQ(otherInstance.Claim().size(), 1u);
        StartOnFotos();
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(NamesOnDisk(m_fotos).size(), 4u);
    }
    const std::vector<std::string> journals = NamesOnDisk(RunJournalFolder());
    ASSERT_EQ(journals.size(), 1u);
    const std::string path = RunJournalFolder() + "/" + journals[0];
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);

    m_messages.clear();
    Restart();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].heading, QStringLiteral("Achtung"));
    EXPECT_EQ(m_messages[0].text, QString::fromStdString("Das Protokoll " + path +
                                                         " ist beschädigt (unvollständig) und wurde nicht verwendet. "
                                                         "Es liegt jetzt unter " + path + ".damaged."));
    m_messages.clear();
    Restart();
    EXPECT_TRUE(m_messages.empty());
}

// Giving a journal up takes its own button and a second Yes to a warning whose default
// is No; a No there asks the question again. Files are not touched.
TEST_F(KorvelMainRecoveryTest, GivingUpTakesItsOwnButtonAndASecondYes)
{
    MakeFotos("Fotos");
    LeaveRunCutShort(3);
    const std::vector<std::string> before = NamesOnDisk(m_fotos);
    const std::vector<TaskDialogButton> answers = {TaskButtonExtra, TaskButtonNo, TaskButtonExtra, TaskButtonYes};
    std::size_t next = 0;
    TaskDialog::SetResponder([&](const TaskDialogSetup& setup) {
        m_messages.push_back(setup);
        return next < answers.size() ? answers[next++] : TaskButtonCancel;
    });
    StartOnFotos();
    ASSERT_EQ(m_messages.size(), 4u);
    EXPECT_EQ(m_messages[0].extraButton, QStringLiteral("Aufgeben …"));
    EXPECT_EQ(m_messages[0].defaultButton, TaskButtonYes);
    EXPECT_EQ(m_messages[1].heading, QStringLiteral("Protokoll aufgeben"));
    EXPECT_EQ(m_messages[1].buttons, TaskButtonYes | TaskButtonNo);
    EXPECT_EQ(m_messages[1].defaultButton, TaskButtonNo);
    EXPECT_TRUE(m_messages[1].text.contains(QStringLiteral("3 Dateien behalten dann für immer einen vorläufigen Namen")))
        << m_messages[1].text.toStdString();
    EXPECT_EQ(m_messages[2].heading, QStringLiteral("Umbenennung unterbrochen")) << "asked again after No";
    EXPECT_EQ(NamesOnDisk(m_fotos), before);
    EXPECT_TRUE(NamesOnDisk(RunJournalFolder()).empty());
}

// A folder out of reach: the message offers only to wait (OK, the default) or to give
// up, and the journal stays.
TEST_F(KorvelMainRecoveryTest, FolderOutOfReachIsOfferedAgainAtTheNextStart)
{
    MakeFotos("Fotos");
    LeaveRunCutShort(6);
    const std::string away = Folder() + "Fotos-weg";
    ASSERT_EQ(::rename(m_fotos.substr(0, m_fotos.size() - 1).c_str(), away.c_str()), 0);
    m_answer = TaskButtonOk;
    Start();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].buttons, TaskButtonOk);
    EXPECT_EQ(m_messages[0].defaultButton, TaskButtonOk);
    EXPECT_EQ(m_messages[0].extraButton, QStringLiteral("Aufgeben …"));
    EXPECT_TRUE(m_messages[0].text.contains(QString::fromStdString(
        "Der Ordner " + m_fotos + " ist nicht erreichbar; er wird beim nächsten Start wieder angeboten.")))
        << m_messages[0].text.toStdString();
    EXPECT_EQ(NamesOnDisk(RunJournalFolder()).size(), 1u);

    ASSERT_EQ(::rename(away.c_str(), m_fotos.substr(0, m_fotos.size() - 1).c_str()), 0);
    m_answer = TaskButtonYes;
    m_messages.clear();
    Restart({m_fotos + "a.jpg"});
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_THAT(NamesOnDisk(m_fotos), ElementsAre("a.jpg", "b.jpg", "c.jpg", "d.jpg"));
    EXPECT_TRUE(NamesOnDisk(RunJournalFolder()).empty());
}

}  // namespace
}  // namespace korvel::test
