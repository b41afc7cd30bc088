// The part of a graphics device that every implementation shares: the state it holds, the getters that
// read it back, the gamma ramp and the state blocks that record and replay Set calls.
#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceState.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

// Derived devices write state_ in their Set operations (or into recording_ while a state block is being
// recorded) and clear blocks_ and recording_ first thing in their destructors, while the resources that
// recorded blocks reference can still report back to them.
class StateKeepingDevice : public Device {
public:
    GfxResult GetRenderState(RenderStateId state, uint32_t& value) const override;
    GfxResult GetTextureStageState(uint32_t stage, StageStateId state, uint32_t& value) const override;
    GfxResult GetTransform(TransformId which, Matrix4& matrix) const override;
    GfxResult GetViewport(Viewport& viewport) const override;
    void GetGammaRamp(GammaRamp& ramp) const override { ramp = gamma_; }
    GfxResult GetLight(uint32_t index, Light& light) const override;
    GfxResult GetLightEnable(uint32_t index, bool& enable) const override;
    GfxResult GetMaterial(Material& material) const override;
    uint32_t GetVertexFormat() const override { return state_.fvf; }

    GfxResult BeginStateBlock() override;
    GfxResult EndStateBlock(StateBlockHandle* out) override;
    GfxResult ApplyStateBlock(StateBlockHandle block) override;
    GfxResult CaptureStateBlock(StateBlockHandle block) override;
    GfxResult DeleteStateBlock(StateBlockHandle block) override;

protected:
    StateKeepingDevice();

    // Told of every state-block call, as text such as "EndStateBlock() -> sb1" or "ApplyStateBlock(sb2)",
    // with its result; a device that logs its calls records it.
    virtual void NoteStateBlockCall(const std::string& call, GfxResult result);
    // Points a binding slot at a resource: takes a reference to the new one, then gives back the old one's.
    static void Hold(GfxResource*& slot, GfxResource* value);

    DeviceState state_;
    GammaRamp gamma_; // starts as the identity ramp
    std::unique_ptr<StateBlockRecord> recording_;
    std::map<StateBlockHandle, std::unique_ptr<StateBlockRecord>> blocks_;
    StateBlockHandle nextBlock_ = 1;
};

} // namespace platform
