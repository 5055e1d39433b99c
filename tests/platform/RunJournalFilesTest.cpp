#include "platform/RunJournalFiles.h"
#include "platform/RunJournalFormat.h"
#include "engine/RenameBatch.h"

#include "common/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

// Names with every kind of byte a name may hold: newlines, colons, spaces, digits that
// look like lengths, bytes that are not UTF-8, and the longest a folder takes.
RunJournal OddJournal()
{
    RunJournal journal;
    journal.kind = RunKind::Undo;
    journal.folderPath = "/home/u/Fotos \xFF\n12:x/";
    journal.files.folder = {2049, 7, 040000, 4096, 1'700'000'000'123'456'789};
    const std::vector<std::string> names = {"a.jpg", "zeile\neins", "3:abc", " ", std::string(255, 'z'),
                                            "\x01\x7F\xC3\x28", "crc32 00000000\n"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        journal.files.oldNames.push_back(names[i]);
        journal.files.tempNames.push_back("y1q2x3v4z5u6j7w45356,5" + std::to_string(i));
        journal.files.newNames.push_back("neu " + names[i]);
        journal.files.identities.push_back({2049, 100 + i, 0100000, static_cast<std::int64_t>(i) * 1000, -5});
    }
    return journal;
}

void ExpectSame(const RunJournal& a, const RunJournal& b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.folderPath, b.folderPath);
    EXPECT_EQ(a.files.folder, b.files.folder);
    EXPECT_EQ(a.files.oldNames, b.files.oldNames);
    EXPECT_EQ(a.files.tempNames, b.files.tempNames);
    EXPECT_EQ(a.files.newNames, b.files.newNames);
    EXPECT_EQ(a.files.identities, b.files.identities);
}

TEST(RunJournalFormat, CarriesEveryByteOfEveryName)
{
    const RunJournal journal = OddJournal();
    const std::string bytes = EncodeRunJournal(journal);
    EXPECT_TRUE(bytes.starts_with("KORVEL-JOURNAL 2\nstate running 000000000000\nkind undo\n"
                                  "folder 2049 7 16384 4096 1700000000123456789 "));
    const DecodedRunJournal decoded = DecodeRunJournal(bytes);
    EXPECT_EQ(decoded.error, "");
    ExpectSame(decoded.journal, journal);

    const DecodedRunJournal empty = DecodeRunJournal(EncodeRunJournal(RunJournal{}));
    EXPECT_EQ(empty.error, "");
    EXPECT_EQ(empty.journal.files.Size(), 0u);
}

// Cut short at any byte, or with any byte changed, the journal is recognised as damaged.
TEST(RunJournalFormat, DamageAnywhereIsRecognised)
{
    const std::string bytes = EncodeRunJournal(OddJournal());
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_NE(DecodeRunJournal(bytes.substr(0, length)).error, "") << "cut at " << length;
    // The state line is left out of the checksum: it is written over in place when the
    // run ends, and a changed digit of its time is a harmless change.
    const std::size_t stateLine = StateLineOffset;
    const std::size_t stateEnd = stateLine + StateLine(RunState::Running, 0).size();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (at >= stateLine && at < stateEnd)
            continue;
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x04);
        EXPECT_NE(DecodeRunJournal(damaged).error, "") << "changed at " << at;
    }
    EXPECT_EQ(DecodeRunJournal("irgendein Text\n").error, "keine Protokolldatei");
}

// A run that ends turns its journal into a history record by writing its state line
// over, a few bytes at a fixed place: the checksum stays right, and the header tells the
// state, the kind and the first pair without the rest of the file.
TEST(RunJournalFormat, StateLineIsWrittenOverInPlace)
{
    const RunJournal journal = OddJournal();
    std::string bytes = EncodeRunJournal(journal);
    const std::string ended = StateLine(RunState::Ended, 1'700'000'123);
    ASSERT_EQ(ended, "state ended   001700000123\n");
    ASSERT_EQ(ended.size(), StateLine(RunState::Running, 0).size());
    bytes.replace(StateLineOffset, ended.size(), ended);
    const DecodedRunJournal decoded = DecodeRunJournal(bytes);
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.journal.state, RunState::Ended);
    EXPECT_EQ(decoded.journal.endedAt, 1'700'000'123);
    ExpectSame(decoded.journal, journal);

    const RunJournalHeader header = DecodeRunJournalHeader(bytes.substr(0, 400), false);
    EXPECT_EQ(header.error, "");
    EXPECT_EQ(header.state, RunState::Ended);
    EXPECT_EQ(header.kind, RunKind::Undo);
    EXPECT_EQ(header.folderPath, journal.folderPath);
    EXPECT_EQ(header.files, journal.files.Size());
    EXPECT_EQ(header.firstOld, "a.jpg");
    EXPECT_EQ(header.firstNew, "neu a.jpg");
    EXPECT_NE(DecodeRunJournalHeader(bytes.substr(0, 30), false).error, "");

    std::string undone = bytes;
    undone.replace(StateLineOffset, ended.size(), StateLine(RunState::Undone, 1'700'000'123));
    EXPECT_EQ(DecodeRunJournal(undone).journal.state, RunState::Undone);
    std::string nonsense = bytes;
    nonsense.replace(StateLineOffset + 6, 5, "weird");
    EXPECT_NE(DecodeRunJournal(nonsense).error, "");
}

// A journal left by the version before (no state line, the checksum over every byte)
// is still read as one of a run cut short.
TEST(RunJournalFormat, JournalOfTheFirstVersionIsStillRead)
{
    const std::string body = "KORVEL-JOURNAL 1\nkind batch\nfolder 1 2 16384 0 0 3:/f/\nfiles 1\n"
                             "1 5 32768 0 0 1:a 3:y1q 1:b\n";
    char trailer[32];
    std::snprintf(trailer, sizeof trailer, "crc32 %08lx\n",
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    const DecodedRunJournal decoded = DecodeRunJournal(body + trailer);
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.journal.state, RunState::Running);
    EXPECT_EQ(decoded.journal.folderPath, "/f/");
    EXPECT_EQ(decoded.journal.files.newNames, std::vector<std::string>{"b"});
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

class RunJournalFilesTest : public ::testing::Test {
protected:
    std::string Folder() const { return m_dir.path().toStdString() + "/state/Tindel/Korvel"; }
    QTemporaryDir m_dir;
};

TEST_F(RunJournalFilesTest, WrittenLockedAndRemoved)
{
    JournalFileLinux file(Folder());
    ASSERT_EQ(file.Write(OddJournal()), 0);
    const std::vector<std::string> names = NamesIn(Folder());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].ends_with(".journal"));
    EXPECT_EQ(file.Location(), Folder() + "/" + names[0]);
    struct stat status {};
    ASSERT_EQ(stat(Folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "made for the user alone";

    // Another instance cannot take it while the run goes on.
    const int other = open(file.Location().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(LeftoverJournalsLinux(Folder()).Claim().empty());

    EXPECT_EQ(file.Remove(), 0);
    EXPECT_TRUE(NamesIn(Folder()).empty());
    close(other);
}

// A journal left by a run that died is claimed whole; one cut short while it was written
// (its run never renamed anything) is removed on the way; a damaged one is set aside.
TEST_F(RunJournalFilesTest, LeftBehindJournalsAreClaimedRemovedOrSetAside)
{
    {
        JournalFileLinux died(Folder());
        ASSERT_EQ(died.Write(OddJournal()), 0);
    }
    {
        JournalFileLinux damaged(Folder());
        ASSERT_EQ(damaged.Write(OddJournal()), 0);
        ASSERT_EQ(truncate(damaged.Location().c_str(), 40), 0);
    }
    const int unfinished = open((Folder() + "/run-1-2-3-4.unfinished").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(unfinished, 0);
    close(unfinished);

    LeftoverJournalsLinux leftovers(Folder());
    std::vector<LeftoverJournal> claimed = leftovers.Claim();
    ASSERT_EQ(claimed.size(), 2u);
    std::sort(claimed.begin(), claimed.end(),
              [](const LeftoverJournal& a, const LeftoverJournal& b) { return a.damage < b.damage; });
    EXPECT_EQ(claimed[0].damage, "");
    ExpectSame(claimed[0].journal, OddJournal());
    EXPECT_EQ(claimed[1].damage, "unvollständig");
    EXPECT_EQ(NamesIn(Folder()).size(), 2u) << "the unfinished file is gone";

    EXPECT_TRUE(LeftoverJournalsLinux(Folder()).Claim().empty()) << "claimed ones are locked";
    const std::string aside = leftovers.SetAside(claimed[1]);
    EXPECT_EQ(aside, claimed[1].location + ".damaged");
    EXPECT_EQ(leftovers.Remove(claimed[0]), 0);
    EXPECT_EQ(NamesIn(Folder()), std::vector<std::string>{aside.substr(Folder().size() + 1)});
    EXPECT_TRUE(LeftoverJournalsLinux(Folder()).Claim().empty()) << "a set-aside journal is not asked about";
}

// Entries named like journals that are a symbolic link, a folder or a file that cannot
// be read are named with the reason, never followed, locked or removed.
TEST_F(RunJournalFilesTest, EntriesThatAreNoReadableJournalAreNamedAndLeftAlone)
{
    JournalFileLinux target(Folder());
    ASSERT_EQ(target.Write(OddJournal()), 0);
    ASSERT_EQ(symlink(target.Location().c_str(), (Folder() + "/run-link.journal").c_str()), 0);
    ASSERT_EQ(mkdir((Folder() + "/run-ordner.journal").c_str(), 0700), 0);
    const std::string locked = Folder() + "/run-gesperrt.journal";
    const int fd = open(locked.c_str(), O_WRONLY | O_CREAT, 0000);
    ASSERT_GE(fd, 0);
    close(fd);
    const bool root = geteuid() == 0;  // root reads a file of mode 0000 all the same

    LeftoverJournalsLinux leftovers(Folder());
    std::map<std::string, std::string> reasons;
    for (const LeftoverJournal& leftover : leftovers.Claim())
        reasons[leftover.location.substr(Folder().size() + 1)] = leftover.unreadable;
    EXPECT_EQ(reasons["run-link.journal"], "eine symbolische Verknüpfung, keine gewöhnliche Datei");
    EXPECT_EQ(reasons["run-ordner.journal"], "ein Ordner, keine gewöhnliche Datei");
    if (!root)
        EXPECT_NE(reasons["run-gesperrt.journal"], "");
    EXPECT_EQ(reasons.count(target.Location().substr(Folder().size() + 1)), 0u) << "locked by its run";
    EXPECT_EQ(NamesIn(Folder()).size(), 4u) << "nothing removed";
    struct stat status {};
    EXPECT_EQ(lstat((Folder() + "/run-link.journal").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// A journal reduced to fewer files is replaced whole, stays locked against other
// instances, and is what the next start reads.
TEST_F(RunJournalFilesTest, ReducedJournalReplacesTheOldOneWholeAndStaysLocked)
{
    {
        JournalFileLinux died(Folder());
        ASSERT_EQ(died.Write(OddJournal()), 0);
    }
    RunJournal fewer = OddJournal();
    fewer.files = JournalOfEntries(fewer.files, {1, 4});
    {
        LeftoverJournalsLinux leftovers(Folder());
        std::vector<LeftoverJournal> claimed = leftovers.Claim();
        ASSERT_EQ(claimed.size(), 1u);
        ASSERT_EQ(leftovers.Reduce(claimed[0], fewer), 0);
        EXPECT_EQ(NamesIn(Folder()).size(), 1u) << "no file beside it";
        EXPECT_TRUE(LeftoverJournalsLinux(Folder()).Claim().empty()) << "still claimed";
    }
    LeftoverJournalsLinux next(Folder());
    const std::vector<LeftoverJournal> again = next.Claim();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].damage, "");
    ExpectSame(again[0].journal, fewer);

    // The journal of a run under way, reduced the same way.
    JournalFileLinux running(Folder());
    ASSERT_EQ(running.Write(OddJournal()), 0);
    ASSERT_EQ(running.Reduce(fewer), 0);
    EXPECT_EQ(NamesIn(Folder()).size(), 2u);
    const int other = open(running.Location().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the new file is locked";
    close(other);
}

TEST_F(RunJournalFilesTest, JournalThatCannotBeWrittenSaysWhy)
{
    // A file where the folder should be.
    const std::string blocked = m_dir.path().toStdString() + "/blockiert";
    const int fd = open(blocked.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    JournalFileLinux file(blocked + "/Korvel");
    EXPECT_EQ(file.Write(OddJournal()), ENOTDIR);
    EXPECT_EQ(file.Location(), blocked + "/Korvel");
}

TEST(RunJournalFolder, StateHomeOrTheDefaultUnderHome)
{
    {
        const test::ScopedEnvironmentVariable state("XDG_STATE_HOME", "/var/zustand");
        EXPECT_EQ(RunJournalFolder(), "/var/zustand/Tindel/Korvel");
    }
    const test::ScopedEnvironmentVariable home("HOME", "/home/anna");
    for (const char* state : {"", "relativ/pfad"}) {
        const test::ScopedEnvironmentVariable unused("XDG_STATE_HOME", state);
        EXPECT_EQ(RunJournalFolder(), "/home/anna/.local/state/Tindel/Korvel") << state;
    }
}

}  // namespace
}  // namespace korvel
