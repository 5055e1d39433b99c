#include "platform/Shell.h"

#include "common/ScopedEnvironmentVariable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::test {
namespace {

TEST(ShellTest, FileUrlKeepsEveryByteOfThePath)
{
    struct Case {
        std::string path;
        const char* url;
    };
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

TEST(ShellTest, FileManagerThatCannotBeFoundGivesTheCommandAndTheCode)
{
    QTemporaryDir emptyBin;
    const ShellResult result = [&] {
        const ScopedEnvironmentVariable path("PATH", emptyBin.path().toUtf8());
        return OpenFolderInFileManager("/tmp/");
    }();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.errorCode, ENOENT);
    EXPECT_EQ(result.command, "xdg-open /tmp/");
}

TEST(ShellTest, ItemPropertiesReadTheEntry)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/f\xE9.txt";
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);
    const ItemProperties item = ReadItemProperties(file);
    EXPECT_TRUE(item.exists);
    EXPECT_FALSE(item.isFolder);
    EXPECT_EQ(item.size, 5);
    EXPECT_EQ(item.permissions, 0640u);
    EXPECT_FALSE(item.owner.empty());
    EXPECT_TRUE(ReadItemProperties(dir.path().toStdString()).isFolder);
    EXPECT_FALSE(ReadItemProperties(file + "x").exists);
    ::unlink(file.c_str());
}

}  // namespace
}  // namespace korvel::test
