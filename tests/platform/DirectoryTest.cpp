#include "platform/Directory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

struct Seen {
    bool isFolder = false;
    std::int64_t size = 0;
    std::int64_t modificationTime = 0;
};

class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path().toStdString();
    }

    // QTemporaryDir removes by QString and cannot reach names that are not UTF-8.
    void TearDown() override { ::nftw(m_path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
    {
        ::remove(path);
        return 0;
    }

    void MakeFile(const std::string& name, std::int64_t size, std::int64_t mtime = 1700000000)
    {
        const std::string path = m_path + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::ftruncate(fd, size), 0);
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }

    void MakeFolder(const std::string& name) { ASSERT_EQ(::mkdir((m_path + "/" + name).c_str(), 0755), 0); }

    void MakeLink(const std::string& target, const std::string& name)
    {
        ASSERT_EQ(::symlink(target.c_str(), (m_path + "/" + name).c_str()), 0);
    }

    std::map<std::string, Seen> List(const DirectoryOptions& options,
                                     const DirectoryNameFilter& filter = {},
                                     DirectoryResult* result = nullptr, std::string folder = {})
    {
        std::map<std::string, Seen> seen;
        const DirectoryResult outcome =
            ListDirectory(folder.empty() ? m_path : folder, options, filter, [&](const DirectoryEntry& e) {
                EXPECT_EQ(seen.count(std::string(e.name)), 0u) << "reported twice: " << e.name;
                seen[std::string(e.name)] = {e.isFolder, e.size, e.modificationTime};
            });
        if (result != nullptr)
            *result = outcome;
        return seen;
    }

    QTemporaryDir m_dir;
    std::string m_path;
};

TEST_F(DirectoryTest, ReportsFilesWithSizeAndTime)
{
    MakeFile("empty", 0, 1000);
    MakeFile("big", 5'000'000'000, 1709644029);
    DirectoryResult result;
    const auto seen = List({}, {}, &result);
    EXPECT_TRUE(result.ok());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.at("empty").size, 0);
    EXPECT_EQ(seen.at("empty").modificationTime, 1000);
    EXPECT_EQ(seen.at("big").size, 5'000'000'000);
    EXPECT_EQ(seen.at("big").modificationTime, 1709644029);
    EXPECT_FALSE(seen.at("big").isFolder);
}

TEST_F(DirectoryTest, HiddenEntriesAndFoldersFollowTheOptions)
{
    MakeFile("visible", 1);
    MakeFile(".hidden", 1);
    MakeFolder("sub");
    MakeFolder(".hiddensub");

    struct Case {
        const char* name;
        bool withHidden;
        bool withFolders;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"neither", false, false, {"visible"}},
        {"folders", false, true, {"sub", "visible"}},
        {"hidden", true, false, {".hidden", "visible"}},
        {"both", true, true, {".hidden", ".hiddensub", "sub", "visible"}},
    };
    for (const Case& c : cases) {
        DirectoryOptions options;
        options.withHidden = c.withHidden;
        options.withFolders = c.withFolders;
        std::vector<std::string> names;
        for (const auto& [name, seen] : List(options))
            names.push_back(name);
        EXPECT_EQ(names, c.expected) << c.name;
    }
}

TEST_F(DirectoryTest, FollowsLinksAndListsDanglingOnesAsFiles)
{
    MakeFolder("target");
    MakeFile("file", 3000);
    MakeLink("target", "to-folder");
    MakeLink("file", "to-file");
    MakeLink("nowhere", "dangling");
    MakeLink("loop", "loop");

    const auto all = List({});
    EXPECT_TRUE(all.at("to-folder").isFolder);
    EXPECT_FALSE(all.at("to-file").isFolder);
    EXPECT_EQ(all.at("to-file").size, 3000);
    EXPECT_FALSE(all.at("dangling").isFolder);
    EXPECT_FALSE(all.at("loop").isFolder);

    DirectoryOptions filesOnly;
    filesOnly.withFolders = false;
    const auto files = List(filesOnly);
    EXPECT_EQ(files.count("to-folder"), 0u) << "a link to a folder is a folder";
    EXPECT_EQ(files.count("target"), 0u);
    EXPECT_EQ(files.count("dangling"), 1u);
}

TEST_F(DirectoryTest, NameFilterDecidesAndNamesStayByteExact)
{
    const std::string latin1 = "caf\xE9.txt";  // not UTF-8
    MakeFile(latin1, 1);
    MakeFile("keep-me", 1);
    MakeFile("drop-me", 1);
    const auto seen = List({}, [](std::string_view name) { return name != "drop-me"; });
    EXPECT_EQ(seen.count("drop-me"), 0u);
    EXPECT_EQ(seen.count("keep-me"), 1u);
    EXPECT_EQ(seen.count(latin1), 1u);
}

TEST_F(DirectoryTest, FolderWithFinalSlashListsTheSame)
{
    MakeFile("a", 1);
    EXPECT_EQ(List({}, {}, nullptr, m_path + "/").size(), 1u);
}

TEST_F(DirectoryTest, MissingOrUnopenableFolderReportsTheError)
{
    MakeFile("plain", 1);
    struct Case {
        const char* name;
        std::string folder;
        int error;
    };
    const Case cases[] = {
        {"missing", m_path + "/nothing-here", ENOENT},
        {"a file", m_path + "/plain", ENOTDIR},
        {"empty path", "", ENOENT},
    };
    for (const Case& c : cases) {
        int reported = 0;
        const DirectoryResult result =
            ListDirectory(c.folder, {}, {}, [&](const DirectoryEntry&) { ++reported; });
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.errorCode, c.error) << c.name;
        EXPECT_STREQ(result.operation, "open") << c.name;
        EXPECT_EQ(reported, 0) << c.name;
    }
}

TEST_F(DirectoryTest, UnreadableFolderGivesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    MakeFolder("locked");
    MakeFile("locked-file", 1);
    ASSERT_EQ(::rename((m_path + "/locked-file").c_str(), (m_path + "/locked/f").c_str()), 0);
    ASSERT_EQ(::chmod((m_path + "/locked").c_str(), 0), 0);
    DirectoryResult result;
    const auto seen = List({}, {}, &result, m_path + "/locked");
    ::chmod((m_path + "/locked").c_str(), 0755);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(result.errorCode, EACCES);
}

}  // namespace
}  // namespace korvel
