#pragma once

#include "engine/FolderAccess.h"
#include "engine/NameList.h"
#include "engine/RowsByKey.h"

#include <cstddef>
#include <functional>
#include <string>

namespace korvel {

// The names of a folder's entries, read once and kept in memory: the preview tests a
// million new names against the entries already there without a system call per name.
// A folder whose file system finds a name in any letter case (FAT, exFAT, NTFS, SMB, an
// ext4 folder with case folding) is noticed by looking up one name in another case, and
// is then answered by names folded with FoldCaseFull. The index shows the folder as it
// was read; Umbenennen still asks the folder itself.
class FolderNameIndex : public EntryLookup {
public:
    // Reads every entry of folder, hidden ones too, without looking at any of them.
    // goOn is asked now and then; a read it ends, or one that fails, leaves the index
    // incomplete.
    explicit FolderNameIndex(const std::string& folder, const std::function<bool()>& goOn = {});

    bool Complete() const { return m_complete; }
    bool IgnoresCase() const { return m_ignoresCase; }
    std::size_t size() const { return m_keys.size(); }

    // "." and ".." too, which every folder holds.
    bool EntryExists(const std::string& name) override;
    std::size_t NameMax() override { return m_nameMax; }

private:
    void TakeKeysIn();
    bool FindsOtherCase(int folder);

    NameList m_keys;
    RowsByKey m_rows;
    std::size_t m_nameMax = 255;
    bool m_complete = false;
    bool m_ignoresCase = false;
};

}  // namespace korvel
