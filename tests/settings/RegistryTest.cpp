/*
 * Runs the settings reads and writes against a real file on disk and checks both the value
 * returned and the exact bytes left behind. Tests either seed the file directly with the fixture's
 * helpers or let a write create it, then go through the registry calls, which share one settings
 * path. The failure tests capture standard error around the calls, undo limits and permissions
 * afterwards, and then compare the file with its earlier content. A read that fails must give the
 * caller's default, and a write that fails must return false and leave the old bytes alone.
 */
#include "settings/Registry.h"
#include "settings/StoredValues.h"
#include "SettingsFileFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

// Link targets live in a second temporary folder, so they never appear among the entries of the
// settings folder itself.
class RegistryTest : public SettingsFileTest {
protected:
    QTemporaryDir m_other;  // where links lead
};

constexpr std::string_view kPosition = kKeyPosition;

TEST_F(RegistryTest, ReadingWithoutAFileGivesTheDefaultAndCreatesNothing)
{
    // With no file, each result can only be the default passed in. The bool is asked for with both
    // defaults, so a fixed answer would fail one of them.
    EXPECT_EQ(ReadRegInteger(kPosition, "Left", -17), -17);
    EXPECT_TRUE(ReadRegBool(kKeyListe, "OrdnerAnzeigen", true));
    EXPECT_FALSE(ReadRegBool(kKeyListe, "OrdnerAnzeigen", false));
    EXPECT_FALSE(QDir(folderPath()).exists());
}

TEST_F(RegistryTest, WriteCreatesTheFolderAndKeepsKeyPathsAndNamesAsWritten)
{
    ASSERT_TRUE(WriteRegInteger(kPosition, "Left", -40));
    ASSERT_TRUE(WriteRegBool(kKeyListe, "SortRichtung", false));
    ASSERT_TRUE(WriteRegInteger(kPosition, "Top", 2147483647));

    // Top was written last but stands below Left, because a write joins a section that already
    // exists. A new section goes to the end after a blank line, and false is stored as 0.
    EXPECT_EQ(readFile(),
              "[Software\\Tindel\\Korvel\\Position]\n"
              "Left=-40\n"
              "Top=2147483647\n"
              "\n"
              "[Software\\Tindel\\Korvel\\Liste]\n"
              "SortRichtung=0\n");
}

TEST_F(RegistryTest, StoredTextsReadAsIntegersOnlyWhenTheyAreWhole32BitNumbers)
{
    struct Case {
        const char* name;
        QByteArray stored;
        std::int32_t expected;
    };
    // The default 99 marks a rejected text. The limits are tested on both sides: 2147483647 is
    // accepted and 2147483648 is not. Blanks around the number are allowed, but a fraction, a plus
    // sign or quotes make the whole text invalid instead of yielding its leading digits.
    const Case cases[] = {
        {"plain", "123", 123},
        {"negative", "-5", -5},
        {"blanks around", "  700\t", 700},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", -2147483647 - 1},
        {"one beyond the largest", "2147483648", 99},
        {"one beyond the smallest", "-2147483649", 99},
        {"far beyond 32 bits", "99999999999999999999", 99},
        {"empty", "", 99},
        {"word", "abc", 99},
        {"trailing letters", "12px", 99},
        {"decimal fraction", "12.5", 99},
        {"hexadecimal", "0x10", 99},
        {"plus sign", "+5", 99},
        {"blank inside", "1 2", 99},
        {"quoted", "\"12\"", 99},
    };
    for (const Case& c : cases) {
        writeFile("[Software\\Tindel\\Korvel\\Position]\nLeft=" + c.stored + "\n");
        EXPECT_EQ(ReadRegInteger(kPosition, "Left", 99), c.expected) << c.name;
    }
}

TEST_F(RegistryTest, AnyNonZeroIntegerReadsAsTrue)
{
    struct Case {
        const char* stored;
        bool defaultValue;
        bool expected;
    };
    // Each numeric row has the opposite of its result as default, so the answer must come from the
    // file. The text abc is no integer and therefore follows whichever default is given.
    const Case cases[] = {
        {"0", true, false}, {"1", false, true}, {"5", false, true},
        {"-1", false, true}, {"abc", true, true}, {"abc", false, false},
    };
    for (const Case& c : cases) {
        writeFile(QByteArray("[Software\\Tindel\\Korvel\\Liste]\nOrdnerAnzeigen=") + c.stored + "\n");
        EXPECT_EQ(ReadRegBool(kKeyListe, "OrdnerAnzeigen", c.defaultValue), c.expected)
            << c.stored << " with default " << c.defaultValue;
    }
}

TEST_F(RegistryTest, KeyPathsAndValueNamesMatchWithoutRegardToCase)
{
    // Both the section path and the value name differ in case from what the calls pass.
    writeFile("[software\\TINDEL\\korvel\\position]\nleft=77\n");
    EXPECT_EQ(ReadRegInteger(kPosition, "Left", 0), 77);

    // The write finds the same entry and keeps the names as they were first stored.
    ASSERT_TRUE(WriteRegInteger(kPosition, "LEFT", 78));
    EXPECT_EQ(readFile(), "[software\\TINDEL\\korvel\\position]\nleft=78\n");
}

TEST_F(RegistryTest, ASectionOrValueGivenTwiceCountsOnceAndTheLastValueWins)
{
    // Left is 1 in the first Position block and 3 in the second, so 3 is read. The Liste section
    // between them keeps the two blocks from being neighbours.
    writeFile("[Software\\Tindel\\Korvel\\Position]\nLeft=1\n"
              "[Software\\Tindel\\Korvel\\Liste]\nSortSpalte=2\n"
              "[Software\\Tindel\\Korvel\\Position]\nLeft=3\nTop=4\n");
    EXPECT_EQ(ReadRegInteger(kPosition, "Left", 0), 3);
    EXPECT_EQ(ReadRegInteger(kPosition, "Top", 0), 4);

    // The line that is read is the one rewritten; the file keeps its shape.
    ASSERT_TRUE(WriteRegInteger(kPosition, "Top", 5));
    ASSERT_TRUE(WriteRegInteger(kPosition, "Width", 6));
    // Width existed nowhere, so it joins the end of the last Position block; the first block with
    // its outdated Left=1 stays untouched.
    EXPECT_EQ(readFile(), "[Software\\Tindel\\Korvel\\Position]\nLeft=1\n"
                          "[Software\\Tindel\\Korvel\\Liste]\nSortSpalte=2\n"
                          "[Software\\Tindel\\Korvel\\Position]\nLeft=3\nTop=5\nWidth=6\n");
}

TEST_F(RegistryTest, EveryCallReadsTheFileAfresh)
{
    ASSERT_TRUE(WriteRegInteger(kPosition, "Left", 5));
    // Changes the file behind the registry's back: a value remembered from the write above would
    // still be 5.
    writeFile("[Software\\Tindel\\Korvel\\Position]\nLeft=6\n");
    EXPECT_EQ(ReadRegInteger(kPosition, "Left", 0), 6);

    // A write, too, starts from what is on disk now, not from what an earlier call saw.
    writeFile("[Software\\Tindel\\Korvel\\Position]\nTop=7\n");
    ASSERT_TRUE(WriteRegInteger(kPosition, "Width", 8));
    EXPECT_EQ(ReadRegInteger(kPosition, "Top", 0), 7);
    // Left was gone from disk before Width was written, so a 5 or 6 here would mean the write had
    // brought back old content.
    EXPECT_EQ(ReadRegInteger(kPosition, "Left", 0), 0);
}

// A person's comments, blank lines, lines the program does not understand and sections
// of others survive a rewrite where they stand; new values join their section's end.
TEST_F(RegistryTest, AWriteKeepsCommentsUnknownLinesAndSections)
{
    writeFile("; von Hand geschrieben\n"
              "stray line before any section\n"
              "[Software\\Andere]\nFarbe=3\n"
              "\n# Fenster\n"
              "[Software\\Tindel\\Korvel\\Position]\nLeft=abc\nUnbekannt = 7\n"
              "Width 12\n"
              "\n; Ende\n");
    // Top lands after "Unbekannt = 7", the last real entry of the section, and not after "Width
    // 12", which has no equals sign. Left=abc is replaced where it stands although it does not
    // read as a number. Optionen does not exist yet and is appended behind the closing comment.
    ASSERT_TRUE(WriteRegInteger(kPosition, "Top", 9));
    ASSERT_TRUE(WriteRegInteger(kPosition, "Left", 1));
    ASSERT_TRUE(WriteRegInteger(kKeyOptionen, "DatumsFormat", 2));
    EXPECT_EQ(readFile(), "; von Hand geschrieben\n"
                          "stray line before any section\n"
                          "[Software\\Andere]\nFarbe=3\n"
                          "\n# Fenster\n"
                          "[Software\\Tindel\\Korvel\\Position]\nLeft=1\nUnbekannt = 7\nTop=9\n"
                          "Width 12\n"
                          "\n; Ende\n"
                          "\n[Software\\Tindel\\Korvel\\Optionen]\nDatumsFormat=2\n");
}

TEST_F(RegistryTest, LinesThatAreNoEntriesGiveNoValues)
{
    // The byte order mark precedes the first header and must not hide it, and the carriage return
    // at each line end must not become part of a value. "=11" has no name and "Width 12" no equals
    // sign, so neither gives a value.
    writeFile("\xEF\xBB\xBF[Software\\Tindel\\Korvel\\Position]\r\n"
              "Left=10\r\n"
              "Top=abc\r\n"
              "=11\r\n"
              "Width 12\r\n"
              "Height = 13 \r\n"
              "[broken section\r\n"
              "Splitter=14\r\n");
    EXPECT_EQ(ReadRegInteger(kPosition, "Left", 0), 10);
    EXPECT_EQ(ReadRegInteger(kPosition, "Top", -1), -1);
    EXPECT_EQ(ReadRegInteger(kPosition, "Width", -1), -1);
    EXPECT_EQ(ReadRegInteger(kPosition, "Height", -1), 13);
    // A broken header starts no new section, so the value stays in the one before.
    EXPECT_EQ(ReadRegInteger(kPosition, "Splitter", -1), 14);
    ASSERT_TRUE(WriteRegInteger(kPosition, "Left", 20));
    // A rewrite keeps the byte order mark and the CRLF line ends, on the changed line too.
    EXPECT_TRUE(readFile().startsWith("\xEF\xBB\xBF[Software\\Tindel\\Korvel\\Position]\r\nLeft=20\r\nTop=abc\r\n"));
}

// A settings path the program cannot use as a whole gives the defaults, is never
// written over, never holds up the start, and standard error says why, once.
TEST_F(RegistryTest, ASettingsPathThatCannotBeUsedIsNeverWrittenOver)
{
    const QByteArray settings("[Software\\Tindel\\Korvel\\Position]\nLeft=5\n");
    const QByteArray binary = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200ff00ff") + "\nLeft=5\n";
    // The valid settings come first and 1,048,576 filler bytes follow, so the file is over the
    // limit by the length of the settings. A reader that merely stopped at the limit would find
    // Left=5 and fail the check for 42.
    const QByteArray large = settings + QByteArray(1 << 20, '#');
    struct Case {
        const char* what;
        std::function<void(const QString& path, const QString& elsewhere)> make;
        const char* reason;
    };
    // ASSERT macros return from the enclosing function, which must be void. In these lambdas a
    // failure ends only the preparation, not the test itself.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // Opening a FIFO for reading normally blocks until a writer appears, so a registry call that
    // simply opened the path would hang the test.
    const auto fifo = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const Case cases[] = {
        {"not text", [&](const QString& path, const QString&) { write(path, binary); }, "is not a settings file"},
        {"over 1 MiB", [&](const QString& path, const QString&) { write(path, large); }, "is larger than 1 MiB"},
        {"a link to a large file",
         [&](const QString& path, const QString& elsewhere) {
             // The link itself is tiny; the size that counts is that of the file it leads to.
             write(elsewhere, large);
             ASSERT_TRUE(QFile::link(elsewhere, path));
         },
         "is larger than 1 MiB"},
        {"a folder", [&](const QString& path, const QString&) { QDir().mkpath(path); }, "is not a regular file"},
        {"a FIFO", [&](const QString& path, const QString&) { fifo(path); }, "is not a regular file"},
        {"a link to a FIFO",
         [&](const QString& path, const QString& elsewhere) {
             fifo(elsewhere);
             ASSERT_TRUE(QFile::link(elsewhere, path));
         },
         "is not a regular file"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a numbered folder of its own, so nothing made for one case is in the way
        // of the next.
        const QString folder = m_other.path() + QStringLiteral("/%1").arg(index++);
        const QString path = folder + QStringLiteral("/Korvel.conf");
        QDir().mkpath(folder);
        c.make(path, folder + QStringLiteral("/anderswo"));
        // From here on the registry calls use this case's path instead of the fixture's.
        SetUserSettingsFilePath(path);
        const QFileInfo before(path);
        QFile file(path);
        // The bytes are read only from a regular file, directly or through a link; opening a FIFO
        // here would block the test.
        const QByteArray bytesBefore = before.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();

        testing::internal::CaptureStderr();
        // The defaults 42 and 43 differ from the stored 5, so a value taken from the unusable file
        // would be noticed.
        EXPECT_EQ(ReadRegInteger(kPosition, "Left", 42), 42);
        EXPECT_EQ(ReadRegInteger(kPosition, "Top", 43), 43);
        EXPECT_FALSE(WriteRegInteger(kPosition, "Left", 1));
        EXPECT_FALSE(WriteRegInteger(kPosition, "Top", 2));
        const std::string report = testing::internal::GetCapturedStderr();

        EXPECT_NE(report.find(c.reason), std::string::npos) << report;
        // Two reads and two writes all meet the same obstacle, yet the report may hold just one
        // line.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << "said once: " << report;
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        if (before.isFile() && file.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(file.readAll(), bytesBefore);
        }
    }
}

// Settings kept in a dotfiles repository: the link stays a link, the file it leads to
// gets the new values and keeps its lines.
TEST_F(RegistryTest, ALinkAtTheSettingsPathIsFollowed)
{
    const QString target = m_other.path() + QStringLiteral("/dotfiles/korvel.conf");
    QDir().mkpath(m_other.path() + QStringLiteral("/dotfiles"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# meine Einstellungen\n[Software\\Tindel\\Korvel\\Position]\nLeft=5\n");
    file.close();
    QDir().mkpath(folderPath());
    ASSERT_TRUE(QFile::link(target, filePath()));

    EXPECT_EQ(ReadRegInteger(kPosition, "Left", 0), 5);
    ASSERT_TRUE(WriteRegInteger(kPosition, "Top", 6));
    // Saving by renaming a new file over this path would replace the link with a plain file and
    // leave the target at its old content.
    EXPECT_TRUE(QFileInfo(filePath()).isSymLink());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "# meine Einstellungen\n[Software\\Tindel\\Korvel\\Position]\nLeft=5\nTop=6\n");
}

TEST_F(RegistryTest, WriteIntoAPathThatCannotBeAFolderFailsAndReportsIt)
{
    // The settings folder's place is taken by a file, which even root cannot write into.
    QDir().mkpath(QFileInfo(folderPath()).path());
    QFile blocker(folderPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteRegInteger(kPosition, "Width", 1000));
    EXPECT_FALSE(WriteRegBool(kKeyListe, "SortRichtung", true));
    const std::string report = testing::internal::GetCapturedStderr();
    // The report names the key path and the value, which tells the user which setting was lost.
    EXPECT_NE(report.find("Software\\Tindel\\Korvel\\Position\\Width"), std::string::npos) << report;
    EXPECT_NE(report.find("SortRichtung"), std::string::npos) << report;
    EXPECT_EQ(ReadRegInteger(kPosition, "Width", 3), 3);
}

// Simulates a full disk: while the guard lives, no file of the process may grow beyond
// a few bytes. Works for root too, who is not stopped by file permissions.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Growing a file past the limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call fails with an error instead, as it would on a full
        // disk.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. A process without privileges may raise it again up to
        // the hard limit, which the destructor depends on.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so the signal's default action never returns
        // while the low limit still applies.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

TEST_F(RegistryTest, AWriteThatRunsOutOfSpaceLeavesTheOldFileIntact)
{
    // The settings file is made larger than the limit, the report on standard error
    // (captured into a file as well) stays below it.
    QByteArray large("[Software\\Andere]\n");
    // The lines take 8, 10 or 12 bytes depending on the digits: 80 + 900 + 2400 = 3380 bytes, well
    // above the 1024 allowed below.
    for (int i = 0; i < 300; ++i)
        large += "Wert" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    writeFile(large);
    ASSERT_TRUE(WriteRegInteger(kPosition, "Left", 5));
    const QByteArray before = readFile();
    ASSERT_GT(before.size(), 2048);

    testing::internal::CaptureStderr();
    bool written = true;
    {
        // The limit holds for the whole process, so its scope covers just the one write and ends
        // before the captured report is read.
        FileSizeLimit limit(1024);
        written = WriteRegInteger(kPosition, "Top", 6);
    }
    const std::string report = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(written);
    EXPECT_NE(report.find("Top"), std::string::npos) << report;
    EXPECT_EQ(readFile(), before);
    // Hidden entries are listed too, so a partly written temporary file left behind would be found
    // under a dotted name as well.
    EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"Korvel.conf"});
}

TEST_F(RegistryTest, AWriteIntoAFolderWithoutWriteAccessLeavesTheOldFileIntact)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    ASSERT_TRUE(WriteRegInteger(kPosition, "Left", 5));
    const QByteArray before = readFile();
    // The folder loses write permission but the file keeps its own. Overwriting it in place would
    // still be possible, and the test demands that the write fail instead.
    QFile::setPermissions(folderPath(), QFile::ReadOwner | QFile::ExeOwner);

    testing::internal::CaptureStderr();
    const bool written = WriteRegInteger(kPosition, "Left", 6);
    const std::string report = testing::internal::GetCapturedStderr();
    // Restored before the checks, so that the temporary folder can be cleaned up whatever they
    // find.
    QFile::setPermissions(folderPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(written);
    EXPECT_FALSE(report.empty());
    EXPECT_EQ(readFile(), before);
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may read any file";
    writeFile("[Software\\Tindel\\Korvel\\Position]\nLeft=5\n");
    // The file may now be written but not read. A write that took the failed read for an empty
    // file would store Top alone and lose Left=5.
    QFile::setPermissions(filePath(), QFile::WriteOwner);

    EXPECT_EQ(ReadRegInteger(kPosition, "Left", 1), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteRegInteger(kPosition, "Top", 6));
    // Ends the capture so that standard error works normally again; the wording of the report is
    // not checked here.
    testing::internal::GetCapturedStderr();
    QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_EQ(readFile(), "[Software\\Tindel\\Korvel\\Position]\nLeft=5\n");
}

TEST_F(RegistryTest, RangedReadsGiveTheDefaultOutsideTheRange)
{
    struct Case {
        QByteArray stored;
        std::int32_t expected;
    };
    // The range 0 to 3 includes both ends: 0 and 3 are returned as stored, while -1 and 4 give the
    // default 2 instead of being moved to the nearest bound. Text that is no number gives the
    // default as well.
    const Case cases[] = {{"0", 0}, {"3", 3}, {"-1", 2}, {"4", 2}, {"x", 2}};
    for (const Case& c : cases) {
        writeFile("[Software\\Tindel\\Korvel\\Optionen]\nDatumsFormat=" + c.stored + "\n");
        EXPECT_EQ(ReadRegIntegerInRange(kKeyOptionen, "DatumsFormat", 2, 0, 3), c.expected)
            << c.stored.constData();
    }
}

}  // namespace
}  // namespace korvel
