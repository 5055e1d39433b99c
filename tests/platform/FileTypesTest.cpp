/*
 * Checks type lookup by file name: the German type text, the icon index and the icon behind that
 * index. QMimeDatabase serves as the reference, so the large test compares cached answers with
 * what the database says for the same name. Types and icon indexes must pair off one to one across
 * thousands of names. The last test covers the shortening of type texts by itself, without a
 * lookup.
 */
#include "platform/FileTypes.h"

#include <QLocale>
#include <QMimeDatabase>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korvel {
namespace {

struct TypeTextCase {
    const char* name;
    std::string_view fileName;
    bool isFolder;
    std::string_view typeText;
};

TEST(FileTypesTest, TypeTextIsTheGermanComment)
{
    // The folder flag outranks the name, so "photos.txt" is still "Ordner". For "src.tar.gz" the
    // longer pattern must win over plain "gz".
    const TypeTextCase cases[] = {
        {"folder, whatever its name", "photos.txt", true, "Ordner"},
        {"plain text", "a.txt", false, "Einfaches Textdokument"},
        {"upper-case extension", "B.TXT", false, "Einfaches Textdokument"},
        {"two-part extension wins", "src.tar.gz", false, "Tar-Archiv (gzip-komprimiert)"},
        {"literal name", "Makefile", false, "Makefile Build-Datei"},
        {"case-sensitive upper C", "main.C", false, "C++-Quelltext"},
        {"case-sensitive lower c", "main.c", false, "C-Quelltext"},
        {"backup suffix", "notes.txt~", false, "Sicherungsdatei"},
        {"unknown extension", "data.qqqzzz", false, "unbekannt"},
        {"no German comment falls back to English", "config.toml", false, "TOML document"},
    };
    for (const TypeTextCase& c : cases)
        EXPECT_EQ(LookUpFileType(c.fileName, c.isFolder).typeText, c.typeText) << c.name;
}

TEST(FileTypesTest, GermanEvenWhenTheDefaultLocaleIsEnglish)
{
    // The default locale is shared by the whole process. It is saved here and put back before the
    // checks, so later tests do not run in English.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::string typeText = LookUpFileType("report.pdf", false).typeText;
    // A control, asked while the default is English: if the database gave German here too, the
    // lookup's German text would prove nothing.
    const QString english = QMimeDatabase().mimeTypeForName(QStringLiteral("application/pdf")).comment();
    QLocale::setDefault(previous);
    EXPECT_EQ(typeText, "PDF-Dokument");
    EXPECT_EQ(QLocale().language(), previous.language()) << "the default locale is given back";
    EXPECT_NE(english.toStdString(), typeText) << "the database does speak English here";
}

// The cache serves many names from one lookup; whatever it serves must be what the
// database says for the name itself. Names are built from parts that meet every kind
// of glob pattern, so that many share a key with a name looked up before.
TEST(FileTypesTest, CachedTypesAgreeWithTheDatabaseForEveryName)
{
    // 17 heads, 6 middles and 26 tails give 2652 combinations. Only the one with three empty parts
    // is skipped. Some names arise twice, such as ".gz" from "" + "." + "gz" and from "." + "" +
    // "gz", so repeated lookups are covered as well.
    const std::vector<std::string> heads = {
        "", "a", "readme", "Makefile", "lib", "core", "123", "Größe", "\xC4\xB0", "\xE2\x84\xAA",
        "caf\xE9", "x.tar", "Photo", "CMakeLists", "gmon", "Makefile.", ".",
    };
    const std::vector<std::string> middles = {"", ".", ".so.", ".tar.", "-", ".anim"};
    const std::vector<std::string> tails = {
        "", "gz", "GZ", "C", "c", "1", "0", "txt", "TXT", "j", "~", "vdr", "md", "bak", "JPG",
        "jpeg", "pdf", "ä", "tär", "mk", "tar.gz", "Tar.Gz", "so", "so.1", "7z.001", "out",
    };
    const QMimeDatabase database;
    std::map<std::string, int> iconOfType;
    std::map<int, std::string> typeOfIcon;
    for (const std::string& head : heads) {
        for (const std::string& middle : middles) {
            for (const std::string& tail : tails) {
                const std::string name = head + middle + tail;
                if (name.empty())
                    continue;
                const std::string expected =
                    database.mimeTypeForFile(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                                             QMimeDatabase::MatchExtension)
                        .name()
                        .toStdString();
                const int icon = LookUpFileType(name, false).iconIndex;
                // emplace leaves an existing entry alone, so the first pairing seen stays and
                // later names are held against it. One map catches a type with two indexes, the
                // other an index shared by two types.
                const auto [byType, newType] = iconOfType.emplace(expected, icon);
                const auto [byIcon, newIcon] = typeOfIcon.emplace(icon, expected);
                EXPECT_EQ(byType->second, icon) << name << " is " << expected;
                EXPECT_EQ(byIcon->second, expected) << name << " got the type of another name";
            }
        }
    }
    // Guards the test itself: with a database that knows hardly any types, the comparisons above
    // would pass without showing much.
    EXPECT_GT(iconOfType.size(), 10u);
}

TEST(FileTypesTest, OneIndexPerType)
{
    // Held across the later lookups and read again at the end, so the index it gives must not
    // change while other names are looked up.
    const FileTypeInfo& first = LookUpFileType("one.txt", false);
    EXPECT_EQ(LookUpFileType("two.TXT", false).iconIndex, first.iconIndex);
    EXPECT_NE(LookUpFileType("three.pdf", false).iconIndex, first.iconIndex);
    EXPECT_EQ(LookUpFileType("a", true).iconIndex, LookUpFileType("b.txt", true).iconIndex);
    EXPECT_GE(first.iconIndex, 0);
}

TEST(FileTypesTest, EveryIndexHasAnIcon)
{
    // The last two values come from no lookup: one is negative, the other very large. They must
    // still yield an icon that can be drawn.
    const std::vector<int> indexes = {
        LookUpFileType("x.txt", false).iconIndex, LookUpFileType("folder", true).iconIndex,
        LookUpFileType("x.qqqzzz", false).iconIndex, -1, 1'000'000,
    };
    for (int index : indexes) {
        const QIcon icon = FileTypeIcon(index);
        EXPECT_FALSE(icon.isNull()) << index;
        // An icon can be non-null and still have nothing to draw, so a pixmap is requested as
        // well.
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << index;
    }
}

TEST(FileTypesTest, TypeTextIsCutAtACharacterBoundary)
{
    struct Case {
        const char* name;
        QString comment;
        std::string expected;
    };
    // 78 characters leave room for exactly one more before the cut, so the next character shows
    // how the limit of 79 is counted.
    const QString seventyEight(78, QLatin1Char('x'));
    // The limit counts characters, not storage units. "ä" takes two bytes in UTF-8 and "𝄞" two
    // UTF-16 units in the QString, yet both fit as the 79th character and stay whole, while what
    // follows them is dropped.
    const Case cases[] = {
        {"short stays", QStringLiteral("Ordner"), "Ordner"},
        {"79 ascii stay", seventyEight + QLatin1Char('y'), seventyEight.toStdString() + "y"},
        {"80th character goes", seventyEight + QStringLiteral("yz"), seventyEight.toStdString() + "y"},
        {"umlaut as 79th stays whole", seventyEight + QStringLiteral("äö"), seventyEight.toStdString() + "ä"},
        {"character beyond the basic plane counts once", seventyEight + QString::fromUtf8("𝄞ab"),
         seventyEight.toStdString() + "𝄞"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeTextFromComment(c.comment), c.expected) << c.name;
}

}  // namespace
}  // namespace korvel
