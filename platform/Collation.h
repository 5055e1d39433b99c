#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace korvel {

class CollationKeys;

// Case-insensitive, locale-aware order of UTF-8 texts: ICU collation at secondary
// strength, so letter case counts for no letter while accents still do. A malformed
// byte collates as U+FFFD. Compare and the sort keys give the same order: both start
// from the same UTF-16 form and the same collator's elements.
class Collator {
public:
    // An ICU locale name such as "de_DE"; "", "C" and "POSIX" give the root order.
    explicit Collator(const std::string& localeName);
    ~Collator();
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    // Negative, zero or positive as first sorts before, equal to or after second.
    int Compare(std::string_view first, std::string_view second) const;

    // Appends the sort key of text, which holds no zero byte: two keys compared as
    // unsigned byte strings order as Compare orders their texts. Keys are only
    // comparable with keys of the same collator.
    void AppendSortKey(std::string_view text, std::string& key) const;

    const std::string& LocaleName() const { return m_localeName; }

private:
    void AppendIcuSortKey(std::string_view text, std::string& key) const;

    std::string m_localeName;
    UCollator* m_collator = nullptr;
    // The fast keys, where the collator's settings allow them; ICU's own keys otherwise.
    // Set up at the first key, since finding the collator's contractions takes a few
    // milliseconds that a collator used only to compare need not spend.
    mutable std::unique_ptr<CollationKeys> m_keys;
    mutable bool m_keysSetUp = false;
};

// The collator of the user's locale (its collation category), made on first use. Used
// by one thread at a time (the list's fills take turns); not replaced while in use.
const Collator& UserCollator();

// Makes UserCollator() collate for the given locale from now on, so tests can pin one;
// ResetUserCollator() goes back to the user's locale.
void SetUserCollatorLocale(const std::string& localeName);
void ResetUserCollator();

}  // namespace korvel
