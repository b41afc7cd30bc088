// The projected-shadow manager, as the renderer's scene end reaches it.
#pragma once

// The one shadow manager registers itself here while it lives.
class ShadowFactory {
public:
    virtual ~ShadowFactory() = default;

    // The manager's step after the scene has ended on the device: it renders its shadow textures.
    virtual void OnEndScene() = 0;

    // The registered manager, or null.
    static ShadowFactory* Get();
    // Registers a manager (null removes it); returns the previous one.
    static ShadowFactory* Install(ShadowFactory* factory);
};
