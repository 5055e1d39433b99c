#include "platform/SettingsStoreIni.h"

#include <QList>

#include <charconv>

namespace korvel {

namespace {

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
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

QByteArrayView WithoutByteOrderMark(QByteArrayView text)
{
    return text.startsWith("\xEF\xBB\xBF") ? text.sliced(3) : text;
}

}  // namespace

SettingsIniDocument SettingsIniDocument::parse(QByteArrayView text)
{
    SettingsIniDocument document;
    Section* current = nullptr;
    for (QByteArrayView rawLine : WithoutByteOrderMark(text).toByteArray().split('\n')) {
        const QByteArrayView line = rawLine.trimmed();
        if (line.isEmpty() || IsComment(line))
            continue;
        if (IsSectionHeader(line)) {
            current = &document.sectionFor(line.sliced(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Entries outside any section and lines without a name belong to no key.
        if (current == nullptr || equals <= 0)
            continue;
        const QByteArrayView name = line.first(equals).trimmed();
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        if (!name.isEmpty())
            document.setValue(current->name, name, value);
    }
    return document;
}

QByteArray SettingsIniDocument::serialize() const
{
    QByteArray text;
    for (const Section& section : m_sections) {
        if (!text.isEmpty())
            text += '\n';
        text += '[' + section.name + "]\n";
        for (const Entry& entry : section.entries)
            text += entry.name + '=' + entry.text + '\n';
    }
    return text;
}

std::optional<QByteArray> SettingsIniDocument::value(QByteArrayView section, QByteArrayView name) const
{
    const Section* found = findSection(section);
    if (found == nullptr)
        return std::nullopt;
    for (const Entry& entry : found->entries) {
        if (SameName(entry.name, name))
            return entry.text;
    }
    return std::nullopt;
}

void SettingsIniDocument::setValue(QByteArrayView section, QByteArrayView name, QByteArrayView text)
{
    Section& target = sectionFor(section);
    for (Entry& entry : target.entries) {
        if (SameName(entry.name, name)) {
            entry.text = text.toByteArray();
            return;
        }
    }
    target.entries.push_back({name.toByteArray(), text.toByteArray()});
}

SettingsIniDocument::Section* SettingsIniDocument::findSection(QByteArrayView name)
{
    for (Section& section : m_sections) {
        if (SameName(section.name, name))
            return &section;
    }
    return nullptr;
}

const SettingsIniDocument::Section* SettingsIniDocument::findSection(QByteArrayView name) const
{
    return const_cast<SettingsIniDocument*>(this)->findSection(name);
}

// A section that appears twice is one key, as in the registry: its entries merge.
SettingsIniDocument::Section& SettingsIniDocument::sectionFor(QByteArrayView name)
{
    if (Section* found = findSection(name))
        return *found;
    m_sections.push_back({name.toByteArray(), {}});
    return m_sections.back();
}

std::optional<std::int32_t> ParseStoredInteger(QByteArrayView text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number, 10);
    if (text.isEmpty() || error != std::errc() || end != last)
        return std::nullopt;
    return number;
}

}  // namespace korvel
