#include "platform/SettingsStore.h"

#include "platform/SettingsStoreIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korvel {

namespace {

// The program writes a few hundred bytes; anything far larger is not its file, and
// reading it whole (or a device behind a symbolic link) must not stall the start.
constexpr qint64 kMaxFileSize = 1 << 20;

QString& OverriddenFilePath()
{
    static QString path;
    return path;
}

QByteArrayView Bytes(std::string_view text)
{
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Describe(const QString& filePath, const QString& what)
{
    return (filePath + QStringLiteral(": ") + what).toStdString();
}

struct LoadedFile {
    SettingsIniDocument document;
    std::string error;  // set when an existing file could not be read
};

// A missing file is an empty document. An existing file that cannot be opened is an
// error, so that a write never replaces settings it could not see.
LoadedFile Load(const QString& filePath)
{
    QFile file(filePath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, Describe(filePath, QStringLiteral("cannot be read: ") + file.errorString())};
    const QByteArray text = file.read(kMaxFileSize + 1);
    if (text.size() > kMaxFileSize)
        return {};
    return {SettingsIniDocument::parse(text), {}};
}

// fsync refuses only on files that cannot be synced at all (EINVAL, EROFS on some
// special files); any other failure may mean the data never reached the disk.
bool SyncToDisk(int handle)
{
    return ::fsync(handle) == 0 || errno == EINVAL;
}

SettingsWriteResult Save(const QString& filePath, const QByteArray& text)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, Describe(folder, QStringLiteral("folder cannot be created"))};
    // Qt's QSaveFile (6.4) misses a short write and a failed flush inside commit() and
    // would then put a truncated file in place of the old one. Unbuffered, every write
    // is checked here, and the data is on disk before commit() renames it into place.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, Describe(filePath, QStringLiteral("cannot be written: ") + file.errorString())};
    const bool written = file.write(text) == text.size();
    if (!written || !SyncToDisk(file.handle())) {
        const QString reason = written ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        return {false, Describe(filePath, QStringLiteral("cannot be written: ") + reason)};
    }
    if (!file.commit())
        return {false, Describe(filePath, QStringLiteral("cannot be saved: ") + file.errorString())};
    return {};
}

}  // namespace

SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

const QString& SettingsStore::filePath() const
{
    return m_filePath;
}

std::optional<std::int32_t> SettingsStore::readInteger(std::string_view keyPath,
                                                       std::string_view valueName) const
{
    const LoadedFile loaded = Load(m_filePath);
    const std::optional<QByteArray> text = loaded.document.value(Bytes(keyPath), Bytes(valueName));
    if (!text)
        return std::nullopt;
    return ParseStoredInteger(*text);
}

SettingsWriteResult SettingsStore::writeInteger(std::string_view keyPath, std::string_view valueName,
                                                std::int32_t value) const
{
    if (m_filePath.isEmpty())
        return {false, "no configuration folder for the settings file"};
    LoadedFile loaded = Load(m_filePath);
    if (!loaded.error.empty())
        return {false, loaded.error};
    loaded.document.setValue(Bytes(keyPath), Bytes(valueName), QByteArray::number(value));
    return Save(m_filePath, loaded.document.serialize());
}

QString DefaultSettingsFilePath()
{
    // Without a home folder there is no place for the file; the program then starts
    // with the defaults and reports that it could not save.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Tindel/Korvel.conf");
}

SettingsStore UserSettingsStore()
{
    const QString& overridden = OverriddenFilePath();
    return SettingsStore(overridden.isEmpty() ? DefaultSettingsFilePath() : overridden);
}

void SetUserSettingsFilePath(const QString& filePath)
{
    OverriddenFilePath() = filePath;
}

}  // namespace korvel
