/*
 * Drives the real window through batches of renames and their undo in temporary folders, and
 * checks that names on disk, list, preview, messages and the enabled undo agree afterwards. Each
 * test fills a sub-folder with ShowFolder, renames through selection, mask and button, and goes by
 * what the window leaves behind. The fixture's responder stands between the two halves: it answers
 * the question with m_question, records the dialogs in m_messages and runs m_whileShown while one
 * is open. A test therefore sets the answer and the callback before pressing a button, and clears
 * m_messages before the step whose dialogs it counts. File sizes serve as identity, because
 * ShowFolder gives the first file one byte, the second two, and so on.
 */
#include "KorvelMainRenameFixture.h"

#include "common/ScopedEnvironmentVariable.h"
#include "filelist/FileList.h"

#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <functional>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// A name with a forbidden character and a name that comes out empty share this one text. The tests
// compare it whole, so the carriage returns and the runs of spaces count as well.
const std::string ForbiddenText =
    "Der Name darf keines der folgenden Zeichen enthalten:\r\r\\   /   :   *   ?   \"   <   >   |\r\roder leer sein.";

// The name is the new one that two rows would share, spelled as the later row would get it: for
// ä.dat and Ä.txt with the mask [$]x and the extension txt that is Äx.txt.
std::string DuplicateText(const std::string& name)
{
    return "Der Dateiname: " + name +
           " würde doppelt entstehen.\r\rBitte ändern Sie die Vorgaben so, dass keine doppelten Dateinamen entstehen.";
}

// The name is the wanted one that already stands in the folder. It may belong to another file, to
// a sub-folder, or to a file of the batch itself.
std::string TakenText(const std::string& name)
{
    return "Der Dateiname: " + name +
           " ist bereits vorhanden.\r\rBitte ändern Sie die Vorgaben. Doppelte Dateinamen sind nicht zulässig.";
}

// A confirmed batch from a, b to x1, x2 comes first in each case, so an undo already exists when
// the second question is asked. Pressing undo at the end then shows which batch it belongs to:
// after Yes it leads from y back to x, after any other answer from x back to a and b.
TEST_F(KorvelMainRenameTest, QuestionDecidesWhetherTheBatchRuns)
{
    struct Case {
        const char* name;
        TaskDialogButton answer;
        bool renames;
    };
    const Case cases[] = {
        {"yes", TaskButtonYes, true},
        {"no", TaskButtonNo, false},
        {"closed without a choice", TaskButtonCancel, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = "q" + std::to_string(index++);
        ShowFolder(sub, {"a.txt", "b.txt"});
        // The case before leaves its own answer in m_question. Without this line the preparing
        // batch of the third case would be answered with No and the names x1 and x2 would never
        // appear.
        m_question = TaskButtonYes;
        Rename({"a.txt", "b.txt"}, "x[#]");
        ASSERT_THAT(DiskNames(sub), ElementsAre("x1.txt", "x2.txt"));
        ASSERT_TRUE(UndoEnabled());

        m_messages.clear();
        m_question = c.answer;
        Rename({"x1.txt", "x2.txt"}, "y[#]");
        // Read after the dialog has closed. After Yes the preview is empty by then, so the lines
        // matter just to the branch in which nothing was renamed.
        const std::vector<std::string> preview = PreviewLines();
        ASSERT_EQ(m_messages.size(), 1u);
        const TaskDialogSetup& question = m_messages[0];
        EXPECT_EQ(question.title, QStringLiteral("Achtung"));
        EXPECT_EQ(question.heading, QStringLiteral("Umbenennen"));
        EXPECT_EQ(question.text, QStringLiteral("Sollen die ausgewählten Dateien wirklich umbenannt werden ?"));
        EXPECT_EQ(question.informativeText, QStringLiteral("2 Dateien")) << "how many files it concerns";
        EXPECT_EQ(question.icon, TaskDialogIcon::Question);
        EXPECT_EQ(question.buttons, TaskButtonYes | TaskButtonNo);
        EXPECT_EQ(question.defaultButton, TaskButtonNo);
        EXPECT_FALSE(window->State().renameInProgress);
        EXPECT_TRUE(UndoEnabled()) << "the undo of a confirmed batch is the new one; otherwise the old one stays";

        if (c.renames) {
            EXPECT_THAT(DiskNames(sub), ElementsAre("y1.txt", "y2.txt"));
            EXPECT_EQ(window->SelectedCount(), 0);
            EXPECT_TRUE(PreviewLines().empty());
            PressUndo();
            EXPECT_THAT(DiskNames(sub), ElementsAre("x1.txt", "x2.txt")) << "one level of undo";
        } else {
            EXPECT_THAT(DiskNames(sub), ElementsAre("x1.txt", "x2.txt"));
            EXPECT_EQ(window->SelectedCount(), 2);
            EXPECT_EQ(PreviewLines(), preview);
            EXPECT_THAT(preview, ElementsAre("y1.txt", "y2.txt"));
            PressUndo();
            EXPECT_THAT(DiskNames(sub), ElementsAre("a.txt", "b.txt")) << "the earlier batch can still be undone";
        }
    }
}

// The mask is tested before the question, so a refused mask shows the error in place of the
// question and the count of messages is one either way. What differs is the heading.
TEST_F(KorvelMainRenameTest, SeveralRowsNeedTheNumberOrTheOldName)
{
    struct Case {
        const char* name;
        std::vector<std::string> selected;
        const char* mask;
        bool refused;
    };
    // A placeholder counts only when it is complete and in square brackets: "x[#" and "x(#)" are
    // refused just like the fixed name "fest". The date alone is refused too, since it does not
    // keep several rows apart. A single row cannot clash with another of its batch and may take a
    // fixed name.
    const Case cases[] = {
        {"fixed name for two rows", {"a.txt", "b.txt"}, "fest", true},
        {"only the date for three rows", {"a.txt", "b.txt", "c.txt"}, "[&]", true},
        {"half a placeholder", {"a.txt", "b.txt"}, "x[#", true},
        {"round brackets", {"a.txt", "b.txt"}, "x(#)", true},
        {"number", {"a.txt", "b.txt"}, "x[#]", false},
        {"old name", {"a.txt", "c.txt"}, "[$]x", false},
        {"one row may get a fixed name", {"b.txt"}, "fest", false},
    };
    ShowFolder("m1", {"a.txt", "b.txt", "c.txt"});
    // With No, the masks that are accepted stop at the question. The folder m1 stays as it was, so
    // all cases can share it.
    m_question = TaskButtonNo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        Rename(c.selected, c.mask);
        ASSERT_EQ(m_messages.size(), 1u);
        const TaskDialogSetup& shown = m_messages[0];
        if (c.refused) {
            EXPECT_EQ(shown.title, QStringLiteral("Achtung"));
            EXPECT_EQ(shown.heading, QStringLiteral("Achtung"));
            EXPECT_EQ(shown.text,
                      QStringLiteral("Bitte fügen Sie entweder die Nummereierung oder die Originalnamen ein."));
            EXPECT_EQ(shown.icon, TaskDialogIcon::Error);
            EXPECT_EQ(shown.buttons, TaskButtonOk);
            EXPECT_EQ(shown.defaultButton, TaskButtonOk);
            EXPECT_TRUE(Mask()->hasFocus());
        } else {
            EXPECT_EQ(shown.heading, QStringLiteral("Umbenennen")) << "goes on to the question";
        }
        EXPECT_FALSE(window->State().renameInProgress);
        EXPECT_EQ(window->SelectedCount(), static_cast<int>(c.selected.size()));
        EXPECT_THAT(DiskNames("m1"), ElementsAre("a.txt", "b.txt", "c.txt"));
    }
}

// These names fail after the user has said Yes, unlike a mask without number or old name. The
// refusal must leave disk, list, selection and preview as they were, so that the user can correct
// the mask and press the button again.
TEST_F(KorvelMainRenameTest, RefusedNamesChangeNothing)
{
    // The cases below use designated initializers, which must follow the order of these members.
    // The empty defaults let a case name just the fields it needs.
    struct Case {
        const char* name = "";
        std::vector<std::string> files{};
        std::vector<std::string> folders{};
        std::vector<std::string> selected{};
        std::string mask{};
        std::string extension{};
        std::string search{};
        std::string replace{};
        std::string message{};
    };
    // Some cases need tracing. "abc" with the search text "abc" and nothing to replace it becomes
    // an empty name. In the series, 2.txt would become 1.txt, which is free, but 3.txt would
    // become 2.txt, which still exists when the names are tested, although the batch would move
    // it. In the last case a.txt keeps its name and counts as taken, while b would become ":"; the
    // message is about a.txt because its row comes first.
    const Case cases[] = {
        {.name = "forbidden character", .files = {"a.txt"}, .selected = {"a.txt"}, .mask = "a|b",
         .message = ForbiddenText},
        {.name = "empty name", .files = {"abc"}, .selected = {"abc"}, .mask = "[$]", .search = "abc",
         .message = ForbiddenText},
        {.name = "names differing in case only name the second row", .files = {"ä.dat", "Ä.txt"},
         .selected = {"ä.dat", "Ä.txt"}, .mask = "[$]x", .extension = "txt", .message = DuplicateText("Äx.txt")},
        {.name = "name of another file", .files = {"a.txt", "b.txt"}, .selected = {"a.txt"}, .mask = "b",
         .message = TakenText("b.txt")},
        {.name = "the file's own name", .files = {"a.txt"}, .selected = {"a.txt"}, .mask = "a",
         .message = TakenText("a.txt")},
        {.name = "name of a sub-folder", .files = {"a.txt"}, .folders = {"ziel.txt"}, .selected = {"a.txt"},
         .mask = "ziel", .message = TakenText("ziel.txt")},
        {.name = "a series moved onto itself", .files = {"2.txt", "3.txt"}, .selected = {"2.txt", "3.txt"},
         .mask = "[#]", .message = TakenText("2.txt")},
        {.name = "the first failing row wins", .files = {"a.txt", "b.txt"}, .selected = {"a.txt", "b.txt"},
         .mask = "[$]", .search = "b", .replace = ":", .message = TakenText("a.txt")},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = "t" + std::to_string(index++);
        ShowFolder(sub, c.files, c.folders);
        // The window stays open from case to case and its fields keep their text. All three are
        // written each time, empty ones included, or the search text of one case would change the
        // names of the next.
        SetText("editDateiendung", c.extension);
        SetText("editSuche", c.search);
        SetText("editErsetze", c.replace);
        Select(c.selected);
        SetText("editMaske", c.mask);
        const std::vector<std::string> disk = DiskNames(sub);
        const std::vector<std::string> listed = ListNames();
        const std::vector<std::string> preview = PreviewLines();
        // An empty preview would make the later comparisons pass without showing that anything was
        // kept.
        ASSERT_FALSE(preview.empty());

        m_messages.clear();
        // Both start as true so that the checks for false fail if the callback never runs.
        bool renameEnabled = true;
        bool selectAllEnabled = true;
        std::vector<std::string> previewWhileShown;
        // Runs for the question and again for the refusal. The second run overwrites the values of
        // the first, so what is checked below is the state during the refusal.
        m_whileShown = [&](const TaskDialogSetup&) {
            window->ActionListUpdate();
            renameEnabled = Action("actUmbenennen")->isEnabled();
            selectAllEnabled = Action("actAlleAuswaehlen")->isEnabled();
            previewWhileShown = PreviewLines();
        };
        PressRename();
        // The callback refers to variables of this pass of the loop and must not outlive them.
        m_whileShown = nullptr;

        // Message 0 is the question, answered with Yes by default; message 1 is the refusal.
        ASSERT_EQ(m_messages.size(), 2u);
        const TaskDialogSetup& refusal = m_messages[1];
        EXPECT_EQ(refusal.title, QStringLiteral("Achtung"));
        EXPECT_EQ(refusal.heading, QStringLiteral("Achtung"));
        EXPECT_EQ(refusal.text, Utf(c.message));
        EXPECT_EQ(refusal.icon, TaskDialogIcon::Error);
        EXPECT_EQ(refusal.buttons, TaskButtonOk);
        EXPECT_FALSE(renameEnabled) << "while the message is open";
        EXPECT_FALSE(selectAllEnabled) << "while the message is open";
        EXPECT_EQ(previewWhileShown, preview);

        // The main window is active again once the window system has taken the
        // progress window away.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Mask()->hasFocus(); }, 2000));
        EXPECT_FALSE(window->State().renameInProgress);
        EXPECT_FALSE(UndoEnabled());
        EXPECT_EQ(DiskNames(sub), disk);
        EXPECT_EQ(ListNames(), listed);
        EXPECT_EQ(window->SelectedCount(), static_cast<int>(c.selected.size()));
        EXPECT_EQ(PreviewLines(), preview);
        window->ActionListUpdate();
        EXPECT_TRUE(Action("actUmbenennen")->isEnabled()) << "the rules take over again";
    }
}

TEST_F(KorvelMainRenameTest, BatchAndUndoGiveEveryNameBackByteForByte)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        std::string mask;
        std::vector<std::string> renamed;
    };
    // The second name holds bytes that no UTF-8 text contains, so a round trip through a QString
    // would not bring them back. Names are compared as bytes on disk, after the batch and after
    // the undo. The third case shows that a sub-folder gets the mask applied and is counted as a
    // "Datei" in the status line.
    const Case cases[] = {
        {"numbered files", {"a.txt", "b.txt", "c.txt"}, {}, "Bild [#]", {"Bild 1.txt", "Bild 2.txt", "Bild 3.txt"}},
        {"a name that is not valid UTF-8", {"\xff\xfe.txt", "b.txt"}, {}, "neu_[$]",
         {"neu_\xff\xfe.txt", "neu_b.txt"}},
        {"a sub-folder takes part like a file", {"a.txt"}, {"ordner.alt"}, "neu_[$]",
         {"neu_a.txt", "neu_ordner.alt"}},
        {"one file", {"a.txt"}, {}, "einzeln", {"einzeln.txt"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = "r" + std::to_string(index++);
        ShowFolder(sub, c.files, c.folders);
        const std::vector<std::string> before = DiskNames(sub);
        ASSERT_EQ(Sorted(ListNames()), before);
        m_messages.clear();
        const int treeWidth = Find<QWidget>("XTree")->width();

        Rename(ListNames(), c.mask);
        ASSERT_EQ(m_messages.size(), 1u) << "the question only";
        // Qt carries out changes of layout through posted events. They have to be handled before
        // the width is measured, or a splitter about to move would go unnoticed.
        QCoreApplication::processEvents();
        EXPECT_EQ(Find<QWidget>("XTree")->width(), treeWidth) << "the status line's count never pushes the splitter";
        EXPECT_EQ(DiskNames(sub), Sorted(c.renamed));
        EXPECT_EQ(Sorted(ListNames()), Sorted(c.renamed));
        EXPECT_EQ(window->SelectedCount(), 0);
        EXPECT_EQ(Text("lblStatusElemente"), Utf(ElementCountText(c.renamed.size())));
        EXPECT_EQ(Text("lblStatusElementeAusgewaehlt"), Utf(SelectedCountText(0)));
        EXPECT_TRUE(PreviewLines().empty());
        EXPECT_FALSE(window->State().renameInProgress);
        EXPECT_TRUE(UndoEnabled());
        const std::string files = c.renamed.size() == 1 ? "1 Datei" : std::to_string(c.renamed.size()) + " Dateien";
        EXPECT_EQ(Text("lblStatusErgebnis"), Utf(files + " umbenannt")) << "the status line says what happened";
        for (const std::string& folder : c.folders) {
            EXPECT_TRUE(IsFolder(sub + "/neu_" + folder));
            // SizeOf gives -1 for a path that does not exist, so 0 shows that the empty file
            // inside is found under the folder's new name.
            EXPECT_EQ(SizeOf(sub + "/neu_" + folder + "/innen.txt"), 0) << "the folder moved with its contents";
        }

        // Selecting a row brings back a preview and clears the result in the status line. Both
        // must change again through the undo, which could not be seen if they still stood as the
        // batch left them.
        Select({ListNames().front()});
        ASSERT_FALSE(PreviewLines().empty());
        EXPECT_EQ(Text("lblStatusErgebnis"), QString()) << "until the next change";
        PressUndo();
        // m_messages was last cleared before the batch, so the one entry is still the batch's
        // question.
        EXPECT_EQ(m_messages.size(), 1u) << "an undo that goes well says nothing";
        EXPECT_EQ(Text("lblStatusErgebnis"), Utf(files + " zurückbenannt"));
        EXPECT_EQ(DiskNames(sub), before);
        EXPECT_EQ(Sorted(ListNames()), before);
        EXPECT_EQ(window->SelectedCount(), 0);
        EXPECT_TRUE(PreviewLines().empty());
        EXPECT_FALSE(UndoEnabled());
        // ShowFolder made file i with i + 1 bytes. Two files that had swapped their names would
        // leave the same list of names but the wrong sizes.
        for (std::size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(SizeOf(sub + "/" + c.files[i]), static_cast<long long>(i + 1)) << c.files[i];
        for (const std::string& folder : c.folders)
            EXPECT_TRUE(IsFolder(sub + "/" + folder));
    }
}

TEST_F(KorvelMainRenameTest, UndoStaysDisabledFromThenOn)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& sub)> then;
    };
    // For n1.txt this gives 2 + 260 + 4 = 266 bytes, more than the 255 a name may have, so the
    // batch ends with no file moved.
    const std::string tooLong = "[$]" + std::string(260, 'x');
    // Each action runs after a batch that left n1.txt and n2.txt with an undo on offer. Renaming
    // n1.txt to n2 fails because n2.txt exists, and still the earlier undo is gone: a batch that
    // was confirmed gives it up even when it renames nothing. Answering the question with No does
    // not, as the first test shows.
    const Case cases[] = {
        {"an undo", [&](const std::string&) { PressUndo(); }},
        {"a batch ended at a test", [&](const std::string&) { Rename({"n1.txt"}, "n2"); }},
        {"a batch in which no file moved", [&](const std::string&) { Rename({"n1.txt"}, tooLong); }},
        {"another folder in the tree and back",
         [&](const std::string& sub) {
             ASSERT_TRUE(window->SetTreePath(Folder()));
             ASSERT_TRUE(window->SetTreePath(Folder() + sub));
         }},
        {"the tree's change on the folder shown", [&](const std::string&) { window->XTreeChange(); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = "u" + std::to_string(index++);
        ShowFolder(sub, {"a.txt", "b.txt"});
        Rename({"a.txt", "b.txt"}, "n[#]");
        ASSERT_THAT(DiskNames(sub), ElementsAre("n1.txt", "n2.txt"));
        ASSERT_TRUE(UndoEnabled());

        c.then(sub);
        EXPECT_FALSE(UndoEnabled());
        EXPECT_FALSE(Find<QPushButton>("bbZurueknehmen")->isEnabled());
        const std::vector<std::string> disk = DiskNames(sub);
        const std::size_t messages = m_messages.size();
        // Three ways in are tried: the button, the shortcut and the handler itself. The direct
        // call goes past the disabled action, so it also shows that no undo is left behind it.
        PressUndo();
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        window->actZuruecknehmenExecute();
        EXPECT_EQ(DiskNames(sub), disk) << "nothing can be undone any more";
        EXPECT_EQ(m_messages.size(), messages) << "nothing was even tried";
    }
}

TEST_F(KorvelMainRenameTest, UndoLeavesFilesChangedOutsideAloneAndSaysSo)
{
    // The names in "after" are in the byte order that Sorted produces, with capitals before small
    // letters: Urlaub.txt stands before a.txt.
    struct Case {
        const char* name;
        std::function<void(const std::string& sub)> outside;
        std::vector<std::string> after;
        std::string message;
    };
    // Every change from outside concerns the middle file, b.txt renamed to n2.txt. The first and
    // the third must get their old names back all the same, and the message must count one file
    // and give the reason for it.
    const Case cases[] = {
        {"renamed meanwhile",
         [this](const std::string& sub) {
             const std::string folder = Folder() + sub + "/";
             ASSERT_EQ(::rename((folder + "n2.txt").c_str(), (folder + "extern.txt").c_str()), 0);
         },
         {"a.txt", "c.txt", "extern.txt"},
         "1 Datei bekam ihren alten Namen nicht zurück:\r\rn2.txt (alter Name: b.txt): nicht mehr unter diesem "
         "Namen (seitdem umbenannt, verschoben oder gelöscht)"},
        {"old name taken meanwhile",
         [this](const std::string& sub) { CreateFile(sub + "/b.txt", 7); },
         {"a.txt", "b.txt", "c.txt", "n2.txt"},
         "1 Datei bekam ihren alten Namen nicht zurück:\r\rn2.txt (alter Name: b.txt): der Name ist inzwischen von "
         "einer anderen Datei belegt"},
        // The undo follows files, not names: another file under the new name is not the
        // batch's file and keeps its name; the batch's file keeps the one given outside.
        {"renamed meanwhile and another file put under the new name",
         [this](const std::string& sub) {
             // The batch's file has to leave the name n2.txt before the other file is made, or
             // CreateFile would meet the batch's own file there.
             const std::string folder = Folder() + sub + "/";
             ASSERT_EQ(::rename((folder + "n2.txt").c_str(), (folder + "Urlaub.txt").c_str()), 0);
             CreateFile(sub + "/n2.txt", 5);
         },
         {"Urlaub.txt", "a.txt", "c.txt", "n2.txt"},
         "1 Datei bekam ihren alten Namen nicht zurück:\r\rn2.txt (alter Name: b.txt): unter diesem Namen steht "
         "jetzt eine andere Datei"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = "o" + std::to_string(index++);
        ShowFolder(sub, {"a.txt", "b.txt", "c.txt"});
        Rename({"a.txt", "b.txt", "c.txt"}, "n[#]");
        ASSERT_THAT(DiskNames(sub), ElementsAre("n1.txt", "n2.txt", "n3.txt"));
        c.outside(sub);
        m_messages.clear();

        PressUndo();
        EXPECT_EQ(DiskNames(sub), c.after);
        EXPECT_EQ(Sorted(ListNames()), c.after);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].title, QStringLiteral("Achtung"));
        EXPECT_EQ(m_messages[0].heading, QStringLiteral("Achtung"));
        EXPECT_EQ(m_messages[0].icon, TaskDialogIcon::Error);
        EXPECT_EQ(m_messages[0].buttons, TaskButtonOk);
        EXPECT_EQ(m_messages[0].text, Utf(c.message));
        EXPECT_EQ(SizeOf(sub + "/a.txt"), 1);
        EXPECT_EQ(SizeOf(sub + "/c.txt"), 3);
        EXPECT_FALSE(UndoEnabled());
    }
    // The digit in the folder's name is the position of the case in the table, so o1 and o2 are
    // the second and third case. Moving or inserting cases changes what these lines look at.
    EXPECT_EQ(SizeOf("o1/b.txt"), 7) << "the newcomer is not replaced";
    EXPECT_EQ(SizeOf("o2/n2.txt"), 5) << "the other file keeps its name";
    EXPECT_EQ(SizeOf("o2/Urlaub.txt"), 2);
    EXPECT_EQ(SizeOf("o1/n2.txt"), 2) << "the batch's file went back to its new name";
}

// The folder's limit is 255 bytes: a new name over it is refused before any file moves,
// naming it; an old name whose long "extension" would make the temporary name too long
// renames all the same.
TEST_F(KorvelMainRenameTest, NameLengthsAreCheckedBeforeAnythingMoves)
{
    // The name has 244 bytes. The mask adds 11 characters but 12 bytes, because ä takes two in
    // UTF-8, which makes 256: one byte over the limit, while a count of characters would give 255
    // and let it pass.
    const std::string longName = std::string(240, 'b') + ".txt";
    ShowFolder("lang", {"a.txt", longName});
    Rename({"a.txt", longName}, "[$]-verlängert");

    // a.txt would have got a valid name, yet it stays too: one name that is too long stops the
    // whole batch.
    EXPECT_EQ(DiskNames("lang"), Sorted({"a.txt", longName})) << "nothing moved";
    ASSERT_EQ(m_messages.size(), 2u);
    const TaskDialogSetup& refusal = m_messages[1];
    EXPECT_EQ(refusal.title, QStringLiteral("Achtung"));
    EXPECT_EQ(refusal.heading, QStringLiteral("Achtung"));
    EXPECT_EQ(refusal.icon, TaskDialogIcon::Error);
    EXPECT_EQ(refusal.buttons, TaskButtonOk);
    const std::string refused = std::string(240, 'b') + "-verlängert.txt";
    EXPECT_EQ(refusal.text, Utf("Der Dateiname: " + refused + " ist zu lang (" + std::to_string(refused.size()) +
                                " Bytes).\r\rDer Ordner erlaubt höchstens 255 Bytes je Name. "
                                "Bitte ändern Sie die Vorgaben."));
    EXPECT_FALSE(UndoEnabled());
    EXPECT_FALSE(window->State().renameInProgress);

    // The part from the dot on counts as the extension, here 230 bytes, and is kept: the new name
    // "n2" plus this extension has 232 bytes and fits. The numbers follow the order of the list
    // and not of the clicks, so b gets 1 although it is selected second.
    const std::string longExtension = "Dr. " + std::string(228, 'x');
    ShowFolder("endung", {longExtension, "b"});
    m_messages.clear();
    Rename({longExtension, "b"}, "n[#]");
    EXPECT_EQ(m_messages.size(), 1u) << "the question only";
    EXPECT_EQ(DiskNames("endung"), Sorted({"n1", "n2. " + std::string(228, 'x')})) << "b comes first in the list";
    PressUndo();
    EXPECT_EQ(DiskNames("endung"), Sorted({longExtension, "b"}));
}

// The order in which the batch and the undo touch the tree, refill the list, clear the
// flag and report: the list is refilled once, still under the flag, and the report
// comes after the refill.
TEST_F(KorvelMainRenameTest, BatchAndUndoRunInTheirOrder)
{
    ShowFolder("folge", {"a.txt", "b.txt"}, {"unter"});
    auto* tree = Find<QTreeView>("XTree");
    // How often one filling of the list resets the model is measured here and not assumed. The log
    // below must then hold exactly this number of entries, which proves a single refill however
    // the filling works inside.
    int resetsPerFill = 0;
    const auto counter = QObject::connect(&window->ListModel(), &QAbstractItemModel::modelReset,
                                          [&] { ++resetsPerFill; });
    window->FillList("*", true);
    QObject::disconnect(counter);
    ASSERT_GT(resetsPerFill, 0);

    std::vector<std::string> log;
    QObject::connect(tree, &QTreeView::collapsed, [&] { log.push_back("collapsed"); });
    QObject::connect(tree, &QTreeView::expanded, [&] { log.push_back("expanded"); });
    QObject::connect(&window->ListModel(), &QAbstractItemModel::modelReset, [&] {
        log.push_back(window->State().renameInProgress ? "fill under the flag" : "fill");
    });
    m_whileShown = [&](const TaskDialogSetup& setup) {
        // A file gone while the question is open cannot be renamed; the batch reports it.
        if (setup.heading == QStringLiteral("Umbenennen"))
            ::unlink((Folder() + "folge/b.txt").c_str());
        // The idle-time rules set the actions' states. They are run here so that the log shows
        // what the rules decide at this moment and not what an earlier run left.
        window->ActionListUpdate();
        log.push_back(setup.heading.toStdString() + (window->State().renameInProgress ? " under the flag" : "") +
                      (Action("actUmbenennen")->isEnabled() ? ", rename on" : ", rename off") +
                      (UndoEnabled() ? ", undo on" : ", undo off") +
                      (PreviewLines().empty() ? ", preview empty" : ", preview shown"));
    };
    tree->expand(tree->currentIndex());
    Select({"a.txt", "b.txt"});
    SetText("editMaske", "[$]-neu");
    // Expanding the node and selecting the rows may have written entries of their own; the log is
    // to begin with the button.
    log.clear();

    PressRename();
    // The open node is closed and opened again around the renaming, before the refill. The report
    // about b.txt follows with the flag already cleared. Rename is off then because the refilled
    // list has no selection, and undo is on because a.txt did move.
    std::vector<std::string> expected = {"Umbenennen, rename on, undo off, preview shown", "collapsed", "expanded"};
    expected.insert(expected.end(), static_cast<std::size_t>(resetsPerFill), "fill under the flag");
    expected.push_back("Achtung, rename off, undo on, preview empty");
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex()));
    EXPECT_THAT(DiskNames("folge"), ElementsAre("a-neu.txt", "unter"));

    // A closed node must add neither "collapsed" nor "expanded" to the log. No message is expected
    // either: b.txt was never renamed, so the undo has nothing to say about it.
    tree->collapse(tree->currentIndex());
    log.clear();
    PressUndo();
    // The window answers while the undo renames, so the undo keeps the rename commands
    // off under the batch's flag until its refill is done.
    expected.assign(static_cast<std::size_t>(resetsPerFill), "fill under the flag");
    EXPECT_EQ(log, expected) << "a collapsed node stays collapsed";
    EXPECT_FALSE(tree->isExpanded(tree->currentIndex()));
    EXPECT_THAT(DiskNames("folge"), ElementsAre("a.txt", "unter"));
}

// Sub-folders that the batch or the undo renamed stand in the tree under the names they
// end up with, whether the folder's node was open or closed during the batch.
TEST_F(KorvelMainRenameTest, TreeShowsRenamedSubFoldersUnderTheirNewNames)
{
    ShowFolder("baum", {"a.txt"}, {"alt1", "alt2"});
    auto* tree = Find<QTreeView>("XTree");
    const QAbstractItemModel* model = tree->model();
    // The node is looked up anew on each call, since an index kept from before a batch may no
    // longer be valid once the tree has changed.
    const auto childNames = [&] {
        std::vector<std::string> names;
        const QModelIndex node = tree->currentIndex();
        for (int row = 0; row < model->rowCount(node); ++row)
            names.push_back(model->index(row, 0, node).data().toString().toStdString());
        return Sorted(names);
    };
    // The tree may follow the disk with a delay, so the names are waited for, up to five seconds,
    // while events go on being handled.
    const auto treeShows = [&](const std::vector<std::string>& names) {
        return QTest::qWaitFor([&] { return childNames() == names; }, 5000);
    };
    struct Step {
        const char* name;
        bool open;
        std::function<void()> run;
        std::vector<std::string> shown;
    };
    // The steps depend on each other: the second takes back what the first renamed. "open" is the
    // state of the node while the step runs, and the node must be found in that state afterwards.
    const Step steps[] = {
        {"batch with the node open", true, [&] { Rename({"alt1", "alt2"}, "neu_[$]"); }, {"neu_alt1", "neu_alt2"}},
        {"undo with the node closed", false, [&] { PressUndo(); }, {"alt1", "alt2"}},
    };
    tree->expand(tree->currentIndex());
    ASSERT_TRUE(treeShows({"alt1", "alt2"}));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        tree->setExpanded(tree->currentIndex(), step.open);
        step.run();
        EXPECT_THAT(DiskNames("baum"), ::testing::Contains(step.shown.front()));
        EXPECT_EQ(tree->isExpanded(tree->currentIndex()), step.open);
        // The children of a closed node are compared after it is opened, which is when a stale
        // name would show. For the step with the open node this changes nothing.
        tree->expand(tree->currentIndex());
        EXPECT_TRUE(treeShows(step.shown)) << ::testing::PrintToString(childNames());
        EXPECT_EQ(window->TreePath() + "/", Folder() + "baum/") << "the folder shown stays marked";
    }
}

// The question runs an event loop of its own; nothing that runs meanwhile (a timer, a
// queued call) refills or sorts the list, and the batch renames the rows the user had
// selected when asking.
TEST_F(KorvelMainRenameTest, BatchRenamesTheRowsSelectedBeforeTheQuestion)
{
    ShowFolder("frage", {"a.txt", "b.txt", "c.txt"});
    std::vector<std::string> listedDuringTheQuestion;
    m_whileShown = [&](const TaskDialogSetup& setup) {
        if (setup.heading != QStringLiteral("Umbenennen"))
            return;
        // 0.txt would sort before a.txt and move every row down by one. If the refill took effect,
        // row numbers remembered from before the question would point at other files.
        CreateFile("frage/0.txt");
        window->FillList("*", true);
        window->XFilesColumnClick(0);
        listedDuringTheQuestion = ListNames();
    };
    Rename({"a.txt", "c.txt"}, "n[#]");
    EXPECT_THAT(listedDuringTheQuestion, ElementsAre("a.txt", "b.txt", "c.txt"));
    EXPECT_THAT(DiskNames("frage"), ElementsAre("0.txt", "b.txt", "n1.txt", "n2.txt"));
    // Three bytes mark the former c.txt, the second row selected. The click on the column has not
    // turned the sort order round either, as the next line shows.
    EXPECT_EQ(SizeOf("frage/n2.txt"), 3);
    EXPECT_TRUE(window->State().sortAscending);
}

std::string FolderChangedText(const std::string& path)
{
    return "Der Ordner " + path +
           " ist nicht mehr der Ordner, dessen Dateien die Liste zeigt: Er wurde umbenannt, verschoben, entfernt "
           "oder durch einen anderen ersetzt.\r\rEs wurde keine Datei umbenannt.";
}

// The folder is taken with the rows. Moved away, or swapped for another folder with the
// same file names while the question is open, or before the undo: nothing is renamed,
// neither there nor in the other folder, and a message says that the folder changed.
TEST_F(KorvelMainRenameTest, FolderChangedBeforeTheBatchOrTheUndoRenamesNothing)
{
    const std::string shown = Folder() + "weg";
    // A failing ASSERT inside a lambda leaves only the lambda; the test itself goes on after the
    // call.
    const auto moveAway = [&] { ASSERT_EQ(::rename(shown.c_str(), (Folder() + "woanders").c_str()), 0); };
    // The files of the new folder have the same names but 7 bytes each, against 1 and 2 in the
    // folder that was moved away, so the two sets can be told apart.
    const auto swap = [&] {
        moveAway();
        CreateFolder("weg");
        CreateFile("weg/a.txt", 7);
        CreateFile("weg/b.txt", 7);
    };
    // The two lambdas have different types; wrapped in std::function both pairs have the same one,
    // which the braced list needs.
    for (const auto& [what, change] : {std::pair{"moved", std::function<void()>(moveAway)},
                                       std::pair{"swapped", std::function<void()>(swap)}}) {
        SCOPED_TRACE(what);
        ShowFolder("weg", {"a.txt", "b.txt"});
        m_messages.clear();
        m_whileShown = [&](const TaskDialogSetup& setup) {
            // The callback also runs for the refusal. A second move would fail, as the name
            // "woanders" is taken by then or "weg" is gone.
            if (setup.heading == QStringLiteral("Umbenennen"))
                change();
        };
        Rename({"a.txt", "b.txt"}, "n[#]");
        m_whileShown = {};
        EXPECT_THAT(DiskNames("woanders"), ElementsAre("a.txt", "b.txt"));
        ASSERT_EQ(m_messages.size(), 2u);
        EXPECT_EQ(m_messages[1].heading, QStringLiteral("Achtung"));
        EXPECT_EQ(m_messages[1].icon, TaskDialogIcon::Error);
        EXPECT_EQ(m_messages[1].text, Utf(FolderChangedText(shown + "/")));
        EXPECT_FALSE(UndoEnabled());
        EXPECT_FALSE(window->State().renameInProgress);
        if (std::string_view(what) == "swapped") {
            EXPECT_THAT(DiskNames("weg"), ElementsAre("a.txt", "b.txt"));
            EXPECT_EQ(SizeOf("weg/a.txt"), 7);
        }
        // The next round makes "weg" again and moves it to "woanders", which works only if neither
        // is left over with files in it.
        RemoveContents(Folder());
    }

    // Before the undo: the batch's files stay under their new names, the other folder's
    // files keep theirs, and the undo stays possible.
    ShowFolder("weg", {"a.txt", "b.txt"});
    Rename({"a.txt", "b.txt"}, "n[#]");
    swap();
    // This file has the name the batch gave to a.txt but stands in the wrong folder. An undo that
    // went by path alone would rename it to a name there.
    CreateFile("weg/n1.txt", 9);
    m_messages.clear();
    PressUndo();
    EXPECT_THAT(DiskNames("woanders"), ElementsAre("n1.txt", "n2.txt"));
    EXPECT_THAT(DiskNames("weg"), ElementsAre("a.txt", "b.txt", "n1.txt"));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, Utf(FolderChangedText(shown + "/")));
    // No file was touched, so the undo is kept, unlike an undo that ran and could not bring back
    // some of the files.
    EXPECT_TRUE(UndoEnabled());
}

// Without a journal a crash could strand the files under temporary names: a batch or an
// undo whose journal cannot be written renames nothing and says why; the undo stays.
TEST_F(KorvelMainRenameTest, NoJournalNoRename)
{
    ShowFolder("ohne", {"a.txt", "b.txt"});
    // This batch still finds a usable state folder and can write its journal. It has to come
    // before the variable is changed, or there would be no undo to try.
    Rename({"a.txt", "b.txt"}, "n[#]");
    ASSERT_THAT(DiskNames("ohne"), ElementsAre("n1.txt", "n2.txt"));
    // A plain file stands where the state folder should be, so making a folder below it fails with
    // ENOTDIR. Missing permissions would not do for this, since they do not stop root.
    CreateFile("kein-ordner");
    const ScopedEnvironmentVariable state("XDG_STATE_HOME", QByteArray::fromStdString(Folder() + "kein-ordner"));
    // Undo and batch share this text and differ only in the words before it. The system's reason
    // is fetched at run time because its wording depends on the language set.
    const std::string expected = "konnte nicht geschrieben werden:\r\r" + Folder() + "kein-ordner/Tindel/Korvel: " +
                                 Reason(ENOTDIR) +
                                 "\r\rOhne Protokoll könnten die Dateien bei einem Absturz ihre Namen verlieren. "
                                 "Es wurde keine Datei umbenannt.";

    m_messages.clear();
    PressUndo();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, Utf("Das Protokoll der Rücknahme " + expected));
    EXPECT_THAT(DiskNames("ohne"), ElementsAre("n1.txt", "n2.txt"));
    EXPECT_TRUE(UndoEnabled());

    m_messages.clear();
    Rename({"n1.txt", "n2.txt"}, "m[#]");
    // The batch asks its question before it tries to write the journal, so the refusal is the
    // second message. The undo above asks nothing and shows just one.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1].heading, QStringLiteral("Achtung"));
    EXPECT_EQ(m_messages[1].text, Utf("Das Protokoll der Umbenennung " + expected));
    EXPECT_THAT(DiskNames("ohne"), ElementsAre("n1.txt", "n2.txt"));
    EXPECT_FALSE(window->State().renameInProgress);
}

}  // namespace
}  // namespace korvel::test
