#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace korvel {

// The outcome of starting something of the desktop: ok, or the system's error code and
// the command that was tried, so the caller can tell the user what happened.
struct ShellResult {
    int errorCode = 0;  // 0 or an errno value
    std::string command;
    bool ok() const { return errorCode == 0; }
};

// The program that shows a folder in the desktop's default file manager.
inline constexpr const char* FileManagerCommand = "xdg-open";

// True when the path names an existing folder (a link to a folder counts).
bool FolderExists(const std::string& path);

// What the program's own properties window shows of an entry.
struct ItemProperties {
    bool exists = false;
    bool isFolder = false;
    bool isLink = false;
    std::int64_t size = 0;
    std::int64_t modificationTime = 0;  // seconds since the epoch
    unsigned permissions = 0;           // the nine rwx bits
    std::string owner;
    std::string group;
};
ItemProperties ReadItemProperties(const std::string& path);

// Starts the file manager on the folder with an argument list, no shell, without
// waiting for it. The folder's bytes are passed unchanged.
ShellResult OpenFolderInFileManager(const std::string& folder);

// Asks a file manager on the session bus for its properties dialog of the path. False
// when no file manager offers it, so the caller can show its own window.
bool ShowItemPropertiesInFileManager(const std::string& path);

// A file: URL of a path, its bytes percent-encoded so that any name survives.
QString FileUrl(const std::string& path);

// Opens a local page (with an optional fragment) in the default browser.
bool OpenLocalPageInBrowser(const QString& file, const QString& fragment);

}  // namespace korvel
