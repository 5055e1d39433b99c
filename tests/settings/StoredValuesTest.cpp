/*
 * Exercises how the program's settings pass between a StoredSettings value and the settings file.
 * Some tests write a full set through WriteStoredSettings and compare the file's bytes or the
 * values read back; others put hand-made text in the file and look at what ReadStoredSettings
 * makes of it. The defaults handed to the reader are what it falls back on, value by value, when
 * an entry is missing, malformed or outside its list. The fixture gives each test its own path in
 * a temporary folder, so a test starts without a settings file and must write one before it
 * expects stored values.
 */
#include "settings/Registry.h"
#include "settings/StoredValues.h"
#include "SettingsFileFixture.h"

namespace korvel {
namespace {

using StoredValuesTest = SettingsFileTest;

// Every value differs from its default and from every other value.
StoredSettings ChangedSettings()
{
    StoredSettings s;
    s.windowState = 2;
    s.left = -8;
    s.top = 31;
    s.width = 1402;
    // The largest 32-bit value here and the smallest one in spalteAenderungsdatum take both ends
    // of the range through the file.
    s.height = 2147483647;
    s.splitter = 333;
    s.splitterRechts = 444;
    s.spalteName = 201;
    s.spalteGroesse = 81;
    s.spalteTyp = 121;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating it would
    // not be an int expression.
    s.spalteAenderungsdatum = -2147483647 - 1;
    s.spalteAufnahmedatum = 133;
    // The highest sort column the reader accepts. Index values in this set must stay inside their
    // lists, or reading them back would give defaults and break the round trip.
    s.sortSpalte = 4;
    s.sortRichtung = false;
    s.ordnerAnzeigen = false;
    s.datumsFormat = 1;
    s.datumsQuelle = 1;
    // One day and 90 minutes backwards: -(1440 + 90) = -1530, the number expected in the file's
    // text.
    s.zeitverschiebung = -(24 * 60 + 90);
    return s;
}

// The window is centred, so left is (1920 - 1000) / 2 = 460 and top is (1080 - 650) / 2 = 215.
const StoredSettings kScreenDefaults = DefaultStoredSettings(1920, 1080, 1000, 650);

TEST_F(StoredValuesTest, FirstStartDefaultsCentreAMinimumSizeWindow)
{
    struct Case {
        const char* name;
        std::int32_t screenWidth, screenHeight, minimumWidth, minimumHeight;
        std::int32_t left, top;
    };
    // Left and top are half the difference between screen and window, in integer division: 1003 -
    // 1000 = 3 gives 1, and 1080 - 975 = 105 gives 52. A difference of -1 must give 0; rounding
    // down would give -1.
    const Case cases[] = {
        {"full HD", 1920, 1080, 1000, 650, 460, 215},
        {"odd difference truncates", 1003, 655, 1000, 650, 1, 2},
        {"screen exactly the window", 1000, 650, 1000, 650, 0, 0},
        {"smaller screen goes negative", 800, 600, 1000, 650, -100, -25},
        {"halving truncates toward zero", 999, 649, 1000, 650, 0, 0},
        {"scaled window at 150 %", 1920, 1080, 1500, 975, 210, 52},
    };
    for (const Case& c : cases) {
        const StoredSettings d = DefaultStoredSettings(c.screenWidth, c.screenHeight, c.minimumWidth,
                                                       c.minimumHeight);
        EXPECT_EQ(d.left, c.left) << c.name;
        EXPECT_EQ(d.top, c.top) << c.name;
        EXPECT_EQ(d.width, c.minimumWidth) << c.name;
        EXPECT_EQ(d.height, c.minimumHeight) << c.name;
    }
}

TEST_F(StoredValuesTest, NoFileGivesEveryDefault)
{
    const StoredSettings read = ReadStoredSettings(kScreenDefaults);

    EXPECT_EQ(read.left, 460);
    EXPECT_EQ(read.top, 215);
    EXPECT_EQ(read.width, 1000);
    EXPECT_EQ(read.height, 650);
    EXPECT_EQ(read.windowState, 0);
    EXPECT_EQ(read.splitter, 250);
    EXPECT_EQ(read.splitterRechts, 370);
    EXPECT_EQ(read.spalteName, 200);
    EXPECT_EQ(read.spalteGroesse, 80);
    EXPECT_EQ(read.spalteTyp, 120);
    EXPECT_EQ(read.spalteAenderungsdatum, 120);
    EXPECT_EQ(read.sortSpalte, 0);
    EXPECT_TRUE(read.sortRichtung);
    EXPECT_TRUE(read.ordnerAnzeigen);
    EXPECT_EQ(read.datumsFormat, 0);
    EXPECT_EQ(read.datumsQuelle, 0);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(fileExists());
}

TEST_F(StoredValuesTest, AllEighteenValuesComeBackAsWritten)
{
    const StoredSettings written = ChangedSettings();
    ASSERT_TRUE(WriteStoredSettings(written));
    // A value that was not written, or not read, would come back as its screen default and differ
    // from the changed one.
    EXPECT_EQ(ReadStoredSettings(kScreenDefaults), written);
}

TEST_F(StoredValuesTest, TheFileHoldsTheThreeKeysInWritingOrder)
{
    ASSERT_TRUE(WriteStoredSettings(ChangedSettings()));
    // Compares the whole file byte for byte: the order of keys and values, the blank line between
    // keys, the single backslashes in the headers and flags stored as 0.
    EXPECT_EQ(readFile(),
              "[Software\\Tindel\\Korvel\\Position]\n"
              "WindowState=2\nLeft=-8\nTop=31\nWidth=1402\nHeight=2147483647\nSplitter=333\nSplitterRechts=444\n"
              "\n"
              "[Software\\Tindel\\Korvel\\Liste]\n"
              "SpalteName=201\nSpalteGroesse=81\nSpalteTyp=121\nSpalteAenderungsdatum=-2147483648\n"
              "SpalteAufnahmedatum=133\nSortSpalte=4\nSortRichtung=0\nOrdnerAnzeigen=0\n"
              "\n"
              "[Software\\Tindel\\Korvel\\Optionen]\n"
              "DatumsFormat=1\nDatumsQuelle=1\nZeitverschiebung=-1530\n");
}

TEST_F(StoredValuesTest, FolderFlagStoredAsFiveReadsTrueAndIsRewrittenAsOne)
{
    writeFile("[Software\\Tindel\\Korvel\\Liste]\nOrdnerAnzeigen=5\n");
    const StoredSettings read = ReadStoredSettings(kScreenDefaults);
    EXPECT_TRUE(read.ordnerAnzeigen);

    ASSERT_TRUE(WriteStoredSettings(read));
    // The line breaks on both sides make the search match the whole line, so a value such as 10
    // would not pass.
    EXPECT_NE(readFile().indexOf("\nOrdnerAnzeigen=1\n"), -1) << readFile().constData();
    // The fallback of -1 tells a missing entry apart from a stored 0 or 1.
    EXPECT_EQ(ReadRegInteger(kKeyListe, "OrdnerAnzeigen", -1), 1);
}

TEST_F(StoredValuesTest, ADeletedListKeyResetsOnlyItsValues)
{
    const StoredSettings written = ChangedSettings();
    ASSERT_TRUE(WriteStoredSettings(written));
    QByteArray text = readFile();
    // Liste is written directly before Optionen, so the bytes from one header up to the next are
    // the Liste key with all its values.
    const qsizetype begin = text.indexOf("[Software\\Tindel\\Korvel\\Liste]");
    const qsizetype end = text.indexOf("[Software\\Tindel\\Korvel\\Optionen]");
    ASSERT_TRUE(begin >= 0 && end > begin);
    writeFile(text.remove(begin, end - begin));

    StoredSettings expected = written;
    expected.spalteName = 200;
    expected.spalteGroesse = 80;
    expected.spalteTyp = 120;
    expected.spalteAenderungsdatum = 120;
    expected.spalteAufnahmedatum = 120;
    expected.sortSpalte = 0;
    expected.sortRichtung = true;
    expected.ordnerAnzeigen = true;
    EXPECT_EQ(ReadStoredSettings(kScreenDefaults), expected);
}

TEST_F(StoredValuesTest, ACorruptFileGivesDefaultsValueByValue)
{
    QByteArray bytes("Reste einer anderen Datei\n");
    // Each bad line fails in its own way: words, a fraction, nothing after the equals sign, or a
    // number beyond 32 bits. Width=4294967296 is 2 to the power of 32 and would become 0 if merely
    // cut to 32 bits; SpalteName=2147483648 is one above the maximum.
    bytes += "[Software\\Tindel\\Korvel\\Position]\n"
             "Left=links\n"
             "Top=40\n"
             "Width=4294967296\n"
             "Height=800.5\n"
             "WindowState=\n"
             "Splitter=300\n"
             "@@@@ ???\n"
             "[Software\\Tindel\\Korvel\\Liste]\n"
             "SpalteName=2147483648\n"
             "SpalteTyp=150\n"
             "SortRichtung=ja\n"
             "OrdnerAnzeigen=0\n"
             "[Software\\Tindel\\Korvel\\Optionen\n"
             "DatumsFormat=2\n";
    writeFile(bytes);

    // The well-formed entries count even though they stand between broken lines; the rest stays at
    // the defaults.
    StoredSettings expected = kScreenDefaults;
    expected.top = 40;
    expected.splitter = 300;
    expected.spalteTyp = 150;
    expected.ordnerAnzeigen = false;
    // The Optionen header lacks its bracket, so "DatumsFormat" lies in the Liste key.
    EXPECT_EQ(ReadStoredSettings(kScreenDefaults), expected);
}

TEST_F(StoredValuesTest, IndexValuesOutsideTheirListsGiveTheirDefaults)
{
    struct Case {
        const char* name;
        QByteArray stored;
        std::int32_t expected;      // window state and date format, 0 to 3
        std::int32_t sortExpected;  // sort column, 0 to 4 with the recording date's
    };
    // The value 4 separates the two ranges: it is a valid sort column but already too high for the
    // window state and the date format.
    const Case cases[] = {
        {"lowest", "0", 0, 0},  {"highest", "3", 3, 3},  {"one above", "4", -9, 4}, {"two above", "5", -9, -9},
        {"negative", "-1", -9, -9}, {"huge", "2147483647", -9, -9},
    };
    // The fallback of -9 is not among the stored values, so a rejected entry cannot be mistaken
    // for an accepted 0. It also shows that the caller's default is returned as given, without a
    // range check of its own.
    StoredSettings defaults = kScreenDefaults;
    defaults.windowState = -9;
    defaults.sortSpalte = -9;
    defaults.datumsFormat = -9;
    for (const Case& c : cases) {
        writeFile("[Software\\Tindel\\Korvel\\Position]\nWindowState=" + c.stored
                  + "\n[Software\\Tindel\\Korvel\\Liste]\nSortSpalte=" + c.stored
                  + "\n[Software\\Tindel\\Korvel\\Optionen]\nDatumsFormat=" + c.stored + "\n");
        const StoredSettings read = ReadStoredSettings(defaults);
        EXPECT_EQ(read.windowState, c.expected) << c.name;
        EXPECT_EQ(read.sortSpalte, c.sortExpected) << c.name;
        EXPECT_EQ(read.datumsFormat, c.expected) << c.name;
    }
}

// The shift reaches a hundred years either way; anything further, or not a number, is
// no shift.
TEST_F(StoredValuesTest, TheRecordingShiftBeyondAHundredYearsGivesNone)
{
    // 52561440 minutes are 36501 days of 1440 minutes and the first amount refused, in either
    // direction the last accepted one is 52561439. The smallest 32-bit value is included because
    // it has no positive counterpart in that type.
    const std::pair<QByteArray, std::int32_t> cases[] = {
        {"120", 120},           {"-120", -120},           {"52561439", 52561439},  {"-52561439", -52561439},
        {"52561440", 0},        {"-2147483648", 0},       {"zwei Stunden", 0},     {"", 0},
    };
    for (const auto& [stored, expected] : cases) {
        writeFile("[Software\\Tindel\\Korvel\\Optionen]\nZeitverschiebung=" + stored + "\n");
        EXPECT_EQ(ReadStoredSettings(kScreenDefaults).zeitverschiebung, expected) << stored.constData();
    }
}

// The date source has two entries; whatever else is stored there (an older program never
// wrote it, a newer one might know more sources) means the modification date.
TEST_F(StoredValuesTest, DateSourceOutsideItsTwoEntriesGivesTheModificationDate)
{
    struct Case {
        const char* name;
        QByteArray line;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"modification date", "DatumsQuelle=0\n", 0}, {"recording date", "DatumsQuelle=1\n", 1},
        {"a third source", "DatumsQuelle=2\n", 0},   {"negative", "DatumsQuelle=-1\n", 0},
        {"not a number", "DatumsQuelle=Aufnahme\n", 0}, {"missing", "", 0},
    };
    for (const Case& c : cases) {
        // The valid date format beside it shows that a rejected source does not affect its
        // neighbour in the same key.
        writeFile("[Software\\Tindel\\Korvel\\Optionen]\nDatumsFormat=3\n" + c.line);
        const StoredSettings read = ReadStoredSettings(kScreenDefaults);
        EXPECT_EQ(read.datumsQuelle, c.expected) << c.name;
        EXPECT_EQ(read.datumsFormat, 3) << c.name << ": the date format keeps its meaning";
    }
}

TEST_F(StoredValuesTest, OtherValuesAreUsedAsStoredWhateverTheirSize)
{
    // A position off the screen or a size below the minimum is the window's business.
    writeFile("[Software\\Tindel\\Korvel\\Position]\nLeft=-5000\nWidth=300\nSplitter=-1\n");
    const StoredSettings read = ReadStoredSettings(kScreenDefaults);
    EXPECT_EQ(read.left, -5000);
    EXPECT_EQ(read.width, 300);
    // A stored -1 is an ordinary value here, not a sign that the entry is missing.
    EXPECT_EQ(read.splitter, -1);
}

TEST_F(StoredValuesTest, AFailedWriteStillTriesEveryValueAndReportsEach)
{
    // A file where the settings folder belongs: every write fails on its own.
    QDir().mkpath(QFileInfo(folderPath()).path());
    // Only the parent folder was created above, so this name is still free for a plain file. The
    // settings file cannot be created beneath it.
    QFile blocker(folderPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    testing::internal::CaptureStderr();
    // Must not be an ASSERT: leaving the test here would skip the call that ends the capture of
    // the error output.
    EXPECT_FALSE(WriteStoredSettings(ChangedSettings()));
    const std::string report = testing::internal::GetCapturedStderr();

    // The backslash before the name and the words after it delimit the match, so the report for
    // SplitterRechts cannot stand in for the one for Splitter.
    for (const char* name : {"WindowState", "Left", "Top", "Width", "Height", "Splitter", "SplitterRechts",
                             "SpalteName", "SpalteGroesse", "SpalteTyp", "SpalteAenderungsdatum",
                             "SpalteAufnahmedatum", "SortSpalte", "SortRichtung", "OrdnerAnzeigen", "DatumsFormat",
                             "DatumsQuelle", "Zeitverschiebung"})
        EXPECT_NE(report.find(std::string("\\") + name + " not saved"), std::string::npos) << name;
}

}  // namespace
}  // namespace korvel
