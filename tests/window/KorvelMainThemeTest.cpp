#include "KorvelMainFixture.h"

#include "window/ButtonImages.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <map>

namespace korvel::test {
namespace {

// The dark colour scheme that a common Qt configuration tool of Linux desktops ships,
// role by role; a dark GTK theme gives much the same.
QPalette DarkPalette()
{
    QPalette palette;
    const std::pair<QPalette::ColorRole, QRgb> roles[] = {
        {QPalette::WindowText, 0xffffff}, {QPalette::Button, 0x424245},   {QPalette::Light, 0x979797},
        {QPalette::Midlight, 0x5e5c5b},   {QPalette::Dark, 0x302f2e},     {QPalette::Mid, 0x4a4947},
        {QPalette::Text, 0xffffff},       {QPalette::BrightText, 0xffffff}, {QPalette::ButtonText, 0xffffff},
        {QPalette::Base, 0x3d3d3d},       {QPalette::Window, 0x222020},   {QPalette::Shadow, 0xe7e4e0},
        {QPalette::Highlight, 0x12608a},  {QPalette::HighlightedText, 0xf9f9f9}, {QPalette::Link, 0x0986d3},
        {QPalette::AlternateBase, 0x5c5b5a}, {QPalette::ToolTipBase, 0x3f3f36}, {QPalette::ToolTipText, 0xffffff},
        {QPalette::PlaceholderText, 0x80ffffff},
    };
    for (auto [role, rgb] : roles)
        palette.setColor(role, QColor::fromRgba(rgb >> 24 ? rgb : rgb | 0xff000000));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

struct Theme {
    const char* name;
    QPalette palette;
};

std::vector<Theme> Themes()
{
    return {{"light", QApplication::style()->standardPalette()}, {"dark", DarkPalette()}};
}

// Every case builds its window under the theme's palette, as the program starts under the
// desktop's.
class ThemeTest : public KorvelMainTest {
protected:
    void TearDown() override
    {
        KorvelMainTest::TearDown();
        QApplication::setPalette(m_original);
    }

    void StartUnder(const Theme& theme)
    {
        window.reset();
        QApplication::setPalette(theme.palette);
        window = std::make_unique<TfrmKorvelMain>();
        Show();
    }

    // Two files that would get the same name: the preview marks both rows and its
    // summary says why.
    void ShowRefusedNames()
    {
        CreateFile("a.txt");
        CreateFile("b.txt");
        ASSERT_TRUE(window->SetTreePath(Folder()));
        window->actAlleAuswaehlenExecute();
        Mask()->setText(QStringLiteral("gleich"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Preview()->Row(0).checked; }, 5000));
        window->repaint();
    }

    const QPalette m_original = QApplication::palette();
};

// The colour behind a text is the one most of its box shows; the text's colour is the
// pixel that stands out most from it.
double TextContrast(const QImage& image, const QRect& box)
{
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[image.pixel(x, y)];
    const QColor background = QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first);
    double best = 1.0;
    for (const auto& [rgb, count] : counts)
        best = std::max(best, ContrastRatio(QColor::fromRgb(rgb), background));
    return best;
}

TEST_F(ThemeTest, EveryTextOfTheRenamePanelIsReadableInALightAndADarkTheme)
{
    for (const Theme& theme : Themes()) {
        StartUnder(theme);
        // The recording date shows the inputs of its shift as well.
        Find<QComboBox>("cbDatumsQuelle")->setCurrentIndex(DateSourceRecording);
        QCoreApplication::processEvents();
        ShowRefusedNames();
        ASSERT_EQ(Preview()->Problem(0), NameProblem::Duplicate);
        const QImage shown = window->grab().toImage();
        const qreal scale = shown.devicePixelRatio();
        auto box = [&](QWidget* widget, int cutRight) {
            const QRect rect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size() - QSize(cutRight, 0));
            return QRect((rect.topLeft() * scale), (rect.size() * scale));
        };
        int checked = 0;
        for (QLabel* label : Find<QWidget>("pnlRechts")->findChildren<QLabel*>()) {
            EXPECT_GE(TextContrast(shown, box(label, 0)), 4.5)
                << theme.name << ": \"" << label->text().toStdString() << "\"";
            ++checked;
        }
        for (const char* name : {"sbOrgNameEinf", "sbNumEinf", "sbDateiDatumEinf"}) {
            auto* button = Find<QToolButton>(name);
            EXPECT_GE(TextContrast(shown, box(button, button->iconSize().width() + 8)), 4.5)
                << theme.name << ": \"" << button->text().toStdString() << "\"";
        }
        EXPECT_EQ(checked, 19) << "every label of the panel, the shift's and the preview's summary too";
        PreviewView* preview = Preview();
        const QPoint row = preview->viewport()->mapTo(window.get(), QPoint(0, 0));
        const QRect marked(row * scale, QSize(preview->viewport()->width(), preview->RowHeight()) * scale);
        EXPECT_GE(TextContrast(shown, marked), 4.5) << theme.name << ": a marked row of the preview";
        if (theme.name == std::string("light")) {
            const QPoint corner = Find<QWidget>("pnlNummerierung")->mapTo(window.get(), QPoint(3, 3)) * scale;
            EXPECT_EQ(shown.pixelColor(corner), theme.palette.color(QPalette::Base))
                << "the panels keep the base colour, white in a light theme";
        }
    }
}

// A desktop with a larger font: the rename panel grows as far as its inputs need rather
// than cutting them off at its right edge.
TEST_F(ThemeTest, LargerDesktopFontWidensTheRenamePanelInsteadOfCuttingIt)
{
    const QFont original = QApplication::font();
    QFont larger = original;
    larger.setPointSizeF(original.pointSizeF() * 1.4);
    QApplication::setFont(larger);
    StartUnder(Themes().front());
    QWidget* panel = Find<QWidget>("pnlRechts");
    const auto expectEveryInputInSight = [&](const char* when) {
        for (const char* name : {"lblMaske", "editDateiendung", "seStartnummer", "cbDatumsFormat", "seErsetzeBisPos",
                                 "sbVerschiebePosLoeschen", "editSuche", "bbBeenden"}) {
            QWidget* widget = Find<QWidget>(name);
            const int left = widget->mapTo(panel, QPoint(0, 0)).x();
            const int right = widget->mapTo(panel, QPoint(widget->width(), 0)).x();
            EXPECT_GE(left, 0) << name << ", " << when;
            EXPECT_LE(right, panel->width()) << name << ", " << when;
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << name << ", " << when;
        }
    };
    expectEveryInputInSight("at the start");
    EXPECT_GT(panel->width(), 370);

    // The recording date brings the shift's caption and direction into the date source's
    // row, the panel's widest; a control taking the focus must not scroll the inputs
    // sideways to show it.
    Find<QComboBox>("cbDatumsQuelle")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    Find<QWidget>("cbZeitverschiebungRichtung")->setFocus();
    Mask()->setFocus();
    QCoreApplication::processEvents();
    expectEveryInputInSight("with the recording date");
    EXPECT_EQ(Find<QScrollArea>("pnlEingaben")->horizontalScrollBar()->value(), 0);
    window.reset();
    QApplication::setFont(original);
}

// Each picture stands out from the window's and the panels' background in either theme,
// and a disabled one is grey, as disabled controls are.
TEST_F(ThemeTest, PicturesStayVisibleAndShowWhenTheyAreDisabled)
{
    for (const Theme& theme : Themes()) {
        StartUnder(theme);
        for (std::size_t index = 0; index < window->ImageListBtn().size(); ++index) {
            const QIcon& icon = window->ImageListBtn()[index];
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) {
                const QColor background = theme.palette.color(role);
                QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
                image.fill(background);
                {
                    QPainter painter(&image);
                    painter.drawPixmap(0, 0, icon.pixmap(16, 16));
                }
                int standingOut = 0;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        standingOut += ContrastRatio(image.pixelColor(x, y), background) >= 3.0;
                EXPECT_GE(standingOut, 12) << theme.name << ": picture " << index << " on role " << role;
            }
            const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
            int colourful = 0;
            for (int y = 0; y < disabled.height(); ++y)
                for (int x = 0; x < disabled.width(); ++x) {
                    const QColor pixel = disabled.pixelColor(x, y);
                    colourful += pixel.alpha() > 64 && pixel.hsvSaturation() > 60;
                }
            EXPECT_EQ(colourful, 0) << theme.name << ": disabled picture " << index << " keeps its colours";
        }
    }
}

}  // namespace
}  // namespace korvel::test
