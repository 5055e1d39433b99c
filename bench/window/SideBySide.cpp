// Every operation of Korvel beside the floor the operating system allows for the same
// work, measured by this one program in one run on generated folders on the disk, and
// printed as one table. Each figure is the median of several runs after a warm-up; Korvel's
// runs and the floor's alternate, each going first every other time, so load from
// elsewhere on the machine hits both alike.
//
//   korvel_bench_SideBySide [parent folder] [--quick] [--million]
//                           [--only=read|sort|preview|bursts|column|fill|tree|rename|memory[,...]]
//
// --million adds a folder of 1,000,000 entries to the 1,000, 10,000 and 100,000 (it takes
// a while to make and to measure: fewer runs are taken at that size).
//
// The folders are made under the parent (/var/tmp by default, which lies on the disk,
// unlike /tmp on many systems) and removed at the end, on failure and on Ctrl+C.
#include "common/ListingFloor.h"
#include "engine/NameComposition.h"
#include "engine/RenameBatch.h"
#include "filelist/FileList.h"
#include "platform/CaseFolding.h"
#include "platform/FolderAccessLinux.h"
#include "platform/FolderNameIndex.h"
#include "platform/Locale.h"
#include "window/FileListModel.h"
#include "window/KorvelMain.h"
#include "window/KorvelState.h"
#include "window/PreviewView.h"
#include "window/TaskDialog.h"
#include "window/WindowBenchSupport.h"

#include "window/FolderTreeModel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

using korvel::FileEntry;
using korvel::NameAndDate;

// ---- Stopping cleanly ---------------------------------------------------------------
// A signal only marks the run as interrupted; the run stops at its next check and the
// folders are removed on the way out, which a handler could not do safely itself.

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signal)
{
    g_signal = signal;
}

struct Interrupted {};

void StopIfInterrupted()
{
    if (g_signal != 0)
        throw Interrupted{};
}

void CatchSignals()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// ---- The generated folders -------------------------------------------------------------

struct GeneratedEntry {
    std::string name;
    bool isFolder = false;
    std::int64_t size = 0;
    std::int64_t modificationTime = 0;
};

std::uint64_t Mixed(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

std::string Padded(std::uint64_t value, int width)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// What a working folder holds: camera pictures and screenshots, documents and
// spreadsheets, voice memos and videos, names with umlauts and spaces, upper-case
// extensions, a name without one and a double one, and one sub-folder in fifty.
// Every name carries the entry's index, so all names differ.
GeneratedEntry MakeEntry(std::size_t index)
{
    const std::uint64_t random = Mixed(index);
    const std::string n = Padded(index, 6);
    const std::string day = "2023" + Padded(1 + random % 12, 2) + Padded(1 + random / 12 % 28, 2);
    constexpr std::int64_t MB = 1 << 20;
    const auto between = [random](std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>((random >> 16) % static_cast<std::uint64_t>(high - low));
    };
    GeneratedEntry entry;
    entry.modificationTime = 1'700'000'000 - static_cast<std::int64_t>(random % 160'000'000);
    switch (index % 50) {
    case 0: entry.isFolder = true; entry.name = "Ordner " + n; return entry;
    case 1: entry.name = "IMG_" + day + "_" + n + ".jpg"; entry.size = between(2 * MB, 6 * MB); break;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
        entry.name = "IMG_" + day + "_" + n + ".jpg"; entry.size = between(2 * MB, 6 * MB); break;
    case 10: case 11: case 12: case 13:
        entry.name = "DSC" + n + ".JPG"; entry.size = between(3 * MB, 9 * MB); break;
    case 14: case 15: case 16:
        entry.name = "Urlaub Kroatien – Tag " + n + ".jpeg"; entry.size = between(MB, 5 * MB); break;
    case 17: case 18: entry.name = "Bildschirmfoto " + day + " " + n + ".png"; entry.size = between(100'000, MB); break;
    case 19: case 20: entry.name = "IMG_" + n + ".HEIC"; entry.size = between(MB, 3 * MB); break;
    case 21: case 22: case 23: entry.name = "Rechnung " + n + " Müller.pdf"; entry.size = between(40'000, 400'000); break;
    case 24: case 25: entry.name = "Bewerbung_Lebenslauf_v" + n + ".docx"; entry.size = between(20'000, 200'000); break;
    case 26: case 27: entry.name = "Protokoll Sitzung " + n + ".odt"; entry.size = between(10'000, 90'000); break;
    case 28: case 29: entry.name = "Übersicht Ausgaben " + n + ".xlsx"; entry.size = between(8'000, 500'000); break;
    case 30: case 31: entry.name = "notizen-" + n + ".txt"; entry.size = between(0, 20'000); break;
    case 32: entry.name = "Präsentation Größe " + n + ".pptx"; entry.size = between(MB, 30 * MB); break;
    case 33: entry.name = "sicherung-" + n + ".tar.gz"; entry.size = between(10 * MB, 900 * MB); break;
    case 34: entry.name = "LIESMICH-" + n; entry.size = between(0, 4'000); break;
    case 35: case 36: case 37: entry.name = "Aufnahme " + n + ".m4a"; entry.size = between(200'000, 20 * MB); break;
    case 38: case 39: case 40: entry.name = "Sprachmemo " + n + ".mp3"; entry.size = between(100'000, 8 * MB); break;
    case 41: case 42: case 43: entry.name = "VID_" + day + "_" + n + ".mp4"; entry.size = between(20 * MB, 800 * MB); break;
    case 44: case 45: entry.name = "Interview Teil " + n + ".wav"; entry.size = between(5 * MB, 200 * MB); break;
    case 46: entry.name = "Clip " + n + ".MOV"; entry.size = between(10 * MB, 400 * MB); break;
    case 47: entry.name = "Scan_" + n + ".tiff"; entry.size = between(MB, 40 * MB); break;
    case 48: entry.name = "Kontoauszug " + n + ".csv"; entry.size = between(1'000, 60'000); break;
    default: entry.name = "Einkaufsliste " + n + ".md"; entry.size = between(100, 3'000); break;
    }
    return entry;
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    ::remove(path);
    return 0;
}

void CreateEntry(int dir, const GeneratedEntry& entry)
{
    const timespec times[2] = {{entry.modificationTime, 0}, {entry.modificationTime, 0}};
    if (entry.isFolder) {
        if (::mkdirat(dir, entry.name.c_str(), 0755) != 0 || ::utimensat(dir, entry.name.c_str(), times, 0) != 0)
            throw std::runtime_error("cannot make the folder " + entry.name + ": " + std::strerror(errno));
        return;
    }
    const int fd = ::openat(dir, entry.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot make the file " + entry.name + ": " + std::strerror(errno));
    // Sparse: the size shows in the listing without filling the disk.
    const bool ok = ::ftruncate(fd, entry.size) == 0 && ::futimens(fd, times) == 0;
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot set up the file " + entry.name);
}

// One folder per size under a root of its own, removed with everything in it when the
// object goes, whether the run ended, failed or was interrupted.
class GeneratedFolders {
public:
    explicit GeneratedFolders(const std::string& parent)
    {
        std::string pattern = parent + "/korvel-side-by-side-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a folder under " + parent + ": " + std::strerror(errno));
        m_root = pattern;
        // The journals of the measured batches go beside the folders, on the same disk,
        // and never among the user's own.
        ::setenv("XDG_STATE_HOME", (m_root + "/state").c_str(), 1);
    }
    ~GeneratedFolders() { ::nftw(m_root.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }
    GeneratedFolders(const GeneratedFolders&) = delete;
    GeneratedFolders& operator=(const GeneratedFolders&) = delete;

    const std::string& Root() const { return m_root; }

    // A folder of count small camera photos: a JPEG of a few pixels with an EXIF segment
    // that holds its own original date, one second apart.
    std::string MakePhotos(std::size_t count) const;

    // A folder of count empty files named as a camera names its shots, in the order they
    // were taken, with their times as modification dates: one second in four holds a
    // burst of two to six shots, so that nearly half the names of "[&]" with the time
    // come out equal to another.
    std::string MakeBursts(std::size_t count) const;

    std::string Make(std::size_t count) const
    {
        const std::string path = m_root + "/" + std::to_string(count) + "/";
        if (::mkdir(path.c_str(), 0755) != 0)
            throw std::runtime_error("cannot make " + path);
        const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t i = 0; i < count; ++i) {
            if (i % 1000 == 0)
                StopIfInterrupted();
            CreateEntry(dir, MakeEntry(i));
        }
        ::fsync(dir);
        ::close(dir);
        return path;
    }

private:
    std::string m_root;
};

std::string LittleEndian(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return text;
}

// JPEG's start marker, an EXIF segment (a TIFF structure whose first directory points to
// the EXIF directory with the original date), and the rest of a JPEG made by Qt.
std::string CameraPhoto(const std::string& jpeg, const std::string& originalDate)
{
    const auto entry = [](int tag, int type, std::uint32_t count, std::uint32_t value) {
        return LittleEndian(tag, 2) + LittleEndian(type, 2) + LittleEndian(count, 4) + LittleEndian(value, 4);
    };
    std::string tiff = std::string("II*\0", 4) + LittleEndian(8, 4);
    tiff += LittleEndian(1, 2) + entry(0x8769, 4, 1, 26) + LittleEndian(0, 4);
    tiff += LittleEndian(1, 2) + entry(0x9003, 2, 20, 44) + LittleEndian(0, 4);
    tiff += originalDate + std::string(1, '\0');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = payload.size() + 2;
    std::string segment = "\xff\xe1";
    segment.push_back(static_cast<char>(length >> 8));
    segment.push_back(static_cast<char>(length & 0xff));
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

std::string GeneratedFolders::MakePhotos(std::size_t count) const
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    const std::string jpeg = bytes.toStdString();
    const std::string path = m_root + "/photos-" + std::to_string(count) + "/";
    if (::mkdir(path.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + path);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 1000 == 0)
            StopIfInterrupted();
        char date[24];
        std::snprintf(date, sizeof date, "2023:07:%02zu %02zu:%02zu:%02zu", 1 + i / 86400 % 28, i / 3600 % 24,
                      i / 60 % 60, i % 60);
        const std::string photo = CameraPhoto(jpeg, date);
        std::ofstream(path + "IMG_" + std::to_string(100000 + i) + ".jpg", std::ios::binary)
            .write(photo.data(), static_cast<std::streamsize>(photo.size()));
    }
    return path;
}

std::string GeneratedFolders::MakeBursts(std::size_t count) const
{
    const std::string path = m_root + "/bursts-" + std::to_string(count) + "/";
    if (::mkdir(path.c_str(), 0755) != 0)
        throw std::runtime_error("cannot make " + path);
    const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::int64_t second = 1'688'200'000;  // early July 2023
    std::uint64_t burst = 0;
    for (std::size_t i = 0; i < count;) {
        if (i % 1000 == 0)
            StopIfInterrupted();
        const std::uint64_t random = Mixed(burst++);
        const std::size_t shots = random % 4 == 0 ? 2 + random / 4 % 5 : 1;
        for (std::size_t shot = 0; shot < shots && i < count; ++shot, ++i)
            CreateEntry(dir, {"IMG_" + Padded(i, 7) + ".JPG", false, 0, second});
        second += 1 + static_cast<std::int64_t>(random / 32 % 30);
    }
    ::fsync(dir);
    ::close(dir);
    return path;
}

bool IsInMemory(const std::string& path)
{
    constexpr long TmpfsMagic = 0x01021994;
    constexpr long RamfsMagic = 0x858458f6;
    struct statfs info {};
    return ::statfs(path.c_str(), &info) == 0 && (info.f_type == TmpfsMagic || info.f_type == RamfsMagic);
}

// ---- Timing ---------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Repetitions {
    int warmUps = 1;
    int runs = 5;
};

// Each side returns the milliseconds of its own timed part, so set-up that is not part
// of the operation (copying rows to sort them afresh) stays outside.
using TimedRun = std::function<double()>;

struct Medians {
    double korvel = 0;
    double floor = 0;
};

// The two sides take turns going first, so neither always finds the caches as the
// other left them.
Medians MeasureSideBySide(const Repetitions& repetitions, const TimedRun& korvel, const TimedRun& floor)
{
    for (int i = 0; i < repetitions.warmUps; ++i) {
        korvel();
        floor();
        StopIfInterrupted();
    }
    std::vector<double> korvelTimes;
    std::vector<double> floorTimes;
    for (int i = 0; i < repetitions.runs; ++i) {
        if (i % 2 == 0) {
            korvelTimes.push_back(korvel());
            floorTimes.push_back(floor());
        } else {
            floorTimes.push_back(floor());
            korvelTimes.push_back(korvel());
        }
        StopIfInterrupted();
    }
    return {Median(korvelTimes), Median(floorTimes)};
}

// ---- The table ------------------------------------------------------------------------

struct TableRow {
    std::string operation;
    std::size_t size = 0;
    double korvel = 0;
    std::optional<double> floor;
    std::string unit = "ms";
    std::string target;             // empty: no target for this row
    std::optional<bool> targetMet;
};

TableRow MakeRow(std::string operation, std::size_t size, double korvel, std::optional<double> floor,
                 std::string unit = "ms")
{
    TableRow row;
    row.operation = std::move(operation);
    row.size = size;
    row.korvel = korvel;
    row.floor = floor;
    row.unit = std::move(unit);
    return row;
}

std::string Grouped(std::size_t value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string Figure(double value, const std::string& unit)
{
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.2f %s" : (value < 100 ? "%.1f %s" : "%.0f %s"), value,
                  unit.c_str());
    return text;
}

// Cells padded by characters, not bytes, since "—" takes three bytes.
std::string Cell(const std::string& text, std::size_t width, bool alignRight)
{
    std::size_t characters = 0;
    for (char byte : text)
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    const std::string padding(width > characters ? width - characters : 0, ' ');
    return alignRight ? padding + text : text + padding;
}

void PrintTable(const std::vector<TableRow>& rows)
{
    const auto print = [](const std::string& operation, const std::string& size, const std::string& korvel,
                          const std::string& floor, const std::string& ratio, const std::string& target) {
        std::printf("%s %s %s %s %s  %s\n", Cell(operation, 28, false).c_str(), Cell(size, 8, true).c_str(),
                    Cell(korvel, 11, true).c_str(), Cell(floor, 11, true).c_str(), Cell(ratio, 6, true).c_str(),
                    target.c_str());
    };
    std::printf("\n");
    print("operation", "size", "Korvel", "floor", "ratio", "target");
    std::printf("%s\n", std::string(96, '-').c_str());
    for (const TableRow& row : rows) {
        char ratio[16] = "—";
        if (row.floor && *row.floor > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f", row.korvel / *row.floor);
        const std::string verdict = !row.targetMet ? "" : (*row.targetMet ? "  met" : "  MISSED");
        print(row.operation, Grouped(row.size), Figure(row.korvel, row.unit),
              row.floor ? Figure(*row.floor, row.unit) : "—", ratio, Cell(row.target, 14, false) + verdict);
    }
    std::fflush(stdout);
}

void SetRatioTarget(TableRow& row, double limit)
{
    char text[32];
    std::snprintf(text, sizeof text, "ratio <= %.1f", limit);
    row.target = text;
    row.targetMet = row.floor && row.korvel <= limit * *row.floor;
}

void SetTimeTarget(TableRow& row, double limitMs, bool strictlyBelow)
{
    row.target = (strictlyBelow ? "< " : "<= ") + Figure(limitMs, "ms");
    row.targetMet = strictlyBelow ? row.korvel < limitMs : row.korvel <= limitMs;
}

void Progress(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

// ---- The floors: the system calls the same work cannot do without ------------------------

class DirectoryFd {
public:
    explicit DirectoryFd(const std::string& folder, int flags = O_RDONLY)
        : m_fd(::open(folder.c_str(), flags | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0)
            throw std::runtime_error("cannot open " + folder);
    }
    ~DirectoryFd() { ::close(m_fd); }
    DirectoryFd(const DirectoryFd&) = delete;
    DirectoryFd& operator=(const DirectoryFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

void RenameOrThrow(int dir, const std::string& from, const std::string& to)
{
    if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) != 0)
        throw std::runtime_error("floor: cannot rename " + from + " to " + to + ": " + std::strerror(errno));
}

// A rename that is to survive a power cut needs its folder synced; the floor syncs once
// after each of the two steps, as the batch must.
void SyncOrThrow(int dir)
{
    if (::fsync(dir) != 0)
        throw std::runtime_error(std::string("floor: cannot sync: ") + std::strerror(errno));
}

// The rename batch's floor: one clash test per new name, the two steps through the
// temporary names with a sync of the folder after each, and the listing that shows the
// result.
double FloorBatch(const std::string& folder, const korvel::UndoJournal& journal)
{
    const auto start = Clock::now();
    {
        DirectoryFd dir(folder);
        struct stat info {};
        for (const std::string& name : journal.newNames)
            if (::fstatat(dir.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                throw std::runtime_error("floor: " + name + " exists");
        for (std::size_t i = 0; i < journal.oldNames.size(); ++i)
            RenameOrThrow(dir.get(), journal.oldNames[i], journal.tempNames[i]);
        SyncOrThrow(dir.get());
        for (std::size_t i = 0; i < journal.oldNames.size(); ++i)
            RenameOrThrow(dir.get(), journal.tempNames[i], journal.newNames[i]);
        SyncOrThrow(dir.get());
    }
    korvel::bench::ListWithStat(folder);
    return MillisecondsSince(start);
}

// The undo's floor: the same two steps back with their syncs, and the listing.
double FloorUndo(const std::string& folder, const korvel::UndoJournal& journal)
{
    const auto start = Clock::now();
    {
        DirectoryFd dir(folder);
        for (std::size_t i = 0; i < journal.newNames.size(); ++i)
            RenameOrThrow(dir.get(), journal.newNames[i], journal.tempNames[i]);
        SyncOrThrow(dir.get());
        for (std::size_t i = 0; i < journal.newNames.size(); ++i)
            RenameOrThrow(dir.get(), journal.tempNames[i], journal.oldNames[i]);
        SyncOrThrow(dir.get());
    }
    korvel::bench::ListWithStat(folder);
    return MillisecondsSince(start);
}

// The folder tree's floor: one plain readdir of the folder, nothing examined.
double FloorReaddir(const std::string& folder)
{
    const auto start = Clock::now();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        throw std::runtime_error("cannot list " + folder);
    std::size_t entries = 0;
    while (const dirent* entry = ::readdir(dir))
        entries += entry->d_name[0] != '\0';
    ::closedir(dir);
    if (entries == 0)
        throw std::runtime_error("floor: nothing in " + folder);
    return MillisecondsSince(start);
}

// ---- Korvel's side ----------------------------------------------------------------------

std::vector<FileEntry> ReadRows(const std::string& folder)
{
    std::vector<FileEntry> rows = korvel::ReadFolder(folder, "", true);
    korvel::SortRows(rows, korvel::ColumnName, true);
    return rows;
}

std::vector<NameAndDate> NamesAndDates(const std::vector<FileEntry>& rows)
{
    std::vector<NameAndDate> selected;
    selected.reserve(rows.size());
    for (const FileEntry& row : rows)
        selected.push_back({row.name, row.dateText});
    return selected;
}

korvel::RenameSettings BatchSettings()
{
    korvel::RenameSettings settings;
    settings.mask = "Archiv [#] [$]";
    settings.searchText = "IMG_";
    settings.replaceText = "Bild ";
    return settings;
}

const korvel::DayClock& ProgramClock()
{
    static const korvel::DayClock clock{korvel::LocalDayNumberNow, korvel::LocaleDecimalSeparator()};
    return clock;
}

// The names of the batch that the window makes of the folder's rows, for the floor.
korvel::UndoJournal BatchNames(const std::string& folder, const std::vector<FileEntry>& listed)
{
    korvel::FolderAccessLinux access(folder);
    korvel::BatchCheck check =
        korvel::CheckBatch(BatchSettings(), NamesAndDates(listed), access, korvel::FoldCaseFull, ProgramClock());
    if (!check.Passed())
        throw std::runtime_error("the batch check failed: " + check.message);
    return std::move(check.journal);
}

// ---- The real window, offscreen ---------------------------------------------------------

QLineEdit* MaskOf(korvel::TfrmKorvelMain& window)
{
    return window.findChild<QLineEdit*>(QStringLiteral("editMaske"));
}

const korvel::PreviewView& PreviewOf(korvel::TfrmKorvelMain& window)
{
    return *window.findChild<korvel::PreviewView*>(QStringLiteral("memVorschau"));
}

// Whether the preview shows the marks of the tests of Umbenennen for every row.
bool MarksShown(korvel::TfrmKorvelMain& window)
{
    const korvel::PreviewView& preview = PreviewOf(window);
    return preview.LineCount() > 0 && preview.Row(0).checked && preview.Row(preview.LineCount() - 1).checked;
}

// Runs the window's event loop until the preview shows its marks.
void WaitForMarks(korvel::TfrmKorvelMain& window)
{
    const auto start = Clock::now();
    while (!MarksShown(window)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (MillisecondsSince(start) > 120'000)
            throw std::runtime_error("the preview's marks did not arrive");
    }
}

// The window on the folder, every row selected, a mask typed and its preview shown.
std::unique_ptr<korvel::TfrmKorvelMain> OpenWindowWithPreview(const std::string& folder, std::size_t count)
{
    auto window = std::make_unique<korvel::TfrmKorvelMain>();
    window->show();
    QCoreApplication::processEvents();
    if (!window->SetTreePath(folder))
        throw std::runtime_error("the window cannot show " + folder);
    QLineEdit* mask = MaskOf(*window);
    mask->setText(QStringLiteral("[$] - Nr. [#]"));
    window->actAlleAuswaehlenExecute();
    mask->setFocus();
    mask->end(false);
    QCoreApplication::processEvents();
    if (window->RowCount() != static_cast<int>(count) || PreviewOf(*window).LineCount() != count)
        throw std::runtime_error("the window does not show every row in its preview");
    return window;
}

// One keystroke into the mask until the preview holds the new names and the window has
// drawn them. Letters and Backspace alternate, so the mask keeps its length.
class Keystrokes {
public:
    explicit Keystrokes(korvel::TfrmKorvelMain& window)
        : m_window(window), m_mask(MaskOf(window)), m_firstLineBefore(PreviewOf(window).Line(0))
    {
    }

    double Next()
    {
        const auto start = Clock::now();
        if (m_letter)
            korvel::bench::Type(m_mask, Qt::Key_X, QStringLiteral("x"));
        else
            korvel::bench::Type(m_mask, Qt::Key_Backspace, {});
        QCoreApplication::processEvents();
        const double milliseconds = MillisecondsSince(start);
        // After a letter the first new name differs from the one before, after Backspace it is back.
        if ((PreviewOf(m_window).Line(0) != m_firstLineBefore) != m_letter)
            throw std::runtime_error("the preview does not follow the keystrokes");
        m_letter = !m_letter;
        return milliseconds;
    }

private:
    korvel::TfrmKorvelMain& m_window;
    QLineEdit* m_mask;
    std::string m_firstLineBefore;
    bool m_letter = true;
};

// Shift+Up and Shift+Down in turn on a list whose rows are all selected from the top:
// one row leaves the selection and comes back, and the preview follows each key, once
// the event loop has turned as it does between two keys a user holds down.
class SelectionKeys {
public:
    explicit SelectionKeys(korvel::TfrmKorvelMain& window, std::size_t count)
        : m_window(window), m_list(window.findChild<QWidget*>(QStringLiteral("XFiles"))), m_count(count)
    {
        m_list->setFocus();
        korvel::bench::Type(m_list, Qt::Key_Home, {}, Qt::ControlModifier);
        korvel::bench::Type(m_list, Qt::Key_End, {}, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        if (PreviewOf(m_window).LineCount() != m_count)
            throw std::runtime_error("Shift+End does not select every row");
    }

    double Next()
    {
        const auto start = Clock::now();
        korvel::bench::Type(m_list, m_shrink ? Qt::Key_Up : Qt::Key_Down, {}, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        const double milliseconds = MillisecondsSince(start);
        if (PreviewOf(m_window).LineCount() != (m_shrink ? m_count - 1 : m_count))
            throw std::runtime_error("the preview does not follow the selection");
        m_shrink = !m_shrink;
        return milliseconds;
    }

private:
    korvel::TfrmKorvelMain& m_window;
    QWidget* m_list;
    std::size_t m_count;
    bool m_shrink = true;
};

// Runs the window's event loop for a while, so it lays out and draws what changed.
void LetTheWindowSettle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest time the window's event loop goes without running a timer that asks to
// run every millisecond, from the start of an action until the window has drawn its
// result: the longest the window stands still for the user.
double LongestBlockDuring(const std::function<void()>& action)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    auto last = Clock::now();
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    ticker.start();
    last = Clock::now();
    action();
    longest = std::max(longest, MillisecondsSince(last));
    last = Clock::now();
    LetTheWindowSettle(300);
    return longest;
}

// The window on the folder with the batch's inputs typed in, the question answered
// Yes. A batch and an undo are the window's own commands, as the user gives them:
// checks, journal, the renames off the window's thread with the progress window, the
// refilled list. Each is timed from the command until it returns with the new list, and
// the window's longest block is taken until the list has been drawn.
class BatchWindow {
public:
    struct Timed {
        double milliseconds = 0;
        double longestBlock = 0;
    };

    BatchWindow(const std::string& folder, std::size_t count)
        : m_window(std::make_unique<korvel::TfrmKorvelMain>()), m_count(count)
    {
        korvel::TaskDialog::SetResponder([this](const korvel::TaskDialogSetup& setup) {
            if (setup.heading == QStringLiteral("Umbenennen"))
                return korvel::TaskButtonYes;
            m_message = setup.text.toStdString();
            return korvel::TaskButtonOk;
        });
        m_window->show();
        LetTheWindowSettle(100);
        if (!m_window->SetTreePath(folder))
            throw std::runtime_error("the window cannot show " + folder);
        const korvel::RenameSettings settings = BatchSettings();
        Field("editMaske")->setText(QString::fromStdString(settings.mask));
        Field("editSuche")->setText(QString::fromStdString(settings.searchText));
        Field("editErsetze")->setText(QString::fromStdString(settings.replaceText));
        LetTheWindowSettle(50);
    }

    ~BatchWindow() { korvel::TaskDialog::SetResponder({}); }
    BatchWindow(const BatchWindow&) = delete;
    BatchWindow& operator=(const BatchWindow&) = delete;

    Timed Batch()
    {
        m_window->actAlleAuswaehlenExecute();
        LetTheWindowSettle(50);
        const Timed timed = Run([&] { m_window->actUmbenennenExecute(); });
        if (!m_window->findChild<QAction*>(QStringLiteral("actZuruecknehmen"))->isEnabled())
            throw std::runtime_error("the batch left nothing to undo");
        return timed;
    }

    Timed Undo() { return Run([&] { m_window->actZuruecknehmenExecute(); }); }

private:
    QLineEdit* Field(const char* name) const { return m_window->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    Timed Run(const std::function<void()>& command)
    {
        Timed timed;
        m_message.clear();
        timed.longestBlock = LongestBlockDuring([&] {
            const auto start = Clock::now();
            command();
            timed.milliseconds = MillisecondsSince(start);
        });
        if (!m_message.empty())
            throw std::runtime_error("the window reported: " + m_message);
        if (m_window->RowCount() != static_cast<int>(m_count))
            throw std::runtime_error("the list holds " + std::to_string(m_window->RowCount()) + " rows afterwards");
        return timed;
    }

    std::unique_ptr<korvel::TfrmKorvelMain> m_window;
    std::size_t m_count;
    std::string m_message;
};

// The window on an empty folder, with the big folder's node read in the tree once, as
// after the user has opened it: every fill of the big folder then reads the node again
// beside the list, as the program does.
class FillWindow {
public:
    FillWindow(const std::string& empty, const std::string& folder)
        : m_window(std::make_unique<korvel::TfrmKorvelMain>()), m_empty(empty), m_folder(folder)
    {
        m_window->show();
        LetTheWindowSettle(100);
        auto* tree = m_window->findChild<QTreeView*>(QStringLiteral("XTree"));
        auto* model = m_window->findChild<korvel::FolderTreeModel*>();
        const QModelIndex node = model->IndexOf(folder);
        QEventLoop loop;
        QObject::connect(model, &korvel::FolderTreeModel::folderRead, &loop, [&](const QModelIndex& read) {
            if (read == node)
                loop.quit();
        });
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        tree->expand(node);
        loop.exec();
        tree->collapse(node);
        Point(m_empty);
    }

    // The longest block while the tree's choice of the big folder fills the list.
    double Fill(std::size_t count)
    {
        const double longest = LongestBlockDuring([&] { Point(m_folder); });
        if (m_window->RowCount() != static_cast<int>(count))
            throw std::runtime_error("the fill gave " + std::to_string(m_window->RowCount()) + " rows");
        Point(m_empty);
        return longest;
    }

private:
    void Point(const std::string& folder)
    {
        if (!m_window->SetTreePath(folder))
            throw std::runtime_error("the window cannot show " + folder);
        LetTheWindowSettle(50);
    }

    std::unique_ptr<korvel::TfrmKorvelMain> m_window;
    std::string m_empty;
    std::string m_folder;
};

// From the request to read a node until its sub-folders stand in the tree's model.
double ReadTreeNode(const std::string& folder)
{
    korvel::FolderTreeModel model;
    const QModelIndex node = model.IndexOf(folder);
    QEventLoop loop;
    QObject::connect(&model, &korvel::FolderTreeModel::folderRead, &loop, &QEventLoop::quit);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    model.fetchMore(node);
    loop.exec();
    const double milliseconds = MillisecondsSince(start);
    if (model.rowCount(node) == 0)
        throw std::runtime_error("the tree read no folder of " + folder);
    return milliseconds;
}

// ---- Memory, in a fresh process of its own ----------------------------------------------

constexpr const char* MemoryChildOption = "--memory-child";
constexpr const char* BatchMemoryChildOption = "--batch-memory-child";

long PeakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int RunMemoryChild(const std::string& folder, std::size_t count)
{
    auto window = OpenWindowWithPreview(folder, count);
    // The check of every name (all names, their foldings, the folder's index) is part of
    // what a preview costs.
    WaitForMarks(*window);
    std::printf("VmHWM %ld\n", PeakResidentKilobytes());
    return 0;
}

// The window on the folder with every row selected and the preview shown, then the
// batch and its undo through the window: the journal, the check and the undo journal
// beside a list of that size.
int RunBatchMemoryChild(const std::string& folder, std::size_t count)
{
    BatchWindow window(folder, count);
    const BatchWindow::Timed batch = window.Batch();
    const BatchWindow::Timed undo = window.Undo();
    std::fprintf(stderr, "batch %.0f ms (longest block %.1f ms), undo %.0f ms (longest block %.1f ms)\n",
                 batch.milliseconds, batch.longestBlock, undo.milliseconds, undo.longestBlock);
    std::printf("VmHWM %ld\n", PeakResidentKilobytes());
    return 0;
}

double MeasureMemoryInChild(const std::string& folder, std::size_t count, const char* option = MemoryChildOption)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(option), QString::fromStdString(folder), QString::number(count)});
    if (!child.waitForFinished(900'000) || child.exitCode() != 0)
        throw std::runtime_error("the memory child failed");
    const QByteArray output = child.readAllStandardOutput();
    const qsizetype at = output.indexOf("VmHWM ");
    if (at < 0)
        throw std::runtime_error("the memory child did not report");
    return output.mid(at + 6).trimmed().toDouble() / 1024.0;
}

// ---- The rows of the table ----------------------------------------------------------------

constexpr std::size_t Million = 1'000'000;

class SideBySide {
public:
    SideBySide(const std::string& parent, bool quick, bool million, std::string only)
        : m_generated(parent), m_quick(quick), m_only(std::move(only))
    {
        if (million)
            Sizes.push_back(Million);
    }

    void Run()
    {
        if (IsInMemory(m_generated.Root()))
            Progress("warning: " + m_generated.Root() + " lies in memory (tmpfs), not on the disk");
        // The folders of every kind of file, which all but the photos' and the bursts' rows use.
        const bool mixedFolders = Wanted("read") || Wanted("sort") || Wanted("preview") || Wanted("fill") ||
                                  Wanted("tree") || Wanted("rename") || Wanted("memory");
        for (std::size_t count : Sizes) {
            if (!mixedFolders)
                break;
            Progress("generating " + Grouped(count) + " entries in " + m_generated.Root());
            m_folders.push_back(m_generated.Make(count));
        }
        m_empty = m_generated.Make(0);
        for (std::size_t i = 0; i < Sizes.size() && Wanted("read"); ++i)
            MeasureReading(i);
        for (std::size_t i = 0; i < Sizes.size() && Wanted("sort"); ++i)
            if (Sizes[i] >= 100000)
                MeasureSorting(i);
        for (std::size_t i = 0; i < Sizes.size() && Wanted("preview"); ++i)
            MeasurePreview(i);
        if (Wanted("preview"))
            MeasureRecordingDatePreview(10000);
        for (std::size_t i = 0; i < Sizes.size() && (Wanted("preview") || Wanted("bursts")); ++i)
            if (Sizes[i] >= 10000)
                MeasureBurstMarks(Sizes[i]);
        for (const std::size_t count : {std::size_t{10000}, std::size_t{100000}})
            if (Wanted("column"))
                MeasureRecordingColumn(count);
        for (std::size_t i = 0; i < Sizes.size() && Wanted("fill"); ++i)
            MeasureFill(i);
        for (std::size_t i = 0; i < Sizes.size() && Wanted("tree"); ++i)
            if (Sizes[i] >= 10000)
                MeasureTree(i);
        for (std::size_t i = 0; i < Sizes.size() && Wanted("rename"); ++i)
            MeasureBatch(i);
        for (std::size_t i = 0; i < Sizes.size() && Wanted("memory"); ++i)
            if (Sizes[i] >= 100000)
                MeasureMemory(i);
        PrintTable(m_rows);
        PrintRepetitions();
    }

private:
    // --only names one operation or several, separated by commas.
    bool Wanted(const std::string& operation) const
    {
        return m_only.empty() || ("," + m_only + ",").find("," + operation + ",") != std::string::npos;
    }

    Repetitions RepetitionsFor(std::size_t count, bool slow = false) const
    {
        if (count >= Million)
            return {0, slow || m_quick ? 1 : 3};
        if (m_quick)
            return {1, 3};
        if (count >= 100000)
            return {1, slow ? 7 : 11};
        return count >= 10000 ? Repetitions{2, 15} : Repetitions{3, 21};
    }

    void MeasureReading(std::size_t index)
    {
        const std::size_t count = Sizes[index];
        const std::string& folder = m_folders[index];
        Progress("read a folder into rows, " + Grouped(count));
        const Medians medians = MeasureSideBySide(
            RepetitionsFor(count),
            [&] {
                const auto start = Clock::now();
                const std::vector<FileEntry> rows = ReadRows(folder);
                const double milliseconds = MillisecondsSince(start);
                if (rows.size() != count)
                    throw std::runtime_error("ReadFolder gave " + std::to_string(rows.size()) + " rows");
                return milliseconds;
            },
            [&] {
                const auto start = Clock::now();
                korvel::bench::ListWithStat(folder);
                return MillisecondsSince(start);
            });
        TableRow row = MakeRow("read folder + sort by name", count, medians.korvel, medians.floor);
        if (count >= 10000)
            SetRatioTarget(row, 1.5);
        m_rows.push_back(row);
    }

    void MeasureSorting(std::size_t index)
    {
        const std::size_t count = Sizes[index];
        const std::vector<FileEntry> unsorted = korvel::ReadFolder(m_folders[index], "", true);
        std::vector<const char*> names;
        for (const FileEntry& row : unsorted)
            names.push_back(row.name.c_str());
        static const char* const columnNames[] = {"name", "size", "type", "date"};
        for (int column = 0; column < korvel::ColumnCount; ++column) {
            Progress(std::string("sort by ") + columnNames[column] + ", " + Grouped(count));
            const Medians medians = MeasureSideBySide(
                RepetitionsFor(count),
                [&] {
                    std::vector<FileEntry> rows = unsorted;
                    const auto start = Clock::now();
                    korvel::SortRows(rows, column, true);
                    return MillisecondsSince(start);
                },
                [&] {
                    std::vector<const char*> copy = names;
                    const auto start = Clock::now();
                    std::sort(copy.begin(), copy.end(),
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
                    return MillisecondsSince(start);
                });
            TableRow row = MakeRow(std::string("sort by ") + columnNames[column], count, medians.korvel, medians.floor);
            if (count == 100000)
                SetTimeTarget(row, 150, true);
            m_rows.push_back(row);
        }
    }

    // The names of the rows in sight, composed alone: what a keystroke must do at least.
    static double ComposeRowsInSight(const korvel::RenameSettings& settings, const std::vector<NameAndDate>& selected,
                                     std::size_t inSight)
    {
        const auto start = Clock::now();
        std::vector<std::string> names;
        auto next = selected.begin();
        korvel::ComposeNewNamesOfPart(
            settings, selected.size(), 0, std::min(inSight, selected.size()), [&] { return *next++; },
            [&](std::string_view name, bool) { names.emplace_back(name); });
        const double milliseconds = MillisecondsSince(start);
        if (names.empty())
            throw std::runtime_error("no row in sight");
        return milliseconds;
    }

    static std::size_t RowsInSight(korvel::TfrmKorvelMain& window)
    {
        return static_cast<std::size_t>(PreviewOf(window).VisibleRowCount() + 1);
    }

    // Keystrokes into the mask until the preview is drawn, beside composing the rows in
    // sight alone.
    Medians MeasureKeystrokes(korvel::TfrmKorvelMain& window, std::size_t count) const
    {
        const korvel::RenameSettings settings = window.CurrentRenameSettings();
        const korvel::TfrmKorvelMain::SelectedRowList selectedRows = window.SelectedRows();
        const std::vector<NameAndDate>& selected = selectedRows.rows;
        const std::size_t inSight = RowsInSight(window);
        Keystrokes keystrokes(window);
        return MeasureSideBySide(
            RepetitionsFor(count), [&] { return keystrokes.Next(); },
            [&] { return ComposeRowsInSight(settings, selected, inSight); });
    }

    void MeasurePreview(std::size_t index)
    {
        const std::size_t count = Sizes[index];
        Progress("keystroke to preview, " + Grouped(count) + " selected rows");
        auto window = OpenWindowWithPreview(m_folders[index], count);
        const korvel::RenameSettings settings = window->CurrentRenameSettings();
        const korvel::TfrmKorvelMain::SelectedRowList selectedRows = window->SelectedRows();
        const std::vector<NameAndDate>& selected = selectedRows.rows;
        // The window as the user meets it when typing: shown, laid out and painted, with
        // the marks of its first preview in (their arrival is measured on its own below).
        WaitForMarks(*window);
        LetTheWindowSettle(200);
        const Medians medians = MeasureKeystrokes(*window, count);
        TableRow row = MakeRow("keystroke to preview", count, medians.korvel, medians.floor);
        if (count == 10000)
            SetTimeTarget(row, 15, false);
        if (count >= 100000)
            SetTimeTarget(row, 16, false);
        m_rows.push_back(row);
        if (count >= 10000)
            MeasureMarks(*window, m_folders[index], "keystroke to every mark", settings, selected);
        MeasureSelectionKeys(*window, count, settings, selected);
    }

    // A keystroke until the preview shows the marks of every row: every name composed
    // and put through the tests of Umbenennen off the window's thread. Beside it the same
    // work alone on one thread, with the folder's names already read; and the longest the
    // window stood still meanwhile.
    void MeasureMarks(korvel::TfrmKorvelMain& window, const std::string& path, const std::string& operation,
                      const korvel::RenameSettings& settings, const std::vector<NameAndDate>& selected)
    {
        const std::size_t count = selected.size();
        Progress(operation + ", " + Grouped(count) + " selected rows");
        WaitForMarks(window);
        korvel::FolderNameIndex folder(path);
        Keystrokes keystrokes(window);
        std::vector<double> blocks;
        const Medians medians = MeasureSideBySide(
            RepetitionsFor(count),
            [&] {
                double shown = 0;
                blocks.push_back(LongestBlockDuring([&] {
                    const auto start = Clock::now();
                    keystrokes.Next();
                    QEventLoop loop;
                    QTimer poll;
                    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                        if (MarksShown(window))
                            loop.quit();
                    });
                    poll.start(1);
                    loop.exec();
                    shown = MillisecondsSince(start);
                }));
                return shown;
            },
            [&] {
                korvel::RenameSettings typed = settings;
                typed.mask = MaskOf(window)->text().toStdString();
                const auto start = Clock::now();
                const korvel::BatchNames names(
                    typed, selected.size(), [&](std::size_t row) { return selected[row]; }, korvel::FoldCaseFull);
                const korvel::CheckedNames checked = korvel::CheckEveryName(names, folder, korvel::FoldCaseFull);
                const double milliseconds = MillisecondsSince(start);
                if (checked.problems.size() != count)
                    throw std::runtime_error("the check lost rows");
                return milliseconds;
            });
        TableRow shown = MakeRow(operation, count, medians.korvel, medians.floor);
        if (count == 10000)
            SetTimeTarget(shown, 50, false);
        if (count == Million)
            SetTimeTarget(shown, 1000, false);
        TableRow block = MakeRow(operation + ": longest block", count, Median(blocks), std::nullopt);
        SetTimeTarget(block, 50, false);
        m_rows.insert(m_rows.end(), {shown, block});
    }

    // The same keystroke with the recording date chosen and "[&]" in the mask, once every
    // selected photo's date has been read.
    void MeasureRecordingDatePreview(std::size_t count)
    {
        Progress("generating " + Grouped(count) + " camera photos");
        const std::string folder = m_generated.MakePhotos(count);
        Progress("keystroke to preview with recording dates, " + Grouped(count) + " selected photos");
        auto window = OpenWindowWithPreview(folder, count);
        window->findChild<QComboBox*>(QStringLiteral("cbDatumsQuelle"))->setCurrentIndex(korvel::DateSourceRecording);
        MaskOf(*window)->setText(QStringLiteral("[&] [$] - Nr. [#]"));
        MaskOf(*window)->end(false);
        const auto datesRead = [&] {
            const korvel::PreviewView& preview = PreviewOf(*window);
            return preview.LineCount() == count && preview.Mark(0) == korvel::PreviewMark::None &&
                   preview.Mark(count - 1) == korvel::PreviewMark::None;
        };
        const auto start = Clock::now();
        while (!datesRead()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (MillisecondsSince(start) > 300000)
                throw std::runtime_error("the recording dates did not arrive");
        }
        Progress("  all dates read and shown in " + std::to_string(static_cast<int>(MillisecondsSince(start))) + " ms");
        if (PreviewOf(*window).Line(0).substr(0, 10) != "2023-07-01")
            throw std::runtime_error("the preview does not show the recording date");
        const Medians medians = MeasureKeystrokes(*window, count);
        TableRow row = MakeRow("keystroke to preview, recording dates", count, medians.korvel, medians.floor);
        SetTimeTarget(row, 15, false);
        m_rows.push_back(row);
    }

    // The marks with equal names numbered apart: the recording date chosen, a format with
    // the time and "[&] Urlaub", on a folder of burst shots. The files hold no recording
    // date, so each keeps its modification date, and nearly half the names are numbered
    // (" (2)", " (3)", …) before the tests run; the floor numbers and tests the same names
    // alone.
    void MeasureBurstMarks(std::size_t count)
    {
        Progress("generating " + Grouped(count) + " burst shots");
        const std::string folder = m_generated.MakeBursts(count);
        Progress("numbered burst shots in the preview, " + Grouped(count) + " selected rows");
        auto window = OpenWindowWithPreview(folder, count);
        window->findChild<QComboBox*>(QStringLiteral("cbDatumsFormat"))->setCurrentIndex(2);  // Jahr-Monat-Tag Zeit
        window->findChild<QComboBox*>(QStringLiteral("cbDatumsQuelle"))->setCurrentIndex(korvel::DateSourceRecording);
        MaskOf(*window)->setText(QStringLiteral("[&] Urlaub"));
        MaskOf(*window)->end(false);
        const auto start = Clock::now();
        while (window->ListModel().RecordingDatesKnown() != count || !MarksShown(*window)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (MillisecondsSince(start) > 600000)
                throw std::runtime_error("the recording dates did not arrive");
        }
        Progress("  every file read and its marks shown in " + std::to_string(static_cast<int>(MillisecondsSince(start))) +
                 " ms");
        const korvel::PreviewView& preview = PreviewOf(*window);
        bool numbered = false;
        for (std::size_t row = 0; row < 50 && !numbered; ++row)
            numbered = preview.Line(row).ends_with(" Urlaub (2).JPG") && preview.Row(row).problem == korvel::NameProblem::None;
        if (!numbered)
            throw std::runtime_error("the preview does not number the burst shots");
        const korvel::TfrmKorvelMain::SelectedRowList selectedRows = window->SelectedRows();
        MeasureMarks(*window, folder, "every mark, bursts numbered", window->CurrentRenameSettings(), selectedRows.rows);
    }

    // The recording dates of a whole folder of photos read into the "Aufnahmedatum"
    // column and the list sorted by it: from the choice of the source and the click on
    // the column until every row has its date and stands in its place. Once with no row
    // selected, once with every row selected under "[&] Urlaub" and a format with the
    // time, so that the preview follows the dates and numbers equal names. The figures:
    // the longest the window stood still meanwhile, and the whole time beside nothing.
    void MeasureRecordingColumn(std::size_t count)
    {
        Progress("generating " + Grouped(count) + " camera photos");
        const std::string folder = m_generated.MakePhotos(count);
        for (const bool everySelected : {false, true}) {
            const std::string what = everySelected ? ", every photo selected" : "";
            Progress("Aufnahmedatum column and its sort, " + Grouped(count) + " photos" + what);
            const Repetitions repetitions = m_quick ? Repetitions{0, 1} : Repetitions{1, 3};
            std::vector<double> blocks;
            std::vector<double> totals;
            for (int i = 0; i < repetitions.warmUps + repetitions.runs; ++i) {
                // A window of its own each time: a new visit of the folder reads every file.
                auto window = OpenWindowWithPreview(folder, count);
                auto* list = window->findChild<QTreeView*>(QStringLiteral("XFiles"));
                if (everySelected) {
                    window->findChild<QComboBox*>(QStringLiteral("cbDatumsFormat"))->setCurrentIndex(2);
                    MaskOf(*window)->setText(QStringLiteral("[&] Urlaub"));
                } else {
                    list->clearSelection();
                }
                QCoreApplication::processEvents();
                const auto sortedAndShown = [&] {
                    const korvel::FileListModel& rows = window->ListModel();
                    if (rows.RecordingDatesKnown() != count ||
                        rows.Row(0).recordingDate.clockSeconds > rows.Row(static_cast<int>(count) - 1).recordingDate.clockSeconds)
                        return false;
                    return !everySelected || (PreviewOf(*window).LineCount() == count &&
                                              PreviewOf(*window).Mark(count - 1) == korvel::PreviewMark::None);
                };
                const auto start = Clock::now();
                const double block = LongestBlockDuring([&] {
                    window->findChild<QComboBox*>(QStringLiteral("cbDatumsQuelle"))
                        ->setCurrentIndex(korvel::DateSourceRecording);
                    window->XFilesColumnClick(korvel::ColumnRecordingDate);
                    while (!sortedAndShown()) {
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                        if (MillisecondsSince(start) > 600000)
                            throw std::runtime_error("the recording dates did not all arrive");
                    }
                });
                const double total = MillisecondsSince(start);
                if (i >= repetitions.warmUps) {
                    blocks.push_back(block);
                    totals.push_back(total);
                }
                StopIfInterrupted();
            }
            TableRow blockRow = MakeRow("Aufnahmedatum column: longest block" + what, count, Median(blocks), std::nullopt);
            SetTimeTarget(blockRow, 50, false);
            m_rows.push_back(blockRow);
            m_rows.push_back(MakeRow("Aufnahmedatum column: all read and sorted" + what, count, Median(totals),
                                     std::nullopt));
        }
    }

    void MeasureSelectionKeys(korvel::TfrmKorvelMain& window, std::size_t count,
                              const korvel::RenameSettings& settings, const std::vector<NameAndDate>& selected)
    {
        Progress("Shift+Up/Down to preview, " + Grouped(count) + " selected rows");
        const std::size_t inSight = RowsInSight(window);
        SelectionKeys keys(window, count);
        const Medians medians = MeasureSideBySide(
            RepetitionsFor(count), [&] { return keys.Next(); },
            [&] { return ComposeRowsInSight(settings, selected, inSight); });
        // The preview composes only the rows in sight (see the keystroke's row); the rest
        // is the selection model's and the list's own work on the changed range.
        TableRow row = MakeRow("Shift+Down to preview", count, medians.korvel, medians.floor);
        if (count == 10000)
            SetTimeTarget(row, 15, false);
        if (count >= 100000)
            SetTimeTarget(row, 50, false);
        m_rows.push_back(row);
    }

    // The window chooses the folder in its tree and fills its list; the figure is the
    // longest the window's event loop stood still, until the new rows are drawn.
    void MeasureFill(std::size_t index)
    {
        const std::size_t count = Sizes[index];
        Progress("longest block of the window while its list fills, " + Grouped(count));
        FillWindow window(m_empty, m_folders[index]);
        const Repetitions repetitions = RepetitionsFor(count);
        std::vector<double> blocks;
        for (int i = 0; i < repetitions.warmUps + repetitions.runs; ++i) {
            const double block = window.Fill(count);
            if (i >= repetitions.warmUps)
                blocks.push_back(block);
            StopIfInterrupted();
        }
        TableRow row = MakeRow("fill: longest block", count, Median(blocks), std::nullopt);
        if (count == 100000)
            SetTimeTarget(row, 100, false);
        m_rows.push_back(row);
    }

    // The tree reads the sub-folders of a node, from the request until they stand in its
    // model, beside one plain readdir of the folder.
    void MeasureTree(std::size_t index)
    {
        const std::size_t count = Sizes[index];
        const std::string& folder = m_folders[index];
        Progress("the tree reads a folder, " + Grouped(count));
        const Medians medians = MeasureSideBySide(
            RepetitionsFor(count), [&] { return ReadTreeNode(folder); }, [&] { return FloorReaddir(folder); });
        TableRow row = MakeRow("tree: read folder", count, medians.korvel, medians.floor);
        if (count == 100000)
            SetRatioTarget(row, 1.5);
        m_rows.push_back(row);
    }

    // Each round renames the folder's files and names them back, once by Korvel's window
    // and once by the floor (with the names of the same batch), so every round starts
    // from the same folder; the two take turns going first.
    void MeasureBatch(std::size_t index)
    {
        const std::size_t count = Sizes[index];
        const std::string& folder = m_folders[index];
        Progress("rename batch and undo in the window, " + Grouped(count) + " files");
        const korvel::UndoJournal floorNames = BatchNames(folder, ReadRows(folder));
        BatchWindow window(folder, count);
        std::vector<double> times[4];   // Korvel's batch and undo, the floor's batch and undo
        std::vector<double> blocks[2];  // the window's longest block in the batch and in the undo
        const Repetitions repetitions = RepetitionsFor(count, true);
        for (int round = 0; round < repetitions.warmUps + repetitions.runs; ++round) {
            double round_times[4] = {};
            double round_blocks[2] = {};
            const auto runKorvel = [&] {
                const BatchWindow::Timed batch = window.Batch();
                const BatchWindow::Timed undo = window.Undo();
                round_times[0] = batch.milliseconds;
                round_times[1] = undo.milliseconds;
                round_blocks[0] = batch.longestBlock;
                round_blocks[1] = undo.longestBlock;
            };
            const auto runFloor = [&] {
                round_times[2] = FloorBatch(folder, floorNames);
                round_times[3] = FloorUndo(folder, floorNames);
            };
            if (round % 2 == 0) {
                runKorvel();
                runFloor();
            } else {
                runFloor();
                runKorvel();
            }
            if (round >= repetitions.warmUps) {
                for (int i = 0; i < 4; ++i)
                    times[i].push_back(round_times[i]);
                for (int i = 0; i < 2; ++i)
                    blocks[i].push_back(round_blocks[i]);
            }
            StopIfInterrupted();
        }
        TableRow batchRow = MakeRow("rename batch", count, Median(times[0]), Median(times[2]));
        TableRow undoRow = MakeRow("undo", count, Median(times[1]), Median(times[3]));
        TableRow batchBlock = MakeRow("rename batch: longest block", count, Median(blocks[0]), std::nullopt);
        TableRow undoBlock = MakeRow("undo: longest block", count, Median(blocks[1]), std::nullopt);
        // The batch, journal, syncs and progress included, within 1.3 times the floor at
        // 100,000 files and 1.2 times at 10,000; the undo within 1.3 times. The window
        // stands still for at most 100 ms while either runs.
        if (count >= 10000) {
            SetRatioTarget(batchRow, count >= 100000 ? 1.3 : 1.2);
            SetRatioTarget(undoRow, 1.3);
        }
        if (count == 100000) {
            SetTimeTarget(batchBlock, 100, false);
            SetTimeTarget(undoBlock, 100, false);
        }
        m_rows.insert(m_rows.end(), {batchRow, undoRow, batchBlock, undoBlock});
    }

    // The window on the folder with every row selected and the preview shown.
    void MeasureMemory(std::size_t index)
    {
        const std::size_t count = Sizes[index];
        Progress("peak memory of the window with " + Grouped(count) + " rows, each in a fresh process");
        std::vector<double> peaks;
        for (int i = 0; i < (m_quick || count >= Million ? 1 : 3); ++i) {
            peaks.push_back(MeasureMemoryInChild(m_folders[index], count));
            StopIfInterrupted();
        }
        TableRow row = MakeRow("peak resident memory", count, Median(peaks), std::nullopt, "MB");
        const double limit = count >= Million ? 400 : 150;
        row.target = "< " + Figure(limit, "MB");
        row.targetMet = row.korvel < limit;
        m_rows.push_back(row);

        Progress("peak memory of the window through a batch and its undo of " + Grouped(count) + " files");
        const double batchPeak = MeasureMemoryInChild(m_folders[index], count, BatchMemoryChildOption);
        m_rows.push_back(MakeRow("peak memory, batch + undo", count, batchPeak, std::nullopt, "MB"));
    }

    void PrintRepetitions() const
    {
        const auto describe = [this](std::size_t count, bool slow) {
            const Repetitions r = RepetitionsFor(count, slow);
            return std::to_string(r.runs) + " runs after " + std::to_string(r.warmUps) + " warm-up";
        };
        std::printf("\nMedians of Korvel's and the floor's runs, taken in turn, each side first every other time.\n"
                    "At 1,000: %s; 10,000: %s; 100,000: %s\n"
                    "(rename batch and undo: %s); 1,000,000 (--million): %s (rename batch and undo: %s).\n"
                    "Memory: median of %d fresh processes (one at 1,000,000).\n"
                    "Folders under %s, removed afterwards.\n",
                    describe(1000, false).c_str(), describe(10000, false).c_str(), describe(100000, false).c_str(),
                    describe(100000, true).c_str(), describe(Million, false).c_str(), describe(Million, true).c_str(),
                    m_quick ? 1 : 3, m_generated.Root().c_str());
    }

    GeneratedFolders m_generated;
    bool m_quick;
    std::string m_only;  // one operation's rows only, for work on that operation
    std::vector<std::size_t> Sizes = {1000, 10000, 100000};
    std::vector<std::string> m_folders;
    std::string m_empty;
    std::vector<TableRow> m_rows;
};

struct Arguments {
    std::string parent = "/var/tmp";
    bool quick = false;
    bool million = false;
    std::string only;
};

Arguments ReadArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            arguments.quick = true;
        else if (std::strcmp(argv[i], "--million") == 0)
            arguments.million = true;
        else if (std::strncmp(argv[i], "--only=", 7) == 0)
            arguments.only = argv[i] + 7;
        else
            arguments.parent = argv[i];
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Whatever the window stores goes to a test location, not the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    try {
        if (argc == 4 && std::strcmp(argv[1], MemoryChildOption) == 0)
            return RunMemoryChild(argv[2], std::stoul(argv[3]));
        if (argc == 4 && std::strcmp(argv[1], BatchMemoryChildOption) == 0)
            return RunBatchMemoryChild(argv[2], std::stoul(argv[3]));
        CatchSignals();
        const Arguments arguments = ReadArguments(argc, argv);
        SideBySide(arguments.parent, arguments.quick, arguments.million, arguments.only).Run();
        return 0;
    } catch (const Interrupted&) {
        std::fprintf(stderr, "interrupted; the generated folders are removed\n");
        return 130;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
}
