#include "platform/SettingsStore.h"

#include "platform/SettingsStoreIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

// The program writes a few hundred bytes; anything far larger is not its file.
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
    std::string error;  // set when an existing file must not be used nor written over
};

// Said once per file and reason, however often the seventeen values are read and written.
void ReportOnce(const std::string& error)
{
    static std::set<std::string> reported;
    if (reported.insert(error).second)
        std::fprintf(stderr, "korvel: %s; the defaults are used and the file is left as it is\n", error.c_str());
}

LoadedFile Refused(const QString& filePath, const QString& why)
{
    LoadedFile refused;
    refused.error = Describe(filePath, why);
    ReportOnce(refused.error);
    return refused;
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads a regular file whole, through a symbolic link too. A missing file is an empty
// document; anything else that cannot be used (a FIFO, a device, a folder, a file too
// large, unreadable or not a settings file) is an error, so that a write never replaces
// settings it could not see. Only a regular file is ever opened, and without waiting,
// so a FIFO put in the file's place cannot stall the start.
LoadedFile Load(const QString& filePath)
{
    const QByteArray path = QFile::encodeName(filePath);
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) {
        // Nothing there: the write makes the file (or fails and says why).
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return Refused(filePath, QStringLiteral("cannot be read: ") + ErrorText(errno));
    }
    if (!S_ISREG(status.st_mode))
        return Refused(filePath, QStringLiteral("is not a regular file"));
    if (status.st_size > kMaxFileSize)
        return Refused(filePath, QStringLiteral("is larger than 1 MiB"));
    const int file = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return Refused(filePath, QStringLiteral("cannot be read: ") + ErrorText(errno));
    QByteArray text;
    int error = ::fstat(file, &status) == 0 ? 0 : errno;
    if (error == 0 && !S_ISREG(status.st_mode))
        error = EINVAL;
    char buffer[1 << 14];
    while (error == 0 && text.size() <= kMaxFileSize) {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        text.append(buffer, got);
    }
    ::close(file);
    if (error != 0)
        return Refused(filePath, QStringLiteral("cannot be read: ") + ErrorText(error));
    if (text.size() > kMaxFileSize)
        return Refused(filePath, QStringLiteral("is larger than 1 MiB"));
    std::optional<SettingsIniDocument> document = SettingsIniDocument::parse(text);
    if (!document)
        return Refused(filePath, QStringLiteral("is not a settings file (not text)"));
    return {std::move(*document), {}};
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
        return {false, loaded.error, true};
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
