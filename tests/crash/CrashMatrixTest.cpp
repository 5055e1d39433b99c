// A real batch and a real undo in a child process, killed with SIGKILL after a chosen
// number of renames, then the recovery of the next start, answered both ways: every file
// must come out under its old name (or every one under its new name), none under a
// temporary name, no content lost or replaced, and the journal gone. Then what stands
// in the recovery's way (the folder gone, a name taken, no write permission) until it is
// mended, and SIGTERM sent to a batch, which turns it back before the process ends.
//
// This program starts no threads, so the child may run the real code after fork. The
// number of files is 1,000; KORVEL_CRASH_FILES=100000 runs the same matrix at that size.
#include "engine/Recovery.h"
#include "engine/RenameBatch.h"
#include "engine/RenameRun.h"
#include "platform/FolderAccessLinux.h"
#include "engine/RunControl.h"
#include "platform/HistoryFiles.h"
#include "platform/RunJournalFiles.h"
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>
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

    struct Recovered {
        int questions = 0;
        bool folderReached = true;
        RecoveryOutcome outcome;
    };

    // The recovery of the next start, answered with `answer` every time.
    Recovered Recover(RecoveryAnswer answer) const
    {
        Recovered recovered;
        LeftoverJournalsLinux journals(m_state);
        recovered.outcome = RecoverInterruptedRuns(
            journals, OpenFolderAccess,
            [&](const RecoveryPrompt& prompt) {
                ++recovered.questions;
                recovered.folderReached = prompt.folderReached;
                return answer;
            },
            [](int error) { return std::string(std::strerror(error)); });
        return recovered;
    }

    // Every file of the batch under its old name (or every one under its new name) with
    // its own content, beside the entries named in `others`; nothing else in the folder.
    void ExpectEveryFileHome(const std::string& folder, bool oldNames,
                             const std::map<std::string, std::string>& others = {}) const
    {
        std::map<std::string, std::string> expected = others;
        const std::vector<std::string> newNames = oldNames ? std::vector<std::string>() : m_newNames;
        for (std::size_t i = 0; i < m_oldNames.size(); ++i)
            expected[oldNames ? m_oldNames[i] : newNames[i]] = m_oldNames[i];
        const std::vector<std::string> names = NamesIn(folder);
        EXPECT_EQ(names.size(), expected.size()) << "no file lost, none doubled";
        std::size_t wrong = 0;
        for (const std::string& name : names) {
            const auto wanted = expected.find(name);
            if (wanted == expected.end() || ContentOf(folder + name) != wanted->second)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
    }

    std::vector<std::string> m_newNames;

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
                [&](const RecoveryPrompt&) {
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
            [&](const RecoveryPrompt&) {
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

// ---- What stands in the recovery's way, until it is mended ---------------------------

// Killed in step two, the folder moved away before the next start: whatever the answer,
// the journal stays; with the folder back, the start after asks again and brings every
// file home.
TEST_F(CrashMatrix, FolderAwayAtTheFirstStartIsAskedAboutAgainWhenItIsBack)
{
    const std::size_t count = FileCount();
    const std::string folder = MakeFolder("weg", count);
    m_newNames = NewNames(folder);
    ASSERT_TRUE(CrashAt(folder, {"", Killed::InBatch, 1.5}, static_cast<long>(count * 3 / 2)));
    const std::string path = folder.substr(0, folder.size() - 1);
    const std::string away = m_root + "/woanders";
    ASSERT_EQ(::rename(path.c_str(), away.c_str()), 0);
    for (const RecoveryAnswer answer : {RecoveryAnswer::OldNames, RecoveryAnswer::NewNames, RecoveryAnswer::Later}) {
        const Recovered first = Recover(answer);
        EXPECT_EQ(first.questions, 1);
        EXPECT_FALSE(first.folderReached);
        ASSERT_EQ(NamesIn(m_state).size(), 1u) << "kept for the next start";
    }
    ASSERT_EQ(::rename(away.c_str(), path.c_str()), 0);
    const Recovered second = Recover(RecoveryAnswer::OldNames);
    EXPECT_EQ(second.questions, 1);
    EXPECT_TRUE(second.folderReached);
    EXPECT_EQ(second.outcome.report, "");
    ExpectEveryFileHome(folder, true);
    EXPECT_TRUE(NamesIn(m_state).empty());
}

// Killed in step one; before the next start another file takes the old name of one
// that waits under its temporary name. That file stays where it is and in the journal,
// the other file is not replaced; once the name is free, the next start brings it home.
TEST_F(CrashMatrix, OldNameTakenKeepsThatFileInTheJournalUntilTheNameIsFree)
{
    const std::size_t count = FileCount();
    const std::string folder = MakeFolder("belegt", count);
    m_newNames = NewNames(folder);
    ASSERT_TRUE(CrashAt(folder, {"", Killed::InBatch, 0.5}, static_cast<long>(count / 2)));
    const std::string taken = folder + m_oldNames[0];
    const int fd = open(taken.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "fremd", 5), 5);
    close(fd);

    const Recovered first = Recover(RecoveryAnswer::OldNames);
    EXPECT_EQ(first.questions, 1);
    EXPECT_NE(first.outcome.report.find("(gewünschter Name: " + m_oldNames[0] + ")"), std::string::npos)
        << first.outcome.report;
    EXPECT_EQ(ContentOf(taken), "fremd") << "never replaced";
    ASSERT_EQ(NamesIn(m_state).size(), 1u) << "kept for the file still under its temporary name";

    ASSERT_EQ(::rename(taken.c_str(), (folder + "fremd.txt").c_str()), 0);
    const Recovered second = Recover(RecoveryAnswer::OldNames);
    EXPECT_EQ(second.questions, 1);
    EXPECT_EQ(second.outcome.report, "");
    ExpectEveryFileHome(folder, true, {{"fremd.txt", "fremd"}});
    EXPECT_TRUE(NamesIn(m_state).empty());
}

// Killed in step two; the next start runs without write permission on the folder: no
// file can move, and the journal keeps them all. With the permission given, the start
// after brings every file home. Run as root, the recoveries run as another user in a
// child of their own, since root may write anywhere.
TEST_F(CrashMatrix, FolderWithoutWritePermissionKeepsTheJournalUntilThePermissionIsGiven)
{
    const std::size_t count = FileCount();
    const std::string folder = MakeFolder("gesperrt", count);
    m_newNames = NewNames(folder);
    ASSERT_TRUE(CrashAt(folder, {"", Killed::InBatch, 1.5}, static_cast<long>(count * 3 / 2)));
    const bool root = geteuid() == 0;
    constexpr uid_t Nobody = 65534;
    // The questions asked, or -1 when the recovery could not run.
    const auto recover = [&]() -> int {
        if (!root)
            return Recover(RecoveryAnswer::OldNames).questions;
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
                _exit(100);
            _exit(Recover(RecoveryAnswer::OldNames).questions);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) < 100 ? WEXITSTATUS(status) : -1;
    };
    if (root) {
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
        ASSERT_EQ(chown(m_state.c_str(), Nobody, Nobody), 0);
        for (const std::string& journal : NamesIn(m_state))
            ASSERT_EQ(chown((m_state + "/" + journal).c_str(), Nobody, Nobody), 0);
    } else {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
    const std::vector<std::string> before = NamesIn(folder);
    EXPECT_EQ(recover(), 1);
    EXPECT_EQ(NamesIn(folder), before) << "nothing could move";
    ASSERT_EQ(NamesIn(m_state).size(), 1u) << "every file kept in the journal";

    if (root)
        ASSERT_EQ(chown(folder.c_str(), Nobody, Nobody), 0);
    else
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(recover(), 1);
    ExpectEveryFileHome(folder, true);
    EXPECT_TRUE(NamesIn(m_state).empty());
}

// ---- SIGTERM during a batch ---------------------------------------------------------------

// Passes every call on; after the rename numbered `signalAt` tells the parent, which
// sends the signal, and waits until the signal has been taken. `cancelAt` stands for
// the user's "Abbrechen" before the signal. After the signal each rename takes a few
// milliseconds, so that a second signal lands in the middle of the walk-back.
class PausedForSignal : public KilledAfter {
public:
    PausedForSignal(FolderAccess& inner, long cancelAt, long signalAt, int pipe, RunControl& control,
                    const std::atomic<bool>& signalTaken, bool slowAfterSignal)
        : KilledAfter(inner, -1, pipe),
          m_cancelAt(cancelAt),
          m_signalAt(signalAt),
          m_pipe(pipe),
          m_control(control),
          m_signalTaken(signalTaken),
          m_slow(slowAfterSignal)
    {
    }

    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        const int result = KilledAfter::RenameNoReplace(from, to);
        ++m_renames;
        if (m_renames == m_cancelAt)
            m_control.RequestCancel();
        if (m_renames == m_signalAt) {
            const char ready = 's';
            (void)!write(m_pipe, &ready, 1);
            for (int waited = 0; !m_signalTaken && waited < 10000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (m_slow && m_signalTaken)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return result;
    }

private:
    long m_cancelAt;
    long m_signalAt;
    int m_pipe;
    RunControl& m_control;
    const std::atomic<bool>& m_signalTaken;
    bool m_slow;
    long m_renames = 0;
};

struct SignalCase {
    const char* what;
    double signalAt;  // renames before the signal, as a share of one step
    double cancelAt;  // the user's cancel before it, or -1
    bool secondSignal;
};

class TerminationMatrix : public CrashMatrix {
protected:
    // The child: the batch on a worker thread as the window runs it, and the window's
    // part on the main thread: the signal read from the pipe turns the run back, the
    // journal is settled as at the end of any run, and the process ends.
    [[noreturn]] void RunChild(const std::string& folder, const SignalCase& c, int pipe) const
    {
        TerminationSignals signals;
        FolderAccessLinux access(folder);
        BatchCheck check = Check(folder);
        JournalFileLinux journal(m_state);
        if (!check.Passed() || journal.Write({RunKind::Batch, folder, check.journal}) != 0)
            _exit(3);
        const auto renames = [&](double share) {
            return share < 0 ? -1L : static_cast<long>(share * static_cast<double>(m_oldNames.size()));
        };
        RunControl control;
        std::atomic<bool> signalTaken{false};
        std::atomic<bool> finished{false};
        PausedForSignal paused(access, renames(c.cancelAt), renames(c.signalAt), pipe, control, signalTaken,
                               c.secondSignal);
        RenameRun run(check.journal, RunDirection::ToNewNames, paused);
        std::thread worker([&] {
            DriveRun(run, control);
            finished = true;
        });
        pollfd readable{signals.Handle(), POLLIN, 0};
        while (!finished) {
            if (poll(&readable, 1, 5) > 0 && signals.Take() != 0) {
                control.RequestCancel();
                signalTaken = true;
            }
        }
        worker.join();
        SettleJournal(journal, {RunKind::Batch, folder, check.journal}, run, 1'700'000'000);
        _exit(run.Cancelled() ? 0 : 9);
    }

    // Runs the child, signals it once (or twice) and returns its wait status.
    int Terminate(const std::string& folder, const SignalCase& c) const
    {
        int pipes[2];
        if (pipe(pipes) != 0)
            return -1;
        const pid_t child = fork();
        if (child == 0) {
            close(pipes[0]);
            RunChild(folder, c, pipes[1]);
        }
        close(pipes[1]);
        char ready = 0;
        if (read(pipes[0], &ready, 1) == 1) {
            kill(child, SIGTERM);
            if (c.secondSignal) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                kill(child, SIGTERM);
            }
        }
        close(pipes[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
};

// SIGTERM turns a batch back before the process ends: every file under its old name,
// the journal gone, and no question at the next start. A second signal ends the process
// at once and leaves the journal, which the next start sets right.
TEST_F(TerminationMatrix, SigtermTurnsTheBatchBackBeforeTheProcessEnds)
{
    const std::size_t count = FileCount();
    const SignalCase cases[] = {
        {"in step one", 0.5, -1, false},
        {"in step two", 1.5, -1, false},
        {"during the walk-back of a cancelled batch", 1.0, 0.8, false},
        {"twice, the second during the walk-back", 1.5, -1, true},
    };
    int run = 0;
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = MakeFolder("t" + std::to_string(run++), count);
        m_newNames = NewNames(folder);
        const int status = Terminate(folder, c);
        if (c.secondSignal) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended by the second signal";
            ASSERT_EQ(NamesIn(m_state).size(), 1u) << "the journal stays for the next start";
            const Recovered next = Recover(RecoveryAnswer::OldNames);
            EXPECT_EQ(next.questions, 1);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended after the walk-back";
            EXPECT_TRUE(NamesIn(m_state).empty()) << "nothing left for the next start";
            EXPECT_EQ(Recover(RecoveryAnswer::OldNames).questions, 0);
        }
        ExpectEveryFileHome(folder, true);
        EXPECT_TRUE(NamesIn(m_state).empty());
    }
}

// ---- The history after a process has ended ------------------------------------------------

// A batch in a child process that ends it as the window does (its journal becomes the
// record) and is then killed: the next process finds the record as the newest of the
// folder, every file still under its new name, and taking it back gives every file its
// old name.
TEST_F(CrashMatrix, BatchOfAKilledProcessCanBeTakenBackByTheNext)
{
    const std::size_t count = FileCount();
    const std::string folder = MakeFolder("verlauf", count);
    m_newNames = NewNames(folder);
    const pid_t child = fork();
    if (child == 0) {
        FolderAccessLinux access(folder);
        const BatchCheck check = Check(folder);
        JournalFileLinux journal(m_state);
        if (!check.Passed() || journal.Write({RunKind::Batch, folder, check.journal}) != 0)
            _exit(3);
        RenameRun run(check.journal, RunDirection::ToNewNames, access);
        run.RunToEnd();
        if (SettleJournal(journal, {RunKind::Batch, folder, check.journal}, run, 1'700'000'000) != 0)
            _exit(4);
        for (;;)
            pause();
    }
    // Killed once the record is there.
    for (int waited = 0; waited < 30000 && ReadHistory(m_state).empty(); ++waited)
        usleep(1000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ExpectEveryFileHome(folder, false);

    EXPECT_EQ(Recover(RecoveryAnswer::OldNames).questions, 0) << "a record is no run cut short";
    const std::vector<HistoryRecord> records = ReadHistory(m_state);
    const HistoryRecord* newest = NewestRecordOf(records, folder);
    ASSERT_NE(newest, nullptr);
    ASSERT_TRUE(MayBeTakenBack(*newest));
    HeldRecord held(newest->location);
    ASSERT_EQ(held.Error(), 0);
    const DecodedRunJournal record = held.Load();
    ASSERT_EQ(record.error, "");
    FolderAccessLinux access(folder);
    EXPECT_EQ(FilesStillUnderTheirNames(record.journal.files, access.IdentitiesOf(record.journal.files.newNames),
                                        IdentityRule::Exact),
              count);
    const UndoResult undo = UndoBatch(record.journal.files, access);
    EXPECT_TRUE(undo.unmoved.empty());
    ASSERT_EQ(held.MarkUndone(), 0);
    ExpectEveryFileHome(folder, true);
    EXPECT_FALSE(MayBeTakenBack(ReadHistory(m_state).front()));
}

}  // namespace
}  // namespace korvel
