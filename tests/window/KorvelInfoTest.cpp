/*
 * Compares the info window with fixed numbers and texts: its size, the places and colours of its
 * parts, the wording of the label, the focus, the centring and the ways to close it. A test first
 * sets what it needs, then shows the window with show(), or with execWith() where the modal result
 * counts, and only then measures. The expected label text is put together from the version
 * functions, so no version number is written out here.
 */
#include "window/KorvelInfo.h"

#include "platform/VersionInfo.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace korvel {
namespace {

QString Rgb(QRgb pixel)
{
    // Alpha is left out, so pixels that differ only there compare equal. The panel's colour gives
    // "(0, 145, 204)".
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

class KorvelInfoTest : public ::testing::Test {
protected:
    template <typename T>
    T* control(const char* name)
    {
        // findChild() compares the class as well as the name, so a control of the right name but
        // another class counts as missing. The name goes into the failure message.
        T* found = m_window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString expectedText(const QString& legalNotice) const
    {
        // Both separators stay when the notice is empty, so two spaces then stand between the
        // dashes: " -  - ". The line break is part of the compared text.
        return QStringLiteral("Version ") + QString::fromStdString(GetFileVersionText(4)) + QStringLiteral(" - ")
            + legalNotice + QStringLiteral(" - www.tindel-software.example\r\n")
            + QStringLiteral("Tindel Software - Lindenweg 12 - 79098 Freiburg");
    }

    // Shows the window modally, lets `action` run inside the modal loop, and gives the
    // result of exec(). A window that does not close is closed by a watchdog with -1.
    int execWith(const std::function<void()>& action)
    {
        // A timer of 0 ms fires only once an event loop runs, here the one of exec(), so the
        // action finds the window already shown.
        QTimer::singleShot(0, &m_window, action);
        // -1 is neither Accepted (1) nor Rejected (0), so a window that hung cannot pass for one
        // that was closed by a button.
        QTimer::singleShot(5000, &m_window, [this] { m_window.done(-1); });
        return m_window.exec();
    }

    // googletest builds a new fixture for each test, and with it a new window. A widget needs a
    // living QApplication, so one must exist before the first test starts.
    TfrmInfo m_window;
};

TEST_F(KorvelInfoTest, ABorderlessFixedWindowThatStaysOnTop)
{
    m_window.show();
    EXPECT_EQ(m_window.size(), QSize(760, 410));
    // Equal minimum and maximum sizes are what keeps a Qt window from being resized.
    EXPECT_EQ(m_window.minimumSize(), QSize(760, 410));
    EXPECT_EQ(m_window.maximumSize(), QSize(760, 410));
    EXPECT_TRUE(m_window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(m_window.isModal());
}

TEST_F(KorvelInfoTest, ControlsSitWhereTheLayoutPutsThem)
{
    m_window.show();
    EXPECT_EQ(control<QWidget>("shpFussleiste")->geometry(), QRect(0, 335, 760, 75));
    EXPECT_EQ(control<QLabel>("imgHintergrund")->geometry(), QRect(40, 45, 660, 200));

    const QRect ok = control<QPushButton>("btnOk")->geometry();
    EXPECT_EQ(control<QPushButton>("btnOk")->text(), QStringLiteral("OK"));
    // The button is measured from its right and bottom edges, as its own size is only bounded
    // below. The sum x + width is used because QRect::right() is one less.
    EXPECT_EQ(ok.x() + ok.width(), 760 - 20);
    EXPECT_EQ(ok.y() + ok.height(), 410 - 20);
    EXPECT_GE(ok.width(), 60);

    const QRect label = control<QLabel>("lblVersion")->geometry();
    EXPECT_EQ(label.y() + label.height(), 335 - 8);
    // Centred means equal gaps, so twice x plus the width gives 760. An odd width cannot split
    // evenly: 301 wide at x = 229 gives 759, hence the tolerance of 1.
    EXPECT_LE(std::abs(label.x() + label.x() + label.width() - 760), 1) << label.x() << " + " << label.width();
    EXPECT_EQ(control<QLabel>("lblVersion")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(KorvelInfoTest, ColoursOfPanelFooterAndLabel)
{
    m_window.show();
    // grab() draws the window with its children into a pixmap. Its pixels match widget coordinates
    // at a device pixel ratio of 1.
    const QImage shot = m_window.grab().toImage();
    struct Case {
        const char* place;
        QPoint point;
        QRgb expected;
    };
    // The footer begins at y = 335, so the points at y = 334 and y = 335 pin its upper edge to the
    // exact row. The point at x = 20 lies left of the picture, which begins at x = 40.
    const Case cases[] = {
        {"panel, top left", {2, 2}, qRgb(0, 145, 204)},
        {"panel, left of the picture", {20, 150}, qRgb(0, 145, 204)},
        {"footer, left end", {2, 400}, qRgb(219, 227, 226)},
        {"footer, top edge", {380, 335}, qRgb(219, 227, 226)},
        {"panel, just above the footer", {2, 334}, qRgb(0, 145, 204)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rgb(shot.pixel(c.point)), Rgb(c.expected)) << c.place;

    EXPECT_EQ(control<QLabel>("lblVersion")->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QRect label = control<QLabel>("lblVersion")->geometry();
    // Only pure white counts. The smoothed edges of letters are blends with the panel's colour, so
    // the limit is low.
    int white = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            white += shot.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 20) << "the label's text is drawn in white";
}

TEST_F(KorvelInfoTest, ThePictureShowsTheArtworkHalvedToItsSize)
{
    EXPECT_EQ(m_window.resampleCount(), 0);
    m_window.show();
    const QPixmap shown = control<QLabel>("imgHintergrund")->pixmap();
    EXPECT_EQ(shown.size(), QSize(660, 200));
    EXPECT_EQ(m_window.resampleCount(), 1);

    // The artwork has white letters and lets the panel show through elsewhere.
    const QImage shot = m_window.grab(QRect(40, 45, 660, 200)).toImage();
    // The picture has 660 x 200 = 132000 pixels. Blended edge pixels count for neither colour, so
    // both limits are lower bounds and not exact sums.
    int white = 0, panel = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            white += shot.pixel(x, y) == qRgb(255, 255, 255);
            panel += shot.pixel(x, y) == qRgb(0, 145, 204);
        }
    }
    EXPECT_GT(white, 5000);
    EXPECT_GT(panel, 50000);
}

TEST_F(KorvelInfoTest, ASecondShowingDoesNotResampleAgainButRebuildsTheLabel)
{
    m_window.show();
    m_window.hide();
    m_window.setLegalNotice(QStringLiteral("© Prüfung"));
    m_window.show();

    EXPECT_EQ(m_window.resampleCount(), 1);
    EXPECT_EQ(control<QLabel>("imgHintergrund")->pixmap().size(), QSize(660, 200));
    EXPECT_EQ(control<QLabel>("lblVersion")->text(), expectedText(QStringLiteral("© Prüfung")));
}

TEST_F(KorvelInfoTest, TheLabelNamesVersionLegalNoticeAndMaker)
{
    m_window.show();
    const QString notice = QString::fromStdString(GetVersionString("LegalCopyright"));
    // With an empty notice the comparison below would prove only the fixed parts, so the test
    // stops here instead.
    ASSERT_FALSE(notice.isEmpty());
    EXPECT_EQ(control<QLabel>("lblVersion")->text(), expectedText(notice));
}

TEST_F(KorvelInfoTest, WithoutALegalNoticeTheFixedPartsStillShow)
{
    m_window.setLegalNotice(QString());
    m_window.show();
    EXPECT_EQ(control<QLabel>("lblVersion")->text(), expectedText(QString()));
}

TEST_F(KorvelInfoTest, OkIsTheOnlyControlThatTakesTheFocus)
{
    m_window.show();
    // findChildren() goes through all levels and returns unnamed children too. One of those taking
    // the focus would add an empty name and fail the comparison.
    QStringList focusable;
    for (const QWidget* child : m_window.findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus)
            focusable << child->objectName();
    }
    EXPECT_EQ(focusable, QStringList{QStringLiteral("btnOk")});
    // focusWidget() names the child that has the focus or would get it, so the check holds even if
    // the window is not the active one.
    EXPECT_EQ(m_window.focusWidget(), control<QPushButton>("btnOk"));
}

TEST_F(KorvelInfoTest, TheWindowIsCentredOnTheScreen)
{
    m_window.show();
    const QPoint screenCentre = m_window.screen()->geometry().center();
    const QPoint windowCentre = m_window.frameGeometry().center();
    // QRect::center() rounds to whole pixels, so each axis can be off by one, which makes 2 in the
    // sum of both.
    EXPECT_LE((screenCentre - windowCentre).manhattanLength(), 2)
        << windowCentre.x() << "," << windowCentre.y() << " on a screen centred at " << screenCentre.x() << ","
        << screenCentre.y();
}

TEST_F(KorvelInfoTest, OkClosesTheModalWindowByClickEnterAndSpace)
{
    struct Case {
        const char* name;
        std::function<void(QPushButton*)> press;
    };
    const Case cases[] = {
        {"click", [](QPushButton* ok) { QTest::mouseClick(ok, Qt::LeftButton); }},
        {"Return", [](QPushButton* ok) { QTest::keyClick(ok, Qt::Key_Return); }},
        {"Enter", [](QPushButton* ok) { QTest::keyClick(ok, Qt::Key_Enter); }},
        {"Space", [](QPushButton* ok) { QTest::keyClick(ok, Qt::Key_Space); }},
    };
    for (const Case& c : cases) {
        QPushButton* ok = control<QPushButton>("btnOk");
        // The captured references stay valid, as exec() returns only after the window has closed.
        // The same window is shown again in the next round.
        const int result = execWith([&] { c.press(ok); });
        EXPECT_EQ(result, QDialog::Accepted) << c.name;
        EXPECT_FALSE(m_window.isVisible()) << c.name;
    }
    EXPECT_EQ(m_window.resampleCount(), 1) << "four showings, one resampling";
}

}  // namespace
}  // namespace korvel
