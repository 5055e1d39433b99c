#include "platform/RunJournalFormat.h"

#include <charconv>
#include <cstdint>
#include <zlib.h>

namespace korvel {

namespace {

constexpr std::string_view Magic = "KORVEL-JOURNAL 1\n";
constexpr std::string_view ChecksumLabel = "crc32 ";

// crc32_z takes the length as size_t: a journal of many files may be longer than the
// uInt that crc32 takes.
std::uint32_t Crc32(std::string_view bytes)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

template <typename Integer>
void AppendNumber(std::string& out, Integer value)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void AppendName(std::string& out, const std::string& name)
{
    AppendNumber(out, name.size());
    out += ':';
    out += name;
}

void AppendIdentity(std::string& out, const FileIdentity& identity)
{
    AppendNumber(out, identity.device);
    out += ' ';
    AppendNumber(out, identity.inode);
    out += ' ';
    AppendNumber(out, identity.type);
    out += ' ';
    AppendNumber(out, identity.size);
    out += ' ';
    AppendNumber(out, identity.modifiedNs);
}

// Reads the journal from the front; every step checks that the bytes are there, so a
// journal cut short anywhere is an error, never a read beyond its end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_rest(bytes) {}

    bool Literal(std::string_view text)
    {
        if (!m_rest.starts_with(text))
            return false;
        m_rest.remove_prefix(text.size());
        return true;
    }

    template <typename Integer>
    bool Number(Integer& value)
    {
        const auto [end, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), value);
        if (error != std::errc() || end == m_rest.data())
            return false;
        m_rest.remove_prefix(static_cast<std::size_t>(end - m_rest.data()));
        return true;
    }

    bool Name(std::string& name)
    {
        std::size_t length = 0;
        if (!Number(length) || !Literal(":") || length > m_rest.size())
            return false;
        name.assign(m_rest.data(), length);
        m_rest.remove_prefix(length);
        return true;
    }

    bool Identity(FileIdentity& identity)
    {
        return Number(identity.device) && Literal(" ") && Number(identity.inode) && Literal(" ") &&
               Number(identity.type) && Literal(" ") && Number(identity.size) && Literal(" ") &&
               Number(identity.modifiedNs);
    }

    bool AtEnd() const { return m_rest.empty(); }
    std::size_t Left() const { return m_rest.size(); }

private:
    std::string_view m_rest;
};

bool ReadFile(Reader& reader, UndoJournal& files)
{
    FileIdentity identity;
    std::string oldName, tempName, newName;
    if (!(reader.Identity(identity) && reader.Literal(" ") && reader.Name(oldName) && reader.Literal(" ") &&
          reader.Name(tempName) && reader.Literal(" ") && reader.Name(newName) && reader.Literal("\n")))
        return false;
    files.identities.push_back(identity);
    files.oldNames.push_back(std::move(oldName));
    files.tempNames.push_back(std::move(tempName));
    files.newNames.push_back(std::move(newName));
    return true;
}

std::string DecodeBody(std::string_view body, RunJournal& journal)
{
    Reader reader(body);
    if (!reader.Literal(Magic))
        return "keine Protokolldatei dieser Version";
    if (reader.Literal("kind batch\n"))
        journal.kind = RunKind::Batch;
    else if (reader.Literal("kind undo\n"))
        journal.kind = RunKind::Undo;
    else
        return "unbekannte Art";
    std::size_t count = 0;
    if (!(reader.Literal("folder ") && reader.Identity(journal.files.folder) && reader.Literal(" ") &&
          reader.Name(journal.folderPath) && reader.Literal("\n") && reader.Literal("files ") &&
          reader.Number(count) && reader.Literal("\n")))
        return "Kopf unvollständig";
    // Every file takes more than twenty bytes; a count beyond that is damage, and must
    // not make the lists reserve memory for it.
    if (count > reader.Left() / 20)
        return "Zahl der Dateien passt nicht zur Länge";
    journal.files.oldNames.reserve(count);
    journal.files.tempNames.reserve(count);
    journal.files.newNames.reserve(count);
    journal.files.identities.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadFile(reader, journal.files))
            return "Eintrag " + std::to_string(i + 1) + " unvollständig";
    if (!reader.AtEnd())
        return "Daten nach dem letzten Eintrag";
    return {};
}

}  // namespace

std::string EncodeRunJournal(const RunJournalView& journal)
{
    const UndoJournal& files = journal.files;
    std::size_t size = 128 + journal.folderPath.size();
    for (std::size_t i = 0; i < files.Size(); ++i)
        size += 100 + files.oldNames[i].size() + files.tempNames[i].size() + files.newNames[i].size();
    std::string out;
    out.reserve(size);
    out += Magic;
    out += journal.kind == RunKind::Undo ? "kind undo\n" : "kind batch\n";
    out += "folder ";
    AppendIdentity(out, files.folder);
    out += ' ';
    AppendName(out, journal.folderPath);
    out += "\nfiles ";
    AppendNumber(out, files.Size());
    out += '\n';
    for (std::size_t i = 0; i < files.Size(); ++i) {
        AppendIdentity(out, i < files.identities.size() ? files.identities[i] : FileIdentity{});
        out += ' ';
        AppendName(out, files.oldNames[i]);
        out += ' ';
        AppendName(out, files.tempNames[i]);
        out += ' ';
        AppendName(out, files.newNames[i]);
        out += '\n';
    }
    char checksum[16];
    const std::uint32_t crc = Crc32(out);
    for (int digit = 0; digit < 8; ++digit)
        checksum[digit] = "0123456789abcdef"[(crc >> (28 - 4 * digit)) & 0xF];
    out += ChecksumLabel;
    out.append(checksum, 8);
    out += '\n';
    return out;
}

DecodedRunJournal DecodeRunJournal(std::string_view bytes)
{
    DecodedRunJournal decoded;
    // The checksum line is the last 15 bytes: "crc32 " and eight digits and a newline.
    constexpr std::size_t TrailerSize = 6 + 8 + 1;
    if (bytes.size() < TrailerSize || bytes.back() != '\n' ||
        bytes.substr(bytes.size() - TrailerSize, ChecksumLabel.size()) != ChecksumLabel) {
        decoded.error = bytes.starts_with(Magic) || bytes.empty() ? "unvollständig" : "keine Protokolldatei";
        return decoded;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - TrailerSize);
    std::uint32_t stored = 0;
    const std::string_view digits = bytes.substr(bytes.size() - 9, 8);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), stored, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || stored != Crc32(body)) {
        decoded.error = "Prüfsumme falsch";
        return decoded;
    }
    decoded.error = DecodeBody(body, decoded.journal);
    return decoded;
}

}  // namespace korvel
