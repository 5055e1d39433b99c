#pragma once

// Pieces of the reports that name files after a batch, an undo or a recovery, shared so
// that every report lists files and reasons alike.

#include "engine/RenameBatch.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>

namespace korvel {

template <typename Integer>
std::string Decimal(Integer value)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

inline std::string ReasonOf(int error, const ErrorText& errorText)
{
    if (error == OtherFileThere)
        return "unter diesem Namen steht jetzt eine andere Datei";
    return errorText ? errorText(error) : "Fehler " + Decimal(error);
}

// One line per file, each after a line break, for the first `limit` files of count;
// lineOf(k) gives the line of the k-th. Then how many more there are.
template <typename LineOf>
void AppendFileLines(std::string& text, std::size_t count, LineOf lineOf, std::size_t limit = ReportedFilesShown)
{
    const std::size_t shown = std::min(count, limit);
    for (std::size_t k = 0; k < shown; ++k)
        text += "\r" + lineOf(k);
    if (count > shown)
        text += "\rund " + Decimal(count - shown) + " weitere.";
}

}  // namespace korvel
