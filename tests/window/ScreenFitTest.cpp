/*
 * Checks the arithmetic that fits the window to a screen, using plain rectangles, so no real
 * screen is involved. One function reduces the minimum size, the other places stored bounds; both
 * have to count the frame around the client area.
 */
#include "window/ScreenFit.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Stands in the global namespace because QRect does: googletest finds it through the argument's
// type.
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace korvel::test {
namespace {

const QSize Design(1000, 650);
// Left, top, right and bottom: the frame adds 2 to the width and 23 to the height. An area of 960
// x 540 therefore leaves 958 x 517 for the client.
const QMargins Frame(1, 22, 1, 1);

TEST(ScreenFitTest, MinimumSizeNeverExceedsTheAvailableArea)
{
    struct Case {
        const char* name;
        QRect available;
        QSize expected;
    };
    const Case cases[] = {
        {"1920 x 1080 with a panel", QRect(0, 0, 1920, 1040), Design},
        {"1920 x 1080 at scale 2", QRect(0, 0, 960, 540), QSize(958, 517)},
        {"1366 x 768 at scale 1.5 with a panel", QRect(0, 27, 911, 485), QSize(909, 462)},
        {"exactly the design size and its frame", QRect(0, 0, 1002, 673), Design},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittedMinimumSize(Design, c.available, Frame), c.expected) << c.name;
}

TEST(ScreenFitTest, StoredBoundsOpenWhereTheWindowCanBeReached)
{
    const QRect left(0, 0, 1920, 1040);
    const QRect right(1920, 0, 2560, 1440);
    const std::vector<QRect> twoScreens = {left, right};
    const std::vector<QRect> oneScreen = {left};
    const QRect centredMinimum(459, 183, 1000, 650);  // (1920 - 1002) / 2, (1040 - 673) / 2
    struct Case {
        const char* name;
        QRect stored;  // the frame's position and the client size
        std::vector<QRect> screens;
        QRect expected;
    };
    // Centring counts the frame and drops halves: for 1200 x 800 it gives (1920 - 1202) / 2 = 359
    // and (1040 - 823) / 2 = 108. The INT_MAX row also guards the order of the sums, since adding
    // the frame to that size in int would overflow.
    const Case cases[] = {
        {"on the screen: as stored", QRect(100, 80, 1200, 800), oneScreen, QRect(100, 80, 1200, 800)},
        {"below the minimum: raised", QRect(100, 80, 300, 200), oneScreen, QRect(100, 80, 1000, 650)},
        {"the largest numbers: reduced to the screen", QRect(0, 0, INT_MAX, INT_MAX), oneScreen,
         QRect(0, 0, 1918, 1017)},
        {"larger than the screen: reduced", QRect(10, 10, 3000, 2000), oneScreen, QRect(10, 10, 1918, 1017)},
        {"mostly off the right edge: centred", QRect(1500, 100, 1200, 800), oneScreen,
         QRect(359, 108, 1200, 800)},
        {"far away: centred", QRect(30000, 30000, 1000, 650), oneScreen, centredMinimum},
        {"the most negative numbers: centred", QRect(INT_MIN, INT_MIN, 1000, 650), oneScreen, centredMinimum},
        {"the title bar above the screen: centred", QRect(100, -100, 1000, 900), oneScreen,
         QRect(459, 58, 1000, 900)},
        {"a little off the left edge: as stored", QRect(-40, 50, 1000, 650), oneScreen, QRect(-40, 50, 1000, 650)},
        {"on a second screen that is there", QRect(2200, 200, 1800, 1000), twoScreens,
         QRect(2200, 200, 1800, 1000)},
        {"on a second screen that is gone: centred", QRect(2200, 200, 1800, 1000), oneScreen,
         QRect(59, 8, 1800, 1000)},
        {"larger than the first screen, on the second: kept", QRect(1950, 10, 2400, 1300), twoScreens,
         QRect(1950, 10, 2400, 1300)},
    };
    // The last argument is the area used for centring when the stored place is out of reach, which
    // is why the centred rows all land on the left screen.
    for (const Case& c : cases)
        EXPECT_EQ(PlacedNormalBounds(c.stored, Design, Frame, c.screens, left), c.expected) << c.name;
}

}  // namespace
}  // namespace korvel::test
