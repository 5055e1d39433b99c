// Draws the program's artwork: the information window's banner and the application
// icon in its pixel sizes. Not part of the build; make-artwork.sh compiles and runs it
// and the results are committed beside it.

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kBrandBlue(0, 145, 204);
const QColor kDeepBlue(0, 98, 150);
const QColor kAmber(255, 180, 0);
const QColor kLineBlue(155, 211, 234);

// The mark: three index cards, fanned out, with an arrow badge for "new name". Drawn
// in a 256 × 256 design space, the same as resources/korvel.svg.
void DrawCard(QPainter& p, QRectF card, QColor fill)
{
    // Without an outline the card ends exactly at its rectangle.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(card, 14, 14);
}

void DrawFrontCardText(QPainter& p)
{
    // Sets no pen of its own: it relies on the one DrawCard switched off just before, or the bars
    // would get outlines.
    p.setBrush(kBrandBlue);
    p.drawRoundedRect(QRectF(114, 112, 64, 11), 5.5, 5.5);
    p.setBrush(kLineBlue);
    p.drawRoundedRect(QRectF(114, 136, 76, 11), 5.5, 5.5);
    p.drawRoundedRect(QRectF(114, 160, 40, 11), 5.5, 5.5);
}

void DrawBadge(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    // Centre and radii: the disc covers 148 to 224 across and 152 to 228 down, so it overhangs the
    // front card by 16 on the right and 8 at the bottom.
    p.drawEllipse(QPointF(186, 190), 38, 38);
    QPainterPath arrow;
    // Runs clockwise from the shaft's top left corner; the tip is at (208, 190), and the shape
    // mirrors about y = 190, the disc's centre line.
    arrow.moveTo(166, 184);
    arrow.lineTo(186, 184);
    arrow.lineTo(186, 172);
    arrow.lineTo(208, 190);
    arrow.lineTo(186, 208);
    arrow.lineTo(186, 196);
    arrow.lineTo(166, 196);
    arrow.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

void DrawMark(QPainter& p, bool withShadow)
{
    // Painted first to lie beneath all cards, 4 right and 8 down from the front one.
    if (withShadow)
        DrawCard(p, QRectF(100, 92, 112, 136), QColor(0, 40, 70, 60));
    // Back to front, each card 18 right and 20 down from the last and less transparent; the text
    // and badge must follow the opaque front card or it would cover them.
    DrawCard(p, QRectF(60, 44, 112, 136), QColor(255, 255, 255, 110));
    DrawCard(p, QRectF(78, 64, 112, 136), QColor(255, 255, 255, 180));
    DrawCard(p, QRectF(96, 84, 112, 136), Qt::white);
    DrawFrontCardText(p);
    DrawBadge(p);
}

void DrawIconTile(QPainter& p)
{
    // Runs from the tile's top edge to its bottom edge, 16 to 240.
    QLinearGradient gradient(0, 16, 0, 240);
    gradient.setColorAt(0, QColor(26, 170, 224));
    gradient.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(16, 16, 224, 224), 48, 48);
}

QImage Icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything after this is in design units: at size 64 the factor is 0.25, and the tile's 224
    // units become 56 pixels. Each size is drawn afresh, not shrunk from a larger image.
    p.scale(size / 256.0, size / 256.0);
    DrawIconTile(p);
    DrawMark(p, false);
    return image;
}

// The largest pixel size at which the text fits the width.
QFont Fitting(QFont font, const QString& text, qreal width)
{
    // Stops at 8 pixels even if the text is still too wide. The font must have a pixel size; one
    // set in points reports -1 and comes back as it is.
    while (QFontMetricsF(font).horizontalAdvance(text) > width && font.pixelSize() > 8)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

void DrawWordmark(QPainter& p)
{
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(176);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -3);
    p.setFont(title);
    p.setPen(Qt::white);
    // The point is the left end of the baseline, not the top corner of the text.
    p.drawText(QPointF(452, 232), QStringLiteral("Korvel"));

    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawRoundedRect(QRectF(460, 262, 120, 10), 5, 5);

    const QString subtitle = QStringLiteral("Dateien stapelweise umbenennen");
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(46);
    // Leaves 820 pixels: the banner's width less the text's left edge and a right margin of 40.
    p.setFont(Fitting(small, subtitle, 1320 - 460 - 40));
    p.setPen(QColor(226, 244, 252));
    p.drawText(QPointF(460, 338), subtitle);
}

QImage Banner()
{
    QImage image(1320, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.save();
    // Scaling applies before the shift: the back card's corner (60, 44) lands at (126, 74), and
    // the lowest point, 228, at 350 of 400. The restore returns the wordmark to plain pixels.
    p.translate(36, 8);
    p.scale(1.5, 1.5);
    DrawMark(p, true);
    p.restore();
    DrawWordmark(p);
    return image;
}

bool Save(const QImage& image, const QString& path)
{
    const bool saved = image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before fonts are used. It also removes the options Qt knows from argc and argv,
    // so the count is checked afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <banner folder> <icon folder>\n", argv[0]);
        return 2;
    }
    const QString bannerFolder = QString::fromLocal8Bit(argv[1]);
    const QString iconFolder = QString::fromLocal8Bit(argv[2]);
    bool ok = Save(Banner(), bannerFolder + QStringLiteral("/banner.png"));
    // Save stands left of the && so that one failure does not skip the remaining sizes; the exit
    // code still reports it.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok = Save(Icon(size), iconFolder + QStringLiteral("/korvel-%1.png").arg(size)) && ok;
    return ok ? 0 : 1;
}
