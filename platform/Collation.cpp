/*
 * Orders texts through an ICU collator, either by comparing two of them directly or by turning
 * each into bytes. The way keys are built, through CollationKeys or through ICU, is settled once
 * per collator at its first key, so its keys stay comparable with one another. One shared collator
 * sits in a slot that is filled on request and can be replaced or emptied.
 */
#include "platform/Collation.h"

#include "platform/CollationKeys.h"

#include <QLocale>
#include <unicode/ucol.h>

#include <vector>

namespace korvel {

namespace {

// ICU reads "C" and "POSIX" as en_US_POSIX, whose collation orders by code point with
// case at the primary level; the program wants the case-blind root order there.
std::string IcuLocaleName(const std::string& localeName)
{
    // A name with an encoding counts too: "C.UTF-8" gives the empty name, "de_DE" passes
    // unchanged.
    if (localeName.empty() || localeName == "C" || localeName == "POSIX" ||
        localeName.starts_with("C.") || localeName.starts_with("POSIX."))
        return std::string();
    return localeName;
}

UCollator* OpenCollator(const std::string& localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(IcuLocaleName(localeName).c_str(), &status);
    if (U_FAILURE(status)) {
        // ICU calls do nothing while the status holds a failure, so it is cleared before the root
        // collator is tried.
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (collator != nullptr)
        ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
}

std::unique_ptr<Collator>& UserCollatorSlot()
{
    static std::unique_ptr<Collator> collator;
    return collator;
}

}  // namespace

Collator::Collator(const std::string& localeName)
    : m_localeName(localeName), m_collator(OpenCollator(localeName))
{
}

Collator::~Collator()
{
    // The keys were made from this collator; left to the member destructors, they would outlive
    // it.
    m_keys.reset();
    if (m_collator != nullptr)
        ucol_close(m_collator);
}

int Collator::Compare(std::string_view first, std::string_view second) const
{
    thread_local std::vector<char16_t> firstUnits;
    thread_local std::vector<char16_t> secondUnits;
    ToCollationUnits(first, firstUnits);
    ToCollationUnits(second, secondUnits);
    const UCollationResult result =
        ucol_strcoll(m_collator, firstUnits.data(), static_cast<std::int32_t>(firstUnits.size()),
                     secondUnits.data(), static_cast<std::int32_t>(secondUnits.size()));
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

void Collator::AppendSortKey(std::string_view text, std::string& key) const
{
    // The flag is separate from the pointer because null is a lasting answer too: it means ICU's
    // own keys.
    if (!m_keysSetUp) {
        m_keys = CollationKeys::For(m_collator);
        m_keysSetUp = true;
    }
    if (m_keys)
        m_keys->Append(text, key);
    else
        AppendIcuSortKey(text, key);
}

void Collator::AppendIcuSortKey(std::string_view text, std::string& key) const
{
    thread_local std::vector<char16_t> units;
    thread_local std::vector<std::uint8_t> buffer(256);
    ToCollationUnits(text, units);
    const auto length = static_cast<std::int32_t>(units.size());
    std::int32_t needed = ucol_getSortKey(m_collator, units.data(), length, buffer.data(),
                                          static_cast<std::int32_t>(buffer.size()));
    // The size ICU returns counts the closing zero: a key of 300 bytes overflows the first 256, so
    // the buffer grows to 300 and the key is made again.
    if (needed > static_cast<std::int32_t>(buffer.size())) {
        buffer.resize(static_cast<std::size_t>(needed));
        needed = ucol_getSortKey(m_collator, units.data(), length, buffer.data(), needed);
    }
    // The key ends with a zero byte, and no other byte of it is zero.
    if (needed > 0)
        key.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(needed - 1));
}

const Collator& UserCollator()
{
    auto& collator = UserCollatorSlot();
    if (!collator)
        collator = std::make_unique<Collator>(QLocale::system().collation().name().toStdString());
    return *collator;
}

void SetUserCollatorLocale(const std::string& localeName)
{
    // This destroys the previous collator, so references taken from UserCollator() earlier end
    // here.
    UserCollatorSlot() = std::make_unique<Collator>(localeName);
}

void ResetUserCollator()
{
    UserCollatorSlot().reset();
}

}  // namespace korvel
