// The "lc_" keywords and the lookup of lights by name.
#include "game_engine/render/LightFactory.h"

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/Light.h"
#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"
#include "utils/Resource.h"

#include <cmath>

namespace {

// Turns the lines of the light list into lights kept in a map by name. A lookup that misses runs
// the name's section of the list with the factory as handler, so Execute fills the same map that
// the lookup then searches again. A begin keyword selects the current light, the property keywords
// write to it, and the end keyword clears it, so the order of lines matters. A keyword can itself
// start a lookup, which shares that current light.
LightFactory* g_factory = nullptr;

struct KeywordEntry {
    const char* keyword;
    int argc; // words on the line, the keyword included
};

// Indexed by keyword id, so the rows must stay in the order of the Keyword enum. A row left out
// would become a null keyword with a count of 0 rather than a compile error.
constexpr KeywordEntry kKeywords[LightFactory::kKeywordCount] = {
    {"lc_begin", 2},        {"lc_end", 1},      {"lc_type", 2},         {"lc_diffuse", 2},
    {"lc_specular", 2},     {"lc_ambient", 2},  {"lc_position", 4},     {"lc_direction", 4},
    {"lc_range", 2},        {"lc_falloff", 2},  {"lc_attenuation0", 2}, {"lc_attenuation1", 2},
    {"lc_attenuation2", 2}, {"lc_theta", 2},    {"lc_phi", 2},          {"lc_fogcolor", 2},
    {"lc_yon", 2},          {"lc_fogstart", 2}, {"lc_fogend", 2},       {"lc_flicker", 2},
    {"lc_light_cycle", 5},
};

float Real(const char* text)
{
    return static_cast<float>(ParseLeadingDouble(text));
}

// A colour as hexadecimal text, 0xAARRGGBB, as four floats of channel / 255.
Color4f Colour(const char* text)
{
    const uint32_t packed = ParseHexPrefix(text);
    // Alpha is the top byte but goes last: 0xFF804020 gives red 128/255, green 64/255, blue 32/255
    // and alpha 1.
    return {float((packed >> 16) & 0xFF) / 255.0f, float((packed >> 8) & 0xFF) / 255.0f,
            float(packed & 0xFF) / 255.0f, float(packed >> 24) / 255.0f};
}

// Degrees to engine angle units (16384 a turn), rounded to the nearest.
EngineAngle Angle(const char* text)
{
    // Half a turn is 8192 units, so 90 degrees gives 4096 and -45 gives -2048.
    const double units = std::round(ParseLeadingDouble(text) * 8192.0 / 180.0);
    // Written as a negated comparison so that NaN also lands here. Both limits are tested before
    // the cast, since converting a double outside the int32 range is undefined.
    if (!(units > -2147483648.0))
        return INT32_MIN;
    return units < 2147483647.0 ? static_cast<EngineAngle>(units) : INT32_MAX;
}

} // namespace

LightFactory::LightFactory()
{
    for (int id = 0; id < kKeywordCount; ++id)
        AddToken(kKeywords[id].keyword, id);
    g_factory = this;
}

LightFactory::~LightFactory()
{
    // A newer factory may have registered itself since, and its registration must survive.
    if (g_factory == this)
        g_factory = nullptr;
    for (auto& [name, light] : m_lights)
        delete light;
    m_lights.clear();
    m_list.reset();
}

LightFactory* LightFactory::Get()
{
    return g_factory;
}

LightFactory* LightFactory::Create()
{
    MyMem* memory = MyMem::Get();
    return memory ? memory->New<LightFactory>() : nullptr;
}

Light* LightFactory::GetLight(InternedName name, bool create)
{
    auto found = m_lights.find(name);
    if (found != m_lights.end())
        return found->second;
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("light3d");
    // The section's keywords come back through Execute, which may add the name to the map; hence
    // the second search. A miss is not remembered, so the next request for the name replays the
    // section again.
    m_list->ExecuteSection(name, this);
    found = m_lights.find(name);
    if (found != m_lights.end())
        return found->second;
    if (!create)
        return nullptr;
    auto* light = new Light(name);
    m_lights.emplace(name, light);
    m_current = light;
    return light;
}

bool LightFactory::Execute(int id, int argc, const char* const* argv)
{
    // The id is checked before it indexes the table, and the count check lets the cases below read
    // their argv entries without testing argc.
    if (id < 0 || id >= kKeywordCount || argc != kKeywords[id].argc)
        return true;
    if (id == kBegin) {
        const InternedName name(argv[1]);
        // The reference is to the map's own slot, which is null for a new name and is filled in
        // place.
        Light*& light = m_lights[name];
        if (!light)
            light = new Light(name);
        m_current = light;
        return true;
    }
    if (id == kEnd) {
        m_current = nullptr;
        return true;
    }
    Light* light = m_current;
    if (!light)
        return true;

    switch (id) {
    case kType:
        if (AsciiEqualsNoCase(argv[1], "point"))
            light->type = Light::kPoint;
        else if (AsciiEqualsNoCase(argv[1], "spot"))
            light->type = Light::kSpot;
        else if (AsciiEqualsNoCase(argv[1], "directional"))
            light->type = Light::kDirectional;
        break;
    case kDiffuse:
        light->diffuse = Colour(argv[1]);
        break;
    case kSpecular:
        light->specular = Colour(argv[1]);
        break;
    case kAmbient:
        light->ambient = Colour(argv[1]);
        break;
    case kPosition:
        light->position = {Real(argv[1]), Real(argv[2]), Real(argv[3])};
        break;
    // The three words are angles in degrees, not a vector: they build a rotation that turns the
    // unit x axis into the stored direction.
    case kDirection: {
        Matrix rotation;
        rotation.SetRotationFromAngleValues(Angle(argv[1]), Angle(argv[2]), Angle(argv[3]));
        rotation.TransformNormal({1.0f, 0.0f, 0.0f}, light->direction);
        break;
    }
    case kRange:
        light->range = Real(argv[1]);
        // Derived from the range, so the two must change together: a range of 10 stores 100.
        light->rangeSquared = light->range * light->range;
        break;
    case kFalloff:
        light->falloff = Real(argv[1]);
        break;
    case kAttenuation0:
        light->attenuation0 = Real(argv[1]);
        // A zero constant term is replaced by 1, while the other two terms may stay 0.
        if (light->attenuation0 == 0.0f)
            light->attenuation0 = 1.0f;
        break;
    case kAttenuation1:
        light->attenuation1 = Real(argv[1]);
        break;
    case kAttenuation2:
        light->attenuation2 = Real(argv[1]);
        break;
    case kTheta:
        light->theta = Real(argv[1]);
        break;
    case kPhi:
        light->phi = Real(argv[1]);
        break;
    case kFogColor:
        light->fogColor = ParseHexPrefix(argv[1]);
        break;
    case kYon:
        light->yon = Real(argv[1]);
        break;
    case kFogStart:
        light->fogStart = Real(argv[1]);
        break;
    case kFogEnd:
        light->fogEnd = Real(argv[1]);
        break;
    case kFlicker: {
        const float amount = Real(argv[1]);
        if (amount > 0.0f) {
            light->flicker = amount;
            light->flags |= Light::kFlicker;
        } else {
            // Zero or less switches flicker off by the flag alone; the last amount stays in the
            // light.
            light->flags &= ~Light::kFlicker;
        }
        break;
    }
    case kLightCycle: {
        // The lookup may replay the target's section, which changes the current light.
        Light* target = GetLight(InternedName(argv[1]), false);
        m_current = light;
        // The target is null when the list does not define it. Lights that name each other do not
        // replay without end, because "lc_begin" puts a light in the map before its later keywords
        // run.
        light->SetCycle(target, Real(argv[2]), Real(argv[3]), Real(argv[4]));
        break;
    }
    default:
        break;
    }
    return true;
}
