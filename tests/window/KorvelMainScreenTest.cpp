#include "KorvelMainStartupFixture.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <climits>

namespace korvel::test {
namespace {

// The window on any screen: stored bounds that would put it out of reach or make it
// huge open where it can be reached, and on a small screen everything stays in sight.
class ScreenTest : public KorvelMainStartupTest {
protected:
    QRect Primary() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void StoreBounds(int left, int top, int width, int height)
    {
        Store(kValueLeft, left);
        Store(kValueTop, top);
        Store(kValueWidth, width);
        Store(kValueHeight, height);
    }
};

TEST_F(ScreenTest, HugeStoredSizeIsReducedToTheScreenAndStoredSoAgain)
{
    StoreBounds(0, 0, INT_MAX, INT_MAX);
    Start({Folder()});
    EXPECT_TRUE(Primary().contains(window->frameGeometry()))
        << window->frameGeometry().width() << " x " << window->frameGeometry().height();
    EXPECT_GE(window->width(), 1000);
    window->close();
    EXPECT_EQ(Stored(kValueWidth), window->width());
    EXPECT_EQ(Stored(kValueHeight), window->height());
    EXPECT_LE(*Stored(kValueWidth), Primary().width());
}

TEST_F(ScreenTest, FrameStoredOutOfReachOpensCentredOnThePrimaryScreen)
{
    struct Case {
        const char* name;
        QRect stored;
        bool centred;
    };
    const Case cases[] = {
        {"far right and below", QRect(30000, 30000, 1100, 700), true},
        {"on a screen no longer there", QRect(-2500, 100, 1100, 700), true},
        {"mostly on the screen", QRect(900, 60, 1100, 700), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreBounds(c.stored.x(), c.stored.y(), c.stored.width(), c.stored.height());
        window = std::make_unique<TfrmKorvelMain>();
        Start({Folder()});
        EXPECT_EQ(window->size(), c.stored.size());
        if (c.centred) {
            // Centred with the frame assumed before the window manager has drawn one.
            EXPECT_TRUE(Primary().contains(window->frameGeometry()));
            EXPECT_NEAR(window->frameGeometry().center().x(), Primary().center().x(), 20);
            EXPECT_NEAR(window->frameGeometry().center().y(), Primary().center().y(), 20);
        } else {
            EXPECT_EQ(window->pos(), c.stored.topLeft());
        }
        window->hide();
    }
}

// A laptop's 1366 x 768 at scale 1.5 with a panel leaves 911 x 485: the window's minimum
// shrinks to fit, and at that size the buttons and the status bar are whole and the
// preview within reach.
TEST_F(ScreenTest, OnASmallScreenEverythingStaysInSight)
{
    Start({Folder()});
    window->FitMinimumSizeTo(QRect(0, 0, 911, 485));
    const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                         window->geometry().top() - window->frameGeometry().top(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    EXPECT_LE(window->minimumWidth() + frame.left() + frame.right(), 911);
    EXPECT_LE(window->minimumHeight() + frame.top() + frame.bottom(), 485);
    window->resize(window->minimumSize());
    QTest::qWait(20);
    for (const char* name : {"bbUmbenennen", "bbZurueknehmen", "bbBeenden", "pnlStatus", "sbtnAlleAuswaehlen",
                             "lblStatusElementeAusgewaehlt", "tbarMenuBtnMenu", "editMaske"}) {
        QWidget* widget = Find<QWidget>(name);
        const QRect shown(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window->rect().contains(shown)) << name << " at " << shown.y() << ", window height "
                                                    << window->height();
        EXPECT_EQ(widget->visibleRegion().boundingRect().size(), widget->size()) << name << " is whole";
    }
    for (const char* name : {"pnlOriginalname", "pnlNummerierung", "pnlDateidatum", "pnlSuchErsetz", "pnlVonBis",
                             "pnlVonBisVerschieben", "editMaske", "bbUmbenennen"}) {
        QWidget* widget = Find<QWidget>(name);
        EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << name << " is not squeezed";
    }
    QWidget* preview = Find<QWidget>("memVorschau");
    preview->setFocus();
    QTest::qWait(20);
    EXPECT_FALSE(preview->visibleRegion().isEmpty()) << "the inputs scroll to the preview";
}

}  // namespace
}  // namespace korvel::test
