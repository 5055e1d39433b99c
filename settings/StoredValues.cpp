/*
 * Moves the whole set of stored settings between a StoredSettings object and the per-user store,
 * one value at a time. A first start's window bounds come from DefaultStoredSettings; passed to
 * ReadStoredSettings, they fill in for whatever cannot be read. Small helpers unpack each
 * StoredValue into the key and name that the registry functions take. Range checks happen on
 * reading only, so WriteStoredSettings stores what it is given.
 */
#include "settings/StoredValues.h"

#include "settings/Registry.h"

namespace korvel {

namespace {

std::int32_t ReadInteger(StoredValue value, std::int32_t defaultValue)
{
    return ReadRegInteger(value.keyPath, value.name, defaultValue);
}

// For the values limited to 0 to 3; those with other limits call the range function directly.
std::int32_t ReadIndex(StoredValue value, std::int32_t defaultValue)
{
    return ReadRegIntegerInRange(value.keyPath, value.name, defaultValue, kStoredIndexMinimum,
                                 kStoredIndexMaximum);
}

bool ReadBool(StoredValue value, bool defaultValue)
{
    return ReadRegBool(value.keyPath, value.name, defaultValue);
}

bool WriteInteger(StoredValue value, std::int32_t number)
{
    return WriteRegInteger(value.keyPath, value.name, number);
}

bool WriteBool(StoredValue value, bool flag)
{
    return WriteRegBool(value.keyPath, value.name, flag);
}

}  // namespace

StoredSettings DefaultStoredSettings(std::int32_t screenWidth, std::int32_t screenHeight,
                                     std::int32_t minimumWidth, std::int32_t minimumHeight)
{
    StoredSettings defaults;
    // A 1920 wide screen and an 800 wide window give 560; a 600 wide screen gives -100. The
    // minimum size is also the starting size, so the centring holds only for that size.
    defaults.left = (screenWidth - minimumWidth) / 2;
    defaults.top = (screenHeight - minimumHeight) / 2;
    defaults.width = minimumWidth;
    defaults.height = minimumHeight;
    return defaults;
}

StoredSettings ReadStoredSettings(const StoredSettings& defaults)
{
    // Each member has to be assigned below: one left out would keep its built-in default and
    // ignore both the store and the caller's defaults.
    StoredSettings read;
    // Column widths have no range check here; any 32-bit integer stored, even a negative one, is
    // passed on.
    read.spalteName = ReadInteger(kValueSpalteName, defaults.spalteName);
    read.spalteGroesse = ReadInteger(kValueSpalteGroesse, defaults.spalteGroesse);
    read.spalteTyp = ReadInteger(kValueSpalteTyp, defaults.spalteTyp);
    read.spalteAenderungsdatum = ReadInteger(kValueSpalteAenderungsdatum, defaults.spalteAenderungsdatum);
    read.spalteAufnahmedatum = ReadInteger(kValueSpalteAufnahmedatum, defaults.spalteAufnahmedatum);
    // Has an upper limit of its own, 4, which ReadIndex would turn into the default.
    read.sortSpalte = ReadRegIntegerInRange(kValueSortSpalte.keyPath, kValueSortSpalte.name, defaults.sortSpalte,
                                            kStoredIndexMinimum, kSortSpalteMaximum);
    read.sortRichtung = ReadBool(kValueSortRichtung, defaults.sortRichtung);
    read.ordnerAnzeigen = ReadBool(kValueOrdnerAnzeigen, defaults.ordnerAnzeigen);
    read.datumsFormat = ReadIndex(kValueDatumsFormat, defaults.datumsFormat);
    read.datumsQuelle = ReadRegIntegerInRange(kValueDatumsQuelle.keyPath, kValueDatumsQuelle.name,
                                              defaults.datumsQuelle, kStoredIndexMinimum, kDatumsQuelleMaximum);
    // The limits are symmetric, 52561439 minutes either way. A shift beyond them is replaced by
    // the default, not cut to the limit.
    read.zeitverschiebung = ReadRegIntegerInRange(kValueZeitverschiebung.keyPath, kValueZeitverschiebung.name,
                                                  defaults.zeitverschiebung, -kZeitverschiebungMaximum,
                                                  kZeitverschiebungMaximum);
    // The bounds come back as stored, without a check against the current screen; negative
    // positions are valid values.
    read.left = ReadInteger(kValueLeft, defaults.left);
    read.top = ReadInteger(kValueTop, defaults.top);
    read.width = ReadInteger(kValueWidth, defaults.width);
    read.height = ReadInteger(kValueHeight, defaults.height);
    // A number outside 0 to 3 never reaches the caller from the store.
    read.windowState = ReadIndex(kValueWindowState, defaults.windowState);
    read.splitter = ReadInteger(kValueSplitter, defaults.splitter);
    read.splitterRechts = ReadInteger(kValueSplitterRechts, defaults.splitterRechts);
    return read;
}

bool WriteStoredSettings(const StoredSettings& values)
{
    bool allStored = true;
    // The write has already run when its result arrives here as an argument, so the && only
    // combines results and cannot skip a write. One false keeps allStored false to the end.
    const auto note = [&allStored](bool stored) { allStored = allStored && stored; };
    note(WriteInteger(kValueWindowState, values.windowState));
    note(WriteInteger(kValueLeft, values.left));
    note(WriteInteger(kValueTop, values.top));
    note(WriteInteger(kValueWidth, values.width));
    note(WriteInteger(kValueHeight, values.height));
    note(WriteInteger(kValueSplitter, values.splitter));
    note(WriteInteger(kValueSplitterRechts, values.splitterRechts));
    note(WriteInteger(kValueSpalteName, values.spalteName));
    note(WriteInteger(kValueSpalteGroesse, values.spalteGroesse));
    note(WriteInteger(kValueSpalteTyp, values.spalteTyp));
    note(WriteInteger(kValueSpalteAenderungsdatum, values.spalteAenderungsdatum));
    note(WriteInteger(kValueSpalteAufnahmedatum, values.spalteAufnahmedatum));
    // Not checked against the reading limit: a 5 would be stored successfully and read back as the
    // default next time.
    note(WriteInteger(kValueSortSpalte, values.sortSpalte));
    // Stored as the integers 1 and 0, since the store functions used here handle only integers.
    note(WriteBool(kValueSortRichtung, values.sortRichtung));
    note(WriteBool(kValueOrdnerAnzeigen, values.ordnerAnzeigen));
    note(WriteInteger(kValueDatumsFormat, values.datumsFormat));
    note(WriteInteger(kValueDatumsQuelle, values.datumsQuelle));
    note(WriteInteger(kValueZeitverschiebung, values.zeitverschiebung));
    // Tells that something failed but not which value; the failure message on standard error names
    // it.
    return allStored;
}

}  // namespace korvel
