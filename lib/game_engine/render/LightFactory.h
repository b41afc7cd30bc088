// The named lights, defined by the "lc_" keywords of the list "light3d" and kept for the engine's life.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class AsciiDatabase;
class Light;

// A name that is not known yet replays its section of the list; with create, a name the list does not
// define still gets a light with the defaults (a white directional light). A second "lc_begin" of a name
// selects the light again without resetting it. Keywords without a current light or with another word
// count do nothing. Lights come from the ordinary heap and are owned by the factory.
class LightFactory : public EngineCommandHandler {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Lightfactory;

    // Keyword ids, in the order of registration.
    enum Keyword {
        kBegin = 0,
        kEnd,
        kType,
        kDiffuse,
        kSpecular,
        kAmbient,
        kPosition,
        kDirection,
        kRange,
        kFalloff,
        kAttenuation0,
        kAttenuation1,
        kAttenuation2,
        kTheta,
        kPhi,
        kFogColor,
        kYon,
        kFogStart,
        kFogEnd,
        kFlicker,
        kLightCycle,
        kKeywordCount
    };

    // Registers the keywords and itself as the factory.
    LightFactory();
    ~LightFactory() override;

    // The registered factory, or null.
    static LightFactory* Get();
    // Builds the engine's factory through the memory manager; engine start-up calls it once.
    static LightFactory* Create();

    // The light of that name, replaying its section when it is not known; with create, a new default light
    // (which becomes the current light) when the list has none. Null otherwise.
    Light* GetLight(InternedName name, bool create);

    bool Execute(int id, int argc, const char* const* argv) override;

    size_t LightCount() const { return m_lights.size(); }

private:
    Light* m_current = nullptr;
    std::map<InternedName, Light*> m_lights;
    std::unique_ptr<AsciiDatabase> m_list;
};
