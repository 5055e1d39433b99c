// A real batch and a real undo in a child process, killed with SIGKILL after a chosen
// number of renames, then the recovery of the next start, answered both ways: every file
// must come out under its old name (or every one under its new name), none under a
// temporary name, no content lost or replaced, and the journal gone.
//
// This program starts no threads, so the child may run the real code after fork. The
// number of files is 1,000; KORVEL_CRASH_FILES=100000 runs the same matrix at that size.
#include "engine/Recovery.h"
#include "engine/RenameBatch.h"
#include "engine/RenameRun.h"
#include "platform/FolderAccessLinux.h"
#include "platform/RunJournalFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace korvel {
namespace {

std::size_t FileCount()
{
    const char* count = std::getenv("KORVEL_CRASH_FILES");
    return count != nullptr ? std::strtoul(count, nullptr, 10) : 1000;
}

// Passes every call on and, after the rename numbered `killAfter` (from 1), tells the
// parent and waits for the kill.
class KilledAfter : public FolderAccess {
public:
    KilledAfter(FolderAccess& inner, long killAfter, int pipe) : m_inner(inner), m_killAfter(killAfter), m_pipe(pipe) {}

    bool EntryExists(const std::string& name) override { return m_inner.EntryExists(name); }
    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        const int result = m_inner.RenameNoReplace(from, to);
        if (++m_renames == m_killAfter)
            AwaitKill(m_pipe);
        return result;
    }
    int IdentityOf(const std::string& name, FileIdentity& identity) override { return m_inner.IdentityOf(name, identity); }
    FileIdentity Identity() override { return m_inner.Identity(); }
    int Sync() override { return m_inner.Sync(); }
    std::size_t NameMax() override { return m_inner.NameMax(); }
    bool InodesLast() override { return m_inner.InodesLast(); }
    int RemoveSecondLink(const std::string& name) override { return m_inner.RemoveSecondLink(name); }

    [[noreturn]] static void AwaitKill(int pipe)
    {
        const char ready = 'k';
        (void)!write(pipe, &ready, 1);
        for (;;)
            pause();
    }

private:
    FolderAccess& m_inner;
    long m_killAfter;
    int m_pipe;
    long m_renames = 0;
};

int RemoveOne(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ContentOf(const std::string& path)
{
    std::string content(64, '\0');
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? read(fd, content.data(), content.size()) : -1;
    if (fd >= 0)
        close(fd);
    content.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return content;
}

enum class Killed { AfterJournal, InBatch, InUndo };

struct CrashCase {
    const char* what;
    Killed where;
    double at;  // renames before the kill, as a share of one step (1.0: the whole first step)
    // Killed after its last rename, before the journal was removed: the run had ended,
    // and the next start removes the journal without asking.
    bool ended = false;
    // "Abbrechen" after this many renames (as a share of one step); the kill comes on
    // the way back.
    double cancelAt = -1;
};

// A run cancelled after `cancelAfter` renames and carried on back to where it began.
void RunCancelled(RenameRun run, long cancelAfter)
{
    run.Advance(static_cast<std::size_t>(cancelAfter));
    run.Cancel();
    run.RunToEnd();
}

class CrashMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/var/tmp/korvel-crash-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_state = m_root + "/state";
    }

    void TearDown() override { nftw(m_root.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

    // Files with names no other file has, each holding its own old name, and a name with
    // a newline and bytes that are not UTF-8 among them.
    std::string MakeFolder(const std::string& name, std::size_t count)
    {
        const std::string folder = m_root + "/" + name + "/";
        EXPECT_EQ(mkdir(folder.c_str(), 0755), 0);
        m_oldNames.clear();
        for (std::size_t i = 0; i < count; ++i) {
            std::string file = "Bild " + std::to_string(i) + (i % 3 == 0 ? ".jpg" : ".JPG");
            if (i == 1)
                file = "zeile\nzwei\xFF.txt";
            const int fd = open((folder + file).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            EXPECT_GE(fd, 0) << std::strerror(errno);
            EXPECT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
            close(fd);
            m_oldNames.push_back(file);
        }
        return folder;
    }

    BatchCheck Check(const std::string& folder) const
    {
        std::vector<NameAndDate> rows;
        for (const std::string& name : m_oldNames)
            rows.push_back({name, "05.03.2024 07:08:09"});
        FolderAccessLinux access(folder);
        RenameSettings settings;
        settings.mask = "Urlaub [#] [$]";
        return CheckBatch(settings, rows, access, {}, DayClock{[] { return 45356.2959375; }, ","});
    }

    // The child: the batch (and its undo) as the window runs them, killed at the chosen
    // point. It never returns.
    [[noreturn]] void RunChild(const std::string& folder, const CrashCase& c, long killAfter, int pipe) const
    {
        FolderAccessLinux access(folder);
        const BatchCheck check = Check(folder);
        JournalFileLinux journal(m_state);
        if (!check.Passed() || journal.Write({RunKind::Batch, folder, check.journal}) != 0)
            _exit(3);
        if (c.where == Killed::AfterJournal)
            KilledAfter::AwaitKill(pipe);
        const long cancelAfter = static_cast<long>(c.cancelAt * static_cast<double>(m_oldNames.size()));
        if (c.where == Killed::InBatch) {
            KilledAfter killing(access, killAfter, pipe);
            if (c.cancelAt >= 0)
                RunCancelled(RenameRun(check.journal, RunDirection::ToNewNames, killing), cancelAfter);
            else
                CarryOutBatch(check.journal, killing);
            _exit(4);
        }
        const BatchResult batch = CarryOutBatch(check.journal, access);
        if (!batch.unmoved.empty() || batch.syncError != 0 || journal.Remove() != 0)
            _exit(5);
        JournalFileLinux undoJournal(m_state);
        if (undoJournal.Write({RunKind::Undo, folder, batch.journal}) != 0)
            _exit(6);
        KilledAfter killing(access, killAfter, pipe);
        if (c.cancelAt >= 0)
            RunCancelled(UndoRun(batch.journal, killing), cancelAfter);
        else
            UndoBatch(batch.journal, killing);
        _exit(7);
    }

    // Runs the child up to its kill; false when it ended some other way.
    bool CrashAt(const std::string& folder, const CrashCase& c, long killAfter) const
    {
        int pipes[2];
        if (pipe(pipes) != 0)
            return false;
        const pid_t child = fork();
        if (child == 0) {
            close(pipes[0]);
            RunChild(folder, c, killAfter, pipes[1]);
        }
        close(pipes[1]);
        char ready = 0;
        const bool reached = read(pipes[0], &ready, 1) == 1;
        close(pipes[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    std::vector<std::string> NewNames(const std::string& folder) const { return Check(folder).journal.newNames; }

    std::string m_root;
    std::string m_state;
    std::vector<std::string> m_oldNames;
};

TEST_F(CrashMatrix, EveryFileEndsUnderItsOldOrItsNewNameWhateverTheAnswer)
{
    const std::size_t count = FileCount();
    const CrashCase cases[] = {
        {"right after the journal is written", Killed::AfterJournal, 0},
        {"early in step one", Killed::InBatch, 0.001},
        {"in step one", Killed::InBatch, 0.5},
        {"between the steps", Killed::InBatch, 1.0},
        {"in step two", Killed::InBatch, 1.5},
        {"at the last rename of step two", Killed::InBatch, 2.0, true},
        {"in the undo's step one", Killed::InUndo, 0.3},
        {"in the undo's step two", Killed::InUndo, 1.7},
        {"on the way back of a batch cancelled in step one", Killed::InBatch, 0.75, false, 0.5},
        {"on the way back of a batch cancelled in step two", Killed::InBatch, 2.0, false, 1.5},
        {"at the last rename of the way back", Killed::InBatch, 1.0, false, 0.5},
        {"on the way back of a cancelled undo", Killed::InUndo, 1.8, false, 1.3},
    };
    int run = 0;
    for (const CrashCase& c : cases) {
        for (const RecoveryAnswer answer : {RecoveryAnswer::OldNames, RecoveryAnswer::NewNames}) {
            const bool toOld = answer == RecoveryAnswer::OldNames && !c.ended;
            SCOPED_TRACE(std::string(c.what) + (toOld ? ", old names back" : ", new names"));
            const std::string folder = MakeFolder("f" + std::to_string(run++), count);
            const std::vector<std::string> newNames = NewNames(folder);
            const long killAfter = std::max(1L, static_cast<long>(c.at * static_cast<double>(count)));
            ASSERT_TRUE(CrashAt(folder, c, killAfter));
            ASSERT_EQ(NamesIn(m_state).size(), 1u) << "the run's journal is left behind";

            LeftoverJournalsLinux journals(m_state);
            int questions = 0;
            const RecoveryOutcome outcome = RecoverInterruptedRuns(
                journals, OpenFolderAccess,
                [&](const std::string&) {
                    ++questions;
                    return answer;
                },
                [](int error) { return std::string(std::strerror(error)); });
            EXPECT_EQ(questions, c.ended ? 0 : 1);
            EXPECT_EQ(outcome.report, "");

            // Every file under the chosen name, with its own content.
            std::map<std::string, std::string> expected;
            for (std::size_t i = 0; i < count; ++i)
                expected[toOld ? m_oldNames[i] : newNames[i]] = m_oldNames[i];
            const std::vector<std::string> names = NamesIn(folder);
            ASSERT_EQ(names.size(), count) << "no file lost, none doubled";
            std::size_t wrong = 0;
            for (const std::string& name : names) {
                const auto wanted = expected.find(name);
                if (wanted == expected.end() || ContentOf(folder + name) != wanted->second)
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0u);
            EXPECT_TRUE(NamesIn(m_state).empty()) << "the journal is gone";
        }
    }
}

// "Later" touches nothing and keeps the journal; the next start asks again. A second
// instance started while a run goes on never touches that run's journal.
TEST_F(CrashMatrix, LaterKeepsTheJournalAndALockedJournalIsLeftAlone)
{
    const std::string folder = MakeFolder("spaeter", 50);
    ASSERT_TRUE(CrashAt(folder, {"", Killed::InBatch, 0.5}, 25));
    const std::vector<std::string> before = NamesIn(folder);
    const auto recover = [&](RecoveryAnswer answer) {
        LeftoverJournalsLinux journals(m_state);
        int questions = 0;
        RecoverInterruptedRuns(
            journals, OpenFolderAccess,
            [&](const std::string&) {
                ++questions;
                return answer;
            },
            {});
        return questions;
    };
    EXPECT_EQ(recover(RecoveryAnswer::Later), 1);
    EXPECT_EQ(NamesIn(folder), before);
    ASSERT_EQ(NamesIn(m_state).size(), 1u);

    {
        // The journal of a run still going on is locked: the recovery does not see it.
        LeftoverJournalsLinux runStillGoing(m_state);
        ASSERT_EQ(runStillGoing.Claim().size(), 1u);
        EXPECT_EQ(recover(RecoveryAnswer::OldNames), 0);
        EXPECT_EQ(NamesIn(folder), before);
    }
    EXPECT_EQ(recover(RecoveryAnswer::OldNames), 1);
    EXPECT_EQ(NamesIn(folder), [&] {
        std::vector<std::string> names = m_oldNames;
        std::sort(names.begin(), names.end());
        return names;
    }());
    EXPECT_TRUE(NamesIn(m_state).empty());
}

}  // namespace
}  // namespace korvel
