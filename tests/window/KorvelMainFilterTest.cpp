/*
 * Checks the filter of the file list: which names a pattern lets through, when a typed pattern
 * takes effect, what the clear button resets and how folders are switched off and on. SetUp()
 * fills a folder with names that tell the pattern rules apart and opens it. Typing alone leaves
 * the list as it is; Enter, the filter's action or the folder switch applies the text, and
 * emptying the field lists everything at once.
 */
#include "KorvelMainFixture.h"

#include "window/ActionBinding.h"

#include <QMenu>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

class FilterTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        // Seven files and two folders. They differ in letter case, in the number of letters
        // between "a" and "c", in a semicolon inside a name and in "TXT" standing before another
        // extension. One folder is named like a text file, so it can match as well.
        for (const char* name : {"a.txt", "B.txt", "abc", "abbc", "xa;by", "notes.TXT.bak", "photo.jpg"})
            CreateFile(name);
        CreateFolder("docs.txt");
        CreateFolder("pics");
        Open();
    }

    void ApplyByEnter(const QString& filter)
    {
        // Without this the new keys would be added to the last pattern. The list is filtered by
        // the new text only at Return.
        Filter()->clear();
        QTest::keyClicks(Filter(), filter);
        QTest::keyClick(Filter(), Qt::Key_Return);
    }
};

TEST_F(FilterTest, PatternRulesDecideWhatIsListed)
{
    struct Case {
        const char* filter;
        std::vector<std::string> listed;
    };
    // Text without a wildcard is found anywhere and in any letter case, so "txt" also finds
    // "notes.TXT.bak". With a wildcard the pattern must fit the whole name, so "*.TXT" leaves that
    // file out. "?" stands for one character, which rules out "abbc". The semicolon is an ordinary
    // character and does not separate patterns. "*.*" also lists names without a dot, such as
    // "pics".
    const Case cases[] = {
        {"txt", {"docs.txt", "a.txt", "B.txt", "notes.TXT.bak"}},
        {"*.TXT", {"docs.txt", "a.txt", "B.txt"}},
        {"a?c", {"abc"}},
        {"a;b", {"xa;by"}},
        {"*.*", {"docs.txt", "pics", "a.txt", "abbc", "abc", "B.txt", "notes.TXT.bak", "photo.jpg", "xa;by"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        ApplyByEnter(QString::fromUtf8(c.filter));
        EXPECT_THAT(ListNames(), UnorderedElementsAreArray(c.listed)) << c.filter;
        // Folders are counted too, so "txt" gives "4 Elemente". Only 1 takes the singular; an
        // empty list reads "0 Elemente".
        const QString count = c.listed.size() == 1 ? QStringLiteral("1 Element")
                                                   : QStringLiteral("%1 Elemente").arg(c.listed.size());
        EXPECT_EQ(Text("lblStatusElemente"), count) << c.filter;
    }
}

TEST_F(FilterTest, TypingDoesNotFilterUntilEnterOrTheButton)
{
    const std::size_t all = ListNames().size();
    QTest::keyClicks(Filter(), QStringLiteral("jpg"));
    EXPECT_EQ(ListNames().size(), all);
    QTest::keyClick(Filter(), Qt::Key_Return);
    EXPECT_THAT(ListNames(), ElementsAre("photo.jpg"));
    EXPECT_EQ(Filter()->text(), QStringLiteral("jpg")) << "Enter is swallowed";

    Filter()->setText(QStringLiteral("abc"));
    EXPECT_THAT(ListNames(), ElementsAre("photo.jpg"));
    // trigger() does nothing on a disabled action, so the rules must first have seen the typed
    // text.
    window->ActionListUpdate();
    Find<QAction>("editFilterMaskeButton")->trigger();
    EXPECT_THAT(ListNames(), ElementsAre("abc"));
}

TEST_F(FilterTest, EmptyingTheFieldListsEverythingAtOnce)
{
    const std::size_t all = ListNames().size();
    // Two letters, so that the first Backspace leaves text in the field and only the second one
    // empties it.
    ApplyByEnter(QStringLiteral("jp"));
    ASSERT_EQ(ListNames().size(), 1u);
    QTest::keyClick(Filter(), Qt::Key_Backspace);
    EXPECT_EQ(ListNames().size(), 1u) << "some text is left";
    QTest::keyClick(Filter(), Qt::Key_Backspace);
    EXPECT_EQ(ListNames().size(), all);
}

TEST_F(FilterTest, ApplyingRefreshesThePreview)
{
    Mask()->setText(QStringLiteral("[$]"));
    ClickRow(RowOf("abc"));
    ASSERT_THAT(PreviewLines(), ElementsAre("abc"));
    // The new list holds only "photo.jpg". The selected "abc" is gone from it, and so its preview
    // line must go too.
    ApplyByEnter(QStringLiteral("jpg"));
    EXPECT_TRUE(PreviewLines().empty()) << "refreshed with no selection left";
}

TEST_F(FilterTest, ClearButtonEmptiesListsAllFocusesAndResetsTheMove)
{
    const std::size_t all = ListNames().size();
    // All three values differ from the 1, 0 and 0 expected after the click, so a reset that did
    // not happen is noticed.
    Find<QSpinBox>("seVerschiebeNachPos")->setValue(2);
    Find<QSpinBox>("seVerschiebeBisPos")->setValue(4);
    Find<QSpinBox>("seVerschiebeVonPos")->setValue(3);
    ApplyByEnter(QStringLiteral("jpg"));
    // The focus is moved away first; otherwise it could still be in the field from typing, and the
    // check after the click would prove nothing.
    List()->setFocus();
    window->ActionListUpdate();
    QToolButton* clear = Find<QToolButton>("sbFilterMaskeLoeschen");
    ASSERT_TRUE(clear->isEnabled());
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Filter löschen"));

    QTest::mouseClick(clear, Qt::LeftButton);

    EXPECT_TRUE(Filter()->text().isEmpty());
    EXPECT_EQ(ListNames().size(), all);
    EXPECT_TRUE(Filter()->hasFocus());
    EXPECT_EQ(Find<QSpinBox>("seVerschiebeVonPos")->value(), 0);
    EXPECT_EQ(Find<QSpinBox>("seVerschiebeBisPos")->value(), 0);
    EXPECT_EQ(Find<QSpinBox>("seVerschiebeNachPos")->value(), 1);
}

TEST_F(FilterTest, ClearButtonRunsItsOwnHandlerBeforeTheCommand)
{
    ApplyByEnter(QStringLiteral("jpg"));
    window->ActionListUpdate();
    // The starting text tells a command that never ran from one that ran and found the field
    // empty.
    QString filterWhenCommandRan = QStringLiteral("not run");
    // The lambda notes the field's text at the moment the command fires. Had the command run
    // before the button's own handler, it would still read "jpg".
    QObject::connect(Action("actFilterLoeschen"), &QAction::triggered, window.get(),
            [&] { filterWhenCommandRan = Filter()->text(); });
    QTest::mouseClick(Find<QToolButton>("sbFilterMaskeLoeschen"), Qt::LeftButton);
    EXPECT_EQ(filterWhenCommandRan, QString());
}

TEST_F(FilterTest, FoldersMustMatchThePatternToo)
{
    ApplyByEnter(QStringLiteral("*.txt"));
    // "pics" is left out although it is a folder. The fixed order also shows folders before files
    // and names sorted without regard to case.
    EXPECT_THAT(ListNames(), ElementsAre("docs.txt", "a.txt", "B.txt"));
}

TEST_F(FilterTest, ToggleHidesAndShowsFoldersAndAppliesATypedFilter)
{
    Mask()->setText(QStringLiteral("[$]"));
    ClickRow(RowOf("abc"));
    ASSERT_THAT(PreviewLines(), ElementsAre("abc"));
    QTest::keyClicks(Filter(), QStringLiteral("txt"));  // typed, not applied

    // The switch refills the list with the text now in the field, so "txt" takes effect without
    // Enter, and "docs.txt" disappears with the folders.
    QTest::keyClick(List(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(window->State().showFolders);
    EXPECT_THAT(ListNames(), ElementsAre("a.txt", "B.txt", "notes.TXT.bak"));
    QCoreApplication::processEvents();
    EXPECT_THAT(PreviewLines(), IsEmpty()) << "the refill drops the selection, and its preview with it";

    // Only "docs.txt" comes back, as "pics" does not match the filter that is still in force.
    Action("actOrdnerEinAus")->trigger();
    EXPECT_TRUE(window->State().showFolders);
    EXPECT_THAT(ListNames(), ElementsAre("docs.txt", "a.txt", "B.txt", "notes.TXT.bak"));
}

TEST_F(FilterTest, ToggleLookFollowsTheFlagEverywhere)
{
    QAction* toggle = Action("actOrdnerEinAus");
    QToolButton* statusButton = Find<QToolButton>("sbtnStatusOrdnerEinAus");
    struct Look {
        bool shown;
        const char* caption;
        int image;
    };
    // Folders are shown at the start, so the first trigger hides them. The caption names what the
    // next click will do: while folders are hidden it offers to show them.
    for (const Look look : {Look{false, "Ordner anzeigen", 13}, Look{true, "Ordner ausblenden", 12}}) {
        toggle->trigger();
        const QString caption = QString::fromUtf8(look.caption);
        EXPECT_EQ(window->State().showFolders, look.shown);
        EXPECT_EQ(toggle->text(), caption);
        EXPECT_EQ(toggle->toolTip(), caption);
        EXPECT_EQ(toggle->property("imageIndex").toInt(), look.image);
        // Copies of a QIcon share their cache key, so equal keys mean the very picture from the
        // list and not just a similar one.
        EXPECT_EQ(toggle->icon().cacheKey(), window->ImageListBtn()[look.image].cacheKey());
        EXPECT_EQ(statusButton->toolTip(), caption);
        EXPECT_TRUE(statusButton->text().isEmpty()) << "picture only";
        EXPECT_EQ(statusButton->icon().cacheKey(), window->ImageListBtn()[look.image].cacheKey());
        EXPECT_EQ(MenuEntryCaption(Find<QAction>("popMenuItemOrdnerEinAus")), caption);
        EXPECT_EQ(MenuEntryCaption(Find<QAction>("popXFilesItemOrdnerEinAus")), caption);
        EXPECT_EQ(Find<QAction>("popXFilesItemOrdnerEinAus")->icon().cacheKey(),
                  window->ImageListBtn()[look.image].cacheKey());
    }
}

}  // namespace
}  // namespace korvel::test
