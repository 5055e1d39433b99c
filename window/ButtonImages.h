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

// The button image list: the icon theme's picture where it has a fitting one, else
// the program's own, so that no button is ever blank.
std::vector<QIcon> CreateButtonImages();

// The program's own picture of a role, drawn for every size asked for.
QIcon DrawnButtonImage(int index);

// Points Qt at the system's icon themes when the platform names none, as on a bare X
// server or the offscreen platform.
void EnsureIconTheme();

}  // namespace korvel
