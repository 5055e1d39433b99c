/*
 * Lists real folders on disk and checks the rows that come back: sizes, dates, types, filtering,
 * links and unreadable folders. The fixture makes a folder and pins the time zone for each test;
 * the tests fill the folder and read it through one helper that keys the rows by name. Expected
 * name lists are therefore in byte order, and the order in which the rows were returned is not
 * checked.
 */
#include "filelist/FileList.h"

#include "common/ByteNameFolder.h"
#include "common/PinnedTimeZone.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

// A fresh folder per test, with the time zone pinned so date texts are known.
class ReadFolderTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    // Without a folder argument the fixture's own folder is read. An empty string is a value of
    // its own and is passed on, which the test for unreadable folders relies on.
    std::map<std::string, FileEntry> Read(std::string_view filter = "", bool withFolders = true,
                                          std::optional<std::string> folder = std::nullopt)
    {
        std::map<std::string, FileEntry> rows;
        for (FileEntry& row : ReadFolder(folder.value_or(m_path), filter, withFolders)) {
            // Checked before the row is stored, because the map would silently replace an earlier
            // row of the same name.
            EXPECT_EQ(rows.count(row.name), 0u) << "listed twice: " << row.name;
            rows[row.name] = std::move(row);
        }
        return rows;
    }

    static std::vector<std::string> NamesOf(const std::map<std::string, FileEntry>& rows)
    {
        std::vector<std::string> names;
        for (const auto& [name, row] : rows)
            names.push_back(name);
        return names;
    }

    const test::PinnedTimeZone m_zone{test::PinnedTimeZone::CentralEurope};
    const test::ByteNameFolder m_folder;
    // Must stay below m_folder: members are initialised in the order of declaration, and this one
    // is taken from the folder.
    const std::string& m_path = m_folder.Path();
};

TEST_F(ReadFolderTest, SizesInWholeKilobytes)
{
    m_folder.MakeFile("a.txt", 0);
    m_folder.MakeFile("b.txt", 1024);
    // One byte over a kilobyte still shows as 1 KB, so the size is not rounded up.
    m_folder.MakeFile("c.txt", 1025);
    m_folder.MakeFile("d.txt", 2048);
    const auto rows = Read();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at("a.txt").sizeText, "0 KB");
    EXPECT_EQ(rows.at("b.txt").sizeText, "1 KB");
    EXPECT_EQ(rows.at("c.txt").sizeText, "1 KB");
    EXPECT_EQ(rows.at("d.txt").sizeText, "2 KB");
    EXPECT_EQ(rows.at("a.txt").typeText, "Einfaches Textdokument");
    EXPECT_GE(rows.at("a.txt").iconIndex, 0);
    EXPECT_FALSE(rows.at("a.txt").isFolder);
}

TEST_F(ReadFolderTest, DateTextDropsTheFraction)
{
    m_folder.MakeFile("dated", 10, 1709644029, 750'000'000);  // 05.03.2024 14:07:09.750 here
    // With its 750 ms the time would round to 14:07:10; the seconds must stay at 09.
    EXPECT_EQ(Read().at("dated").dateText, "05.03.2024 14:07:09");
}

TEST_F(ReadFolderTest, HiddenEntriesNeverAndFoldersOnRequest)
{
    m_folder.MakeFile("visible.txt");
    m_folder.MakeFile(".hidden.txt");
    m_folder.MakeFolder("sub");
    m_folder.MakeFolder(".git");

    struct Case {
        const char* name;
        bool withFolders;
        std::vector<std::string> expected;
    };
    // Names that start with a dot are missing from both lists, whether file or folder; the flag
    // only decides about "sub".
    const Case cases[] = {
        {"with folders", true, {"sub", "visible.txt"}},
        {"without folders", false, {"visible.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesOf(Read("", c.withFolders)), c.expected) << c.name;

    const FileEntry folder = Read().at("sub");
    EXPECT_TRUE(folder.isFolder);
    EXPECT_EQ(folder.sizeText, "");
    EXPECT_EQ(folder.typeText, "Ordner");
    EXPECT_GE(folder.iconIndex, 0);
}

TEST_F(ReadFolderTest, FilterMatchesFilesAndFoldersAlike)
{
    m_folder.MakeFile("xABCy.txt");
    m_folder.MakeFile("abc");
    m_folder.MakeFile("ab.c");
    m_folder.MakeFile("a;b");
    m_folder.MakeFile("B.TXT");
    m_folder.MakeFolder("notes.txt");
    m_folder.MakeFolder("abc-folder");
    m_folder.MakeFolder("other");

    struct Case {
        const char* name;
        std::string_view filter;
        bool withFolders;
        std::vector<std::string> expected;
    };
    // The lists are in byte order, so "B.TXT" comes before the lower-case names and "a;b" before
    // "ab.c". Folders pass the same filter as files: "*.txt" keeps the folder "notes.txt" and
    // drops "other".
    const Case cases[] = {
        {"plain text in any case", "ABC", true, {"abc", "abc-folder", "xABCy.txt"}},
        {"plain text without folders", "abc", false, {"abc", "xABCy.txt"}},
        {"extension pattern hides other folders", "*.txt", true, {"B.TXT", "notes.txt", "xABCy.txt"}},
        {"semicolon is a character", "a;b", true, {"a;b"}},
        {"question mark", "ab?c", true, {"ab.c"}},
        {"star dot star lists all", "*.*", true,
         {"B.TXT", "a;b", "ab.c", "abc", "abc-folder", "notes.txt", "other", "xABCy.txt"}},
        {"no match", "zzz", true, {}},
        {"slash matches nothing", "a/b", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesOf(Read(c.filter, c.withFolders)), c.expected) << c.name;
}

TEST_F(ReadFolderTest, NamesComeBackByteForByte)
{
    // Split before the e, which would otherwise be read as a further hex digit of the escape.
    const std::string latin1 = "Gr\xF6\xDF" "e.txt";   // Latin-1, not UTF-8
    const std::string cut = "cut\xE2\x82";             // UTF-8 sequence cut short
    const std::string umlaut = "Größe.txt";
    for (const std::string& name : {latin1, cut, umlaut})
        m_folder.MakeFile(name, 1);
    const auto rows = Read();
    // The UTF-8 name comes first because its third byte is C3, below the F6 of the Latin-1 name.
    EXPECT_EQ(NamesOf(rows), (std::vector<std::string>{umlaut, latin1, cut}));
    // A single byte already shows as 1 KB; an empty file shows 0 KB.
    EXPECT_EQ(rows.at(latin1).sizeText, "1 KB");
    EXPECT_EQ(NamesOf(Read("gr*")), (std::vector<std::string>{umlaut, latin1}));
}

TEST_F(ReadFolderTest, LinksListAsWhatTheyPointTo)
{
    m_folder.MakeFolder("target");
    m_folder.MakeFile("data.txt", 4096);
    m_folder.MakeLink("target", "to-folder");
    m_folder.MakeLink("data.txt", "to-file.txt");
    m_folder.MakeLink("missing", "dangling");

    const auto rows = Read();
    EXPECT_TRUE(rows.at("to-folder").isFolder);
    EXPECT_EQ(rows.at("to-folder").sizeText, "");
    EXPECT_EQ(rows.at("to-folder").typeText, "Ordner");
    EXPECT_FALSE(rows.at("to-file.txt").isFolder);
    EXPECT_EQ(rows.at("to-file.txt").sizeText, "4 KB");
    EXPECT_FALSE(rows.at("dangling").isFolder);
    // A link to a folder is left out together with the folders, while a link without a target
    // stays in the list as a file.
    EXPECT_EQ(NamesOf(Read("", false)), (std::vector<std::string>{"dangling", "data.txt", "to-file.txt"}));
}

TEST_F(ReadFolderTest, FolderWithOrWithoutFinalSlash)
{
    m_folder.MakeFile("one");
    EXPECT_EQ(NamesOf(Read("", true, m_path + "/")), (std::vector<std::string>{"one"}));
    EXPECT_EQ(NamesOf(Read("", true, m_path)), (std::vector<std::string>{"one"}));
}

TEST_F(ReadFolderTest, FolderThatCannotBeReadGivesNoRows)
{
    m_folder.MakeFile("plain");
    // Three ways to fail: a path that does not exist, a path that names a file, and an empty path.
    EXPECT_TRUE(Read("", true, m_path + "/missing").empty());
    EXPECT_TRUE(Read("", true, m_path + "/plain").empty());
    EXPECT_TRUE(Read("", true, std::string()).empty());
}

TEST_F(ReadFolderTest, UnreadableFolderGivesNoRows)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    m_folder.MakeFolder("locked");
    m_folder.MakeFile("locked/inside");
    ASSERT_EQ(::chmod((m_path + "/locked").c_str(), 0), 0);
    // The rows are kept so that the folder gets its permissions back before the check; with mode 0
    // an ordinary user could not delete the file inside it either.
    const auto rows = Read("", true, m_path + "/locked");
    ::chmod((m_path + "/locked").c_str(), 0755);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace korvel
