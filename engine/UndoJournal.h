#pragma once

#include "engine/FileIdentity.h"

#include <string>
#include <vector>

namespace korvel {

// The last carried-out rename batch: parallel lists of names inside its folder, in
// batch order, with the identity each file had when the batch took it, and the
// identity of the folder, so an undo touches only the files the batch renamed.
struct UndoJournal {
    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    std::vector<std::string> tempNames;
    std::vector<FileIdentity> identities;
    FileIdentity folder;

    void Clear()
    {
        oldNames.clear();
        newNames.clear();
        tempNames.clear();
        identities.clear();
        folder = {};
    }

    std::size_t Size() const { return oldNames.size(); }
};

}  // namespace korvel
