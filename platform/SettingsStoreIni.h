#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvel {

// The settings file in memory, line by line: sections named by registry key paths,
// each with name=value lines. Section and value names are matched without regard to
// the case of ASCII letters, as the registry matches them, and written back exactly as
// first stored. Every other line (comments, blank lines, lines the program does not
// understand, entries outside any section) is kept as it stands and written back in its
// place, so a file a person has edited keeps what they wrote.
class SettingsIniDocument {
public:
    // Nothing when the bytes are not text (not UTF-8, or holding control characters
    // other than tab, carriage return and line feed): such a file is not a settings
    // file, and rewriting it would destroy whatever it is.
    static std::optional<SettingsIniDocument> parse(QByteArrayView text);
    QByteArray serialize() const;

    // The raw text of a value, or nothing when the section or the value is missing. A
    // value given twice counts with its last line.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView name) const;

    // Changes the value's last line in place, or adds the line at the end of the
    // section's last block, or adds the section at the end.
    void setValue(QByteArrayView section, QByteArrayView name, QByteArrayView text);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        QByteArray raw;  // without the line feed
        Kind kind = Kind::Other;
        QByteArray name;   // the section's name, or the entry's
        QByteArray value;  // the entry's value, blanks trimmed
    };

    static Line Classify(QByteArrayView raw);
    // Index of the last entry line of the value; -1 when there is none.
    qsizetype findEntry(QByteArrayView section, QByteArrayView name) const;
    QByteArray lineEnd() const;

    QByteArray m_byteOrderMark;
    std::vector<Line> m_lines;
};

// A stored value as a 32-bit signed integer: decimal digits with an optional minus
// sign, nothing else; anything else, or a number beyond 32 bits, gives nothing.
std::optional<std::int32_t> ParseStoredInteger(QByteArrayView text);

}  // namespace korvel
