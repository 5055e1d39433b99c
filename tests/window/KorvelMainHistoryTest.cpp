// The history of renames: Zurücknehmen after the program was closed and started again,
// and the Verlauf window taking back any batch, with the real window, real files and
// real records in a state folder of the test's own.
#include "KorvelMainRenameFixture.h"

#include "common/ScopedEnvironmentVariable.h"
#include "platform/HistoryFiles.h"
#include "window/HistoryWindow.h"
#include "window/UndoOffer.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

class KorvelMainHistoryTest : public KorvelMainRenameTest {
protected:
    void SetUp() override
    {
        m_state = std::make_unique<ScopedEnvironmentVariable>(
            "XDG_STATE_HOME", QByteArray::fromStdString(m_stateDir.path().toStdString()));
        KorvelMainRenameTest::SetUp();
    }

    void TearDown() override
    {
        KorvelMainRenameTest::TearDown();
        m_state.reset();
    }

    // Closes the window as Esc does and starts the program anew on the folder.
    void RestartOn(const std::string& sub)
    {
        QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_FALSE(window->isVisible());
        window = std::make_unique<TfrmKorvelMain>();
        window->SetRunProgressDelay(std::chrono::milliseconds(0));
        Show();
        QTest::qWait(50);
        QSignalSpy looked(&window->Offer(), &UndoOffer::looked);
        ASSERT_TRUE(window->SetTreePath(Folder() + sub));
        WaitForOffer(looked);
    }

    static void WaitForOffer(QSignalSpy& looked)
    {
        for (int waited = 0; waited < 400; ++waited) {
            if (!looked.isEmpty())
                return;
            QTest::qWait(10);
        }
        FAIL() << "no answer about the undo";
    }

    HistoryWindow* OpenHistory()
    {
        Action("actVerlauf")->trigger();
        HistoryWindow* history = window->History();
        EXPECT_NE(history, nullptr);
        QSignalSpy shown(history, &HistoryWindow::recordsShown);
        EXPECT_TRUE(shown.wait(5000));
        return history;
    }

    QTemporaryDir m_stateDir;
    std::unique_ptr<ScopedEnvironmentVariable> m_state;
};

// A batch, the program closed with Esc and started again on the folder: Zurücknehmen is
// offered and gives every file its old name, as the undo of the same session would.
// Another folder offers nothing; coming back offers it again; once taken back it is not
// offered any more.
TEST_F(KorvelMainHistoryTest, UndoOutlivesTheProgram)
{
    ShowFolder("fotos", {"a.jpg", "b.jpg", "c.jpg"});
    CreateFolder("anders");
    Rename({"a.jpg", "b.jpg", "c.jpg"}, "Urlaub [#]");
    ASSERT_THAT(DiskNames("fotos"), ElementsAre("Urlaub 1.jpg", "Urlaub 2.jpg", "Urlaub 3.jpg"));

    RestartOn("fotos");
    EXPECT_TRUE(UndoEnabled());
    {
        QSignalSpy looked(&window->Offer(), &UndoOffer::looked);
        ASSERT_TRUE(window->SetTreePath(Folder() + "anders"));
        WaitForOffer(looked);
        EXPECT_FALSE(UndoEnabled()) << "nothing renamed there";
    }
    {
        QSignalSpy looked(&window->Offer(), &UndoOffer::looked);
        ASSERT_TRUE(window->SetTreePath(Folder() + "fotos"));
        WaitForOffer(looked);
        EXPECT_TRUE(UndoEnabled());
    }
    m_messages.clear();
    PressUndo();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_THAT(DiskNames("fotos"), ElementsAre("a.jpg", "b.jpg", "c.jpg"));
    EXPECT_THAT(ListNames(), ElementsAre("a.jpg", "b.jpg", "c.jpg"));
    EXPECT_FALSE(UndoEnabled());

    RestartOn("fotos");
    EXPECT_FALSE(UndoEnabled()) << "the newest record of the folder is the undo";
}

// A batch whose files were all renamed again outside the program offers nothing.
TEST_F(KorvelMainHistoryTest, BatchWhoseFilesAreGoneIsNotOffered)
{
    ShowFolder("weg", {"a.jpg", "b.jpg"});
    Rename({"a.jpg", "b.jpg"}, "n[#]");
    for (const char* name : {"n1.jpg", "n2.jpg"})
        ASSERT_EQ(::rename((Folder() + "weg/" + name).c_str(), (Folder() + "weg/x" + name).c_str()), 0);
    RestartOn("weg");
    EXPECT_FALSE(UndoEnabled());
}

// Three batches in a row, the program started again: the history window lists all
// three, newest first; taking back the middle one gives exactly its files still under
// its names their names back, and names the one renamed since.
TEST_F(KorvelMainHistoryTest, HistoryWindowTakesBackTheMiddleOfThreeBatches)
{
    ShowFolder("drei", {"a.txt", "b.txt", "c.txt", "d.txt"});
    Rename({"a.txt", "b.txt"}, "eins [#]");
    Rename({"c.txt", "d.txt"}, "zwei [#]");
    Rename({"eins 1.txt"}, "drei");
    ASSERT_THAT(DiskNames("drei"), ElementsAre("drei.txt", "eins 2.txt", "zwei 1.txt", "zwei 2.txt"));
    ASSERT_EQ(::rename((Folder() + "drei/zwei 2.txt").c_str(), (Folder() + "drei/extern.txt").c_str()), 0);

    RestartOn("drei");
    HistoryWindow* history = OpenHistory();
    ASSERT_NE(history, nullptr);
    const HistoryListModel& records = history->Records();
    ASSERT_EQ(records.rowCount(), 3);
    const auto cell = [&](int row, int column) { return records.data(records.index(row, column), Qt::DisplayRole); };
    EXPECT_EQ(cell(0, HistoryListModel::ColumnExample).toString(), QStringLiteral("eins 1.txt → drei.txt"));
    EXPECT_EQ(cell(1, HistoryListModel::ColumnExample).toString(), QStringLiteral("c.txt → zwei 1.txt"));
    EXPECT_EQ(cell(2, HistoryListModel::ColumnExample).toString(), QStringLiteral("a.txt → eins 1.txt"));
    EXPECT_EQ(cell(1, HistoryListModel::ColumnKind).toString(), QStringLiteral("Umbenennung"));
    EXPECT_EQ(cell(1, HistoryListModel::ColumnFiles).toString(), QStringLiteral("2"));
    EXPECT_EQ(cell(1, HistoryListModel::ColumnFolder).toString(), Utf(Folder() + "drei/"));

    auto* list = history->findChild<QTreeView*>(QStringLiteral("tvVerlauf"));
    QSignalSpy pairsShown(history, &HistoryWindow::pairsShown);
    list->setCurrentIndex(records.index(1, 0));
    ASSERT_TRUE(pairsShown.wait(5000));
    EXPECT_EQ(history->Pairs().rowCount(), 2);
    EXPECT_EQ(history->Pairs().data(history->Pairs().index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("zwei 2.txt"));

    m_messages.clear();
    QSignalSpy refreshed(history, &HistoryWindow::recordsShown);
    QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("bbVerlaufZuruecknehmen")), Qt::LeftButton);
    EXPECT_THAT(DiskNames("drei"), ElementsAre("c.txt", "drei.txt", "eins 2.txt", "extern.txt"));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, Utf("1 Datei bekam ihren alten Namen nicht zurück:\r\rzwei 2.txt (alter Name: "
                                      "d.txt): nicht mehr unter diesem Namen (seitdem umbenannt, verschoben oder "
                                      "gelöscht)"));
    ASSERT_TRUE(refreshed.wait(5000));
    ASSERT_EQ(records.rowCount(), 4) << "the undo is a record of its own";
    EXPECT_EQ(cell(0, HistoryListModel::ColumnKind).toString(), QStringLiteral("Zurücknahme"));
    EXPECT_EQ(cell(0, HistoryListModel::ColumnExample).toString(), QStringLiteral("zwei 1.txt → c.txt"));
    EXPECT_EQ(cell(2, HistoryListModel::ColumnKind).toString(), QStringLiteral("Umbenennung (zurückgenommen)"));

    // The undo taken back in its turn: the file gets its name of the batch again.
    list->setCurrentIndex(records.index(0, 0));
    m_messages.clear();
    QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("bbVerlaufZuruecknehmen")), Qt::LeftButton);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_THAT(DiskNames("drei"), ElementsAre("drei.txt", "eins 2.txt", "extern.txt", "zwei 1.txt"));
    EXPECT_THAT(ListNames(), ElementsAre("drei.txt", "eins 2.txt", "extern.txt", "zwei 1.txt"));
}

// Two instances never take back the same record: one held by another instance is
// refused, and one taken back meanwhile is not taken back twice. "Verlauf löschen" asks
// first and removes the records.
TEST_F(KorvelMainHistoryTest, RecordHeldElsewhereOrTakenBackIsRefusedAndTheHistoryCanBeCleared)
{
    ShowFolder("zwei", {"a.txt", "b.txt"});
    Rename({"a.txt", "b.txt"}, "n[#]");
    const std::vector<HistoryRecord> records = ReadHistory(m_stateDir.path().toStdString() + "/Tindel/Korvel");
    ASSERT_EQ(records.size(), 1u);
    {
        HeldRecord elsewhere(records[0].location);
        ASSERT_EQ(elsewhere.Error(), 0);
        m_messages.clear();
        PressUndo();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].text,
                  QStringLiteral("Dieser Durchgang wird gerade in einem anderen Korvel-Fenster zurückgenommen."));
        EXPECT_THAT(DiskNames("zwei"), ElementsAre("n1.txt", "n2.txt"));
        ASSERT_EQ(elsewhere.MarkUndone(), 0);
    }
    m_messages.clear();
    PressUndo();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.startsWith(QStringLiteral("Dieser Durchgang wurde bereits zurückgenommen")));
    EXPECT_THAT(DiskNames("zwei"), ElementsAre("n1.txt", "n2.txt"));
    EXPECT_FALSE(UndoEnabled());

    HistoryWindow* history = OpenHistory();
    ASSERT_NE(history, nullptr);
    m_messages.clear();
    m_question = TaskButtonNo;
    QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("bbVerlaufLoeschen")), Qt::LeftButton);
    EXPECT_EQ(ReadHistory(m_stateDir.path().toStdString() + "/Tindel/Korvel").size(), 1u);
    TaskDialog::SetResponder([this](const TaskDialogSetup& setup) {
        m_messages.push_back(setup);
        return setup.heading == QStringLiteral("Verlauf löschen") ? TaskButtonYes : TaskButtonOk;
    });
    QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("bbVerlaufLoeschen")), Qt::LeftButton);
    EXPECT_EQ(m_messages.back().defaultButton, TaskButtonNo);
    EXPECT_TRUE(ReadHistory(m_stateDir.path().toStdString() + "/Tindel/Korvel").empty());
}

// A record damaged on the disk is never used: taking it back sets it aside, names it,
// and touches no file.
TEST_F(KorvelMainHistoryTest, DamagedRecordIsSetAsideAndNamed)
{
    ShowFolder("kaputt", {"a.txt", "b.txt"});
    Rename({"a.txt", "b.txt"}, "n[#]");
    const std::string folder = m_stateDir.path().toStdString() + "/Tindel/Korvel";
    const std::vector<HistoryRecord> records = ReadHistory(folder);
    ASSERT_EQ(records.size(), 1u);
    {
        QFile file(QString::fromStdString(records[0].location));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(file.size() - 30));
        ASSERT_EQ(file.write("X"), 1);
    }
    m_messages.clear();
    window->TakeBackRecord(records[0].location);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("ist beschädigt (Prüfsumme falsch)")))
        << m_messages[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(records[0].location + ".damaged")));
    EXPECT_THAT(DiskNames("kaputt"), ElementsAre("n1.txt", "n2.txt"));
    EXPECT_TRUE(ReadHistory(folder).empty());
}

}  // namespace
}  // namespace korvel::test
