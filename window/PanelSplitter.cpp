#include "window/PanelSplitter.h"

#include <QResizeEvent>
#include <algorithm>

namespace korvel {

namespace {

// The panel's share of a window's width beyond the design width.
constexpr int PanelShareOfExtra = 3;  // one third

}  // namespace

PanelSplitter::PanelSplitter(int designWidth, int panelWidth, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_designWidth(designWidth), m_panelWidth(panelWidth)
{
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, &PanelSplitter::FollowHandle);
}

void PanelSplitter::SetPanelWidth(int width)
{
    m_panelWidth = width;
    Apply();
}

int PanelSplitter::Extra(int splitterWidth) const
{
    return std::max(0, splitterWidth - m_designWidth) / PanelShareOfExtra;
}

int PanelSplitter::PanelWidthAt(int splitterWidth) const
{
    if (count() < 2)
        return m_panelWidth;
    const int panelMinimum = std::max(widget(1)->minimumWidth(), widget(1)->minimumSizeHint().width());
    const int listMinimum = std::max(widget(0)->minimumWidth(), widget(0)->minimumSizeHint().width());
    const int room = splitterWidth - handleWidth() - listMinimum;
    return std::max(panelMinimum, std::min(m_panelWidth + Extra(splitterWidth), room));
}

void PanelSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    Apply();
}

void PanelSplitter::Apply()
{
    if (count() < 2 || width() <= 0)
        return;
    const int panel = PanelWidthAt(width());
    const int list = std::max(0, width() - handleWidth() - panel);
    if (sizes() == QList<int>{list, panel})
        return;
    m_applying = true;
    setSizes({list, panel});
    m_applying = false;
}

// A drag of the handle sets the panel's width; what the window's extra width adds on top
// is taken off again to give the width for the design width.
void PanelSplitter::FollowHandle()
{
    if (m_applying || count() < 2)
        return;
    m_panelWidth = sizes().value(1) - Extra(width());
}

}  // namespace korvel
