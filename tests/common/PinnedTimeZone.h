#pragma once

#include "common/ScopedEnvironmentVariable.h"

#include <ctime>

namespace korvel::test {

// Pins the local time zone for as long as the object lives, so that texts made from
// local times are known, and then gives the old zone back. The C library reads TZ
// only at tzset, so the zone is read again after each change.
class PinnedTimeZone {
public:
    explicit PinnedTimeZone(const char* zone) : m_zone("TZ", zone) { tzset(); }

    PinnedTimeZone(const PinnedTimeZone&) = delete;
    PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;

    // POSIX rules for central Europe, independent of the installed zone database.
    static constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

private:
    // Destroyed after the variable has its old value back.
    struct ReadAgainAtTheEnd {
        ~ReadAgainAtTheEnd() { tzset(); }
    } m_readAgain;
    ScopedEnvironmentVariable m_zone;
};

}  // namespace korvel::test
