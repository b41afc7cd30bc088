// The sub-key dispatch of a client vehicle's wheel.
#include "game_objects/definitions/ClientWheelProperties.h"

#include "game_objects/definitions/DefinitionEngineServices.h"

namespace {

// Fills in one wheel from its sub-keys and keeps the values derived from them in step. Sub-keys
// that update two members are handled by hand; the rest go through the keyword table, then to the
// base class.
#define CLIENT_WHEEL_ROW(member, type, def, parser) KEYWORD_ROW(ClientWheelProperties, member, parser),

const std::vector<KeywordRow<ClientWheelProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientWheelProperties>> rows{
        CLIENT_WHEEL_PROPERTIES_KEYWORDS(CLIENT_WHEEL_ROW)};
    return rows;
}

const InternedName kRadiusKey("radius");
const InternedName kRollMaterialLengthKey("rollmatlen");
const InternedName kRollMaterialKey("rollmatname");
const InternedName kRotateMaterialKey("rotatematname");

} // namespace

ClientWheelProperties::~ClientWheelProperties() = default;

void ClientWheelProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kRadiusKey) {
        ParseFloat(text, radius);
        // A radius of 4 gives 0.25. Code that writes radius directly must renew this too.
        radius_inverse = 1.0f / radius;
    } else if (key == kRollMaterialLengthKey) {
        ParseFloat(text, rollmatlen);
        rollmatlen_inverse = 1.0f / rollmatlen;
    } else if (key == kRollMaterialKey) {
        ParseName(text, rollmatname);
        // The pointer is taken from the services in use now; installing others later does not
        // change it.
        rollmat = DefinitionEngineServices::Get().FindMaterial(rollmatname);
    } else if (key == kRotateMaterialKey) {
        ParseName(text, rotatematname);
        rotatemat = DefinitionEngineServices::Get().FindMaterial(rotatematname);
    } else if (!DispatchKeyword(Keywords(), *this, key, text)) {
        ObjectProperties::SetProperty(key, text);
    }
    // The tread arrives through the table, which fills one member, so the copy is renewed here
    // whatever the key was.
    tread_float = static_cast<float>(tread);
}
