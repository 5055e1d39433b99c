/*
 * Reads and writes single per-user values through a settings store obtained anew for each call.
 * The bool and range variants all go through ReadRegInteger and WriteRegInteger, which stop
 * standard exceptions, so start-up and shutdown carry on with a default or a false result.
 */
#include "settings/Registry.h"

#include "platform/SettingsStore.h"

#include <cstdio>
#include <exception>
#include <string>

namespace korvel {

namespace {

void ReportWriteFailure(std::string_view keyPath, std::string_view valueName, const std::string& error)
{
    // The views need not end in a zero byte, so their lengths are passed along; %.*s takes them as
    // int.
    std::fprintf(stderr, "korvel: setting %.*s\\%.*s not saved: %s\n",
                 static_cast<int>(keyPath.size()), keyPath.data(),
                 static_cast<int>(valueName.size()), valueName.data(), error.c_str());
}

}  // namespace

std::int32_t ReadRegInteger(std::string_view keyPath, std::string_view valueName,
                            std::int32_t defaultValue)
{
    // The start must go on whatever happens here.
    try {
        // An empty result gives the default without an exception.
        return UserSettingsStore().readInteger(keyPath, valueName).value_or(defaultValue);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

bool ReadRegBool(std::string_view keyPath, std::string_view valueName, bool defaultValue)
{
    return ReadRegInteger(keyPath, valueName, defaultValue ? 1 : 0) != 0;
}

std::int32_t ReadRegIntegerInRange(std::string_view keyPath, std::string_view valueName,
                                   std::int32_t defaultValue, std::int32_t minimum,
                                   std::int32_t maximum)
{
    const std::int32_t value = ReadRegInteger(keyPath, valueName, defaultValue);
    // Falls back instead of clamping: 7 in a range of 0 to 3 gives the default, not 3. The default
    // itself is returned even if it is out of range.
    return value < minimum || value > maximum ? defaultValue : value;
}

bool WriteRegInteger(std::string_view keyPath, std::string_view valueName, std::int32_t value)
{
    SettingsWriteResult result;
    // Shutdown must go on whatever happens here, out of memory included.
    try {
        result = UserSettingsStore().writeInteger(keyPath, valueName, value);
    } catch (const std::exception& error) {
        result = {false, error.what()};
    }
    // A failure already marked as reported is not printed a second time.
    if (!result.ok && !result.reported)
        ReportWriteFailure(keyPath, valueName, result.error);
    return result.ok;
}

bool WriteRegBool(std::string_view keyPath, std::string_view valueName, bool value)
{
    return WriteRegInteger(keyPath, valueName, value ? 1 : 0);
}

}  // namespace korvel
