#include "engine/RenameRun.h"

#include "engine/RenameBatch.h"

#include "FakeFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using test::FakeFolder;

// Five files renamed in a fake folder, each remembered by its identity.
struct RunFixture {
    FakeFolder folder;
    std::vector<int> ids;
    UndoJournal journal;

    RunFixture() : journal(test::AddBatch(folder, 5, ids)) {}

    std::vector<std::string> NamesNow() const
    {
        std::vector<std::string> names;
        for (const int id : ids)
            names.push_back(folder.NameOf(id));
        return names;
    }
};

// Any slice size gives the same run as one go: the folder synced once per step, the
// progress counting every rename up to the total.
TEST(RenameRun, SlicesOfAnySizeGiveTheSameRun)
{
    for (const std::size_t slice : {1u, 2u, 3u, 5u, 7u, 100u}) {
        SCOPED_TRACE(slice);
        RunFixture f;
        RenameRun run(f.journal, RunDirection::ToNewNames, f.folder);
        EXPECT_EQ(run.Total(), 10u);
        std::size_t before = 0;
        while (!run.Finished()) {
            run.Advance(slice);
            EXPECT_GT(run.Done(), before);
            EXPECT_LE(run.Done() - before, slice);
            before = run.Done();
        }
        EXPECT_EQ(run.Done(), run.Total());
        EXPECT_EQ(f.NamesNow(), f.journal.newNames);
        EXPECT_EQ(f.folder.Syncs(), 2);
        EXPECT_EQ(run.Arrived().size(), 5u);
        EXPECT_TRUE(run.Unmoved().empty());
    }
}

// A cancel at any point of either step gives every file its old name back, and the
// folder is synced once more.
TEST(RenameRun, CancelAtEveryPointGivesEveryOldNameBack)
{
    for (std::size_t renames = 0; renames < 10; ++renames) {
        SCOPED_TRACE(renames);
        RunFixture f;
        RenameRun run(f.journal, RunDirection::ToNewNames, f.folder);
        for (std::size_t i = 0; i < renames; ++i)
            run.Advance(1);
        const int syncsBefore = f.folder.Syncs();
        run.Cancel();
        EXPECT_TRUE(run.Cancelled());
        run.RunToEnd();
        EXPECT_EQ(f.NamesNow(), f.journal.oldNames);
        EXPECT_EQ(f.folder.Syncs(), syncsBefore + 1);
        EXPECT_EQ(run.Done(), run.Total());
        EXPECT_TRUE(run.Arrived().empty());
        EXPECT_TRUE(run.Unmoved().empty());
    }
}

TEST(RenameRun, CancelThatCannotGoBackReportsWhereTheFileIs)
{
    RunFixture f;
    RenameRun run(f.journal, RunDirection::ToNewNames, f.folder);
    run.Advance(7);  // all five under temporary names, two under new names
    f.folder.Add("alt1");   // someone took an old name meanwhile
    f.folder.RefuseCalls({3});  // and the way back of entry 2 is refused
    run.Cancel();
    run.RunToEnd();
    const std::vector<UnmovedFile> unmoved = run.Unmoved();
    ASSERT_EQ(unmoved.size(), 2u);
    EXPECT_EQ(unmoved[0].entry, 1u);
    EXPECT_EQ(unmoved[0].nameNow, "neu1");
    EXPECT_EQ(unmoved[0].wantedName, "alt1");
    EXPECT_EQ(unmoved[0].error, EEXIST);
    EXPECT_EQ(unmoved[1].entry, 2u);
    EXPECT_EQ(unmoved[1].nameNow, "y1q2x3v4z5u6j7w2");
    EXPECT_EQ(unmoved[1].error, EIO);
    EXPECT_EQ(run.Arrived(), std::vector<std::size_t>{1});
    EXPECT_EQ(f.NamesNow(), (std::vector<std::string>{"alt0", "neu1", "y1q2x3v4z5u6j7w2", "alt3", "alt4"}));
}

TEST(RenameRun, FailedSyncIsReported)
{
    RunFixture f;
    f.folder.SetSyncError(EIO);
    const BatchResult result = CarryOutBatch(f.journal, f.folder);
    EXPECT_EQ(result.syncError, EIO);
    EXPECT_EQ(f.NamesNow(), f.journal.newNames);
}

// The undo moves a file only while the entry under its new name is the file the batch
// renamed. Where inode numbers do not last (FAT), kind, size and time stand for them.
TEST(UndoBatch, FollowsFilesNotNames)
{
    for (const bool inodesLast : {true, false}) {
        SCOPED_TRACE(inodesLast ? "inode numbers last" : "inode numbers change");
        RunFixture f;
        const BatchResult batch = CarryOutBatch(f.journal, f.folder);
        ASSERT_TRUE(batch.unmoved.empty());
        ASSERT_EQ(f.folder.RenameNoReplace("neu1", "Urlaub"), 0);
        const int stranger = f.folder.Add("neu1");
        if (!inodesLast)
            f.folder.Remount(false);
        const UndoResult undo = UndoBatch(batch.journal, f.folder);
        ASSERT_EQ(undo.unmoved.size(), 1u);
        EXPECT_EQ(undo.unmoved[0].entry, 1u);
        EXPECT_EQ(undo.unmoved[0].error, OtherFileThere);
        EXPECT_EQ(undo.unmoved[0].nameNow, "neu1");
        EXPECT_EQ(f.folder.NameOf(stranger), "neu1");
        EXPECT_EQ(f.NamesNow(), (std::vector<std::string>{"alt0", "Urlaub", "alt2", "alt3", "alt4"}));
    }
}

}  // namespace
}  // namespace korvel
