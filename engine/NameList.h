#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Many names in one block of bytes with the end of each: a million names cost their
// bytes and eight more each, not a string apiece.
class NameList {
public:
    void Reserve(std::size_t names, std::size_t bytes)
    {
        m_ends.reserve(names);
        m_bytes.reserve(bytes);
    }

    void Append(std::string_view name)
    {
        m_bytes.append(name);
        m_ends.push_back(m_bytes.size());
    }

    std::size_t size() const { return m_ends.size(); }
    // The bytes of all names together.
    std::size_t Bytes() const { return m_bytes.size(); }
    bool empty() const { return m_ends.empty(); }

    std::string_view operator[](std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_bytes).substr(start, m_ends[index] - start);
    }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

}  // namespace korvel
