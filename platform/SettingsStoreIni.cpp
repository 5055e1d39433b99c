/*
 * Holds an INI file as a list of lines, where each line keeps its raw bytes beside the parsed name
 * and value. parse checks that the input is text, splits it at line feeds and lets Classify sort
 * the lines. Lookups use the parsed fields while serialize writes only the raw bytes, so setValue
 * has to change both together. value and setValue find their line through the same findEntry, so
 * the line that is read is also the one that is changed.
 */
#include "platform/SettingsStoreIni.h"

#include <QStringDecoder>

#include <charconv>

namespace korvel {

namespace {

constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";

bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsComment(QByteArrayView line)
{
    return line.startsWith(';') || line.startsWith('#');
}

bool IsSectionHeader(QByteArrayView line)
{
    // The size test keeps front() and back() off an empty view and the slice in Classify from
    // getting a negative length. "[]" passes as a section with an empty name.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

bool IsText(QByteArrayView text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n')
            return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts only when its result is turned into a QString, so this assignment has
    // to come before hasError() is asked.
    const QString decoded = decoder(text);
    return !decoder.hasError();
}

}  // namespace

SettingsIniDocument::Line SettingsIniDocument::Classify(QByteArrayView raw)
{
    // The raw bytes are stored before trimming and still hold indentation and a carriage return;
    // the parsed fields are free of both.
    Line line{raw.toByteArray(), Kind::Other, {}, {}};
    const QByteArrayView trimmed = raw.trimmed();
    if (trimmed.isEmpty() || IsComment(trimmed))
        return line;
    if (IsSectionHeader(trimmed)) {
        line.kind = Kind::Section;
        line.name = trimmed.sliced(1, trimmed.size() - 2).trimmed().toByteArray();
        return line;
    }
    // The first equals sign divides the line: "a = b=c" gives the name "a" and the value "b=c".
    // Without one, or with nothing before it, the line stays Other.
    const qsizetype equals = trimmed.indexOf('=');
    if (equals <= 0)
        return line;
    const QByteArrayView name = trimmed.first(equals).trimmed();
    if (name.isEmpty())
        return line;
    line.kind = Kind::Entry;
    line.name = name.toByteArray();
    line.value = trimmed.sliced(equals + 1).trimmed().toByteArray();
    return line;
}

std::optional<SettingsIniDocument> SettingsIniDocument::parse(QByteArrayView text)
{
    if (!IsText(text))
        return std::nullopt;
    SettingsIniDocument document;
    // The mark is taken off before splitting, or a header on the first line would not begin with
    // '[' and its section would go unnoticed. serialize puts it back.
    if (text.startsWith(ByteOrderMark)) {
        document.m_byteOrderMark = ByteOrderMark.toByteArray();
        text = text.sliced(ByteOrderMark.size());
    }
    // serialize ends every line with a line feed. If the last one stayed here, "a=1\n" would yield
    // an extra empty line and the file would grow with every save. A file without a final line
    // feed gains one.
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.isEmpty())
        return document;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf('\n', start);
        document.m_lines.push_back(Classify(text.sliced(start, (end < 0 ? text.size() : end) - start)));
        if (end < 0)
            break;
        start = end + 1;
    }
    return document;
}

QByteArray SettingsIniDocument::serialize() const
{
    QByteArray text = m_byteOrderMark;
    for (const Line& line : m_lines)
        text += line.raw + '\n';
    return text;
}

// Entries outside any section belong to no key.
qsizetype SettingsIniDocument::findEntry(QByteArrayView section, QByteArrayView name) const
{
    // The scan runs to the end instead of stopping at the first match, which makes the last of
    // several equal entries count.
    qsizetype found = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_lines.size()); ++i) {
        const Line& line = m_lines[static_cast<std::size_t>(i)];
        // Set anew at every header, so a section split over several blocks is searched in all of
        // them.
        if (line.kind == Kind::Section)
            inSection = SameName(line.name, section);
        else if (inSection && line.kind == Kind::Entry && SameName(line.name, name))
            found = i;
    }
    return found;
}

std::optional<QByteArray> SettingsIniDocument::value(QByteArrayView section, QByteArrayView name) const
{
    const qsizetype found = findEntry(section, name);
    if (found < 0)
        return std::nullopt;
    return m_lines[static_cast<std::size_t>(found)].value;
}

// A file written with carriage returns gets them on its new lines too.
QByteArray SettingsIniDocument::lineEnd() const
{
    // Raw lines hold no line feed, so only the carriage return is returned. The first line decides
    // for the whole file.
    return !m_lines.empty() && m_lines.front().raw.endsWith('\r') ? QByteArray("\r") : QByteArray();
}

void SettingsIniDocument::setValue(QByteArrayView section, QByteArrayView name, QByteArrayView text)
{
    const qsizetype found = findEntry(section, name);
    if (found >= 0) {
        Line& line = m_lines[static_cast<std::size_t>(found)];
        // The line is rebuilt with its stored spelling of the name, not the caller's, but blanks
        // around the equals sign go: "Left = 10" set to 12 becomes "Left=12". The text must not
        // contain a line feed, or the next parse would see two lines.
        line.raw = line.name + '=' + text.toByteArray() + lineEnd();
        line.value = text.toByteArray();
        return;
    }
    // After the last entry (or the header) of the section's last block.
    qsizetype insertAt = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_lines.size()); ++i) {
        const Line& line = m_lines[static_cast<std::size_t>(i)];
        if (line.kind == Kind::Section)
            inSection = SameName(line.name, section);
        // The header itself counts, so a section without entries works too. Blank lines and
        // comments after the last entry stay behind the new one: with [A], x=1, a blank line and
        // [B], a new entry for A goes to index 2.
        if (inSection && line.kind != Kind::Other)
            insertAt = i + 1;
    }
    Line entry{name.toByteArray() + '=' + text.toByteArray() + lineEnd(), Kind::Entry, name.toByteArray(),
               text.toByteArray()};
    if (insertAt >= 0) {
        m_lines.insert(m_lines.begin() + insertAt, std::move(entry));
        return;
    }
    // A blank line sets the new section apart, unless the file is empty or already ends with one.
    if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty())
        m_lines.push_back({lineEnd(), Kind::Other, {}, {}});
    m_lines.push_back({'[' + section.toByteArray() + ']' + lineEnd(), Kind::Section, section.toByteArray(), {}});
    m_lines.push_back(std::move(entry));
}

std::optional<std::int32_t> ParseStoredInteger(QByteArrayView text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    std::int32_t number = 0;
    // from_chars takes no leading blanks and no plus sign. "12px" fails because the end is not
    // reached, and 2147483648 because it is out of range.
    const auto [end, error] = std::from_chars(first, last, number, 10);
    if (text.isEmpty() || error != std::errc() || end != last)
        return std::nullopt;
    return number;
}

}  // namespace korvel
