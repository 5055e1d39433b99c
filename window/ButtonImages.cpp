#include "window/ButtonImages.h"

#include "platform/BuiltInPictures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <array>
#include <cmath>
#include <initializer_list>

namespace korvel {

namespace {

// Theme names that fit each role; roles with no fitting name in the common themes
// always use the program's own picture. The clear symbol is always the program's own:
// Adwaita's is so pale that an enabled clear button looks disabled.
const std::array<std::initializer_list<const char*>, ButtonImageCount> ThemeNames = {{
    {"edit-undo"},
    {"edit-select-all"},
    {"edit-rename"},
    {"help-about"},
    {},
    {"application-exit"},
    {"open-menu"},
    {"help-browser", "help-contents"},
    {},
    {"x-office-calendar"},
    {},
    {"folder-open", "system-file-manager"},
    {},
    {},
    {"edit-find", "system-search"},
    {"document-properties"},
}};

// The colours a picture is drawn in. Strokes that stand on the button's own background
// take their ink from the palette, and the accents a lighter shade on a dark palette, so
// every picture stays visible in a light and a dark theme alike. Strokes on the white of
// a page or a calendar stay dark.
struct Inks {
    QColor ink;
    QColor blue;
    QColor red;
    QColor green;
    QColor onPaper;
    QColor blueOnPaper;
};

const QColor PaperInk(0x33, 0x3b, 0x45);
const QColor PaperBlue(0x2a, 0x6f, 0xb8);

bool IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

Inks CurrentInks()
{
    const QPalette palette = QGuiApplication::palette();
    if (IsDark(palette))
        return {palette.color(QPalette::Active, QPalette::WindowText), QColor(0x6a, 0xa8, 0xec),
                QColor(0xff, 0x6b, 0x6b), QColor(0x5c, 0xc4, 0x6a), PaperInk, PaperBlue};
    return {PaperInk, PaperBlue, QColor(0xc8, 0x2a, 0x2a), QColor(0x2e, 0x8b, 0x3a), PaperInk, PaperBlue};
}

QPen InkPen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void DrawBadge(QPainter& p, const QColor& color, bool plus)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
    p.setPen(InkPen(Qt::white, 1.6));
    p.drawLine(QPointF(9.5, 11.5), QPointF(13.5, 11.5));
    if (plus)
        p.drawLine(QPointF(11.5, 9.5), QPointF(11.5, 13.5));
}

void DrawCircleSign(QPainter& p, const Inks& inks, const QString& sign)
{
    p.setPen(Qt::NoPen);
    p.setBrush(inks.blue);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, sign);
}

void DrawUndo(QPainter& p, const Inks& inks)
{
    p.setPen(InkPen(inks.blue, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(4, 6);
    arc.cubicTo(9, 2.5, 15, 5, 13.5, 10);
    arc.cubicTo(12.5, 13, 9, 13.5, 7, 13);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(inks.blue);
    p.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(7.5, 4), QPointF(3, 9)}));
}

void DrawSelectAll(QPainter& p, const Inks& inks)
{
    QPen dashed = InkPen(inks.ink, 1);
    dashed.setDashPattern({1.5, 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(inks.blue);
    for (int row = 0; row < 3; ++row)
        p.drawRect(QRectF(4, 4 + row * 3, 8, 2));
}

void DrawRename(QPainter& p, const Inks& inks)
{
    p.setPen(InkPen(inks.ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 5.5, 15, 6));
    p.setPen(InkPen(inks.onPaper, 1.2));
    p.drawLine(QPointF(3, 8.5), QPointF(7, 8.5));
    p.setPen(InkPen(inks.blue, 1.2));
    p.drawLine(QPointF(10, 3.5), QPointF(10, 13.5));
    p.drawLine(QPointF(8.5, 3.5), QPointF(11.5, 3.5));
    p.drawLine(QPointF(8.5, 13.5), QPointF(11.5, 13.5));
}

void DrawClear(QPainter& p, const Inks& inks)
{
    p.setPen(InkPen(inks.red, 2.4));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void DrawQuit(QPainter& p, const Inks& inks)
{
    p.setPen(InkPen(inks.ink, 1.2));
    p.setBrush(QColor(0xe4, 0xe8, 0xee));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setPen(InkPen(inks.red, 1.8));
    p.drawLine(QPointF(6, 8), QPointF(14, 8));
    p.drawLine(QPointF(11, 5), QPointF(14, 8));
    p.drawLine(QPointF(11, 11), QPointF(14, 8));
}

void DrawMenu(QPainter& p, const Inks& inks)
{
    p.setPen(InkPen(inks.ink, 2));
    for (qreal y : {4.0, 8.0, 12.0})
        p.drawLine(QPointF(3, y), QPointF(13, y));
}

void DrawNumbering(QPainter& p, const Inks& inks)
{
    p.setPen(InkPen(inks.blue, 1.4));
    p.drawLine(QPointF(6, 2), QPointF(4.5, 14));
    p.drawLine(QPointF(11.5, 2), QPointF(10, 14));
    p.drawLine(QPointF(2, 6), QPointF(14.5, 6));
    p.drawLine(QPointF(1.5, 10.5), QPointF(14, 10.5));
}

void DrawFileDate(QPainter& p, const Inks& inks)
{
    p.setPen(InkPen(inks.ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(inks.red);
    p.drawRect(QRectF(2, 3, 12, 3));
    p.setBrush(inks.onPaper);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRect(QRectF(3.5 + column * 3.5, 8 + row * 3, 2, 2));
}

void DrawOriginalName(QPainter& p, const Inks& inks)
{
    DrawPagePicture(p);
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(inks.blueOnPaper);
    p.drawText(QRectF(3.5, 4, 9, 10), Qt::AlignCenter, QStringLiteral("A"));
}

void DrawOpenFolder(QPainter& p, const Inks& inks)
{
    DrawFolderPicture(p);
    p.setPen(InkPen(inks.blue, 1.6));
    p.drawLine(QPointF(6, 11), QPointF(11.5, 7));
    p.drawLine(QPointF(8.5, 7), QPointF(11.5, 7));
    p.drawLine(QPointF(11.5, 7), QPointF(11.5, 10));
}

void DrawApplyFilter(QPainter& p, const Inks& inks)
{
    p.setPen(InkPen(inks.ink, 1));
    p.setBrush(inks.blue);
    p.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(14.5, 2.5), QPointF(9.5, 8.5), QPointF(9.5, 14),
                             QPointF(6.5, 12.5), QPointF(6.5, 8.5)}));
}

void DrawProperties(QPainter& p, const Inks& inks)
{
    DrawPagePicture(p);
    p.setPen(InkPen(inks.onPaper, 1));
    for (qreal y : {5.5, 8.0, 10.5, 13.0}) {
        p.drawLine(QPointF(5, y), QPointF(6.5, y));
        p.drawLine(QPointF(7.5, y), QPointF(11, y));
    }
}

void DrawImage(QPainter& p, int index)
{
    const Inks inks = CurrentInks();
    switch (index) {
    case ImageUndo: DrawUndo(p, inks); break;
    case ImageSelectAll: DrawSelectAll(p, inks); break;
    case ImageRename: DrawRename(p, inks); break;
    case ImageProgramInfo: DrawCircleSign(p, inks, QStringLiteral("i")); break;
    case ImageClear: DrawClear(p, inks); break;
    case ImageQuit: DrawQuit(p, inks); break;
    case ImageMenu: DrawMenu(p, inks); break;
    case ImageHelp: DrawCircleSign(p, inks, QStringLiteral("?")); break;
    case ImageNumbering: DrawNumbering(p, inks); break;
    case ImageFileDate: DrawFileDate(p, inks); break;
    case ImageOriginalName: DrawOriginalName(p, inks); break;
    case ImageOpenFolder: DrawOpenFolder(p, inks); break;
    case ImageFoldersShown: DrawFolderPicture(p); DrawBadge(p, inks.red, false); break;
    case ImageFoldersHidden: DrawFolderPicture(p); DrawBadge(p, inks.green, true); break;
    case ImageApplyFilter: DrawApplyFilter(p, inks); break;
    case ImageProperties: DrawProperties(p, inks); break;
    default: break;
    }
}

// A disabled picture as the style shows disabled pictures: grey, like the theme's.
QPixmap DisabledLook(const QPixmap& normal)
{
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
}

// Draws the picture afresh at whatever size and scale it is asked for, so it stays
// sharp at every DPI, in the colours of the palette of the moment.
class DrawnImageEngine : public QIconEngine {
public:
    explicit DrawnImageEngine(int index) : m_index(index) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode == QIcon::Disabled) {
            const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            QPixmap shown = pixmap(rect.size() * scale, mode, state);
            shown.setDevicePixelRatio(scale);
            painter->drawPixmap(rect.topLeft(), shown);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        DrawImage(*painter, m_index);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        {
            QPainter painter(&result);
            paint(&painter, QRect(QPoint(0, 0), size), QIcon::Normal, state);
        }
        return mode == QIcon::Disabled ? DisabledLook(result) : result;
    }

    QIconEngine* clone() const override { return new DrawnImageEngine(m_index); }
    QString key() const override { return QStringLiteral("KorvelDrawnImage"); }

private:
    int m_index;
};

// Enough of the picture stands out from the background to be seen: as many pixels as a
// thin stroke across it, each with the contrast that the rules for readable controls ask
// of graphics (3 : 1).
bool VisibleOn(const QIcon& icon, const QColor& background)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }
    int standingOut = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            standingOut += ContrastRatio(image.pixelColor(x, y), background) >= 3.0;
    return standingOut >= 12;
}

// The theme's picture where it has one of the exact name that shows on the palette's
// backgrounds: monochrome theme pictures are drawn for one kind of theme only, and a
// dark one vanishes on a dark window.
QIcon ThemeImage(int index)
{
    const QPalette palette = QGuiApplication::palette();
    for (const char* name : ThemeNames[static_cast<std::size_t>(index)]) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        // fromTheme falls back to shorter names ("edit-rename" to "edit"); only the
        // exact name fits the role.
        if (!icon.isNull() && icon.name() == QLatin1String(name) &&
            VisibleOn(icon, palette.color(QPalette::Active, QPalette::Window)) &&
            VisibleOn(icon, palette.color(QPalette::Active, QPalette::Base)))
            return icon;
    }
    return {};
}

bool ThemeExists(const QString& theme)
{
    for (const QString& path : QIcon::themeSearchPaths())
        if (QFileInfo::exists(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
            return true;
    return false;
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second)
{
    // Relative luminance of an sRGB colour.
    auto luminance = [](const QColor& color) {
        auto channel = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void EnsureIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    if ((theme.isEmpty() || theme == QLatin1String("hicolor")) && ThemeExists(QStringLiteral("Adwaita")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

QIcon DrawnButtonImage(int index)
{
    return QIcon(new DrawnImageEngine(index));
}

std::vector<QIcon> CreateButtonImages()
{
    EnsureIconTheme();
    std::vector<QIcon> images;
    images.reserve(ButtonImageCount);
    for (int index = 0; index < ButtonImageCount; ++index) {
        QIcon icon = ThemeImage(index);
        images.push_back(icon.isNull() ? DrawnButtonImage(index) : icon);
    }
    return images;
}

}  // namespace korvel
