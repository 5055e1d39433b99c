#include "window/KorvelMain.h"

#include "settings/StoredValues.h"
#include "window/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace korvel {

namespace {

// The window's minimum client size at 96 DPI; Qt's high-DPI scaling takes it, like every
// size of the window, to the screen.
const QSize DesignMinimumSize(1000, 650);

QRect PrimaryArea()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect(QPoint(0, 0), DesignMinimumSize);
}

std::vector<QRect> AvailableAreas()
{
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    return areas;
}

}  // namespace

QMargins TfrmKorvelMain::FrameMargins() const
{
    const QWindow* handle = windowHandle();
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    return known.isNull() ? AssumedFrameMargins : known;
}

void TfrmKorvelMain::FitMinimumSizeTo(const QRect& available)
{
    const QSize minimum = FittedMinimumSize(DesignMinimumSize, available, FrameMargins());
    if (minimumSize() != minimum)
        setMinimumSize(minimum);
}

void TfrmKorvelMain::FitMinimumSizeToScreen()
{
    const QScreen* current = screen();
    FitMinimumSizeTo(current ? current->availableGeometry() : PrimaryArea());
}

// Once shown, the window manager's frame is known, and the window may move to another
// screen later: the minimum follows both.
void TfrmKorvelMain::FollowScreen()
{
    FitMinimumSizeToScreen();
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &TfrmKorvelMain::FitMinimumSizeToScreen,
                Qt::UniqueConnection);
}

QRect TfrmKorvelMain::ReachableNormalBounds(const QRect& stored) const
{
    return PlacedNormalBounds(stored, minimumSize(), FrameMargins(), AvailableAreas(), PrimaryArea());
}

StoredSettings TfrmKorvelMain::FirstStartSettings() const
{
    const QRect area = PrimaryArea();
    const QSize minimum = minimumSize();
    StoredSettings defaults = DefaultStoredSettings(area.width(), area.height(), minimum.width(), minimum.height());
    // The primary screen need not start at the desktop's origin on Linux.
    defaults.left += area.left();
    defaults.top += area.top();
    return defaults;
}

}  // namespace korvel
