#pragma once

#include <QIcon>
#include <vector>

class QPainter;

namespace korvel {

// The roles of the sixteen pictures of the button image list, by index.
enum ButtonImage : int {
    ImageUndo = 0,
    ImageSelectAll = 1,
    ImageRename = 2,
    ImageProgramInfo = 3,
    ImageClear = 4,
    ImageQuit = 5,
    ImageMenu = 6,
    ImageHelp = 7,
    ImageNumbering = 8,
    ImageFileDate = 9,
    ImageOriginalName = 10,
    ImageOpenFolder = 11,
    ImageFoldersShown = 12,
    ImageFoldersHidden = 13,
    ImageApplyFilter = 14,
    ImageProperties = 15,
    ButtonImageCount = 16
};

// The button image list for the application's palette: the icon theme's picture where it
// has a fitting one that shows on the palette's backgrounds, else the program's own, drawn
// in the palette's colours, so that no button is ever blank or invisible.
std::vector<QIcon> CreateButtonImages();

// The program's own picture of a role, drawn for every size asked for.
QIcon DrawnButtonImage(int index);

// The contrast ratio of two colours as the accessibility guidelines for the web define it:
// from 1 (the same) to 21 (black on white); text needs 4.5, graphics 3.
double ContrastRatio(const QColor& first, const QColor& second);

// Points Qt at the system's icon themes when the platform names none, as on a bare X
// server or the offscreen platform.
void EnsureIconTheme();

}  // namespace korvel
