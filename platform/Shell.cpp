#include "platform/Shell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace korvel {

namespace {

constexpr const char* FileManagerService = "org.freedesktop.FileManager1";
constexpr const char* FileManagerPath = "/org/freedesktop/FileManager1";

// The file manager is not waited for, but its process must not stay a zombie for the
// rest of the run: children that have ended are collected at the next start.
std::vector<pid_t>& StartedChildren()
{
    static std::vector<pid_t> children;
    return children;
}

void CollectEndedChildren()
{
    auto& children = StartedChildren();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                   children.end());
}

bool ServiceAvailable(QDBusConnection& bus, const QString& service)
{
    QDBusConnectionInterface* busInterface = bus.interface();
    if (!busInterface)
        return false;
    const QDBusReply<bool> registered = busInterface->isServiceRegistered(service);
    if (registered.isValid() && registered.value())
        return true;
    const QDBusReply<QStringList> activatable = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    return activatable.isValid() && activatable.value().contains(service);
}

}  // namespace

bool FolderExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ItemProperties ReadItemProperties(const std::string& path)
{
    ItemProperties properties;
    struct stat info {};
    struct stat link {};
    if (::stat(path.c_str(), &info) != 0)
        return properties;
    properties.exists = true;
    properties.isFolder = S_ISDIR(info.st_mode);
    properties.isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    properties.size = static_cast<std::int64_t>(info.st_size);
    properties.modificationTime = static_cast<std::int64_t>(info.st_mtime);
    properties.permissions = info.st_mode & 0777;
    if (const passwd* user = ::getpwuid(info.st_uid))
        properties.owner = user->pw_name;
    else
        properties.owner = std::to_string(info.st_uid);
    if (const group* owners = ::getgrgid(info.st_gid))
        properties.group = owners->gr_name;
    else
        properties.group = std::to_string(info.st_gid);
    return properties;
}

ShellResult OpenFolderInFileManager(const std::string& folder)
{
    CollectEndedChildren();
    ShellResult result;
    result.command = std::string(FileManagerCommand) + " " + folder;
    std::string program = FileManagerCommand;
    std::string argument = folder;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    result.errorCode = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (result.ok())
        StartedChildren().push_back(pid);
    return result;
}

QString FileUrl(const std::string& path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

bool ShowItemPropertiesInFileManager(const std::string& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(FileManagerService);
    if (!bus.isConnected() || !ServiceAvailable(bus, service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(FileManagerPath),
                                                      service, QStringLiteral("ShowItemProperties"));
    call << QStringList{FileUrl(path)} << QString();
    return bus.send(call);
}

bool OpenLocalPageInBrowser(const QString& file, const QString& fragment)
{
    QUrl url = QUrl::fromLocalFile(file);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return QDesktopServices::openUrl(url);
}

}  // namespace korvel
