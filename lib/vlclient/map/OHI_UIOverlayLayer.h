// A named group of overlay items that can be found, created and shown or hidden by name.
#pragma once

#include "vlclient/map/OHI_UIOverlayObject.h"

// Never selected, draws nothing of its own and adds no placement.
class OHI_UIOverlayLayer : public OHI_UIOverlayObject {
public:
    explicit OHI_UIOverlayLayer(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;
    bool IsSelected() const override { return false; }

    // The named sub-layer, or a new one on top of the children (enabled, owning its children or not).
    virtual OHI_UIOverlayLayer* GetOrCreateSubLayer(InternedName name, bool ownsChildren);
    // The top-most child of that name that is a layer; null when none.
    virtual OHI_UIOverlayLayer* FindSubLayer(InternedName name);
    virtual void SetSubLayerShown(InternedName name, bool shown);
};
