/*
 * Two proxy styles that each change one detail and leave the rest to the base style: the height of
 * menu entries, and the lines in a tree's branch area.
 */
#include "window/MenuStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace korvel {

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_MenuItem)
        return result;
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Only the height is replaced; the width stays as the base style measured it for the text.
    if (item && item->menuItemType != QStyleOptionMenuItem::Separator)
        result.setHeight(EntryHeight);
    return result;
}

void TreeLineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (element == PE_IndicatorBranch) {
        const QRect rect = option->rect;
        const int midX = rect.center().x();
        const int midY = rect.center().y();
        painter->save();
        QPen pen(option->palette.color(QPalette::Mid), 1, Qt::DotLine);
        painter->setPen(pen);
        if (option->state & State_Item)
            painter->drawLine(midX, midY, rect.right(), midY);
        // A last child has State_Item without State_Sibling, so its vertical line stops at midY
        // and forms a corner. An ancestor's column with State_Sibling alone gets the full height
        // and no horizontal line.
        if (option->state & (State_Item | State_Sibling))
            painter->drawLine(midX, rect.top(), midX, (option->state & State_Sibling) ? rect.bottom() : midY);
        painter->restore();
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace korvel
