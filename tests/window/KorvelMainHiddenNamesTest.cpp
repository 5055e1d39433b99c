/*
 * Runs rename batches through the window's own buttons and compares the list, the messages and the
 * folder on the disk. The responder here replaces the one of the base fixture and also copies the
 * list at each message, which shows whether a message came before or after the refill. DiskNames
 * reads the folder directly, because the list leaves out the very files these cases are about. One
 * window serves all cases, so each case empties the folder, fills it again and clears the records
 * before it renames.
 */
#include "KorvelMainFixture.h"

#include <QPushButton>
#include <dirent.h>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A batch that gives files names beginning with a dot hides them on Linux: after the
// refill the list is shorter, and a message says why and how to get them back.
class HiddenNamesTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        // Has to follow the base SetUp, which installs a responder of its own. The rename question
        // is answered Yes and any other message OK; m_answer plays no part here.
        TaskDialog::SetResponder([this](const TaskDialogSetup& setup) {
            m_messages.push_back(setup);
            m_listWhenShown.push_back(ListNames());
            return setup.heading == QStringLiteral("Umbenennen") ? TaskButtonYes : TaskButtonOk;
        });
    }

    std::vector<std::string> DiskNames() const
    {
        std::vector<std::string> names;
        DIR* dir = ::opendir(Folder().c_str());
        while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        if (dir)
            ::closedir(dir);
        // readdir promises no order, and the names before and after are compared as whole vectors.
        std::sort(names.begin(), names.end());
        return names;
    }

    void Press(const char* button)
    {
        window->ActionListUpdate();
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
    }

    // Runs parallel to m_messages, one list for each message, so both are cleared together.
    std::vector<std::vector<std::string>> m_listWhenShown;
};

TEST_F(HiddenNamesTest, BatchThatHidesFilesSaysHowManyAndHowToGetThemBack)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> selected;
        const char* mask;
        const char* search;
        const char* text;  // nullptr: no message
        std::vector<std::string> listed;
    };
    // In the first case foo.txt loses its foo and becomes .txt, which leaves bar.txt listed. In
    // the third the dot stands inside x.1.txt, so nothing is hidden and the question is the only
    // message.
    const Case cases[] = {
        {"search and replace leaves a dot in front", {"foo.txt", "bar.txt"}, {"foo.txt"}, "[$]", "foo",
         "1 Datei ist jetzt ausgeblendet, weil ihr Name mit einem Punkt beginnt.\r\r"
         "„Zurücknehmen“ gibt ihr den alten Namen zurück.",
         {"bar.txt"}},
        {"a mask that begins with a dot", {"a.txt", "b.txt", "c.txt"}, {"a.txt", "c.txt"}, ".[$]", "",
         "2 Dateien sind jetzt ausgeblendet, weil ihre Namen mit einem Punkt beginnen.\r\r"
         "„Zurücknehmen“ gibt ihnen die alten Namen zurück.",
         {"b.txt"}},
        {"no name begins with a dot", {"a.txt", "b.txt"}, {"a.txt", "b.txt"}, "x.[#]", "", nullptr,
         {"x.1.txt", "x.2.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveContents(Folder());
        for (const std::string& file : c.files)
            CreateFile(file);
        if (!window->isVisible())
            Open();
        // The files were changed behind the window's back, so the list is read again before RowOf
        // looks for them.
        window->FillListWithFilter();
        const std::vector<std::string> before = DiskNames();
        for (const std::string& name : c.selected)
            ClickRow(RowOf(name), Qt::ControlModifier);
        Mask()->setText(QString::fromUtf8(c.mask));
        Find<QLineEdit>("editSuche")->setText(QString::fromUtf8(c.search));
        m_messages.clear();
        m_listWhenShown.clear();
        Press("bbUmbenennen");

        EXPECT_THAT(ListNames(), ElementsAreArray(c.listed));
        ASSERT_EQ(m_messages.size(), c.text ? 2u : 1u) << "the question, then the message";
        if (c.text) {
            const TaskDialogSetup& message = m_messages.back();
            EXPECT_EQ(message.text, QString::fromUtf8(c.text));
            EXPECT_EQ(message.icon, TaskDialogIcon::Information);
            EXPECT_EQ(message.buttons, TaskButtonOk);
            EXPECT_THAT(m_listWhenShown.back(), ElementsAreArray(c.listed)) << "shown after the refill";
        }
        Press("bbZurueknehmen");
        EXPECT_EQ(DiskNames(), before) << "Zurücknehmen gives the old names back";
    }
}

}  // namespace
}  // namespace korvel::test
