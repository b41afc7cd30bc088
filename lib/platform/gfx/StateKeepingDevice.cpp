// The state, getters, gamma ramp and state blocks shared by every graphics device.
#include "platform/gfx/StateKeepingDevice.h"

#include <string>

namespace platform {

namespace {

// Answers a device's read-back calls from the stored state and manages the life of its state
// blocks. BeginStateBlock opens a record, EndStateBlock files it under a new handle, and Apply and
// Capture then run that record against this device. While a record is open, a second Begin, Apply
// and Capture are refused. Every state-block call, refused or not, is reported through
// NoteStateBlockCall, which a derived device can override to log it.
std::string BlockName(StateBlockHandle block)
{
    return "sb" + std::to_string(block);
}

} // namespace

StateKeepingDevice::StateKeepingDevice()
{
    // Multiplying by 257 spreads 0..255 evenly over the full 16-bit range: 128 becomes 32896 and
    // 255 becomes 65535.
    for (int i = 0; i < 256; ++i)
        gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = static_cast<uint16_t>(i * 257);
}

void StateKeepingDevice::NoteStateBlockCall(const std::string&, GfxResult)
{
}

void StateKeepingDevice::Hold(GfxResource*& slot, GfxResource* value)
{
    // The new reference is taken before the old one is given back, so binding the resource a slot
    // already holds cannot drop its count to zero in between. The slot is also updated before
    // Release, so code run by the release sees the new binding.
    if (value)
        value->AddRef();
    GfxResource* old = slot;
    slot = value;
    if (old)
        old->Release();
}

GfxResult StateKeepingDevice::GetRenderState(RenderStateId state, uint32_t& value) const
{
    const uint32_t s = static_cast<uint32_t>(state);
    if (s >= kRenderStateCount)
        return kGfxInvalidCall;
    value = state_.renderStates[s];
    return kGfxOk;
}

GfxResult StateKeepingDevice::GetTextureStageState(uint32_t stage, StageStateId state, uint32_t& value) const
{
    const uint32_t s = static_cast<uint32_t>(state);
    if (stage >= kMaxTextureStages || s >= kStageStateCount)
        return kGfxInvalidCall;
    value = state_.stageStates[stage][s];
    return kGfxOk;
}

GfxResult StateKeepingDevice::GetTransform(TransformId which, Matrix4& matrix) const
{
    const Matrix4* slot = state_.Transform(which);
    if (!slot)
        return kGfxInvalidCall;
    matrix = *slot;
    return kGfxOk;
}

GfxResult StateKeepingDevice::GetViewport(Viewport& viewport) const
{
    viewport = state_.viewport;
    return kGfxOk;
}

GfxResult StateKeepingDevice::GetLight(uint32_t index, Light& light) const
{
    auto it = state_.lights.find(index);
    // A light exists only once it has an entry in the map; asking for another index fails and
    // leaves the output alone.
    if (it == state_.lights.end())
        return kGfxInvalidCall;
    light = it->second.light;
    return kGfxOk;
}

GfxResult StateKeepingDevice::GetLightEnable(uint32_t index, bool& enable) const
{
    auto it = state_.lights.find(index);
    if (it == state_.lights.end())
        return kGfxInvalidCall;
    enable = it->second.enabled;
    return kGfxOk;
}

GfxResult StateKeepingDevice::GetMaterial(Material& material) const
{
    material = state_.material;
    return kGfxOk;
}

GfxResult StateKeepingDevice::BeginStateBlock()
{
    // Recordings do not nest: a second Begin fails and the one in progress carries on.
    const GfxResult result = recording_ ? kGfxInvalidCall : kGfxOk;
    if (result == kGfxOk)
        recording_ = std::make_unique<StateBlockRecord>();
    NoteStateBlockCall("BeginStateBlock()", result);
    return result;
}

GfxResult StateKeepingDevice::EndStateBlock(StateBlockHandle* out)
{
    // A null out fails without closing the recording, so EndStateBlock can be called again with a
    // valid pointer.
    if (!recording_ || !out) {
        NoteStateBlockCall("EndStateBlock()", kGfxInvalidCall);
        return kGfxInvalidCall;
    }
    // Handles count up from 1 and are not reused after a delete: once sb1 is deleted, the next
    // block is still sb2.
    const StateBlockHandle handle = nextBlock_++;
    blocks_[handle] = std::move(recording_);
    *out = handle;
    NoteStateBlockCall("EndStateBlock() -> " + BlockName(handle), kGfxOk);
    return kGfxOk;
}

GfxResult StateKeepingDevice::ApplyStateBlock(StateBlockHandle block)
{
    const std::string call = "ApplyStateBlock(" + BlockName(block) + ")";
    auto it = blocks_.find(block);
    // Replaying a block during recording would send its Set calls into the open record.
    if (it == blocks_.end() || recording_) {
        NoteStateBlockCall(call, kGfxInvalidCall);
        return kGfxInvalidCall;
    }
    // Reported before the replay, so in a log the call stands ahead of whatever the replay causes.
    NoteStateBlockCall(call, kGfxOk);
    it->second->Apply(*this);
    return kGfxOk;
}

GfxResult StateKeepingDevice::CaptureStateBlock(StateBlockHandle block)
{
    const std::string call = "CaptureStateBlock(" + BlockName(block) + ")";
    auto it = blocks_.find(block);
    if (it == blocks_.end() || recording_) {
        NoteStateBlockCall(call, kGfxInvalidCall);
        return kGfxInvalidCall;
    }
    NoteStateBlockCall(call, kGfxOk);
    it->second->Capture(*this);
    return kGfxOk;
}

GfxResult StateKeepingDevice::DeleteStateBlock(StateBlockHandle block)
{
    // Deleting is allowed during a recording, because the open record is not in blocks_ until
    // EndStateBlock.
    const GfxResult result = blocks_.erase(block) ? kGfxOk : kGfxInvalidCall;
    NoteStateBlockCall("DeleteStateBlock(" + BlockName(block) + ")", result);
    return result;
}

} // namespace platform
