/*
 * Checks which commands the main window enables in a given state. The first test puts each state
 * of a table into the window, runs ActionListUpdate() and compares every target, so a command that
 * is wrongly enabled fails just like one that is wrongly disabled. The second test checks that
 * buttons and menu entries change together with their commands. The third checks that the rules
 * also run without a direct call, once the event loop waits, even inside a modal dialog.
 */
#include "KorvelMainFixture.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <set>

namespace korvel::test {
namespace {

// Every target of the enable rules, by name.
const char* const RuleTargets[] = {
    "actUmbenennen",  "actAlleAuswaehlen", "editFilterMaskeButton", "sbFilterMaskeLoeschen",
    "sbNumEntf",      "sbOrgNameEntf",     "sbDateiDatumEntf",      "editMaskeButton",
    "editTeilErsetzenButton", "sbVerschiebePosLoeschen", "editSucheButton", "editErsetzeButton",
};

// The defaults stand for a folder with files, nothing selected and nothing typed. A case names
// only the fields that differ, and it must name them in the order declared here, as designated
// initializers require.
struct RuleState {
    bool withFiles = true;
    int selected = 0;
    const char* mask = "";
    const char* filter = "";
    const char* search = "";
    const char* replace = "";
    const char* rangeText = "";
    int rangeFrom = 0;
    int rangeTo = 0;
    int moveFrom = 0;
    int moveTo = 0;
    bool renameInProgress = false;
};

// Targets missing from "enabled" must be disabled. "previewEmptied" is true in the cases whose
// mask is empty while no batch runs.
struct RuleCase {
    const char* name;
    RuleState state;
    std::set<std::string> enabled;
    bool previewEmptied;
};

class EnableRulesTest : public KorvelMainTest {
protected:
    // An event loop that really waits, as the program's own loop does.
    static void RunEventLoopBriefly()
    {
        // exec() sleeps when no event is due, whereas processEvents() returns at once and so never
        // reaches the waiting state the rules depend on.
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    }

    bool IsEnabled(const std::string& name) const
    {
        // The targets are partly actions and partly widgets, so both kinds are tried under the
        // same name.
        if (auto* action = window->findChild<QAction*>(QString::fromStdString(name)))
            return action->isEnabled();
        if (auto* widget = window->findChild<QWidget*>(QString::fromStdString(name)))
            return widget->isEnabled();
        // A misspelt name must fail here. The returned false alone would look like a disabled
        // command.
        ADD_FAILURE() << "no target " << name;
        return false;
    }

    void Apply(const RuleState& state)
    {
        // The folder comes first because filling the list drops the selection; the rows are
        // clicked afterwards.
        ASSERT_TRUE(window->SetTreePath(Folder() + (state.withFiles ? "full" : "empty")));
        Mask()->setText(QString::fromUtf8(state.mask));
        List()->clearSelection();
        // Ctrl adds each row to the selection instead of replacing it: 2 selects rows 0 and 1. A
        // case cannot ask for more rows than the folder has files.
        for (int row = 0; row < state.selected; ++row)
            ClickRow(row, Qt::ControlModifier);
        ASSERT_EQ(window->SelectedCount(), state.selected);
        Filter()->setText(QString::fromUtf8(state.filter));
        Find<QLineEdit>("editSuche")->setText(QString::fromUtf8(state.search));
        Find<QLineEdit>("editErsetze")->setText(QString::fromUtf8(state.replace));
        Find<QLineEdit>("editTeilErsetzen")->setText(QString::fromUtf8(state.rangeText));
        Find<QSpinBox>("seErsetzeBisPos")->setValue(state.rangeTo);
        Find<QSpinBox>("seErsetzeVonPos")->setValue(state.rangeFrom);
        Find<QSpinBox>("seVerschiebeBisPos")->setValue(state.moveTo);
        Find<QSpinBox>("seVerschiebeVonPos")->setValue(state.moveFrom);
        // Set last, so that the clicks and texts above are still handled as they are outside a
        // batch.
        window->State().renameInProgress = state.renameInProgress;
    }

    // The preview shows the selected rows, and the mask goes back to the case's without a
    // refresh: only the rules can empty the preview now.
    void ShowPreviewUnderTheMask()
    {
        // The first change refreshes the preview with the mask "x". The blocker is created only
        // after that, so it silences just the way back. For an empty mask the preview therefore
        // still holds lines when the rules run.
        const QString mask = Mask()->text();
        Mask()->setText(QStringLiteral("x"));
        const QSignalBlocker quiet(Mask());
        Mask()->setText(mask);
    }
};

TEST_F(EnableRulesTest, RulesEnableExactlyTheCommandsThatCanAct)
{
    CreateFolder("full");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        CreateFile(std::string("full/") + name);
    CreateFolder("empty");
    Show();

    // Renaming needs a selection, a mask and no running batch; selecting all needs files and no
    // running batch. The buttons that remove a placeholder look for its exact text: "[$ ] #] [&"
    // contains neither "[$]" nor "[#]" nor "[&]", so these three stay off, while editMaskeButton
    // needs only a mask that is not empty. For the range, a text or one position other than 0 is
    // enough. For the move, the start alone decides, so an end of 5 without a start enables
    // nothing.
    const RuleCase cases[] = {
        {"nothing typed, nothing selected", {}, {"actAlleAuswaehlen"}, true},
        {"empty mask with a selection", {.selected = 2}, {"actAlleAuswaehlen"}, true},
        {"number placeholder, no selection", {.mask = "[#]"},
         {"actAlleAuswaehlen", "sbNumEntf", "editMaskeButton"}, false},
        {"half a number placeholder", {.selected = 1, .mask = "x[#"},
         {"actUmbenennen", "actAlleAuswaehlen", "editMaskeButton"}, false},
        {"every placeholder with a selection", {.selected = 1, .mask = "[$] [#] [&]"},
         {"actUmbenennen", "actAlleAuswaehlen", "sbNumEntf", "sbOrgNameEntf", "sbDateiDatumEntf",
          "editMaskeButton"}, false},
        {"placeholders compare case and order", {.selected = 1, .mask = "[$ ] #] [&"},
         {"actUmbenennen", "actAlleAuswaehlen", "editMaskeButton"}, false},
        {"empty folder", {.withFiles = false, .mask = "[#]"}, {"sbNumEntf", "editMaskeButton"}, false},
        {"filter typed", {.filter = "txt"},
         {"actAlleAuswaehlen", "editFilterMaskeButton", "sbFilterMaskeLoeschen"}, true},
        {"search and replace typed", {.search = "a", .replace = "b"},
         {"actAlleAuswaehlen", "editSucheButton", "editErsetzeButton"}, true},
        {"range text only", {.rangeText = "x"}, {"actAlleAuswaehlen", "editTeilErsetzenButton"}, true},
        {"empty range text but a start position", {.rangeFrom = 3, .rangeTo = 3},
         {"actAlleAuswaehlen", "editTeilErsetzenButton"}, true},
        {"empty range text but an end position", {.rangeTo = 4},
         {"actAlleAuswaehlen", "editTeilErsetzenButton"}, true},
        {"move end without a move start", {.moveTo = 5}, {"actAlleAuswaehlen"}, true},
        {"move start", {.moveFrom = 2, .moveTo = 5}, {"actAlleAuswaehlen", "sbVerschiebePosLoeschen"}, true},
        {"batch running with mask and selection", {.selected = 2, .mask = "[#]", .renameInProgress = true},
         {"sbNumEntf", "editMaskeButton"}, false},
        {"batch running with an empty mask keeps the preview", {.selected = 1, .renameInProgress = true}, {},
         false},
    };

    for (const RuleCase& c : cases) {
        Apply(c.state);
        ShowPreviewUnderTheMask();
        // Called directly, so the result does not depend on when the event loop next waits.
        window->ActionListUpdate();
        for (const char* target : RuleTargets)
            EXPECT_EQ(IsEnabled(target), c.enabled.count(target) > 0) << c.name << ": " << target;
        // Without a selection there is nothing to show in the first place.
        EXPECT_EQ(Preview()->IsEmpty(), c.previewEmptied || c.state.selected == 0) << c.name << ": preview";
        // Taken back here because the next Apply() changes the folder and clicks rows before it
        // sets the flag itself.
        window->State().renameInProgress = false;
    }
}

TEST_F(EnableRulesTest, ButtonsAndMenuEntriesFollowTheirCommands)
{
    CreateFolder("full");
    CreateFile("full/a.txt");
    CreateFolder("empty");
    Show();
    struct Follower {
        const char* command;
        const char* follower;
    };
    const Follower followers[] = {
        {"actUmbenennen", "bbUmbenennen"},
        {"actUmbenennen", "popMenuItemUmbenennen"},
        {"actAlleAuswaehlen", "sbtnAlleAuswaehlen"},
        {"actAlleAuswaehlen", "popMenuItemAlleAuswaehlen"},
        {"actAlleAuswaehlen", "popXFilesItemAlleAuswaehlen"},
        {"actZuruecknehmen", "bbZurueknehmen"},
        {"actZuruecknehmen", "popMenuItemZuruecknehmen"},
    };
    // Both states are needed: a follower that is permanently on would pass the first round and
    // fail the second.
    for (bool on : {true, false}) {
        Apply({.withFiles = on, .selected = on ? 1 : 0, .mask = on ? "[#]" : ""});
        // This command is not among the targets of the rules, so the test switches it by hand. The
        // checks below also show that ActionListUpdate() leaves it as it was.
        Action("actZuruecknehmen")->setEnabled(on);
        window->ActionListUpdate();
        for (const Follower& f : followers) {
            EXPECT_EQ(IsEnabled(f.command), on) << f.command;
            EXPECT_EQ(IsEnabled(f.follower), on) << f.follower;
        }
    }
}

TEST_F(EnableRulesTest, RulesRunWhenTheEventLoopWaitsAlsoInsideAModalDialog)
{
    CreateFolder("full");
    CreateFile("full/a.txt");
    Open("full");
    QAction* maskButton = Find<QAction>("editMaskeButton");
    window->ActionListUpdate();
    // If the button were already enabled, the check after typing would prove nothing.
    ASSERT_FALSE(maskButton->isEnabled());

    QTest::keyClicks(Mask(), QStringLiteral("x"));
    RunEventLoopBriefly();
    EXPECT_TRUE(maskButton->isEnabled()) << "no call of the rules at the place of the change";

    // Starts as true, so the test also fails if the dialog closes before the inner timer has read
    // the state.
    bool enabledInDialog = true;
    QDialog dialog(window.get());
    // The outer timer fires inside the dialog's own loop and empties the mask. The inner one reads
    // the button 50 ms later, which leaves that loop time to wait and the rules time to run, and
    // then ends the dialog.
    QTimer::singleShot(0, &dialog, [&] {
        Mask()->clear();
        QTimer::singleShot(50, &dialog, [&] {
            enabledInDialog = maskButton->isEnabled();
            dialog.reject();
        });
    });
    dialog.exec();
    EXPECT_FALSE(enabledInDialog);
}

}  // namespace
}  // namespace korvel::test
