#pragma once

#include "platform/Collation.h"

#include <string>

namespace korvel::test {

// Makes the user's collator collate for one locale for as long as the object lives,
// for tests whose order depends on it, and then goes back to the user's locale.
class PinnedCollation {
public:
    explicit PinnedCollation(const std::string& localeName) { SetUserCollatorLocale(localeName); }
    ~PinnedCollation() { ResetUserCollator(); }
    PinnedCollation(const PinnedCollation&) = delete;
    PinnedCollation& operator=(const PinnedCollation&) = delete;
};

}  // namespace korvel::test
