#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// The outcome of one write: ok, or what was tried and why it failed.
struct SettingsWriteResult {
    bool ok = true;
    std::string error;
    bool reported = false;  // standard error has said it already
};

// The per-user store of 32-bit integer values under registry-style key paths
// ("Software\\Tindel\\Korvel\\Position"), kept as one INI file with the key path as
// the section. Every call opens the file, reads or rewrites it, and closes it again;
// nothing is cached between calls. A rewrite goes through a temporary file that
// replaces the old one only when it is complete and on disk, so a crash or a full
// disk leaves the previous file as it was; a symbolic link at the path is followed and
// the file it leads to is rewritten. A file that cannot be used (not a regular file,
// too large, unreadable, not text) gives the defaults and is never written over;
// standard error says why, once.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);

    const QString& filePath() const;

    // Nothing when the file, the section or the value is missing, unreadable or not a
    // 32-bit integer.
    std::optional<std::int32_t> readInteger(std::string_view keyPath, std::string_view valueName) const;
    SettingsWriteResult writeInteger(std::string_view keyPath, std::string_view valueName,
                                     std::int32_t value) const;

private:
    QString m_filePath;
};

// $XDG_CONFIG_HOME/Tindel/Korvel.conf (~/.config when the variable is unset).
QString DefaultSettingsFilePath();

// The store that the program reads and writes: the default file, unless a test has
// pointed it somewhere else with SetUserSettingsFilePath (an empty path goes back to
// the default).
SettingsStore UserSettingsStore();
void SetUserSettingsFilePath(const QString& filePath);

}  // namespace korvel
