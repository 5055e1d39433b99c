#pragma once

#include "engine/RenameBatch.h"

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korvel::test {

// A folder in memory: every entry is a name bound to an identity, so a test can see
// whether an entry was lost, doubled or replaced. The rename refuses a taken target
// like the real one and can be told to refuse chosen calls (counted from 1).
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

    bool EntryExists(const std::string& name) override { return m_entries.contains(name); }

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

private:
    std::map<std::string, int> m_entries;
    std::set<int> m_refusedCalls;
    int m_renameCalls = 0;
    int m_nextIdentity = 1;
};

}  // namespace korvel::test
