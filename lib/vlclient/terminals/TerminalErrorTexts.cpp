// The localised texts of refused terminal transactions.
#include "vlclient/terminals/TerminalErrorTexts.h"

#include "utils/VorlaneStringMap.h"

#include <map>

namespace {

// Maps numeric error codes to string table keys and keeps the looked-up texts in one map shared by
// all instances. The first constructor fills the map, later ones return at once, and Lookup only
// reads it. Instances hold no data, so one must have been made before the map has anything to
// find.
struct ErrorKey {
    int32_t code;
    const char* key;
};

constexpr ErrorKey kErrorKeys[] = {
    {1, "@TerminalErrorInvalidTerminal"},
    {2, "@TerminalErrorTransactionType"},
    {3, "@TerminalErrorInvalidSlotIndex"},
    {4, "@TerminalErrorSlotIndexOccupied"},
    {5, "@TerminalErrorSlotIndexNotOccupied"},
    {6, "@TerminalErrorCertification"},
    {7, "@TerminalErrorDifferingEmpires"},
    {8, "@TerminalErrorNoPower"},
    {9, "@TerminalErrorBuildingHacked"},
    {10, "@TerminalErrorUndeployed"},
    {11, "@TerminalErrorOutOfRange"},
    {12, "@TerminalErrorInvalidVehicle"},
    {13, "@TerminalErrorVehicleNotInGarage"},
    {14, "@TerminalErrorAllVehiclesInactive"},
    {15, "@TerminalErrorCreationPadNotClear"},
    {16, "@TerminalErrorCreationPadNotPresent"},
    {17, "@TerminalErrorCreationPadDoorsNotClosed"},
    {19, "@VehiclePurchaseTimerNotExpired"},
    {20, "@ArmorPurchaseTimerNotExpired"},
    {21, "@FavoriteErrorCertification"},
    {22, "@FavoriteErrorArmorPurchaseTimer"},
    {23, "@TerminalErrorCommandExperience"},
};

std::map<int32_t, UIString>& Texts()
{
    // A function-local static is created at the first call, so the map exists whenever a
    // constructor or Lookup reaches for it.
    static std::map<int32_t, UIString> texts;
    return texts;
}

bool sBuilt = false;

} // namespace

TerminalErrorTexts::TerminalErrorTexts()
{
    if (sBuilt)
        return;
    VorlaneStringMap* strings = VorlaneStringMap::Instance();
    for (const ErrorKey& entry : kErrorKeys)
        Texts()[entry.code] = strings->Lookup(entry.key);
    // Set after the loop, so the table counts as built only once every key has been looked up.
    sBuilt = true;
}

bool TerminalErrorTexts::Lookup(int32_t code, UIString& text) const
{
    // Uses find because operator[] would add an empty text for an unknown code such as 18 and then
    // report it as found.
    const auto found = Texts().find(code);
    if (found == Texts().end())
        return false;
    text = found->second;
    return true;
}
