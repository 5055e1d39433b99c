#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvel {

// The settings file in memory: sections named by registry key paths, each with
// name=value lines. Section and value names are matched without regard to the case
// of ASCII letters, as the registry matches them, and written back exactly as first
// stored. Lines that are neither a section, an entry nor a comment are dropped, so a
// damaged file loses only what was damaged.
class SettingsIniDocument {
public:
    static SettingsIniDocument parse(QByteArrayView text);
    QByteArray serialize() const;

    // The raw text of a value, or nothing when the section or the value is missing.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView name) const;
    void setValue(QByteArrayView section, QByteArrayView name, QByteArrayView text);

private:
    struct Entry {
        QByteArray name;
        QByteArray text;
    };
    struct Section {
        QByteArray name;
        std::vector<Entry> entries;
    };

    Section* findSection(QByteArrayView name);
    const Section* findSection(QByteArrayView name) const;
    Section& sectionFor(QByteArrayView name);

    std::vector<Section> m_sections;
};

// A stored value as a 32-bit signed integer: decimal digits with an optional minus
// sign, nothing else; anything else, or a number beyond 32 bits, gives nothing.
std::optional<std::int32_t> ParseStoredInteger(QByteArrayView text);

}  // namespace korvel
