#include "platform/FileTypes.h"

#include "engine/Utf8.h"
#include "platform/BuiltInPictures.h"
#include "platform/FileTypeKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace korvel {

namespace {

constexpr std::size_t MaxTypeTextCharacters = 79;
// Names that need a lookup of their own are remembered too, but not without bound.
constexpr std::size_t MaxRememberedNames = 65536;

struct TypeRecord {
    FileTypeInfo info;
    QString iconName;
    QString genericIconName;
    bool isFolder = false;
    bool iconLoaded = false;
    QIcon icon;
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using KeyMap = std::unordered_map<std::string, int, StringHash, std::equal_to<>>;

// The comment in German whatever the user's language: QMimeType::comment() follows the
// default locale, so that is switched for the call. The database's own fallback is the
// English comment.
QString GermanComment(const QMimeType& type)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QString comment = type.comment();
    QLocale::setDefault(previous);
    return comment;
}

void AddGlobsFile(const QString& path, std::vector<std::string>& patterns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        patterns.emplace_back(fields[2].toStdString());
        // A pattern holding a colon is read both ways; a pattern too many only costs speed.
        if (fields.size() > 3)
            patterns.emplace_back(line.mid(fields[0].size() + fields[1].size() + 2).toStdString());
    }
}

// Every glob pattern the MIME database may match a name against. The prepared "globs2"
// file stands beside the cache that the database reads; where a folder has no cache (or
// the database falls back to its built-in data), the patterns come from the database
// itself, which is slower but covers them.
std::vector<std::string> AllGlobPatterns(const QMimeDatabase& database)
{
    std::vector<std::string> patterns;
    bool needDatabasePatterns = true;
    const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (dir.exists(QStringLiteral("packages/freedesktop.org.xml")))
            needDatabasePatterns = false;
        if (dir.exists(QStringLiteral("mime.cache")) && dir.exists(QStringLiteral("globs2")))
            AddGlobsFile(dir.filePath(QStringLiteral("globs2")), patterns);
        else
            needDatabasePatterns = true;
    }
    if (needDatabasePatterns || patterns.empty()) {
        for (const QMimeType& type : database.allMimeTypes())
            for (const QString& pattern : type.globPatterns())
                patterns.push_back(pattern.toStdString());
    }
    return patterns;
}

class FileTypeCache {
public:
    FileTypeCache() : m_keys(AllGlobPatterns(m_database)) {}

    const FileTypeInfo& FolderType()
    {
        if (m_folderRecord < 0)
            m_folderRecord = RecordOf(m_database.mimeTypeForName(QStringLiteral("inode/directory")), true);
        return m_records[static_cast<std::size_t>(m_folderRecord)].info;
    }

    const FileTypeInfo& FileType(std::string_view name)
    {
        const std::optional<std::string_view> key = m_keys.KeyOf(name);
        if (!key)
            return InfoOf(Lookup(m_byName, name, name));
        RecentTail& recent = m_recentTails[RecentSlot(*key)];
        if (recent.record >= 0 && recent.Holds(*key))
            return InfoOf(recent.record);
        const int record = Lookup(m_byTail, *key, name);
        recent.Remember(*key, record);
        return InfoOf(record);
    }

    TypeRecord* Record(int index)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_records.size())
            return nullptr;
        return &m_records[static_cast<std::size_t>(index)];
    }

private:
    // The last tails met, each in a slot of its own by a cheap hash, in front of the map:
    // a folder has few kinds of files, and the map's hash and compare cost more than the
    // rest of the lookup. A record index is valid for good; records are never dropped.
    struct RecentTail {
        std::array<char, 15> bytes{};
        std::uint8_t length = 0;
        int record = -1;

        bool Holds(std::string_view tail) const
        {
            return tail.size() == length && std::equal(tail.begin(), tail.end(), bytes.begin());
        }
        // A tail too long for the slot leaves it as it was.
        void Remember(std::string_view tail, int index)
        {
            if (tail.size() > bytes.size())
                return;
            std::copy(tail.begin(), tail.end(), bytes.begin());
            length = static_cast<std::uint8_t>(tail.size());
            record = index;
        }
    };
    static constexpr std::size_t RecentTails = 64;

    static std::size_t RecentSlot(std::string_view tail)
    {
        std::size_t hash = tail.size();
        for (char c : tail)
            hash = hash * 31 + static_cast<unsigned char>(c);
        return hash % RecentTails;
    }

    // The record for the name, looked up by the map's key; the database is asked once per key.
    int Lookup(KeyMap& map, std::string_view lookup, std::string_view name)
    {
        if (auto found = map.find(lookup); found != map.end())
            return found->second;
        if (map.size() >= MaxRememberedNames)
            map.clear();
        const int record = RecordOf(TypeOfName(name), false);
        map.emplace(std::string(lookup), record);
        return record;
    }

    const FileTypeInfo& InfoOf(int record) const { return m_records[static_cast<std::size_t>(record)].info; }

    QMimeType TypeOfName(std::string_view name) const
    {
        const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        return m_database.mimeTypeForFile(text, QMimeDatabase::MatchExtension);
    }

    int RecordOf(const QMimeType& type, bool isFolder)
    {
        const QString typeName = type.name();
        if (auto found = m_byType.constFind(typeName); found != m_byType.constEnd())
            return found.value();
        const int index = static_cast<int>(m_records.size());
        TypeRecord& record = m_records.emplace_back();
        record.info.typeText = TypeTextFromComment(GermanComment(type));
        record.info.iconIndex = index;
        record.iconName = type.iconName();
        record.genericIconName = type.genericIconName();
        record.isFolder = isFolder;
        m_byType.insert(typeName, index);
        return index;
    }

    QMimeDatabase m_database;
    FileTypeKeys m_keys;
    std::deque<TypeRecord> m_records;  // a deque keeps the records where they are
    QHash<QString, int> m_byType;
    KeyMap m_byTail;
    std::array<RecentTail, RecentTails> m_recentTails;
    KeyMap m_byName;
    int m_folderRecord = -1;
};

FileTypeCache& Cache()
{
    static FileTypeCache cache;
    return cache;
}

// The list is read in a thread of its own while the window draws icons.
std::mutex& CacheLock()
{
    static std::mutex lock;
    return lock;
}

QPixmap DrawBuiltInIcon(int size, bool isFolder)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    if (isFolder)
        DrawFolderPicture(painter);
    else
        DrawPagePicture(painter);
    return pixmap;
}

// Drawn here rather than taken from a widget style, so the icon is there without an
// icon theme and without the widgets library.
const QIcon& BuiltInIcon(bool isFolder)
{
    static const auto make = [](bool folder) {
        QIcon icon;
        for (int size : {16, 24, 32, 48})
            icon.addPixmap(DrawBuiltInIcon(size, folder));
        return icon;
    };
    static const QIcon fileIcon = make(false);
    static const QIcon folderIcon = make(true);
    return isFolder ? folderIcon : fileIcon;
}

QIcon LoadIcon(const TypeRecord& record)
{
    QIcon icon = QIcon::fromTheme(record.iconName);
    if (icon.isNull() && !record.genericIconName.isEmpty())
        icon = QIcon::fromTheme(record.genericIconName);
    if (icon.isNull())
        icon = BuiltInIcon(record.isFolder);
    return icon;
}

}  // namespace

std::string TypeTextFromComment(const QString& comment)
{
    const std::string text = comment.toStdString();
    return text.substr(0, utf8::OffsetOfCharacter(text, MaxTypeTextCharacters));
}

const FileTypeInfo& LookUpFileType(std::string_view name, bool isFolder)
{
    const std::lock_guard<std::mutex> locked(CacheLock());
    if (isFolder)
        return Cache().FolderType();
    return Cache().FileType(name);
}

QIcon FileTypeIcon(int iconIndex)
{
    const std::lock_guard<std::mutex> locked(CacheLock());
    TypeRecord* record = Cache().Record(iconIndex);
    if (record == nullptr)
        return BuiltInIcon(false);
    if (!record->iconLoaded) {
        record->icon = LoadIcon(*record);
        record->iconLoaded = true;
    }
    return record->icon;
}

}  // namespace korvel
