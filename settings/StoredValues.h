#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

// The three keys of the program's per-user values.
inline constexpr std::string_view kKeyPosition = "Software\\Tindel\\Korvel\\Position";
inline constexpr std::string_view kKeyListe = "Software\\Tindel\\Korvel\\Liste";
inline constexpr std::string_view kKeyOptionen = "Software\\Tindel\\Korvel\\Optionen";

// One stored value: its key and its name.
struct StoredValue {
    std::string_view keyPath;
    std::string_view name;
};

// Window geometry: normal-state bounds, window state, splitter positions.
inline constexpr StoredValue kValueLeft{kKeyPosition, "Left"};
inline constexpr StoredValue kValueTop{kKeyPosition, "Top"};
inline constexpr StoredValue kValueWidth{kKeyPosition, "Width"};
inline constexpr StoredValue kValueHeight{kKeyPosition, "Height"};
inline constexpr StoredValue kValueWindowState{kKeyPosition, "WindowState"};
inline constexpr StoredValue kValueSplitter{kKeyPosition, "Splitter"};
// The rename panel's width, in a window of the design width; a wider window gives the
// panel a third of its extra width on top.
inline constexpr StoredValue kValueSplitterRechts{kKeyPosition, "SplitterRechts"};
// File list layout and sort state.
inline constexpr StoredValue kValueSpalteName{kKeyListe, "SpalteName"};
inline constexpr StoredValue kValueSpalteGroesse{kKeyListe, "SpalteGroesse"};
inline constexpr StoredValue kValueSpalteTyp{kKeyListe, "SpalteTyp"};
inline constexpr StoredValue kValueSpalteAenderungsdatum{kKeyListe, "SpalteAenderungsdatum"};
inline constexpr StoredValue kValueSpalteAufnahmedatum{kKeyListe, "SpalteAufnahmedatum"};
inline constexpr StoredValue kValueSortSpalte{kKeyListe, "SortSpalte"};
inline constexpr StoredValue kValueSortRichtung{kKeyListe, "SortRichtung"};
inline constexpr StoredValue kValueOrdnerAnzeigen{kKeyListe, "OrdnerAnzeigen"};
// Options.
inline constexpr StoredValue kValueDatumsFormat{kKeyOptionen, "DatumsFormat"};
// Where the date of "[&]" comes from: 0 the modification date, 1 the recording date.
inline constexpr StoredValue kValueDatumsQuelle{kKeyOptionen, "DatumsQuelle"};
// The shift of the recording dates in minutes, negative for earlier.
inline constexpr StoredValue kValueZeitverschiebung{kKeyOptionen, "Zeitverschiebung"};

// Defaults that do not depend on the screen.
inline constexpr std::int32_t kDefaultWindowState = 0;
inline constexpr std::int32_t kDefaultSplitter = 250;
inline constexpr std::int32_t kDefaultSplitterRechts = 370;
inline constexpr std::int32_t kDefaultSpalteName = 200;
inline constexpr std::int32_t kDefaultSpalteGroesse = 80;
inline constexpr std::int32_t kDefaultSpalteTyp = 120;
inline constexpr std::int32_t kDefaultSpalteAenderungsdatum = 120;
inline constexpr std::int32_t kDefaultSpalteAufnahmedatum = 120;
inline constexpr std::int32_t kDefaultSortSpalte = 0;
inline constexpr bool kDefaultSortRichtung = true;
inline constexpr bool kDefaultOrdnerAnzeigen = true;
inline constexpr std::int32_t kDefaultDatumsFormat = 0;
inline constexpr std::int32_t kDefaultDatumsQuelle = 0;
inline constexpr std::int32_t kDatumsQuelleMaximum = 1;
inline constexpr std::int32_t kDefaultZeitverschiebung = 0;
// A hundred years either way, and a day less a minute; beyond it reads as none.
inline constexpr std::int32_t kZeitverschiebungMaximum = (36500 * 24 + 23) * 60 + 59;

// "WindowState" and "DatumsFormat" hold an index 0 to 3, "SortSpalte" one of 0 to 4
// (the recording date's column); anything else stored there reads as the default.
inline constexpr std::int32_t kStoredIndexMinimum = 0;
inline constexpr std::int32_t kStoredIndexMaximum = 3;
inline constexpr std::int32_t kSortSpalteMaximum = 4;

// All eighteen values at once. Members start at the defaults of a first start;
// the four bounds take theirs from DefaultStoredSettings.
struct StoredSettings {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t windowState = kDefaultWindowState;  // 0 normal, 1 minimized, 2 maximized, 3 full screen
    std::int32_t splitter = kDefaultSplitter;
    std::int32_t splitterRechts = kDefaultSplitterRechts;
    std::int32_t spalteName = kDefaultSpalteName;
    std::int32_t spalteGroesse = kDefaultSpalteGroesse;
    std::int32_t spalteTyp = kDefaultSpalteTyp;
    std::int32_t spalteAenderungsdatum = kDefaultSpalteAenderungsdatum;
    std::int32_t spalteAufnahmedatum = kDefaultSpalteAufnahmedatum;
    std::int32_t sortSpalte = kDefaultSortSpalte;
    bool sortRichtung = kDefaultSortRichtung;
    bool ordnerAnzeigen = kDefaultOrdnerAnzeigen;
    std::int32_t datumsFormat = kDefaultDatumsFormat;
    std::int32_t datumsQuelle = kDefaultDatumsQuelle;  // anything but 0 or 1 reads as 0
    std::int32_t zeitverschiebung = kDefaultZeitverschiebung;  // minutes

    bool operator==(const StoredSettings&) const = default;
};

// The defaults of a first start: a window of the minimum size centred on the primary
// screen. The halvings truncate toward zero, so a screen smaller than the window gives
// negative positions.
StoredSettings DefaultStoredSettings(std::int32_t screenWidth, std::int32_t screenHeight,
                                     std::int32_t minimumWidth, std::int32_t minimumHeight);

// Reads the eighteen values in start-up order: the five column widths, "SortSpalte",
// "SortRichtung", "OrdnerAnzeigen", "DatumsFormat", "DatumsQuelle", "Zeitverschiebung",
// then "Left", "Top", "Width", "Height", "WindowState", "Splitter", "SplitterRechts". Each
// value that is missing or unusable keeps its member of `defaults`.
StoredSettings ReadStoredSettings(const StoredSettings& defaults);

// Writes the eighteen values in shutdown order: "WindowState", "Left", "Top", "Width",
// "Height", "Splitter", "SplitterRechts", the five column widths, "SortSpalte",
// "SortRichtung", "OrdnerAnzeigen", "DatumsFormat", "DatumsQuelle", "Zeitverschiebung".
// Every value is tried even after a failure; the result is true only when all were stored.
bool WriteStoredSettings(const StoredSettings& values);

}  // namespace korvel
