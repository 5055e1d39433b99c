#pragma once

#include "engine/UndoJournal.h"

#include <string>
#include <vector>

namespace korvel {

// The program's state beside the main window. Everything else is read from the
// controls when it is needed.
struct KorvelState {
    std::string currentFolder;  // bytes as the file system gives them; ends with "/" after every fill
    bool renameInProgress = false;
    UndoJournal undoJournal;
    int sortColumn = 0;
    bool sortAscending = true;
    bool showFolders = true;
    int dateFormatChoice = 0;
    std::vector<std::string> commandLineNames;
    std::string productName;
    std::string legalNotice;
};

}  // namespace korvel
