#pragma once

#include "engine/UndoJournal.h"

#include <string>
#include <vector>

namespace korvel {

// Where the date of "[&]" comes from; the item index of the date source list.
enum DateSource : int { DateSourceModification = 0, DateSourceRecording = 1 };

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
    int dateSourceChoice = 0;  // a DateSource
    int recordingShiftMinutes = 0;  // the shift of the recording dates, negative for earlier
    std::vector<std::string> commandLineNames;
    std::string productName;
    std::string legalNotice;
};

}  // namespace korvel
