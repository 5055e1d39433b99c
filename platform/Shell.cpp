/*
 * Connects the program to the desktop: it inspects paths, starts programs detached, builds file
 * URLs and asks a file manager for its properties dialog. StartDetached resolves the program with
 * FindProgram and builds its argument array before forking, then learns through a pipe whether the
 * exec worked. The dialog request first checks the session bus with ServiceAvailable and passes
 * the path in the form FileUrl gives it. Failures come back as errno values, false or unfilled
 * properties, not as exceptions of this code's own.
 */
#include "platform/Shell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace korvel {

namespace {

// Serves as both the bus name and the interface name in the call below.
constexpr const char* FileManagerService = "org.freedesktop.FileManager1";
constexpr const char* FileManagerPath = "/org/freedesktop/FileManager1";

// The program's file as execvp would find it, looked up before forking: between fork
// and exec a process with several threads may only make async-signal-safe calls.
std::string FindProgram(const std::string& name, int& error)
{
    error = 0;
    if (name.empty()) {
        error = ENOENT;
        return {};
    }
    // A name with a slash is a path already, so PATH plays no part; if it cannot be run, execve
    // reports that later.
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // Stands unless a regular file turns up: EACCES then replaces it, and an executable one clears
    // it.
    error = ENOENT;
    std::size_t start = 0;
    // The <= keeps an empty last entry: in "/bin:" the second pass starts at 5, the size, and
    // searches the current folder. After the last entry, start is size + 1 and the loop ends.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if (::access(candidate.c_str(), X_OK) == 0) {
                error = 0;
                return candidate;
            }
            error = EACCES;  // a later folder may still hold an executable one
        }
        start = end + 1;
    }
    return {};
}

// Only async-signal-safe calls: it runs between fork and exec.
[[noreturn]] void ReportErrorAndExit(int pipe)
{
    // Taken first, because write may change errno.
    const int error = errno;
    // An int is far below PIPE_BUF, so the reader gets it whole or not at all.
    [[maybe_unused]] const ssize_t written = ::write(pipe, &error, sizeof error);
    ::_exit(127);
}

// Joins without quoting, so {"a b", "c"} and {"a", "b c"} both give "a b c". The text is for
// messages; the list itself is what gets executed.
std::string CommandText(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

bool ServiceAvailable(QDBusConnection& bus, const QString& service)
{
    QDBusConnectionInterface* busInterface = bus.interface();
    if (!busInterface)
        return false;
    const QDBusReply<bool> registered = busInterface->isServiceRegistered(service);
    if (registered.isValid() && registered.value())
        return true;
    // A service that is not running still counts if the bus can start it on demand, so the names
    // it can activate are asked for too.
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
    // stat follows links, so a link whose target is gone reads as not existing, and size, time and
    // owner below are those of the target.
    if (::stat(path.c_str(), &info) != 0)
        return properties;
    properties.exists = true;
    properties.isFolder = S_ISDIR(info.st_mode);
    // Only lstat looks at the link itself; info already describes what it points to.
    properties.isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    properties.size = static_cast<std::int64_t>(info.st_size);
    properties.modificationTime = static_cast<std::int64_t>(info.st_mtime);
    // Drops the file type and the setuid, setgid and sticky bits: 0100644 becomes 0644.
    properties.permissions = info.st_mode & 0777;
    // An id without an account entry is shown as its number.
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

ShellResult StartDetached(const std::vector<std::string>& arguments)
{
    ShellResult result;
    result.command = CommandText(arguments);
    const std::string program = FindProgram(arguments.empty() ? std::string() : arguments.front(),
                                            result.errorCode);
    if (!result.ok())
        return result;
    // execve wants writable char pointers. They point into copies, which must stay unchanged from
    // here on; all allocation is done before the fork.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // A child starts the program as its own child and ends at once, so the program is
    // nobody's child here and is never a zombie of ours. The pipe closes on a good exec;
    // a failed one writes its errno into it.
    int report[2];
    // With O_CLOEXEC a successful exec closes the program's write end, which is how the read below
    // sees the end of the pipe.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        result.errorCode = errno;
        return result;
    }
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t started = ::fork();
        if (started == 0) {
            ::setsid();
            ::execve(program.c_str(), argv.data(), environ);
            ReportErrorAndExit(report[1]);
        }
        if (started < 0)
            ReportErrorAndExit(report[1]);
        ::_exit(0);
    }
    // errno is saved before close can change it. The parent's own write end must then go, or the
    // read would wait forever for an end of file.
    const int forkError = middle < 0 ? errno : 0;
    ::close(report[1]);
    int error = 0;
    ssize_t got = 0;
    do {
        // Blocks until the exec has succeeded (0 bytes) or a child has reported an errno (a whole
        // int).
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // Reaps the middle child, which ends right after its own fork.
    if (middle > 0)
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    // A failed first fork leaves no writer, so the read gives 0 and only forkError tells of it.
    // Otherwise a full int is the child's errno, and an empty read means success.
    result.errorCode = forkError != 0 ? forkError : got == static_cast<ssize_t>(sizeof error) ? error : 0;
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
    // send does not wait for a reply: true means the message was queued, not that a dialog opened.
    return bus.send(call);
}

QString PageUrl(const std::string& file, const QString& fragment)
{
    QString url = FileUrl(file);
    if (!fragment.isEmpty())
        url += QLatin1Char('#') + QString::fromLatin1(QUrl::toPercentEncoding(fragment));
    return url;
}

}  // namespace korvel
