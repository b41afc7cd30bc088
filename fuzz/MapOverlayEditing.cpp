// Map definitions and battle-plan strokes from outside: any property texts build a map's tiles, and any
// point sets are drawn, thinned and erased as lines of map points, against an engine that takes every quad.
//
// Input: the first byte chooses. Even: the rest is up to four property texts separated by newlines, for
// "mapWidth", "mapHeight", "mapMediumResScaleFactor" and "mapPositionsWrap". Odd: one byte of the most
// points thinning keeps, three bytes of the eraser (x, y, radius), then three bytes per point (x, y, and
// switches: bit 0 starts a line, bit 1 hides the point, bit 2 gives it an outline, bits 3-5 its width).
#include "game_engine/core/MyThunk.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "ui/core/UICanvas.h"
#include "vlclient/map/OHI_UIOverlayLinePoint.h"
#include "vlclient/map/OHI_UIOverlayMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class AcceptingThunk final : public MyThunk {
public:
    void DrawScreenQuad(EngineHandle*, const ScreenVertex&, const ScreenVertex&, const ScreenVertex&,
                        const ScreenVertex&, bool) override
    {
    }
};

class AcceptingCanvas final : public UICanvas {
public:
    AcceptingCanvas() : UICanvas({256, 256}) {}
    UIBaseObject* NewInstance() const override { return nullptr; }
};

void MapProperties(const uint8_t* data, size_t size)
{
    static const char* const kKeys[] = {"mapWidth", "mapHeight", "mapMediumResScaleFactor",
                                        "mapPositionsWrap"};
    ObjectProperties definition;
    std::string text;
    size_t key = 0;
    for (size_t i = 0; i <= size && key < 4; ++i) {
        if (i == size || data[i] == '\n') {
            definition.SetProperty(InternedName(kKeys[key++]), text.c_str());
            text.clear();
        } else if (data[i] != 0) {
            text += char(data[i]);
        }
    }
    OHI_UIOverlayMap map;
    map.mapName = "fuzz";
    map.ApplyDefinition(&definition);
    map.screenRect = {0, 0, 256, 256};
    map.currentLevel = 1;
    map.UpdateView();
}

void Strokes(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    static AcceptingThunk thunk;
    static EngineHandle material{&thunk, EHT_MATERIAL};
    const int32_t maxPoints = data[0];
    const OverlayPoint center{float(data[1]), float(data[2])};
    const float radius = float(data[3]) / 4.0f;
    OHI_UIOverlayObject root;
    auto* layer = new OHI_UIOverlayObject(&root);
    OHI_UIOverlayObject pool;
    for (size_t i = 4; i + 3 <= size; i += 3) {
        auto* point = new OHI_UIOverlayLinePoint(layer);
        point->position = {float(data[i]), float(data[i + 1])};
        point->material = &material;
        point->lineStart = (data[i + 2] & 1) != 0;
        point->SetShown((data[i + 2] & 2) == 0);
        point->hasOutline = (data[i + 2] & 4) != 0;
        point->pixelWidth = float((data[i + 2] >> 3) & 7);
    }
    OverlayContext context;
    context.worldCenterX = context.worldCenterY = 128.0f;
    context.SetScreenRect({0, 0, 256, 256});
    AcceptingCanvas canvas;
    root.Draw(canvas, context);
    OHI_UIOverlayLinePoint::ThinPoints(layer, maxPoints, &pool);
    root.Draw(canvas, context);
    OHI_UIOverlayLinePoint::EraseAround(layer, center, radius, &pool);
    root.Draw(canvas, context);
    OHI_UIOverlayLinePoint::EraseAround(layer, center, radius * 2.0f, nullptr);
    root.Draw(canvas, context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        MapProperties(data + 1, size - 1);
    else
        Strokes(data + 1, size - 1);
    return 0;
}
