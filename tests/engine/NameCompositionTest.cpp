/*
 * Pins down how an old name, a date text, a row number and rename settings become a new name.
 * Tables of cases run through one shared check, which composes a single name per row and compares
 * it byte for byte. The expected texts also fix the order of work: the mask is filled in, the
 * edits act on the result, and the extension is joined on last, out of the edits' reach. The
 * numbering tests cover the digit width, which depends on the whole list, and then the batch form,
 * which has to agree with composing the rows singly.
 */
#include "engine/NameComposition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// GCC 12 warns about every member a designated initializer leaves out, even those that
// have default values; the tables name only the inputs that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace korvel {
namespace {

// Six fields with six different values, so a swapped day and month or a mixed-up time field
// changes the expected text.
constexpr std::string_view Date = "05.03.2024 07:08:09";

// One row of a table. Members are filled by position, so their order here is part of every table
// below; the views point at string literals, which outlive the test.
struct ComposeCase {
    const char* what;
    RenameSettings settings;
    std::string_view oldName;
    std::string_view expected;
    // A row that sets number or width has to spell out Date first, because positional initializers
    // cannot skip a member.
    std::string_view dateText = Date;
    int number = 1;
    // The least number of digits, not a limit: 7 with width 3 gives 007, while 1234 with width 2
    // stays 1234.
    int width = 1;
};

// Every failure is reported from the one line below, so the text in what is the only sign of which
// row failed. EXPECT rather than ASSERT lets the remaining rows run.
void ExpectComposed(const std::vector<ComposeCase>& cases)
{
    for (const ComposeCase& c : cases) {
        EXPECT_EQ(ComposeNewName(c.settings, c.oldName, c.dateText, c.number, c.width), c.expected)
            << c.what;
    }
}

TEST(ComposeNewName, WorkedExampleStepByStep)
{
    // For row 1 the mask fills to "Foto 01 vom 2024-03-05", the search turns "vom" into "am", and
    // characters 1 to 4 become "Bild"; ".JPG" follows unchanged. The two edits touch separate
    // words, so this example gives the same name whichever of them runs first.
    RenameSettings settings;
    settings.mask = "Foto [#] vom [&]";
    settings.searchText = "vom";
    settings.replaceText = "am";
    settings.rangeFrom = 1;
    settings.rangeTo = 4;
    settings.rangeText = "Bild";
    // Twelve rows from 1 end at 12, so two digits serve for all of them and row 1 is written 01.
    const int width = NumberWidth(1, 12);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(ComposeNewName(settings, "Urlaub.JPG", Date, 1, width), "Bild 01 am 2024-03-05.JPG");
    EXPECT_EQ(ComposeNewName(settings, "Urlaub.JPG", Date, 2, width), "Bild 02 am 2024-03-05.JPG");
    EXPECT_EQ(ComposeNewName(settings, "Urlaub.JPG", Date, 12, width), "Bild 12 am 2024-03-05.JPG");
}

TEST(ComposeNewName, PlaceholdersAndMasks)
{
    // The rows fit only one order of filling: number, then stem, then date. A "[#]" inside the old
    // stem arrives after the number pass and stays, while a "[&]" there still meets the date pass.
    // For the same reason "[$]#]" with the stem "[" ends as a literal "[#]". In "[[#]$]" the
    // number 1 gives "[1$]", which is no placeholder any more.
    ExpectComposed({
        {"empty mask gives the extension alone", {.mask = ""}, "Urlaub.JPG", ".JPG"},
        {"mask without placeholders is taken as it stands", {.mask = "Fest"}, "Urlaub.JPG", "Fest.JPG"},
        {"number twice gives the same text twice", {.mask = "[#]-[#]"}, "a.txt", "007-007.txt", Date, 7, 3},
        {"stem without extension", {.mask = "[$]_neu"}, "Urlaub.JPG", "Urlaub_neu.JPG"},
        {"all three placeholders", {.mask = "[&] [$] [#]"}, "Urlaub.JPG", "2024-03-05 Urlaub 3.JPG", Date, 3, 1},
        {"placeholders are exact", {.mask = "[ #][#[$ ]"}, "a.txt", "[ #][#[$ ].txt"},
        {"date placeholder inside the old stem is replaced", {.mask = "[$]"}, "x[&]y.txt", "x2024-03-05y.txt"},
        {"number placeholder inside the old stem stays", {.mask = "[$]"}, "x[#]y.txt", "x[#]y.txt"},
        {"number text cannot form a stem placeholder", {.mask = "[[#]$]"}, "a.txt", "[1$].txt"},
        {"nor break one apart", {.mask = "[$[#]]"}, "a.txt", "[$1].txt"},
        {"stem cannot form a number placeholder", {.mask = "[$]#]"}, "[.txt", "[#].txt"},
        {"number text wider than the width stays whole", {.mask = "[#]"}, "a", "1234", Date, 1234, 2},
        {"width 0 writes the plain number", {.mask = "[#]"}, "a", "5", Date, 5, 0},
    });
}

// The window marks a row whose date did not come from the chosen source only where the
// name takes the date; it must agree with the composition in every case.
TEST(ComposeNewNames, TellsWhereTheNameTookTheDate)
{
    struct Case {
        const char* what;
        std::string mask;
        std::string_view oldName;
        // Whether the date ends up in the new name, which can differ from whether the mask
        // contains "[&]".
        bool takes;
    };
    // Looking for "[&]" in the mask alone would fail here: "[[$]" with the stem "&]y" becomes
    // "[&]y", and only then is there a date placeholder to fill. In the opposite case, "a.[&]"
    // carries it in the extension, which is added after the filling.
    const Case cases[] = {
        {"date in the mask", "[&] [#]", "a.jpg", true},
        {"no date", "[$] [#]", "a.jpg", false},
        {"empty mask", "", "a.jpg", false},
        {"date brought in by the old name", "[$]", "x[&]y.jpg", true},
        {"date formed across the old name's edge", "[[$]", "&]y.jpg", true},
        {"date only in the extension, which the mask never takes", "[$]", "a.[&]", false},
        {"number text never forms a date", "[[#]&]", "a.jpg", false},
    };
    for (const Case& c : cases) {
        RenameSettings settings{.mask = c.mask};
        // Starts as the wrong answer, so a callback that is never called fails the check below
        // instead of passing by luck.
        bool tookDate = !c.takes;
        // The callback form: one function supplies the row, the other receives the name and the
        // date flag. The result is read right after the call, so both have to run before it
        // returns.
        ComposeNewNames(
            settings, 1, [&] { return NameAndDate{c.oldName, Date}; },
            [&](std::string_view, bool took) { tookDate = took; });
        EXPECT_EQ(tookDate, c.takes) << c.what;
        // An independent check of the flag: the two dates differ in day, month and year, so the
        // names differ exactly when the date reached the name.
        const bool composedDiffers = ComposeNewName(settings, c.oldName, "01.01.2001 00:00:00", 1, 1) !=
                                     ComposeNewName(settings, c.oldName, "02.02.2002 00:00:00", 1, 1);
        EXPECT_EQ(composedDiffers, c.takes) << c.what << ": the composition disagrees";
    }
}

TEST(ComposeNewName, ExtensionSplitAndNewExtension)
{
    // The bar in the mask marks where the stem ends. The search for the dot runs from the end and
    // stops at a separator: "a.b:c" meets the colon first and has no extension, while "a:b.c"
    // meets the dot first. A dot as the very first character of the whole name does not count, but
    // one after a slash does. A new extension of exactly "." removes the old one; other text gets
    // a dot put in front, so ".txt" gives two dots and ".." gives three.
    ExpectComposed({
        {"last dot splits", {.mask = "[$]|"}, "archive.tar.gz", "archive.tar|.gz"},
        {"only dot in front is no extension", {.mask = "[$]|"}, ".profile", ".profile|"},
        {"no dot, no extension", {.mask = "[$]|"}, "README", "README|"},
        {"trailing dot is the extension '.'", {.mask = "[$]|"}, "name.", "name|."},
        {"search gives up at a backslash", {.mask = "[$]|"}, "a.b\\c", "a.b\\c|"},
        {"search gives up at a slash", {.mask = "[$]|"}, "a.b/c", "a.b/c|"},
        {"search gives up at a colon", {.mask = "[$]|"}, "a.b:c", "a.b:c|"},
        {"dot after a colon still counts", {.mask = "[$]|"}, "a:b.c", "a:b|.c"},
        {"dot right after a slash still counts", {.mask = "[$]|"}, "a/.c", "a/|.c"},
        {"new extension '.' removes it", {.mask = "[$]", .newExtension = "."}, "Urlaub.JPG", "Urlaub"},
        {"new extension replaces the old", {.mask = "[$]", .newExtension = "txt"}, "Urlaub.JPG", "Urlaub.txt"},
        {"new extension on a name without one", {.mask = "[$]", .newExtension = "txt"}, "README", "README.txt"},
        {"typed leading dot gives two dots", {.mask = "[$]", .newExtension = ".txt"}, "Urlaub.JPG", "Urlaub..txt"},
        {"'..' is not the removal", {.mask = "x", .newExtension = ".."}, "a.b", "x..."},
        {"only-dot name with empty extension", {.mask = "[$]"}, ".profile", ".profile"},
    });
}

TEST(ComposeNewName, DateFormatsIndependentOfTheLocale)
{
    // Listed by dateFormatIndex. The time is six digits without colons, unlike in the date text
    // that comes in.
    const std::array<std::string_view, 4> expected = {
        "2024-03-05", "05.03.2024", "2024-03-05 070809", "05.03.2024 070809"};
    for (int index = 0; index < 4; ++index) {
        RenameSettings settings{.mask = "[&]", .dateFormatIndex = index};
        EXPECT_EQ(ComposeNewName(settings, "x", Date, 1, 1), expected[static_cast<std::size_t>(index)])
            << "format " << index;
    }
    // The display texts are checked at the same positions as the results above, so reordering the
    // table fails here even if texts and formats move together.
    EXPECT_EQ(DateFormats[0].displayText, "Jahr-Monat-Tag");
    EXPECT_EQ(DateFormats[1].displayText, "Tag.Monat.Jahr");
    EXPECT_EQ(DateFormats[2].displayText, "Jahr-Monat-Tag Zeit");
    EXPECT_EQ(DateFormats[3].displayText, "Tag.Monat.Jahr Zeit");
}

// A bad format index falls back to the first format; a date text that is not in the
// list's form gives its runs of digits in order, filled with zeros, missing ones zero.
TEST(ComposeNewName, BadFormatIndexAndBadDateTexts)
{
    // Fields are two digits wide, the year four, and no calendar check is made, hence month 00.
    // "123.03.20245" keeps the last digits of each run: 123 becomes 23 and 20245 becomes 0245. In
    // "05.03.2" the year is 2, filled to 0002, and the time is all zeros.
    ExpectComposed({
        {"negative index", {.mask = "[&]", .dateFormatIndex = -1}, "x", "2024-03-05"},
        {"index 4", {.mask = "[&]", .dateFormatIndex = 4}, "x", "2024-03-05"},
        {"huge index", {.mask = "[&]", .dateFormatIndex = 1 << 30}, "x", "2024-03-05"},
        {"empty date text", {.mask = "[&]", .dateFormatIndex = 3}, "x", "00.00.0000 000000", ""},
        {"no digits at all", {.mask = "[&]", .dateFormatIndex = 2}, "x", "0000-00-00 000000", "gestern"},
        {"date without time", {.mask = "[&]", .dateFormatIndex = 2}, "x", "2024-03-05 000000", "05.03.2024"},
        {"short fields are filled", {.mask = "[&]", .dateFormatIndex = 3}, "x", "05.03.2024 070809", "5.3.2024 7:8:9"},
        {"long fields keep their last digits", {.mask = "[&]", .dateFormatIndex = 3}, "x", "23.03.0245 070809",
         "123.03.20245 07:08:09"},
        {"other separators", {.mask = "[&]", .dateFormatIndex = 2}, "x", "2024-03-05 070809", "05/03/2024T07-08-09"},
        {"text ends inside a field", {.mask = "[&]", .dateFormatIndex = 3}, "x", "05.03.0002 000000", "05.03.2"},
    });
}

TEST(ComposeNewName, SearchAndReplace)
{
    // Matches are taken from left to right without overlap: in "aaa" the first two letters become
    // "b", the search goes on behind them, and the single "a" left over is too short, giving "ba".
    // Comparison is by bytes, so an o followed by a combining diaeresis (CC 88) does not match the
    // composed letter (C3 B6). The literal is split before "e" because a hex escape would
    // otherwise take the "e" as another digit.
    ExpectComposed({
        {"removes every lower-case a, keeps A and the extension", {.mask = "[$]", .searchText = "a"},
         "Alpaka.jar", "Alpk.jar"},
        {"found inside the date", {.mask = "[&]", .searchText = "2024", .replaceText = "24"}, "x.JPG",
         "24-03-05.JPG"},
        {"found inside the number", {.mask = "N[#]", .searchText = "0", .replaceText = "o"}, "x", "No5", Date, 5, 2},
        {"aa in aaa replaced once at the front", {.mask = "aaa", .searchText = "aa", .replaceText = "b"}, "x",
         "ba"},
        {"inserted text is not searched again", {.mask = "ab", .searchText = "a", .replaceText = "aa"}, "x",
         "aab"},
        {"empty search leaves the name", {.mask = "abc", .replaceText = "x"}, "x", "abc"},
        {"case-sensitive", {.mask = "Aa", .searchText = "A", .replaceText = "-"}, "x", "-a"},
        {"no normalisation: composed o-umlaut does not match a decomposed one",
         {.mask = "Gro\xCC\x88\xC3\x9F" "e", .searchText = "\xC3\xB6", .replaceText = "o"}, "x",
         "Gro\xCC\x88\xC3\x9F" "e"},
        {"pattern longer than the text", {.mask = "ab", .searchText = "abc", .replaceText = "x"}, "x", "ab"},
        {"replaces a multi-byte character", {.mask = "Größe", .searchText = "ß", .replaceText = "ss"}, "x",
         "Grösse"},
        {"whole text replaced", {.mask = "abab", .searchText = "ab", .replaceText = ""}, "x.y", ".y"},
    });
}

TEST(ComposeNewName, RangeReplacement)
{
    // Positions start at 1 and the count is rangeTo - rangeFrom + 1. From 2 to 1 is a count of 0
    // and only inserts; from 4 to 1 is -2 and deletes to the end, so "ABCDEF" becomes "ABCx". The
    // start may lie at most one past the end. Counting is by code points: characters 1 to 5 of
    // "Größe_alt" are seven bytes. A lone C3 byte counts as one character, so in "A\xC3" position
    // 3 is the append position.
    ExpectComposed({
        {"replaces characters 2 to 3", {.mask = "ABCDEF", .rangeFrom = 2, .rangeTo = 3, .rangeText = "xy"},
         "n.t", "AxyDEF.t"},
        {"length plus 1 appends", {.mask = "ABC", .rangeFrom = 4, .rangeTo = 4, .rangeText = "x"}, "n.t",
         "ABCx.t"},
        {"further out leaves the name", {.mask = "ABC", .rangeFrom = 5, .rangeTo = 9, .rangeText = "x"}, "n.t",
         "ABC.t"},
        {"end beyond the name replaces the rest", {.mask = "ABCDEF", .rangeFrom = 3, .rangeTo = 99, .rangeText = "x"},
         "n", "ABx"},
        {"empty text only deletes", {.mask = "ABCDEF", .rangeFrom = 2, .rangeTo = 5}, "n", "AF"},
        {"count 0 only inserts", {.mask = "ABC", .rangeFrom = 2, .rangeTo = 1, .rangeText = "x"}, "n", "AxBC"},
        {"negative count deletes to the end", {.mask = "ABCDEF", .rangeFrom = 4, .rangeTo = 1, .rangeText = "x"},
         "n", "ABCx"},
        {"from 0 is off", {.mask = "ABC", .rangeFrom = 0, .rangeTo = 2, .rangeText = "x"}, "n", "ABC"},
        {"positions count code points", {.mask = "Größe_alt", .rangeFrom = 1, .rangeTo = 5, .rangeText = "Maß"},
         "n", "Maß_alt"},
        {"multi-byte text inserted after multi-byte characters",
         {.mask = "äöü", .rangeFrom = 3, .rangeTo = 3, .rangeText = "€"}, "n", "äö€"},
        {"a malformed byte counts as one character",
         {.mask = "A\xFF" "B", .rangeFrom = 2, .rangeTo = 2, .rangeText = "x"}, "n", "AxB"},
        {"a truncated sequence counts byte by byte",
         {.mask = "A\xC3", .rangeFrom = 3, .rangeTo = 3, .rangeText = "x"}, "n", "A\xC3x"},
        {"never touches the extension", {.mask = "[$]", .rangeFrom = 7, .rangeTo = 9, .rangeText = "Z"},
         "ABCDEF.txt", "ABCDEFZ.txt"},
        {"empty name, from 1 appends", {.mask = "", .rangeFrom = 1, .rangeTo = 1, .rangeText = "x"}, "n.t", "x.t"},
    });
}

TEST(ComposeNewName, Move)
{
    // The piece is cut out first, and the target counts in what is left. Moving 5 to 6 to position
    // 2 cuts "EF", leaves "ABCD" and inserts before the "B": "AEFBCD". Cutting "AB" leaves four
    // characters, so target 5 already appends. Unlike the range replacement, a count of 0 changes
    // nothing. The last row needs the range step first: "xyBCDEF" then moves "xy" to the end,
    // while the other order would give "xyDEFAB".
    ExpectComposed({
        {"5 to 6 to position 2", {.mask = "ABCDEF", .moveFrom = 5, .moveTo = 6, .moveTarget = 2}, "n", "AEFBCD"},
        {"target beyond the end appends", {.mask = "ABCDEF", .moveFrom = 1, .moveTo = 2, .moveTarget = 99}, "n",
         "CDEFAB"},
        {"target 1 puts the piece in front", {.mask = "ABCDEF", .moveFrom = 5, .moveTo = 6, .moveTarget = 1}, "n",
         "EFABCD"},
        {"target counts after the deletion", {.mask = "ABCDEF", .moveFrom = 1, .moveTo = 2, .moveTarget = 5}, "n",
         "CDEFAB"},
        {"piece cut at the end", {.mask = "ABCDEF", .moveFrom = 5, .moveTo = 9, .moveTarget = 1}, "n", "EFABCD"},
        {"start beyond the end leaves the name", {.mask = "ABC", .moveFrom = 4, .moveTo = 5, .moveTarget = 1}, "n",
         "ABC"},
        {"count 0 leaves the name", {.mask = "ABC", .moveFrom = 2, .moveTo = 1, .moveTarget = 1}, "n", "ABC"},
        {"negative count moves the rest", {.mask = "ABCDEF", .moveFrom = 3, .moveTo = 1, .moveTarget = 1}, "n",
         "CDEFAB"},
        {"from 0 is off", {.mask = "ABC", .moveFrom = 0, .moveTo = 2, .moveTarget = 3}, "n", "ABC"},
        {"target below 1 puts the piece in front", {.mask = "ABC", .moveFrom = 3, .moveTo = 3, .moveTarget = 0},
         "n", "CAB"},
        {"code points", {.mask = "Größe", .moveFrom = 3, .moveTo = 4, .moveTarget = 99}, "n", "Greöß"},
        {"malformed bytes move as characters", {.mask = "\xFF" "ab\xFE", .moveFrom = 1, .moveTo = 1, .moveTarget = 9},
         "n", "ab\xFE\xFF"},
        {"never moves into the extension", {.mask = "[$]", .moveFrom = 1, .moveTo = 1, .moveTarget = 99},
         "abc.txt", "bca.txt"},
        {"works on the result of the range replacement",
         {.mask = "ABCDEF", .rangeFrom = 1, .rangeTo = 1, .rangeText = "xy", .moveFrom = 1, .moveTo = 2,
          .moveTarget = 99},
         "n", "BCDEFxy"},
    });
}

struct WidthCase {
    int startNumber;
    int selectedCount;
    // Digits needed by the last row's number, which is startNumber + selectedCount - 1.
    int expected;
};

TEST(NumberWidth, DigitsOfTheHighestNumber)
{
    // Pairs on either side of a digit change: 5 with 95 rows ends at 99 and needs two digits, 5
    // with 96 rows ends at 100 and needs three. Starting at 0, ten rows end at 9 and still need
    // one.
    const WidthCase cases[] = {
        {1, 1, 1}, {1, 9, 1}, {1, 10, 2}, {0, 10, 1}, {0, 11, 2},
        {999999, 2, 7}, {999999, 5, 7}, {999999, 1, 6}, {5, 95, 2}, {5, 96, 3},
    };
    for (const WidthCase& c : cases)
        EXPECT_EQ(NumberWidth(c.startNumber, c.selectedCount), c.expected)
            << c.startNumber << " and " << c.selectedCount << " rows";
}

struct NumberingCase {
    const char* what;
    int startNumber;
    int count;
    // One text per row in list order, with leading zeros, so a width taken from the first number
    // instead of the highest would show.
    std::vector<std::string> expected;
};

TEST(ComposeNewNames, NumbersRowsInListOrder)
{
    const NumberingCase cases[] = {
        {"1 and 9 rows", 1, 9, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"1 and 10 rows", 1, 10, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}},
        {"0 and 10 rows", 0, 10, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"999999 and 2 rows", 999999, 2, {"0999999", "1000000"}},
        {"999999 and 5 rows", 999999, 5, {"0999999", "1000000", "1000001", "1000002", "1000003"}},
    };
    for (const NumberingCase& c : cases) {
        const RenameSettings settings{.mask = "[#]", .startNumber = c.startNumber};
        // Identical rows without an extension: whatever differs between the results can come only
        // from the numbering.
        const std::vector<NameAndDate> rows(static_cast<std::size_t>(c.count), NameAndDate{"x", Date});
        // No width is passed; the batch form has to work it out from the start number and the row
        // count. With 999999 and two rows the last number is 1000000, so the first is written
        // 0999999.
        EXPECT_EQ(ComposeNewNames(settings, rows), c.expected) << c.what;
    }
    // With no rows there is no highest number to take a width from; the answer is an empty list.
    EXPECT_TRUE(ComposeNewNames(RenameSettings{.mask = "[#]"}, {}).empty());
}

// The batch composer reuses its buffers from row to row; nothing of one row may show
// in the next.
TEST(ComposeNewNames, SameNamesAsOneByOne)
{
    // Fills every kind of edit at once, so each one has text to carry over by mistake. Five rows
    // from 98 end at 102, which makes the numbers three digits wide and crosses from 099 to 100
    // within the batch.
    const RenameSettings settings{.mask = "[$] [#] [&]", .startNumber = 98, .dateFormatIndex = 2,
                                  .searchText = "e", .replaceText = "EE", .rangeFrom = 2, .rangeTo = 3,
                                  .rangeText = "ä", .moveFrom = 1, .moveTo = 2, .moveTarget = 5};
    // The longest name comes first, so leftovers from it would show in the short ones after it. A
    // date text without digits follows good ones and must give zeros, not the date of the row
    // before. The last rows bring an empty name and bytes that are not valid UTF-8.
    const std::vector<NameAndDate> rows = {
        {"ein sehr langer Name mit vielen e.txt", "31.12.1999 23:59:58"},
        {"k", "01.01.2000 00:00:00"},
        {"Größe.e", "bad"},
        {"", ""},
        {"\xFF\xFE.\xFD", "05.03.2024 07:08:09"},
    };
    const std::vector<std::string> names = ComposeNewNames(settings, rows);
    // ASSERT, because the loop below indexes names by the row number and would read past the end
    // of a shorter list.
    ASSERT_EQ(names.size(), rows.size());
    // The single form knows nothing of the list, so the width for all five rows and each row's own
    // number are worked out here and handed in.
    const int width = NumberWidth(settings.startNumber, static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(names[i], ComposeNewName(settings, rows[i].name, rows[i].dateText,
                                           settings.startNumber + static_cast<int>(i), width))
            << "row " << i;
}

}  // namespace
}  // namespace korvel
