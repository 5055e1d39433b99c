#include "engine/NameComposition.h"

#include "engine/NameParts.h"
#include "engine/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace korvel {

const std::array<DateFormat, 4> DateFormats = {{
    {"Jahr-Monat-Tag", "yyyy-mm-dd"},
    {"Tag.Monat.Jahr", "dd.mm.yyyy"},
    {"Jahr-Monat-Tag Zeit", "yyyy-mm-dd hhnnss"},
    {"Tag.Monat.Jahr Zeit", "dd.mm.yyyy hhnnss"},
}};

namespace {

// The fields of a date text as digit texts of fixed width, ready to be copied.
struct DateDigits {
    char day[2], month[2], year[4], hour[2], minute[2], second[2];
};

// The list always writes "dd.mm.yyyy hh:nn:ss", but a row's text is only a text: the
// runs of digits are taken as day, month, year, hour, minute and second in this order,
// whatever stands between them. A short run is filled with zeros on the left, a long
// one keeps its last digits, and a missing field is all zeros; so the date part of a
// name keeps its form and nothing is ever read beyond the text.
DateDigits ReadDateDigits(std::string_view dateText)
{
    DateDigits digits;
    const std::array<std::pair<char*, std::size_t>, 6> fields = {{
        {digits.day, 2}, {digits.month, 2}, {digits.year, 4},
        {digits.hour, 2}, {digits.minute, 2}, {digits.second, 2},
    }};
    std::size_t pos = 0;
    for (const auto& [field, width] : fields) {
        while (pos < dateText.size() && (dateText[pos] < '0' || dateText[pos] > '9'))
            ++pos;
        const std::size_t begin = pos;
        while (pos < dateText.size() && dateText[pos] >= '0' && dateText[pos] <= '9')
            ++pos;
        const std::size_t taken = std::min(pos - begin, width);
        std::fill(field, field + width - taken, '0');
        std::copy(dateText.data() + pos - taken, dateText.data() + pos, field + width - taken);
    }
    return digits;
}

// A stored choice outside the list falls back to the first format.
std::string_view DatePattern(int dateFormatIndex)
{
    if (dateFormatIndex < 0 || dateFormatIndex >= static_cast<int>(DateFormats.size()))
        dateFormatIndex = 0;
    return DateFormats[static_cast<std::size_t>(dateFormatIndex)].pattern;
}

void WriteDate(std::string_view pattern, const DateDigits& digits, std::string& out)
{
    out.clear();
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const std::string_view rest = pattern.substr(pos);
        if (rest.starts_with("yyyy")) {
            out.append(digits.year, 4);
            pos += 4;
            continue;
        }
        const char* field = nullptr;
        if (rest.starts_with("dd"))
            field = digits.day;
        else if (rest.starts_with("mm"))
            field = digits.month;
        else if (rest.starts_with("hh"))
            field = digits.hour;
        else if (rest.starts_with("nn"))
            field = digits.minute;
        else if (rest.starts_with("ss"))
            field = digits.second;
        if (field) {
            out.append(field, 2);
            pos += 2;
        } else {
            out.push_back(pattern[pos++]);
        }
    }
}

// Zeros go between the sign and the digits, so a number outside the window's range
// still reads as a number.
void WriteNumber(std::int64_t number, int width, std::string& out)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t sign = number < 0 ? 1 : 0;
    out.assign(text.substr(0, sign));
    if (width > 0 && static_cast<std::size_t>(width) > text.size())
        out.append(static_cast<std::size_t>(width) - text.size(), '0');
    out.append(text.substr(sign));
}

// Byte offsets of a run of characters inside a text.
struct CharacterSpan {
    std::size_t begin;
    std::size_t end;
};

// The span of count characters from the 1-based position from, cut at the end of the
// text; a negative count reaches to the end. from must be at most the text's length.
CharacterSpan SpanOf(std::string_view text, std::int64_t from, std::int64_t count)
{
    const std::size_t begin = utf8::OffsetOfCharacter(text, static_cast<std::size_t>(from - 1));
    if (count < 0)
        return {begin, text.size()};
    const std::size_t length = utf8::OffsetOfCharacter(text.substr(begin), static_cast<std::size_t>(count));
    return {begin, begin + length};
}

// Composes one name after the other with buffers that live as long as the composer,
// so a batch of names costs no allocations beyond the names themselves.
class NameComposer {
public:
    explicit NameComposer(const RenameSettings& settings)
        : m_settings(settings), m_datePattern(DatePattern(settings.dateFormatIndex))
    {
    }

    std::string Compose(std::string_view oldName, std::string_view dateText,
                        std::int64_t number, int numberWidth)
    {
        const NameParts parts = SplitExtension(oldName);
        m_text.assign(m_settings.mask);
        if (m_text.find("[#]") != std::string::npos) {
            WriteNumber(number, numberWidth, m_number);
            ReplaceAll("[#]", m_number);
        }
        ReplaceAll("[$]", parts.stem);
        if (m_text.find("[&]") != std::string::npos) {
            WriteDate(m_datePattern, ReadDateDigits(dateText), m_date);
            ReplaceAll("[&]", m_date);
        }
        ReplaceAll(m_settings.searchText, m_settings.replaceText);
        if (m_settings.rangeFrom >= 1)
            ReplaceRange();
        if (m_settings.moveFrom >= 1)
            MovePiece();

        std::string name;
        name.reserve(m_text.size() + 1 + std::max(parts.extension.size(), m_settings.newExtension.size()));
        name.append(m_text);
        AppendExtension(name, parts.extension);
        return name;
    }

private:
    // A typed extension keeps a dot the user typed in front, so ".txt" gives "..txt".
    void AppendExtension(std::string& name, std::string_view oldExtension) const
    {
        const std::string& typed = m_settings.newExtension;
        if (typed.empty()) {
            name.append(oldExtension);
        } else if (typed != ".") {
            name.push_back('.');
            name.append(typed);
        }
    }

    // Left to right, without overlaps; text just put in is not searched again because
    // the scan runs over the text as it was before the step.
    void ReplaceAll(std::string_view pattern, std::string_view replacement)
    {
        if (pattern.empty())
            return;
        const std::string_view text = m_text;
        std::size_t hit = text.find(pattern);
        if (hit == std::string_view::npos)
            return;
        m_scratch.clear();
        std::size_t from = 0;
        while (hit != std::string_view::npos) {
            m_scratch.append(text.substr(from, hit - from));
            m_scratch.append(replacement);
            from = hit + pattern.size();
            hit = text.find(pattern, from);
        }
        m_scratch.append(text.substr(from));
        m_text.swap(m_scratch);
    }

    void ReplaceRange()
    {
        const std::int64_t from = m_settings.rangeFrom;
        const std::int64_t count = std::int64_t{m_settings.rangeTo} - from + 1;
        auto length = static_cast<std::int64_t>(utf8::CountCharacters(m_text));
        if (from <= length) {
            const CharacterSpan span = SpanOf(m_text, from, count);
            const std::int64_t deleted = count < 0 ? length - from + 1 : std::min(count, length - from + 1);
            m_text.erase(span.begin, span.end - span.begin);
            length -= deleted;
        }
        if (from <= length + 1)
            m_text.insert(utf8::OffsetOfCharacter(m_text, static_cast<std::size_t>(from - 1)),
                          m_settings.rangeText);
    }

    void MovePiece()
    {
        const std::int64_t from = m_settings.moveFrom;
        const std::int64_t count = std::int64_t{m_settings.moveTo} - from + 1;
        const auto length = static_cast<std::int64_t>(utf8::CountCharacters(m_text));
        if (count == 0 || from > length)
            return;  // the piece is empty: deleting and inserting it changes nothing
        const CharacterSpan span = SpanOf(m_text, from, count);
        const std::int64_t pieceLength = count < 0 ? length - from + 1 : std::min(count, length - from + 1);
        m_piece.assign(m_text, span.begin, span.end - span.begin);
        m_text.erase(span.begin, span.end - span.begin);
        const std::int64_t rest = length - pieceLength;
        // A target below 1 only comes from outside the window's range; it puts the piece in front.
        const std::int64_t target = std::clamp<std::int64_t>(m_settings.moveTarget, 1, rest + 1);
        m_text.insert(utf8::OffsetOfCharacter(m_text, static_cast<std::size_t>(target - 1)), m_piece);
    }

    const RenameSettings& m_settings;
    std::string_view m_datePattern;
    std::string m_text;
    std::string m_scratch;
    std::string m_number;
    std::string m_date;
    std::string m_piece;
};

std::size_t DecimalLength(std::int64_t value)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return static_cast<std::size_t>(end - buffer);
}

}  // namespace

std::string ComposeNewName(const RenameSettings& settings, std::string_view oldName,
                           std::string_view dateText, int number, int numberWidth)
{
    return NameComposer(settings).Compose(oldName, dateText, number, numberWidth);
}

int NumberWidth(int startNumber, int selectedCount)
{
    return static_cast<int>(DecimalLength(std::int64_t{startNumber} + selectedCount - 1));
}

std::vector<std::string> ComposeNewNames(const RenameSettings& settings,
                                         const std::vector<NameAndDate>& selectedRows)
{
    std::vector<std::string> names;
    if (selectedRows.empty())
        return names;
    names.reserve(selectedRows.size());
    const int width = NumberWidth(settings.startNumber, static_cast<int>(selectedRows.size()));
    NameComposer composer(settings);
    std::int64_t number = settings.startNumber;
    for (const NameAndDate& row : selectedRows)
        names.push_back(composer.Compose(row.name, row.dateText, number++, width));
    return names;
}

}  // namespace korvel
