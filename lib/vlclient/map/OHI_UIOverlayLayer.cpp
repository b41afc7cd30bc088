// A named group of overlay items that can be found, created and shown or hidden by name.
#include "vlclient/map/OHI_UIOverlayLayer.h"

namespace {

// Keeps overlay items in nested groups addressed by name. GetOrCreateSubLayer and SetSubLayerShown
// both rely on FindSubLayer, which looks at direct children and not deeper.
const char kClassName[] = "OHI_UIOverlayLayer";

} // namespace

OHI_UIOverlayLayer::OHI_UIOverlayLayer(OHI_UIOverlayObject* parent, bool enabled)
    : OHI_UIOverlayObject(parent, enabled)
{
}

const char* OHI_UIOverlayLayer::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayLayer::IsA(const char* className) const
{
    return className == kClassName || OHI_UIOverlayObject::IsA(className);
}

OHI_UIOverlayLayer* OHI_UIOverlayLayer::FindSubLayer(InternedName name)
{
    // Other kinds of item may carry the same name, so the search goes on past them until a layer
    // turns up.
    for (OHI_UIOverlayObject* child = FindChildByName(name); child;
         child = child->FindNextSiblingByName(name))
        if (child->IsA(kClassName))
            return static_cast<OHI_UIOverlayLayer*>(child);
    return nullptr;
}

OHI_UIOverlayLayer* OHI_UIOverlayLayer::GetOrCreateSubLayer(InternedName name, bool ownsChildren)
{
    if (OHI_UIOverlayLayer* layer = FindSubLayer(name))
        return layer;
    // The constructor receives this layer as the parent; the name follows at once, so the next
    // lookup finds the layer.
    auto* layer = new OHI_UIOverlayLayer(this, true);
    layer->name = name;
    layer->SetFlag(kOwnsChildren, ownsChildren);
    return layer;
}

void OHI_UIOverlayLayer::SetSubLayerShown(InternedName name, bool shown)
{
    // An unknown name is ignored and creates no layer.
    if (OHI_UIOverlayLayer* layer = FindSubLayer(name))
        layer->SetShown(shown);
}
