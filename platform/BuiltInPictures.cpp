/*
 * Builds each picture as one closed path, filled with a flat colour and stroked by a shared
 * outline pen; the painter keeps the pen and brush set here after the call.
 */
#include "platform/BuiltInPictures.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace korvel {

namespace {

QPen OutlinePen(const QColor& color)
{
    QPen pen(color, 1);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

void DrawFolderPicture(QPainter& painter)
{
    QPainterPath path;
    // Points at .5 centre the one-unit stroke on a grid cell: the edge at x = 1.5 covers 1 to 2.
    path.moveTo(1.5, 3.5);
    path.lineTo(6, 3.5);
    path.lineTo(7.5, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    painter.setPen(OutlinePen(QColor(0xa8, 0x78, 0x1c)));
    painter.setBrush(QColor(0xe8, 0xb4, 0x3c));
    painter.drawPath(path);
}

void DrawPagePicture(QPainter& painter)
{
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(12.5, 4);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    painter.setPen(OutlinePen(QColor(0x33, 0x3b, 0x45)));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
}

}  // namespace korvel
