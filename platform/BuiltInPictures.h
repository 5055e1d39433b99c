#pragma once

class QPainter;

namespace korvel {

// The program's own folder and page pictures, for when the icon theme has none. They
// draw on a 16 × 16 grid; the caller scales the painter to the size it needs.
void DrawFolderPicture(QPainter& painter);
void DrawPagePicture(QPainter& painter);

}  // namespace korvel
