/*
 * Turns a run's journal into bytes and back. EncodeRunJournal builds the whole text in one string
 * and appends the checksum last. DecodeRunJournal works the other way round: it checks the trailer
 * and checksum first, and only then lets a Reader consume the body from front to back through
 * DecodeHead and ReadFile. DecodeRunJournalHeader runs the same two steps on a mere prefix,
 * without a checksum. StateLine serves the encoder and also yields that line by itself. The
 * decoding helpers return their error as text, and an empty string means success.
 */
#include "platform/RunJournalFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <zlib.h>

namespace korvel {

namespace {

constexpr std::string_view MagicVersion1 = "KORVEL-JOURNAL 1\n";
constexpr std::string_view Magic = "KORVEL-JOURNAL 2\n";
constexpr std::string_view ChecksumLabel = "crc32 ";
constexpr std::string_view StateLabel = "state ";
// The length of "running", the longest state word; shorter words are padded with blanks to this
// width.
constexpr std::size_t StateWordWidth = 7;
constexpr std::size_t StateTimeDigits = 12;
// 6 + 7 + 1 + 12 + 1 = 27 bytes: label, word, blank, digits, line feed.
constexpr std::size_t StateLineSize = StateLabel.size() + StateWordWidth + 1 + StateTimeDigits + 1;
// The header gives the offsets as plain numbers, 17 and 17 + 27. These checks stop the build when
// a change to the magic or the state line moves them.
static_assert(StateLineOffset == Magic.size());
static_assert(StateLineEnd == StateLineOffset + StateLineSize);

std::string_view StateWord(RunState state)
{
    switch (state) {
    case RunState::Ended: return "ended";
    case RunState::Undone: return "undone";
    case RunState::Running: break;
    }
    return "running";
}

// crc32_z takes the length as size_t: a journal of many files may be longer than the
// uInt that crc32 takes.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t start = 0)
{
    // A start of 0 means a fresh checksum. zlib's initial CRC-32 is 0 as well, so a first part
    // whose checksum happens to be 0 still chains correctly.
    return static_cast<std::uint32_t>(crc32_z(start == 0 ? crc32(0L, Z_NULL, 0) : start,
                                              reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Version 2 leaves the state line out of the checksum: it is written over when the run
// ends.
std::uint32_t ChecksumOf(std::string_view body)
{
    // A version 1 body, or one too short to hold the state line, is summed whole.
    if (!body.starts_with(Magic) || body.size() < Magic.size() + StateLineSize)
        return Crc32(body);
    // Feeding the first result in as the start value gives the same CRC as one pass over both
    // parts joined. Bytes 0 to 16 and everything from byte 44 on are covered.
    return Crc32(body.substr(Magic.size() + StateLineSize), Crc32(body.substr(0, Magic.size())));
}

template <typename Integer>
void AppendNumber(std::string& out, Integer value)
{
    // A 64-bit integer takes at most 20 characters, sign included, so the conversion has room and
    // its error code is not looked at.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void AppendName(std::string& out, const std::string& name)
{
    // "a b" becomes "3:a b". The length comes first, so blanks, colons and line feeds inside a
    // name need no escaping.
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

    // Consumes the text only when it matches, so a caller can try one alternative after another at
    // the same position.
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
        // from_chars skips no blanks and takes no plus sign, and a number too large for the type
        // is an error. The layout must therefore match exactly.
        const auto [end, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), value);
        if (error != std::errc() || end == m_rest.data())
            return false;
        m_rest.remove_prefix(static_cast<std::size_t>(end - m_rest.data()));
        return true;
    }

    bool Name(std::string& name)
    {
        std::size_t length = 0;
        // The order matters: the length is compared with what is left after the number and the
        // colon are consumed. On failure some bytes may already be gone, so the caller has to give
        // up rather than try something else.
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

    // The fixed-width state line.
    bool State(RunState& state, std::int64_t& endedAt)
    {
        // The size is checked first because the fixed positions below index straight into the
        // line: word at 6 to 12, blank at 13, digits at 14 to 25, line feed at 26.
        if (m_rest.size() < StateLineSize || !m_rest.starts_with(StateLabel) || m_rest[StateLineSize - 1] != '\n')
            return false;
        std::string_view word = m_rest.substr(StateLabel.size(), StateWordWidth);
        while (word.ends_with(' '))
            word.remove_suffix(1);
        if (word == "running")
            state = RunState::Running;
        else if (word == "ended")
            state = RunState::Ended;
        else if (word == "undone")
            state = RunState::Undone;
        else
            return false;
        const std::string_view digits = m_rest.substr(StateLabel.size() + StateWordWidth + 1, StateTimeDigits);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), endedAt);
        // The number must fill all 12 places; "42" followed by blanks is refused, "000000000042"
        // is accepted.
        if (error != std::errc() || end != digits.data() + digits.size() ||
            m_rest[StateLabel.size() + StateWordWidth] != ' ')
            return false;
        m_rest.remove_prefix(StateLineSize);
        return true;
    }

    bool AtEnd() const { return m_rest.empty(); }
    std::size_t Left() const { return m_rest.size(); }

private:
    // The bytes not yet consumed. This is a view, so the buffer given to the constructor must
    // outlive the reader.
    std::string_view m_rest;
};

bool ReadFile(Reader& reader, UndoJournal& files)
{
    FileIdentity identity;
    std::string oldName, tempName, newName;
    // The line is read into locals and stored only when it is complete. The four lists thus grow
    // together, and one index means the same file in each.
    if (!(reader.Identity(identity) && reader.Literal(" ") && reader.Name(oldName) && reader.Literal(" ") &&
          reader.Name(tempName) && reader.Literal(" ") && reader.Name(newName) && reader.Literal("\n")))
        return false;
    files.identities.push_back(identity);
    files.oldNames.push_back(std::move(oldName));
    files.tempNames.push_back(std::move(tempName));
    files.newNames.push_back(std::move(newName));
    return true;
}

// The lines before the files; `count` receives their number.
std::string DecodeHead(Reader& reader, RunJournal& journal, std::size_t& count)
{
    if (reader.Literal(Magic)) {
        if (!reader.State(journal.state, journal.endedAt))
            return "Zustand unlesbar";
    } else if (!reader.Literal(MagicVersion1)) {
        return "keine Protokolldatei dieser Version";
    }
    if (reader.Literal("kind batch\n"))
        journal.kind = RunKind::Batch;
    else if (reader.Literal("kind undo\n"))
        journal.kind = RunKind::Undo;
    else
        return "unbekannte Art";
    if (!(reader.Literal("folder ") && reader.Identity(journal.files.folder) && reader.Literal(" ") &&
          reader.Name(journal.folderPath) && reader.Literal("\n") && reader.Literal("files ") &&
          reader.Number(count) && reader.Literal("\n")))
        return "Kopf unvollständig";
    return {};
}

std::string DecodeBody(std::string_view body, RunJournal& journal)
{
    Reader reader(body);
    std::size_t count = 0;
    if (std::string error = DecodeHead(reader, journal, count); !error.empty())
        return error;
    // Every file takes more than twenty bytes; a count beyond that is damage, and must
    // not make the lists reserve memory for it.
    if (count > reader.Left() / 20)
        return "Zahl der Dateien passt nicht zur Länge";
    // The count is bounded by now. The check divides the bytes left instead of multiplying the
    // count, which could overflow: 100 bytes left allow at most 5 files.
    journal.files.oldNames.reserve(count);
    journal.files.tempNames.reserve(count);
    journal.files.newNames.reserve(count);
    journal.files.identities.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!ReadFile(reader, journal.files))
            return "Eintrag " + std::to_string(i + 1) + " unvollständig";
    // Bytes after the last entry mean that the count and the entries disagree, even though the
    // checksum matched.
    if (!reader.AtEnd())
        return "Daten nach dem letzten Eintrag";
    return {};
}

}  // namespace

std::string EncodeRunJournal(const RunJournalView& journal)
{
    const UndoJournal& files = journal.files;
    // An estimate that spares reallocations while appending; the string still grows if it falls
    // short.
    std::size_t size = 128 + journal.folderPath.size();
    for (std::size_t i = 0; i < files.Size(); ++i)
        size += 100 + files.oldNames[i].size() + files.tempNames[i].size() + files.newNames[i].size();
    std::string out;
    out.reserve(size);
    out += Magic;
    out += StateLine(journal.state, journal.endedAt);
    out += journal.kind == RunKind::Undo ? "kind undo\n" : "kind batch\n";
    out += "folder ";
    AppendIdentity(out, files.folder);
    out += ' ';
    AppendName(out, journal.folderPath);
    out += "\nfiles ";
    AppendNumber(out, files.Size());
    out += '\n';
    for (std::size_t i = 0; i < files.Size(); ++i) {
        // The list of identities may be shorter than the names; a default identity then fills the
        // place, so the line keeps its five numbers.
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
    // Taken before the trailer is appended, so it covers the same bytes that DecodeRunJournal
    // later cuts out as the body.
    const std::uint32_t crc = ChecksumOf(out);
    // Highest four bits first, with shifts of 28, 24 and so on down to 0. Leading zeros stay, so
    // 0x2a is written as "0000002a".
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
    // The size test must come first: back() needs a byte to look at, and the subtraction would
    // wrap around on shorter input.
    if (bytes.size() < TrailerSize || bytes.back() != '\n' ||
        bytes.substr(bytes.size() - TrailerSize, ChecksumLabel.size()) != ChecksumLabel) {
        // Bytes that begin like a journal, or no bytes at all, count as a journal cut short;
        // others count as a foreign file.
        decoded.error = bytes.starts_with(Magic) || bytes.starts_with(MagicVersion1) || bytes.empty()
                            ? "unvollständig"
                            : "keine Protokolldatei";
        return decoded;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - TrailerSize);
    std::uint32_t stored = 0;
    // In a journal of 100 bytes the body is 0 to 84, the label 85 to 90, the digits 91 to 98 and
    // the line feed 99.
    const std::string_view digits = bytes.substr(bytes.size() - 9, 8);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), stored, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || stored != ChecksumOf(body)) {
        decoded.error = "Prüfsumme falsch";
        return decoded;
    }
    // On an error the journal may be partly filled, so callers must look at the error before using
    // it.
    decoded.error = DecodeBody(body, decoded.journal);
    return decoded;
}

std::string StateLine(RunState state, std::int64_t endedAt)
{
    std::string line(StateLabel);
    line += StateWord(state);
    // Pads to 13 characters: "state ended" has 11 and gets two blanks. A word longer than
    // StateWordWidth would make this count wrap around.
    line.append(StateLabel.size() + StateWordWidth - line.size(), ' ');
    line += ' ';
    char digits[24];
    // A negative time becomes 0, since a minus sign would take one of the digit places.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, std::max<std::int64_t>(endedAt, 0));
    const auto length = static_cast<std::size_t>(end - digits);
    // 1700000000 has 10 digits and becomes "001700000000". The comparison keeps the unsigned
    // subtraction from wrapping, and the next line never writes more than 12 digits, so the line
    // length holds.
    line.append(StateTimeDigits > length ? StateTimeDigits - length : 0, '0');
    line.append(digits, std::min(length, StateTimeDigits));
    line += '\n';
    return line;
}

RunJournalHeader DecodeRunJournalHeader(std::string_view prefix, bool complete)
{
    RunJournalHeader header;
    Reader reader(prefix);
    RunJournal journal;
    std::size_t count = 0;
    header.error = DecodeHead(reader, journal, count);
    // The state comes first: a prefix cut short after it still tells it.
    header.state = journal.state;
    header.endedAt = journal.endedAt;
    if (!header.error.empty()) {
        // In a partial prefix the specific error may come from the cut alone: "kind ba" would be
        // called an unknown kind. Only a complete file keeps the exact reason.
        if (!complete)
            header.error = "Kopf unvollständig";
        return header;
    }
    header.kind = journal.kind;
    header.state = journal.state;
    header.endedAt = journal.endedAt;
    header.folderPath = std::move(journal.folderPath);
    header.folder = journal.files.folder;
    header.files = count;
    // A first entry cut off by the end of the prefix is no error; the names just stay empty. The
    // count is not compared with the length here, because a prefix need not hold all entries.
    if (count > 0 && ReadFile(reader, journal.files)) {
        header.firstOld = std::move(journal.files.oldNames.front());
        header.firstNew = std::move(journal.files.newNames.front());
    }
    return header;
}

}  // namespace korvel
