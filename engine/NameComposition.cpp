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

// The fields of a date text as digits of fixed width, ready to be copied: day, month,
// year, hour, minute, second.
using DateDigits = std::array<char, 14>;

struct DateField {
    std::size_t offset;
    std::size_t width;
};
constexpr std::array<DateField, 6> DateFields = {{{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 2}}};

// The list always writes "dd.mm.yyyy hh:nn:ss", but a row's text is only a text: the
// runs of digits are taken as day, month, year, hour, minute and second in this order,
// whatever stands between them. A short run is filled with zeros on the left, a long
// one keeps its last digits, and a missing field is all zeros; so the date part of a
// name keeps its form and nothing is ever read beyond the text.
DateDigits ReadDateDigits(std::string_view dateText)
{
    DateDigits digits;
    std::size_t pos = 0;
    for (const DateField& field : DateFields) {
        while (pos < dateText.size() && (dateText[pos] < '0' || dateText[pos] > '9'))
            ++pos;
        const std::size_t begin = pos;
        while (pos < dateText.size() && dateText[pos] >= '0' && dateText[pos] <= '9')
            ++pos;
        const std::size_t taken = std::min(pos - begin, field.width);
        char* const target = digits.data() + field.offset;
        std::fill(target, target + field.width - taken, '0');
        std::copy(dateText.data() + pos - taken, dateText.data() + pos, target + field.width - taken);
    }
    return digits;
}

// A date pattern made ready once per batch: the text with its fixed characters in
// place, and where each field's digits go into it.
struct DateTemplate {
    struct Copy {
        std::size_t at;
        DateField field;
    };
    std::string text;
    std::vector<Copy> copies;
};

// A stored choice outside the list falls back to the first format.
DateTemplate MakeDateTemplate(int dateFormatIndex)
{
    if (dateFormatIndex < 0 || dateFormatIndex >= static_cast<int>(DateFormats.size()))
        dateFormatIndex = 0;
    const std::string_view pattern = DateFormats[static_cast<std::size_t>(dateFormatIndex)].pattern;
    constexpr std::array<std::pair<std::string_view, DateField>, 6> letters = {{
        {"dd", DateFields[0]}, {"mm", DateFields[1]}, {"yyyy", DateFields[2]},
        {"hh", DateFields[3]}, {"nn", DateFields[4]}, {"ss", DateFields[5]},
    }};
    DateTemplate date;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const auto letter = std::find_if(letters.begin(), letters.end(), [&](const auto& entry) {
            return pattern.substr(pos).starts_with(entry.first);
        });
        if (letter == letters.end()) {
            date.text.push_back(pattern[pos++]);
            continue;
        }
        date.copies.push_back({date.text.size(), letter->second});
        date.text.append(letter->second.width, '0');
        pos += letter->first.size();
    }
    return date;
}

// out must hold a copy of the template's text.
void WriteDate(const DateTemplate& date, const DateDigits& digits, std::string& out)
{
    for (const DateTemplate::Copy& copy : date.copies)
        std::copy_n(digits.data() + copy.field.offset, copy.field.width, out.data() + copy.at);
}

// Zeros go between the sign and the digits, so a number outside the window's range
// still reads as a number.
void WriteNumber(std::int64_t number, int width, std::string& out)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    const auto length = static_cast<std::size_t>(end - buffer);
    const std::size_t sign = number < 0 ? 1 : 0;
    const auto wanted = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t zeros = wanted > length ? wanted - length : 0;
    out.resize(length + zeros);
    std::copy_n(buffer, sign, out.begin());
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(sign), zeros, '0');
    std::copy(buffer + sign, end, out.begin() + static_cast<std::ptrdiff_t>(sign + zeros));
}

// Composes one name after the other with buffers that live as long as the composer,
// so a batch of names costs no allocations beyond the names themselves.
class NameComposer {
public:
    explicit NameComposer(const RenameSettings& settings)
        : m_settings(settings), m_dateTemplate(MakeDateTemplate(settings.dateFormatIndex)),
          m_date(m_dateTemplate.text)
    {
    }

    // The name goes into name, whose buffer may be used again for the next one.
    void Compose(std::string& name, std::string_view oldName, std::string_view dateText,
                 std::int64_t number, int numberWidth)
    {
        const NameParts parts = SplitExtension(oldName);
        PutNumberAndStem(number, numberWidth, parts.stem);
        m_tookDate = m_text.find("[&]") != std::string::npos;
        if (m_tookDate) {
            WriteDate(m_dateTemplate, ReadDateDigits(dateText), m_date);
            ReplaceAll("[&]", m_date);
        }
        ReplaceAll(m_settings.searchText, m_settings.replaceText);
        if (m_settings.rangeFrom >= 1)
            ReplaceRange();
        if (m_settings.moveFrom >= 1)
            MovePiece();

        name.clear();
        name.reserve(m_text.size() + 1 + std::max(parts.extension.size(), m_settings.newExtension.size()));
        name.append(m_text);
        AppendExtension(name, parts.extension);
    }

    // Whether the name composed last took the row's date.
    bool TookDate() const { return m_tookDate; }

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

    // "[#]" and then "[$]" in one pass over the mask. The number text holds only digits
    // and a sign, so it can neither form nor break a "[$]", and the two placeholders
    // cannot overlap: the result is that of the two replacements one after the other.
    void PutNumberAndStem(std::int64_t number, int numberWidth, std::string_view stem)
    {
        const std::string_view mask = m_settings.mask;
        m_text.clear();
        bool numberWritten = false;
        std::size_t copied = 0;
        for (std::size_t pos = 0; pos + 3 <= mask.size();) {
            const char kind = mask[pos + 1];
            if (mask[pos] != '[' || mask[pos + 2] != ']' || (kind != '#' && kind != '$')) {
                ++pos;
                continue;
            }
            m_text.append(mask.substr(copied, pos - copied));
            if (kind == '$') {
                m_text.append(stem);
            } else {
                if (!numberWritten)
                    WriteNumber(number, numberWidth, m_number);
                numberWritten = true;
                m_text.append(m_number);
            }
            pos += 3;
            copied = pos;
        }
        m_text.append(mask.substr(copied));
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

    // Deletes the range, cut at the end of the text (a negative count reaches to the
    // end), and puts the range text where it began; a range that begins one past the end
    // appends the text, one further out changes nothing.
    void ReplaceRange()
    {
        const std::int64_t from = m_settings.rangeFrom;
        const std::int64_t count = std::int64_t{m_settings.rangeTo} - from + 1;
        const utf8::Walk begin = WalkFromFront(from - 1);
        if (begin.characters < static_cast<std::size_t>(from - 1))
            return;
        const std::size_t end = count < 0 ? m_text.size() : WalkOn(begin.offset, count);
        m_text.replace(begin.offset, end - begin.offset, m_settings.rangeText);
    }

    // Takes the piece out and puts it in at the target, counted in the text without the
    // piece; a target beyond the end appends it.
    void MovePiece()
    {
        const std::int64_t from = m_settings.moveFrom;
        const std::int64_t count = std::int64_t{m_settings.moveTo} - from + 1;
        const utf8::Walk begin = WalkFromFront(from - 1);
        if (count == 0 || begin.offset == m_text.size())
            return;  // the piece is empty: deleting and inserting it changes nothing
        const std::size_t end = count < 0 ? m_text.size() : WalkOn(begin.offset, count);
        m_piece.assign(m_text, begin.offset, end - begin.offset);
        m_text.erase(begin.offset, end - begin.offset);
        // A target below 1 comes only from outside the window's range; it means the front.
        const std::int64_t target = std::max(m_settings.moveTarget, 1);
        m_text.insert(WalkFromFront(target - 1).offset, m_piece);
    }

    // Only as far as needed, since the range and move positions are mostly near the
    // front. The counts are never negative here.
    utf8::Walk WalkFromFront(std::int64_t characters) const
    {
        return utf8::WalkCharacters(m_text, 0, static_cast<std::size_t>(characters));
    }

    std::size_t WalkOn(std::size_t offset, std::int64_t characters) const
    {
        return utf8::WalkCharacters(m_text, offset, static_cast<std::size_t>(characters)).offset;
    }

    const RenameSettings& m_settings;
    DateTemplate m_dateTemplate;
    std::string m_text;
    std::string m_scratch;
    std::string m_number;
    std::string m_date;
    std::string m_piece;
    bool m_tookDate = false;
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
    std::string name;
    NameComposer(settings).Compose(name, oldName, dateText, number, numberWidth);
    return name;
}

int NumberWidth(int startNumber, int selectedCount)
{
    return static_cast<int>(DecimalLength(std::int64_t{startNumber} + selectedCount - 1));
}

std::vector<std::string> ComposeNewNames(const RenameSettings& settings,
                                         const std::vector<NameAndDate>& selectedRows)
{
    std::vector<std::string> names;
    names.reserve(selectedRows.size());
    auto next = selectedRows.begin();
    ComposeNewNames(
        settings, selectedRows.size(), [&next] { return *next++; },
        [&names](std::string_view name, bool) { names.emplace_back(name); });
    return names;
}

namespace {

// How often a long composition asks whether it is to stop.
constexpr std::size_t StopCheckRows = 256;

bool ComposeRows(const RenameSettings& settings, std::size_t total, std::size_t first, std::size_t count,
                 const NextSelectedRow& nextRow, const NewNameSink& newName, const StopAsked& stop)
{
    if (count == 0)
        return true;
    const int width = NumberWidth(settings.startNumber, static_cast<int>(total));
    NameComposer composer(settings);
    std::int64_t number = std::int64_t{settings.startNumber} + static_cast<std::int64_t>(first);
    std::string name;
    for (std::size_t i = 0; i < count; ++i) {
        if (stop && i % StopCheckRows == 0 && stop())
            return false;
        const NameAndDate row = nextRow();
        composer.Compose(name, row.name, row.dateText, number++, width);
        newName(name, composer.TookDate());
    }
    return true;
}

}  // namespace

void ComposeNewNames(const RenameSettings& settings, std::size_t count, const NextSelectedRow& nextRow,
                     const NewNameSink& newName)
{
    ComposeRows(settings, count, 0, count, nextRow, newName, {});
}

bool ComposeNewNames(const RenameSettings& settings, std::size_t count, const NextSelectedRow& nextRow,
                     const NewNameSink& newName, const StopAsked& stop)
{
    return ComposeRows(settings, count, 0, count, nextRow, newName, stop);
}

void ComposeNewNamesOfPart(const RenameSettings& settings, std::size_t total, std::size_t first, std::size_t count,
                           const NextSelectedRow& nextRow, const NewNameSink& newName)
{
    ComposeRows(settings, total, first, count, nextRow, newName, {});
}

}  // namespace korvel
