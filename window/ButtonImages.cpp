#include "window/ButtonImages.h"

#include "platform/BuiltInPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <array>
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

const QColor Ink(0x33, 0x3b, 0x45);
const QColor Blue(0x2a, 0x6f, 0xb8);
const QColor Red(0xc8, 0x2a, 0x2a);
const QColor Green(0x2e, 0x8b, 0x3a);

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

void DrawCircleSign(QPainter& p, const QString& sign)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, sign);
}

void DrawUndo(QPainter& p)
{
    p.setPen(InkPen(Blue, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(4, 6);
    arc.cubicTo(9, 2.5, 15, 5, 13.5, 10);
    arc.cubicTo(12.5, 13, 9, 13.5, 7, 13);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(7.5, 4), QPointF(3, 9)}));
}

void DrawSelectAll(QPainter& p)
{
    QPen dashed = InkPen(Ink, 1);
    dashed.setDashPattern({1.5, 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    for (int row = 0; row < 3; ++row)
        p.drawRect(QRectF(4, 4 + row * 3, 8, 2));
}

void DrawRename(QPainter& p)
{
    p.setPen(InkPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 5.5, 15, 6));
    p.setPen(InkPen(Ink, 1.2));
    p.drawLine(QPointF(3, 8.5), QPointF(7, 8.5));
    p.setPen(InkPen(Blue, 1.2));
    p.drawLine(QPointF(10, 3.5), QPointF(10, 13.5));
    p.drawLine(QPointF(8.5, 3.5), QPointF(11.5, 3.5));
    p.drawLine(QPointF(8.5, 13.5), QPointF(11.5, 13.5));
}

void DrawClear(QPainter& p)
{
    p.setPen(InkPen(Red, 2.4));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void DrawQuit(QPainter& p)
{
    p.setPen(InkPen(Ink, 1.2));
    p.setBrush(QColor(0xe4, 0xe8, 0xee));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setPen(InkPen(Red, 1.8));
    p.drawLine(QPointF(6, 8), QPointF(14, 8));
    p.drawLine(QPointF(11, 5), QPointF(14, 8));
    p.drawLine(QPointF(11, 11), QPointF(14, 8));
}

void DrawMenu(QPainter& p)
{
    p.setPen(InkPen(Ink, 2));
    for (qreal y : {4.0, 8.0, 12.0})
        p.drawLine(QPointF(3, y), QPointF(13, y));
}

void DrawNumbering(QPainter& p)
{
    p.setPen(InkPen(Blue, 1.4));
    p.drawLine(QPointF(6, 2), QPointF(4.5, 14));
    p.drawLine(QPointF(11.5, 2), QPointF(10, 14));
    p.drawLine(QPointF(2, 6), QPointF(14.5, 6));
    p.drawLine(QPointF(1.5, 10.5), QPointF(14, 10.5));
}

void DrawFileDate(QPainter& p)
{
    p.setPen(InkPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawRect(QRectF(2, 3, 12, 3));
    p.setBrush(Ink);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRect(QRectF(3.5 + column * 3.5, 8 + row * 3, 2, 2));
}

void DrawOriginalName(QPainter& p)
{
    DrawPagePicture(p);
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Blue);
    p.drawText(QRectF(3.5, 4, 9, 10), Qt::AlignCenter, QStringLiteral("A"));
}

void DrawOpenFolder(QPainter& p)
{
    DrawFolderPicture(p);
    p.setPen(InkPen(Blue, 1.6));
    p.drawLine(QPointF(6, 11), QPointF(11.5, 7));
    p.drawLine(QPointF(8.5, 7), QPointF(11.5, 7));
    p.drawLine(QPointF(11.5, 7), QPointF(11.5, 10));
}

void DrawApplyFilter(QPainter& p)
{
    p.setPen(InkPen(Ink, 1));
    p.setBrush(Blue);
    p.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(14.5, 2.5), QPointF(9.5, 8.5), QPointF(9.5, 14),
                             QPointF(6.5, 12.5), QPointF(6.5, 8.5)}));
}

void DrawProperties(QPainter& p)
{
    DrawPagePicture(p);
    p.setPen(InkPen(Ink, 1));
    for (qreal y : {5.5, 8.0, 10.5, 13.0}) {
        p.drawLine(QPointF(5, y), QPointF(6.5, y));
        p.drawLine(QPointF(7.5, y), QPointF(11, y));
    }
}

void DrawImage(QPainter& p, int index)
{
    switch (index) {
    case ImageUndo: DrawUndo(p); break;
    case ImageSelectAll: DrawSelectAll(p); break;
    case ImageRename: DrawRename(p); break;
    case ImageProgramInfo: DrawCircleSign(p, QStringLiteral("i")); break;
    case ImageClear: DrawClear(p); break;
    case ImageQuit: DrawQuit(p); break;
    case ImageMenu: DrawMenu(p); break;
    case ImageHelp: DrawCircleSign(p, QStringLiteral("?")); break;
    case ImageNumbering: DrawNumbering(p); break;
    case ImageFileDate: DrawFileDate(p); break;
    case ImageOriginalName: DrawOriginalName(p); break;
    case ImageOpenFolder: DrawOpenFolder(p); break;
    case ImageFoldersShown: DrawFolderPicture(p); DrawBadge(p, Red, false); break;
    case ImageFoldersHidden: DrawFolderPicture(p); DrawBadge(p, Green, true); break;
    case ImageApplyFilter: DrawApplyFilter(p); break;
    case ImageProperties: DrawProperties(p); break;
    default: break;
    }
}

// Draws the picture afresh at whatever size and scale it is asked for, so it stays
// sharp at every DPI.
class DrawnImageEngine : public QIconEngine {
public:
    explicit DrawnImageEngine(int index) : m_index(index) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        DrawImage(*painter, m_index);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new DrawnImageEngine(m_index); }
    QString key() const override { return QStringLiteral("KorvelDrawnImage"); }

private:
    int m_index;
};

QIcon ThemeImage(int index)
{
    for (const char* name : ThemeNames[static_cast<std::size_t>(index)]) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        // fromTheme falls back to shorter names ("edit-rename" to "edit"); only the
        // exact name fits the role.
        if (!icon.isNull() && icon.name() == QLatin1String(name))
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
