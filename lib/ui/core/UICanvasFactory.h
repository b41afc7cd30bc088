// The host's source of image canvases, installed in the UI manager: makes a canvas for a named image.
#pragma once

#include "ui/core/UIString.h"

class UICanvas;

class UICanvasFactory {
public:
    virtual ~UICanvasFactory() = default;
    // A new canvas (reference count 0) for the image, or null when the factory does not know it. The prefix
    // is the part of the requested name before its first ':' (empty without one).
    virtual UICanvas* CreateCanvas(const UIString& prefix, const UIString& name) = 0;
};
