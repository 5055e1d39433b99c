#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

// The program's per-user values, addressed as in the registry: a key path such as
// "Software\\Tindel\\Korvel\\Position" and a value name. Each call opens the store,
// handles exactly one value and closes the store again.

// The stored value, or the default when the value is missing, unreadable or not a
// 32-bit integer. Never fails.
std::int32_t ReadRegInteger(std::string_view keyPath, std::string_view valueName,
                            std::int32_t defaultValue);

// Any non-zero stored value reads as true.
bool ReadRegBool(std::string_view keyPath, std::string_view valueName, bool defaultValue);

// As ReadRegInteger, and a stored value outside minimum..maximum gives the default too.
std::int32_t ReadRegIntegerInRange(std::string_view keyPath, std::string_view valueName,
                                   std::int32_t defaultValue, std::int32_t minimum,
                                   std::int32_t maximum);

// Stores the value, creating the key when needed. A failure is reported on standard
// error and by the result (false); it never throws, so a closing window still closes.
bool WriteRegInteger(std::string_view keyPath, std::string_view valueName, std::int32_t value);

// Stores 1 for true and 0 for false.
bool WriteRegBool(std::string_view keyPath, std::string_view valueName, bool value);

}  // namespace korvel
