#include "filelist/FileList.h"

#include "filelist/NamePattern.h"
#include "platform/Directory.h"
#include "platform/FileTypes.h"
#include "platform/Locale.h"

namespace korvel {

namespace {

void AddRow(std::vector<FileEntry>& rows, const DirectoryEntry& entry, std::string_view separator)
{
    FileEntry& row = rows.emplace_back();
    row.name.assign(entry.name);
    if (!entry.isFolder)
        row.sizeText = SizeText(entry.size, separator);
    row.dateText = DateText(entry.modificationTime);
    const FileTypeInfo& type = LookUpFileType(entry.name, entry.isFolder);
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
    const std::string separator = LocaleThousandsSeparator();

    // A folder that cannot be read gives the rows read so far, which is none when it
    // cannot be opened; the list shows no message either way.
    ListDirectory(folder, options, nameFilter,
                  [&](const DirectoryEntry& entry) { AddRow(rows, entry, separator); });
    return rows;
}

}  // namespace korvel
