#pragma once

#include "engine/FolderAccess.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class NameList;

// The names of a folder's entries, read once and kept in memory: the preview tests a
// million new names against the entries already there without a system call per name.
// A folder whose file system finds a name in any letter case (FAT, exFAT, NTFS, SMB, an
// ext4 folder with case folding) is noticed by looking up one name in another case, and
// is then answered by names folded with FoldCaseFull. The index shows the folder as it
// was read; Umbenennen still asks the folder itself.
//
// It keeps a 64-bit hash of each name, not the name: eight bytes where a million names
// take tens of megabytes beside a list of the same size. Two names share a hash with a
// chance of about one in 10^13 for a folder of a million entries; the preview would then
// mark a name as taken that is not, and Umbenennen, which asks the folder, would not
// refuse it.
class FolderNameIndex : public EntryLookup {
public:
    // Reads every entry of folder, hidden ones too, without looking at any of them.
    // goOn is asked now and then; a read it ends, or one that fails, leaves the index
    // incomplete.
    explicit FolderNameIndex(const std::string& folder, const std::function<bool()>& goOn = {});

    bool Complete() const { return m_complete; }
    bool IgnoresCase() const { return m_ignoresCase; }
    std::size_t size() const { return m_count; }

    // "." and ".." too, which every folder holds.
    bool EntryExists(const std::string& name) override;
    std::size_t NameMax() override { return m_nameMax; }
    void Anticipate(std::string_view name) override;

private:
    void TakeIn(const NameList& names, bool fold);
    bool Holds(std::string_view key) const;
    bool FindsOtherCase(int folder, const NameList& names) const;

    std::vector<std::uint64_t> m_hashes;  // open addressing; 0 is an empty slot
    std::size_t m_count = 0;
    std::size_t m_nameMax = 255;
    bool m_complete = false;
    bool m_ignoresCase = false;
};

}  // namespace korvel
