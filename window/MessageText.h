#pragma once

#include <QString>
#include <cstring>
#include <string>
#include <string_view>

namespace korvel {

// The C library speaks the user's language once the application has set the locale.
inline std::string SystemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber)).toStdString();
}

// Texts of the engine, names and paths among them, as a message shows them; bytes that
// are not UTF-8 show as replacement characters.
inline QString ForDisplay(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace korvel
