#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace korvel {

// Rows of a list found by a key, for lists of a million names. A slot holds a row number
// and part of its key's hash, eight bytes, where a set of strings costs several times
// the names' own bytes; the key of a row already taken in is asked for (keyOf(row)) only
// where the hash parts agree, which is almost only where the keys are equal.
class RowsByKey {
public:
    static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

    explicit RowsByKey(std::size_t expectedRows = 0) { Allocate(expectedRows); }

    // The row taken in earlier under an equal key; otherwise row is taken in and the
    // result is None. Rows are below 2^32 - 1.
    template <typename KeyOfRow>
    std::size_t FindOrInsert(std::string_view key, std::size_t row, const KeyOfRow& keyOf)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow(keyOf);
        const std::uint64_t hash = Hash(key);
        std::size_t slot = hash & Mask();
        for (; m_slots[slot] != 0; slot = (slot + 1) & Mask())
            if (Matches(m_slots[slot], hash, key, keyOf))
                return RowOf(m_slots[slot]);
        m_slots[slot] = SlotOf(hash, row);
        ++m_used;
        return None;
    }

    template <typename KeyOfRow>
    std::size_t Find(std::string_view key, const KeyOfRow& keyOf) const
    {
        const std::uint64_t hash = Hash(key);
        for (std::size_t slot = hash & Mask(); m_slots[slot] != 0; slot = (slot + 1) & Mask())
            if (Matches(m_slots[slot], hash, key, keyOf))
                return RowOf(m_slots[slot]);
        return None;
    }

    // Starts to fetch the slot where key would be looked up, for a lookup soon after.
    void Prefetch(std::string_view key) const { __builtin_prefetch(&m_slots[Hash(key) & Mask()]); }

    std::size_t size() const { return m_used; }

private:
    static std::uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    static std::uint64_t SlotOf(std::uint64_t hash, std::size_t row)
    {
        return (hash & 0xFFFFFFFF00000000ull) | (static_cast<std::uint64_t>(row) + 1);
    }
    static std::size_t RowOf(std::uint64_t slot) { return static_cast<std::size_t>((slot & 0xFFFFFFFFull) - 1); }
    std::size_t Mask() const { return m_slots.size() - 1; }

    template <typename KeyOfRow>
    static bool Matches(std::uint64_t slot, std::uint64_t hash, std::string_view key, const KeyOfRow& keyOf)
    {
        if ((slot ^ hash) & 0xFFFFFFFF00000000ull)
            return false;
        const auto& stored = keyOf(RowOf(slot));
        return std::string_view(stored) == key;
    }

    void Allocate(std::size_t rows)
    {
        std::size_t capacity = 16;
        while (capacity < rows * 2 + 2)
            capacity *= 2;
        m_slots.assign(capacity, 0);
        m_used = 0;
    }

    // Every row's hash is made anew from its key; only a list that outgrows the rows it
    // was made for pays that.
    template <typename KeyOfRow>
    void Grow(const KeyOfRow& keyOf)
    {
        std::vector<std::uint64_t> old;
        old.swap(m_slots);
        Allocate(old.size() / 2 + 1);
        for (const std::uint64_t slot : old) {
            if (slot == 0)
                continue;
            const auto& key = keyOf(RowOf(slot));
            const std::uint64_t hash = Hash(key);
            std::size_t at = hash & Mask();
            while (m_slots[at] != 0)
                at = (at + 1) & Mask();
            m_slots[at] = SlotOf(hash, RowOf(slot));
            ++m_used;
        }
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_used = 0;
};

}  // namespace korvel
