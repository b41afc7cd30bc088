// The sky dome: layers read from the sky resource, their draws around the eye, the turning sky and the sun.
#include "vlengine/SkyDome.h"

#include "game_engine/core/EulerAngles16.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"
#include "vlengine/WorldEngine.h"

#include <cmath>
#include <string>
#include <strings.h>

namespace {

// Builds a stack of sky layers from a resource, each layer holding either a mesh system or an
// effect obtained from the engine, and draws them in list order with their position at the eye.
// The constructor fills the list through AddLayer, which also marks the turning sky and the sun by
// name. Render then reads those marks to turn the one and set the alpha of the other from the
// engine's time of day. The destructor hands meshes and effects back to the engine, so the engine
// must outlive the dome.
bool SameText(InternedName name, const char* text)
{
    return strcasecmp(name.Text(), text) == 0;
}

const char* LayerProperty(int32_t n)
{
    static const char* const kNames[SkyDome::kMaxLayers] = {
        "layer1", "layer2", "layer3", "layer4", "layer5", "layer6", "layer7", "layer8", "layer9", "layer10"};
    // n counts from 1, as in the property names, and must stay within 1 to kMaxLayers.
    return kNames[n - 1];
}

} // namespace

SkyDome::SkyDome(InternedName skyName, WorldEngine* engine, ResourceDatabase* database) : m_engine(engine)
{
    if (engine == nullptr)
        return;
    Resource* resource = database != nullptr ? database->Find(skyName) : nullptr;
    if (resource == nullptr || !resource->HasProperty(InternedName("layer1"))) {
        // The single fallback mesh takes index 0 and so is drawn by the rules of a first layer.
        if (EngineHandle* mesh = engine->LocateMeshSystem(skyName))
            AddLayer(skyName, mesh, nullptr, 0);
        return;
    }
    for (int32_t n = 1; n <= kMaxLayers; ++n) {
        std::vector<InternedName> words;
        if (!resource->GetPropertyValues(InternedName(LayerProperty(n)), words))
            break; // a gap ends the list
        // An entry without a name is skipped but keeps its number: if layer2 is too short, layer3
        // still gets index 2.
        if (words.size() < 2)
            continue;
        const InternedName name = words[1];
        if (SameText(words[0], "mesh")) {
            if (EngineHandle* mesh = engine->LocateMeshSystem(name))
                AddLayer(name, mesh, nullptr, n - 1);
        } else if (SameText(words[0], "effect")) {
            if (EffectHandle effect = engine->CreateEffect(name, Vector3d(), Vector3d(), 2))
                AddLayer(name, nullptr, effect, n - 1);
        }
    }
}

SkyDome::~SkyDome()
{
    // Layers exist only when the constructor had an engine, so the calls here need no null test.
    for (const auto& layer : m_layers) {
        if (layer->effect != nullptr)
            m_engine->ReleaseEffect(layer->effect);
        if (layer->mesh != nullptr)
            m_engine->ReleaseMeshSystem(layer->mesh);
    }
}

void SkyDome::AddLayer(InternedName name, EngineHandle* mesh, const EffectHandle& effect, int32_t index)
{
    auto layer = std::make_unique<SkyLayer>();
    layer->name = name;
    layer->mesh = mesh;
    layer->effect = effect;
    layer->index = index;
    layer->isRotatingSky = SameText(name, "skydome20");
    layer->isSun = SameText(name, "thesun");
    m_layers.push_back(std::move(layer));
}

int32_t SkyDome::SunAlpha(float timeOfDay)
{
    // Shifting by six hours puts 18:00 at x = 0 and midnight at 21600. At 19:00 x is 3600, giving
    // 255 - 85 = 170; at 20:00 it is 7200, giving 85, which the floor lifts to 128.
    const float x = std::fmod(timeOfDay + 21600.0f, 86400.0f);
    int32_t alpha = 255;
    if (x < 21600.0f)
        alpha = x <= 10800.0f ? 255 - int32_t(std::lround(x * 255.0f / 10800.0f))
                              : int32_t(std::lround((x - 10800.0f) * 255.0f / 10800.0f));
    return alpha < 128 ? 128 : alpha;
}

void SkyDome::Render(uint32_t skyColour, const Vector3d& eye, float dt)
{
    for (const auto& layer : m_layers) {
        if (layer->mesh != nullptr) {
            if (layer->index == 0)
                m_engine->PushRenderStateColourRange(0x4080, 0x1350, skyColour, kSkyRange);
            else
                m_engine->PushRenderStateColourRange(0x4084, 0x1352, skyColour, kSkyRange);
            // The first layer keeps its transform from frame to frame; the others start from identity.
            if (layer->index != 0) {
                layer->transform.SetIdentity();
                if (layer->isRotatingSky) {
                    const float t = m_engine->GetTimeOfDaySeconds();
                    // One day maps onto 0 to 16384, starting at 19:00: midnight gives 18000 /
                    // 86400 * 16384, rounded to 3413.
                    layer->angles[2] =
                        int32_t(std::lround(std::fmod(t + 18000.0f, 86400.0f) / 86400.0f * 16384.0f));
                    MatrixFromAngles16(layer->transform,
                                       EulerAngles16{layer->angles[0], layer->angles[1], layer->angles[2]});
                }
            }
            // The position is written after the matrix is rebuilt, since SetIdentity would wipe
            // it; for index 0 this row is all that changes here.
            layer->transform.m[3][0] = eye.x;
            layer->transform.m[3][1] = eye.y;
            layer->transform.m[3][2] = eye.z;
            m_engine->RenderMeshSystem(layer->mesh, layer->transform, eye);
            // Both flushes come before the pop, so they run while this layer's colour and range
            // are still pushed.
            m_engine->FlushMeshRender();
            m_engine->FlushMeshRenderSorted();
            m_engine->PopRenderState();
        }
        if (layer->effect != nullptr) {
            // A recompiled definition puts a new effect in the old one's place.
            const EffectHandle effect = m_engine->GetReprogrammedEffect(layer->effect);
            // The layer keeps its old handle when none comes back, and asks again on the next
            // frame.
            if (effect == nullptr)
                continue;
            // Stored so that DisableEffects and the destructor act on the current effect.
            layer->effect = effect;
            if (layer->isSun)
                m_engine->SetGlobalAlpha(effect, SunAlpha(m_engine->GetTimeOfDaySeconds()));
            m_engine->SetEffectPosition(effect, eye);
            m_engine->ExecuteRenderImmediate(effect, dt);
        }
    }
}

void SkyDome::DisableEffects()
{
    for (const auto& layer : m_layers)
        if (layer->effect != nullptr)
            m_engine->DisableEffect(layer->effect);
}

bool SkyDome::HasEffectLayer(InternedName name) const
{
    for (const auto& layer : m_layers)
        if (layer->effect != nullptr && layer->name == name)
            return true;
    return false;
}
