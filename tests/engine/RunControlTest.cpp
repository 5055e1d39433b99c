#include "engine/RunControl.h"

#include "engine/RenameBatch.h"

#include "FakeFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using test::FakeFolder;

// A folder in which the user presses "Abbrechen" right after the rename numbered
// `cancelAfter` (from 1), as the window's worker sees it; and which notes the progress
// the run had published before each rename.
class CancellingFolder : public FakeFolder {
public:
    CancellingFolder(RunControl& control, int cancelAfter) : m_control(control), m_cancelAfter(cancelAfter) {}

    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        seen.push_back(m_control.Progress());
        const int result = FakeFolder::RenameNoReplace(from, to);
        if (++m_renames == m_cancelAfter)
            m_control.RequestCancel();
        return result;
    }

    std::vector<RunProgress> seen;

private:
    RunControl& m_control;
    int m_cancelAfter;
    int m_renames = 0;
};

struct Driven {
    RunControl control;
    CancellingFolder folder;
    std::vector<int> ids;
    UndoJournal journal;

    explicit Driven(int cancelAfter, int files = 4) : folder(control, cancelAfter)
    {
        journal = test::AddBatch(folder, files, ids);
    }

    std::vector<std::string> NamesNow() const
    {
        std::vector<std::string> names;
        for (const int id : ids)
            names.push_back(folder.NameOf(id));
        return names;
    }
};

using Stage = RunProgress::Stage;

// A cancel lands right after the rename during which it was asked for, in either step;
// every file that moved goes back, and the progress counts the way back by itself.
TEST(DriveRun, CancelLandsBetweenTwoRenamesAndWalksBack)
{
    struct Case {
        const char* name;
        int cancelAfter;
        std::size_t renames;       // renames in all, the way back included
        RunProgress last;          // what the run published last
    };
    const Case cases[] = {
        {"after the first rename", 1, 2, {Stage::GoingBack, 1, 1}},
        {"in the first step", 3, 6, {Stage::GoingBack, 3, 3}},
        {"at the end of the first step", 4, 8, {Stage::GoingBack, 4, 4}},
        {"in the second step", 6, 10, {Stage::GoingBack, 4, 4}},
        {"before the last rename", 7, 11, {Stage::GoingBack, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driven d(c.cancelAfter);
        RenameRun run(d.journal, RunDirection::ToNewNames, d.folder);
        DriveRun(run, d.control);
        EXPECT_TRUE(run.Cancelled());
        EXPECT_EQ(d.NamesNow(), d.journal.oldNames);
        EXPECT_EQ(d.folder.Names(), d.journal.oldNames) << "no temporary name is left";
        EXPECT_EQ(d.folder.RenameCalls(), static_cast<int>(c.renames));
        EXPECT_EQ(d.control.Progress(), c.last);
        // The rename after the cancel is the first one of the way back.
        ASSERT_GT(d.folder.seen.size(), static_cast<std::size_t>(c.cancelAfter));
        EXPECT_EQ(d.folder.seen[c.cancelAfter].stage, Stage::GoingBack);
        EXPECT_EQ(d.folder.seen[c.cancelAfter].done, 0u);
        const BatchResult result = BatchResultOf(d.journal, run);
        EXPECT_TRUE(result.cancelled);
        EXPECT_TRUE(result.unmoved.empty());
        EXPECT_EQ(result.journal.Size(), 0u) << "nothing to undo";
    }
}

// The progress counts files: half a file per rename while renaming.
TEST(DriveRun, ProgressCountsFilesUpToTheTotal)
{
    Driven d(0);
    RenameRun run(d.journal, RunDirection::ToNewNames, d.folder);
    DriveRun(run, d.control);
    ASSERT_EQ(d.folder.seen.size(), 8u);
    std::vector<std::size_t> done;
    for (const RunProgress& p : d.folder.seen) {
        EXPECT_EQ(p.stage, Stage::Renaming);
        EXPECT_EQ(p.total, 4u);
        done.push_back(p.done);
    }
    EXPECT_EQ(done, (std::vector<std::size_t>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(d.control.Progress(), (RunProgress{Stage::Renaming, 4, 4}));
    EXPECT_EQ(d.NamesNow(), d.journal.newNames);
}

// "Abbrechen" pressed after the last rename, or before the first: the run ends as it
// stands, and a cancel before anything moved renames nothing at all.
TEST(DriveRun, CancelAtTheEdges)
{
    {
        Driven d(8);
        RenameRun run(d.journal, RunDirection::ToNewNames, d.folder);
        DriveRun(run, d.control);
        EXPECT_FALSE(run.Cancelled());
        EXPECT_EQ(d.NamesNow(), d.journal.newNames);
        EXPECT_EQ(BatchResultOf(d.journal, run).journal.Size(), 4u);
    }
    {
        Driven d(0);
        d.control.RequestCancel();
        RenameRun run(d.journal, RunDirection::ToNewNames, d.folder);
        DriveRun(run, d.control);
        EXPECT_TRUE(run.Cancelled());
        EXPECT_EQ(d.folder.RenameCalls(), 0);
        EXPECT_EQ(d.folder.Syncs(), 1);
        EXPECT_EQ(d.NamesNow(), d.journal.oldNames);
    }
}

// A cancelled undo gives the files their new names back; what can still be undone is
// the files that are back under them. One whose way back fails is left out and named.
TEST(DriveRun, CancelledUndoKeepsWhatCanStillBeUndone)
{
    Driven d(0);
    const BatchResult batch = CarryOutBatch(d.journal, d.folder);
    ASSERT_EQ(batch.journal.Size(), 4u);
    // Two files went to their temporary names in the undo's first step; someone takes
    // the second one's new name before it can go back there.
    RenameRun run = UndoRun(batch.journal, d.folder);
    run.Advance(2);
    d.folder.Add("neu1");
    d.control.RequestCancel();
    DriveRun(run, d.control);
    const UndoResult result = UndoResultOf(batch.journal, run);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(d.NamesNow(), (std::vector<std::string>{"neu0", "y1q2x3v4z5u6j7w1", "neu2", "neu3"}));
    ASSERT_EQ(result.unmoved.size(), 1u);
    EXPECT_EQ(result.unmoved[0].nameNow, "y1q2x3v4z5u6j7w1");
    EXPECT_EQ(result.unmoved[0].wantedName, "neu1");
    EXPECT_EQ(result.unmoved[0].returnError, EEXIST);
    EXPECT_EQ(result.remaining.newNames, (std::vector<std::string>{"neu0", "neu2", "neu3"}));
    EXPECT_EQ(result.remaining.oldNames, (std::vector<std::string>{"alt0", "alt2", "alt3"}));
    EXPECT_EQ(result.remaining.identities.size(), 3u);
    EXPECT_EQ(result.remaining.folder, batch.journal.folder);

    // The rest can be undone later.
    const UndoResult later = UndoBatch(result.remaining, d.folder);
    EXPECT_TRUE(later.unmoved.empty());
    EXPECT_EQ(d.NamesNow(), (std::vector<std::string>{"alt0", "y1q2x3v4z5u6j7w1", "alt2", "alt3"}));
}

// Taking the result over moves the journal where every file arrived and copies the part
// that arrived otherwise.
TEST(BatchResultOf, TakesTheJournalOverOnlyWhenEveryFileArrived)
{
    {
        Driven d(0);
        const UndoJournal expected = d.journal;
        RenameRun run(d.journal, RunDirection::ToNewNames, d.folder);
        run.RunToEnd();
        const BatchResult result = BatchResultOf(std::move(d.journal), run);
        EXPECT_EQ(result.journal.newNames, expected.newNames);
        EXPECT_EQ(result.journal.identities, expected.identities);
        EXPECT_EQ(d.journal.Size(), 0u) << "taken over, not copied";
    }
    {
        Driven d(0);
        d.folder.RefuseCalls({6});  // the second file's second step
        RenameRun run(d.journal, RunDirection::ToNewNames, d.folder);
        run.RunToEnd();
        const BatchResult result = BatchResultOf(std::move(d.journal), run);
        EXPECT_EQ(result.journal.oldNames, (std::vector<std::string>{"alt0", "alt2", "alt3"}));
        ASSERT_EQ(result.unmoved.size(), 1u);
        EXPECT_EQ(result.unmoved[0].nameBefore, "alt1");
        EXPECT_EQ(d.journal.Size(), 4u);
    }
}

}  // namespace
}  // namespace korvel
