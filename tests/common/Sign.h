#pragma once

namespace korvel::test {

// -1, 0 or 1: three-way results compared by their sign only.
inline int Sign(int value)
{
    return (value > 0) - (value < 0);
}

}  // namespace korvel::test
