/*
 * Tests the calls to the system against real files and processes: building file URLs, telling
 * folders from other entries, starting programs and reading properties. Files live in temporary
 * folders, and the process tests use waitpid to see whether a start leaves a child behind.
 */
#include "platform/Shell.h"

#include "common/ScopedEnvironmentVariable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::test {
namespace {

TEST(ShellTest, FileUrlKeepsEveryByteOfThePath)
{
    struct Case {
        std::string path;
        const char* url;
    };
    // The third path holds a lone E9 byte, which is not valid UTF-8; a detour through QString
    // would replace it. # and % must be encoded too, since they would otherwise start a fragment
    // or an escape.
    const Case cases[] = {
        {"/tmp/a b.txt", "file:///tmp/a%20b.txt"},
        {"/tmp/caf\xC3\xA9", "file:///tmp/caf%C3%A9"},
        {"/tmp/caf\xE9", "file:///tmp/caf%E9"},
        {"/tmp/#50%", "file:///tmp/%2350%25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUrl(c.path).toStdString(), c.url) << c.path;
}

TEST(ShellTest, FolderExistsOnlyForFolders)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    ASSERT_EQ(::mkdir((base + "folder").c_str(), 0755), 0);
    ASSERT_EQ(::close(::open((base + "file").c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    // Link targets are relative and resolve inside the temporary folder. A link counts as what it
    // points to, so the dangling one is no folder.
    ASSERT_EQ(::symlink("folder", (base + "link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (base + "dangling").c_str()), 0);
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case c : {Case{"folder", true}, Case{"folder/", true}, Case{"link", true}, Case{"file", false},
                         Case{"dangling", false}, Case{"missing", false}})
        EXPECT_EQ(FolderExists(base + c.name), c.exists) << c.name;
    EXPECT_FALSE(FolderExists(""));
}

TEST(ShellTest, ProgramThatCannotStartGivesTheCommandAndTheReason)
{
    QTemporaryDir bin;
    const std::string script = bin.path().toStdString() + "/nicht-ausfuehrbar";
    ASSERT_EQ(::close(::open(script.c_str(), O_CREAT | O_WRONLY, 0644)), 0);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int error;
    };
    const Case cases[] = {
        {"not on the path", {"xdg-open", "/tmp/"}, ENOENT},
        {"not executable", {"nicht-ausfuehrbar", "x"}, EACCES},
        {"a missing path", {"/nirgends/programm"}, ENOENT},
    };
    // PATH holds only the temporary folder from here on, so xdg-open is not found even where it is
    // installed. The script is found there but has no execute bit, which gives EACCES instead of
    // ENOENT.
    const ScopedEnvironmentVariable path("PATH", bin.path().toUtf8());
    for (const Case& c : cases) {
        const ShellResult result = StartDetached(c.arguments);
        EXPECT_EQ(result.errorCode, c.error) << c.name;
        EXPECT_EQ(result.command, c.arguments.size() == 2 ? c.arguments[0] + " " + c.arguments[1] : c.arguments[0])
            << c.name;
    }
    int status = 0;
    // -1 means there is no child at all; 0 would mean one is still running, and a positive number
    // that a finished one had been left waiting.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child left behind";
}

// The started program runs on as nobody's child here: it never becomes a zombie of the
// program, and its arguments arrive byte for byte.
TEST(ShellTest, StartedProgramIsDetachedAndGetsItsArgumentsUnchanged)
{
    QTemporaryDir dir;
    const std::string report = dir.path().toStdString() + "/report";
    // A byte outside UTF-8, quotes, a variable, a semicolon and a star: each would change if the
    // arguments were joined into one shell command.
    const std::string odd = "caf\xE9 \"$HOME\" ;*";
    // The second sh becomes $0, so odd is $1 and report is $2. The script writes to a .tmp name
    // and renames it, so once the report exists it is complete.
    const ShellResult result =
        StartDetached({"sh", "-c", "printf '%s\\n%s\\n' \"$$\" \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh",
                       odd, report});
    ASSERT_TRUE(result.ok()) << result.errorCode;
    QFile file(QString::fromStdString(report));
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.exists(); }, 10000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    const pid_t started = static_cast<pid_t>(lines[0].toLong());
    EXPECT_GT(started, 0);
    EXPECT_EQ(lines[1].toStdString(), odd);
    int status = 0;
    EXPECT_EQ(::waitpid(started, &status, WNOHANG), -1) << "the program is not our child";
    // errno has to be read before the next waitpid, which sets it again.
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "and nothing of the start stays behind";
}

TEST(ShellTest, ItemPropertiesReadTheEntry)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/f\xE9.txt";
    // 0640 passes a umask of 022 or 027 unchanged, but 077 would turn it into 0600 and fail the
    // comparison below.
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);
    const ItemProperties item = ReadItemProperties(file);
    EXPECT_TRUE(item.exists);
    EXPECT_FALSE(item.isFolder);
    EXPECT_EQ(item.size, 5);
    // Only the permission bits are expected, without the file type that st_mode also holds.
    EXPECT_EQ(item.permissions, 0640u);
    EXPECT_FALSE(item.owner.empty());
    EXPECT_TRUE(ReadItemProperties(dir.path().toStdString()).isFolder);
    EXPECT_FALSE(ReadItemProperties(file + "x").exists);
    ::unlink(file.c_str());
}

}  // namespace
}  // namespace korvel::test
