/*
 * Runs the directory readers against real files, links and folders made in a temporary folder
 * owned by the fixture. Entries arrive through a callback and are gathered in a map by name, which
 * makes the outcome independent of the order in which the filesystem returns them. Failures are
 * judged by the returned result, which carries an errno value and the name of the failed
 * operation. The later tests cover the reader that collects only sub-folder names and can be
 * stopped through a callback.
 */
#include "platform/Directory.h"

#include "common/ByteNameFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>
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
    // A fatal failure here keeps the test body from running in a folder that could not be set up.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    // Lists through the callback and returns the entries sorted by name. An empty folder argument
    // stands for the fixture's own folder, so an empty path cannot be tested through this helper;
    // the test for missing folders calls ListDirectory itself for that reason.
    std::map<std::string, Seen> List(const DirectoryOptions& options,
                                     const DirectoryNameFilter& filter = {},
                                     DirectoryResult* result = nullptr, std::string folder = {})
    {
        std::map<std::string, Seen> seen;
        const DirectoryResult outcome =
            ListDirectory(folder.empty() ? m_path : folder, options, filter, [&](const DirectoryEntry& e) {
                // Has to come before the assignment, since operator[] would overwrite an earlier
                // entry and hide a double report.
                EXPECT_EQ(seen.count(std::string(e.name)), 0u) << "reported twice: " << e.name;
                seen[std::string(e.name)] = {e.isFolder, e.size, e.modificationTime};
            });
        if (result != nullptr)
            *result = outcome;
        return seen;
    }

    // Must stay declared before m_path, which refers into it: members are initialised in order of
    // declaration.
    const test::ByteNameFolder m_folder;
    const std::string& m_path = m_folder.Path();
};

TEST_F(DirectoryTest, ReportsFilesWithSizeAndTime)
{
    m_folder.MakeFile("empty", 0, 1000);
    // 5,000,000,000 exceeds 4,294,967,295, the largest 32-bit value, so a size squeezed through 32
    // bits on the way would show.
    m_folder.MakeFile("big", 5'000'000'000, 1709644029);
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
    m_folder.MakeFile("visible", 1);
    m_folder.MakeFile(".hidden", 1);
    m_folder.MakeFolder("sub");
    m_folder.MakeFolder(".hiddensub");

    struct Case {
        const char* name;
        bool withHidden;
        bool withFolders;
        std::vector<std::string> expected;
    };
    // The expected names are in byte order, as the map delivers them: "." is 0x2E and sorts before
    // the letters, and ".hidden" precedes ".hiddensub" as its prefix.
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
    m_folder.MakeFolder("target");
    m_folder.MakeFile("file", 3000);
    m_folder.MakeLink("target", "to-folder");
    m_folder.MakeLink("file", "to-file");
    m_folder.MakeLink("nowhere", "dangling");
    // A link to itself can never be resolved. Like the link to a missing name, it must still be
    // listed, as a file.
    m_folder.MakeLink("loop", "loop");

    const auto all = List({});
    EXPECT_TRUE(all.at("to-folder").isFolder);
    EXPECT_FALSE(all.at("to-file").isFolder);
    EXPECT_EQ(all.at("to-file").size, 3000);
    EXPECT_FALSE(all.at("dangling").isFolder);
    EXPECT_FALSE(all.at("loop").isFolder);

    // Default options include folders, as the listing above shows, so only this flag has to be
    // changed.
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
    m_folder.MakeFile(latin1, 1);
    m_folder.MakeFile("keep-me", 1);
    m_folder.MakeFile("drop-me", 1);
    // Returning true keeps a name. The filter receives the raw bytes, and the name that is not
    // UTF-8 must come back under exactly the same bytes.
    const auto seen = List({}, [](std::string_view name) { return name != "drop-me"; });
    EXPECT_EQ(seen.count("drop-me"), 0u);
    EXPECT_EQ(seen.count("keep-me"), 1u);
    EXPECT_EQ(seen.count(latin1), 1u);
}

TEST_F(DirectoryTest, FolderWithFinalSlashListsTheSame)
{
    m_folder.MakeFile("a", 1);
    EXPECT_EQ(List({}, {}, nullptr, m_path + "/").size(), 1u);
}

TEST_F(DirectoryTest, MissingOrUnopenableFolderReportsTheError)
{
    m_folder.MakeFile("plain", 1);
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
        // The operation names the step that failed. EXPECT_STREQ compares the characters, where
        // EXPECT_EQ would compare pointers.
        EXPECT_STREQ(result.operation, "open") << c.name;
        EXPECT_EQ(reported, 0) << c.name;
    }
}

TEST_F(DirectoryTest, UnreadableFolderGivesNothing)
{
    // Root can read a folder whatever its mode, so the expected EACCES would not occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    m_folder.MakeFolder("locked");
    // The folder gets an entry, so that an empty listing means the read failed and not that there
    // was nothing to find. The file is made beside it and then moved in, before the mode is taken
    // away.
    m_folder.MakeFile("locked-file", 1);
    ASSERT_EQ(::rename((m_path + "/locked-file").c_str(), (m_path + "/locked/f").c_str()), 0);
    ASSERT_EQ(::chmod((m_path + "/locked").c_str(), 0), 0);
    DirectoryResult result;
    const auto seen = List({}, {}, &result, m_path + "/locked");
    ::chmod((m_path + "/locked").c_str(), 0755);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(result.errorCode, EACCES);
}

// ---- Sub-folders only ------------------------------------------------------------------

std::vector<std::string> SubFolders(const std::string& folder, DirectoryResult* result = nullptr,
                                    const DirectoryGoOn& goOn = {})
{
    std::vector<std::string> names;
    const DirectoryResult outcome = ListSubFolders(folder, names, goOn);
    if (result != nullptr)
        *result = outcome;
    // The filesystem decides the order of a directory read, so the names are sorted to make them
    // comparable with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Every kind of entry beside the folders; only what leads to a folder is one.
TEST_F(DirectoryTest, SubFoldersAreTheFoldersAndTheLinksToFolders)
{
    m_folder.MakeFolder("plain");
    m_folder.MakeFolder(".hidden");
    m_folder.MakeFolder("caf\xE9");
    m_folder.MakeFile("file.txt");
    m_folder.MakeFile("noext");
    m_folder.MakeLink("plain", "to-folder");
    m_folder.MakeLink("file.txt", "to-file");
    m_folder.MakeLink("nowhere", "dangling");
    m_folder.MakeLink("loop", "loop");
    // A pipe is neither a regular file nor a folder, so a reader that took whatever is not a
    // regular file for a folder would fail here.
    ASSERT_EQ(::mkfifo(m_folder.PathOf("pipe").c_str(), 0644), 0);
    DirectoryResult result;
    EXPECT_EQ(SubFolders(m_path, &result),
              (std::vector<std::string>{".hidden", "caf\xE9", "plain", "to-folder"}));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(SubFolders(m_path + "/"), SubFolders(m_path)) << "a final slash reads the same";
}

TEST_F(DirectoryTest, SubFoldersOfWhatCannotBeReadAreNoneAndSayWhy)
{
    m_folder.MakeFile("file");
    const struct {
        const char* name;
        std::string folder;
        int error;
    } cases[] = {
        {"missing", m_folder.PathOf("missing"), ENOENT},
        {"a file", m_folder.PathOf("file"), ENOTDIR},
    };
    for (const auto& c : cases) {
        DirectoryResult result;
        EXPECT_TRUE(SubFolders(c.folder, &result).empty()) << c.name;
        EXPECT_EQ(result.errorCode, c.error) << c.name;
        EXPECT_STREQ(result.operation, "open") << c.name;
    }
}

TEST_F(DirectoryTest, SubFolderReadStopsWhenToldTo)
{
    for (int i = 0; i < 5000; ++i)
        m_folder.MakeFile("f" + std::to_string(i));
    m_folder.MakeFolder("sub");
    int asked = 0;
    DirectoryResult result;
    // The first question makes asked 1, and 1 < 1 is false, so the answer is to stop at once. A
    // count still at 1 afterwards shows that the reader did not ask again.
    SubFolders(m_path, &result, [&] { return ++asked < 1; });
    EXPECT_EQ(result.errorCode, ECANCELED);
    EXPECT_EQ(asked, 1);
    // The same result object goes from ECANCELED to success, so a stopped read leaves nothing
    // behind that spoils the next one.
    EXPECT_EQ(SubFolders(m_path, &result, [] { return true; }), std::vector<std::string>{"sub"});
    EXPECT_TRUE(result.ok());
}

}  // namespace
}  // namespace korvel
