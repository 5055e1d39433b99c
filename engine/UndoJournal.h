#pragma once

#include <string>
#include <vector>

namespace korvel {

// The last carried-out rename batch: three parallel lists of names inside the current
// folder, in batch order. Held in memory only.
struct UndoJournal {
    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    std::vector<std::string> tempNames;

    void Clear()
    {
        oldNames.clear();
        newNames.clear();
        tempNames.clear();
    }
};

}  // namespace korvel
