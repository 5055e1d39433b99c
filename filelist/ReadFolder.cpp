#include "filelist/FileList.h"

#include "filelist/LocalDates.h"
#include "filelist/NamePattern.h"
#include "platform/Directory.h"
#include "platform/FileTypes.h"
#include "platform/Locale.h"

namespace korvel {

namespace {

// What the enumeration reports of an entry, with its name kept in a shared buffer.
struct ListedEntry {
    std::int64_t size = 0;
    std::int64_t modificationTime = 0;
    std::uint32_t nameOffset = 0;
    std::uint16_t nameLength = 0;  // readdir gives at most 255 bytes
    bool isFolder = false;
};

// The entries are gathered first and the rows made afterwards, so the rows are made in
// place once, in a list of the right size, rather than moved each time the list grows.
struct ListedEntries {
    std::string names;
    std::vector<ListedEntry> entries;

    void Add(const DirectoryEntry& entry)
    {
        entries.push_back({entry.size, entry.modificationTime, static_cast<std::uint32_t>(names.size()),
                           static_cast<std::uint16_t>(entry.name.size()), entry.isFolder});
        names.append(entry.name);
    }
    std::string_view NameOf(const ListedEntry& entry) const
    {
        return std::string_view(names).substr(entry.nameOffset, entry.nameLength);
    }
};

void AddRow(std::vector<FileEntry>& rows, std::string_view name, const ListedEntry& entry,
            std::string_view separator, LocalDateTexts& dates)
{
    FileEntry& row = rows.emplace_back();
    row.name.assign(name);
    if (!entry.isFolder)
        row.sizeText = SizeText(entry.size, separator);
    row.dateText = dates.Text(entry.modificationTime);
    const FileTypeInfo& type = LookUpFileType(name, entry.isFolder);
    row.typeText = type.typeText;
    row.iconIndex = type.iconIndex;
    row.isFolder = entry.isFolder;
}

}  // namespace

std::vector<FileEntry> ReadFolder(const std::string& folder, std::string_view filterText,
                                  bool withFolders)
{
    std::vector<FileEntry> rows;
    const NamePattern pattern(NamePatternFromFilter(filterText));
    if (pattern.MatchesNothing())
        return rows;

    DirectoryOptions options;
    options.withHidden = false;
    options.withFolders = withFolders;
    DirectoryNameFilter nameFilter;
    if (!pattern.MatchesEverything())
        nameFilter = [&pattern](std::string_view name) { return pattern.Matches(name); };

    // A folder that cannot be read gives the rows read so far, which is none when it
    // cannot be opened; the list shows no message either way.
    ListedEntries listed;
    ListDirectory(folder, options, nameFilter, [&listed](const DirectoryEntry& entry) { listed.Add(entry); });

    const std::string separator = LocaleThousandsSeparator();
    LocalDateTexts dates;
    rows.reserve(listed.entries.size());
    for (const ListedEntry& entry : listed.entries)
        AddRow(rows, listed.NameOf(entry), entry, separator, dates);
    return rows;
}

}  // namespace korvel
