#pragma once

#include "engine/RenameBatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korvel::test {

// A folder in memory: every entry is a name bound to an identity, so a test can see
// whether an entry was lost, doubled or replaced. The rename refuses a taken target
// like the real one and can be told to refuse chosen calls (counted from 1). Identity
// n stands for inode n on the folder's device, of size 10 n and time n.
class FakeFolder : public FolderAccess {
public:
    FakeFolder() = default;
    FakeFolder(std::initializer_list<std::string> names)
    {
        for (const std::string& name : names)
            Add(name);
    }

    int Add(const std::string& name)
    {
        const int identity = m_nextIdentity++;
        m_entries.emplace(name, identity);
        return identity;
    }

    // A second name for an entry, as a hard link gives it.
    void Link(const std::string& name, int identity) { m_entries.emplace(name, identity); }

    bool EntryExists(const std::string& name) override { return m_entries.contains(name); }

    int IdentityOf(const std::string& name, FileIdentity& identity) override
    {
        const auto found = m_entries.find(name);
        if (found == m_entries.end())
            return ENOENT;
        identity = IdentityFor(found->second);
        return 0;
    }

    FileIdentity IdentityFor(int identity) const
    {
        return {m_device, static_cast<std::uint64_t>(identity + m_inodeShift), 1, 10 * identity, identity};
    }

    FileIdentity Identity() override { return m_reachable ? FileIdentity{m_device, 7777, 2, 0, 0} : FileIdentity{}; }

    int Sync() override
    {
        ++m_syncs;
        return m_syncError;
    }

    std::size_t NameMax() override { return m_nameMax; }
    bool InodesLast() override { return m_inodesLast; }

    int RemoveSecondLink(const std::string& name) override
    {
        const auto found = m_entries.find(name);
        if (found == m_entries.end())
            return ENOENT;
        const int identity = found->second;
        const auto links = std::count_if(m_entries.begin(), m_entries.end(),
                                         [&](const auto& entry) { return entry.second == identity; });
        if (links < 2)
            return EPERM;
        m_entries.erase(found);
        return 0;
    }

    // The folder mounted anew: another device number, and where inode numbers do not
    // last, other inode numbers too.
    void Remount(bool inodesLast)
    {
        ++m_device;
        m_inodesLast = inodesLast;
        if (!inodesLast)
            m_inodeShift += 1000;
    }

    void SetNameMax(std::size_t nameMax) { m_nameMax = nameMax; }
    void SetReachable(bool reachable) { m_reachable = reachable; }
    void SetSyncError(int error) { m_syncError = error; }
    int Syncs() const { return m_syncs; }

    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        ++m_renameCalls;
        if (m_refusedCalls.contains(m_renameCalls))
            return EIO;
        const auto source = m_entries.find(from);
        if (source == m_entries.end())
            return ENOENT;
        if (m_entries.contains(to))
            return EEXIST;
        const int identity = source->second;
        m_entries.erase(source);
        m_entries.emplace(to, identity);
        return 0;
    }

    void RefuseCalls(std::set<int> calls)
    {
        m_refusedCalls = std::move(calls);
        m_renameCalls = 0;
    }

    int RenameCalls() const { return m_renameCalls; }

    // The name an identity bears now; empty when it is gone.
    std::string NameOf(int identity) const
    {
        for (const auto& [name, id] : m_entries)
            if (id == identity)
                return name;
        return {};
    }

    std::set<int> Identities() const
    {
        std::set<int> identities;
        for (const auto& [name, id] : m_entries)
            identities.insert(id);
        return identities;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& [name, id] : m_entries)
            names.push_back(name);
        return names;
    }

    // The names that bear an identity, for entries with more than one.
    std::vector<std::string> NamesOf(int identity) const
    {
        std::vector<std::string> names;
        for (const auto& [name, id] : m_entries)
            if (id == identity)
                names.push_back(name);
        return names;
    }

private:
    std::map<std::string, int> m_entries;
    std::uint64_t m_device = 1;
    int m_inodeShift = 0;
    bool m_inodesLast = true;
    bool m_reachable = true;
    std::size_t m_nameMax = 255;
    int m_syncError = 0;
    int m_syncs = 0;
    std::set<int> m_refusedCalls;
    int m_renameCalls = 0;
    int m_nextIdentity = 1;
};

// Files "alt0", "alt1", ... added to the folder, and the journal of a batch that names
// them "neu0", "neu1", ... through temporary names; ids receives their identities.
inline UndoJournal AddBatch(FakeFolder& folder, int count, std::vector<int>& ids)
{
    UndoJournal journal;
    for (int i = 0; i < count; ++i) {
        const std::string index = std::to_string(i);
        ids.push_back(folder.Add("alt" + index));
        journal.oldNames.push_back("alt" + index);
        journal.tempNames.push_back("y1q2x3v4z5u6j7w" + index);
        journal.newNames.push_back("neu" + index);
        journal.identities.push_back(folder.IdentityFor(ids.back()));
    }
    journal.folder = folder.Identity();
    return journal;
}

}  // namespace korvel::test
