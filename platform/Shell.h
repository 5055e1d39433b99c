#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// The outcome of starting something of the desktop: ok, or the system's error code and
// the command that was tried, so the caller can tell the user what happened.
struct ShellResult {
    int errorCode = 0;  // 0 or an errno value
    std::string command;
    bool ok() const { return errorCode == 0; }
};

// The programs that show a folder in the desktop's default file manager and a page in
// its default web browser.
inline constexpr const char* FileManagerCommand = "xdg-open";
inline constexpr const char* BrowserCommand = "xdg-open";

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

// Starts a program with an argument list (the first is the program, found by PATH as a
// shell would), no shell, detached: it runs on by itself, is never waited for and never
// stays behind as a zombie of this process. The result says whether it started; what it
// does after that is its own affair. The arguments' bytes are passed unchanged.
ShellResult StartDetached(const std::vector<std::string>& arguments);

// Asks a file manager on the session bus for its properties dialog of the path. False
// when no file manager offers it, so the caller can show its own window.
bool ShowItemPropertiesInFileManager(const std::string& path);

// A file: URL of a path, its bytes percent-encoded so that any name survives.
QString FileUrl(const std::string& path);

// The address of a local page with an optional fragment, every byte of its path kept.
QString PageUrl(const std::string& file, const QString& fragment);

}  // namespace korvel
