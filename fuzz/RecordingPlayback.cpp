// Plays arbitrary bytes as an input recording: frame by frame, with every recorded input and message handed
// to a handler that reads it all. The handler sums what it reads in unsigned arithmetic, so that recorded
// values of any size are read without overflow.
#include "ScratchFolder.h"

#include "utils/InputHandler.h"
#include "utils/PacketPlayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class ReadingHandler final : public InputHandler {
public:
    void OnMouseState(const MouseState& state) override
    {
        sum += uint32_t(state.buttons) + uint32_t(state.dx) + uint32_t(state.dy) + uint32_t(state.wheel);
    }
    void OnJoystickEvent(const JoystickEvent& event) override
    {
        sum += uint32_t(event.device) + uint32_t(event.kind) + uint32_t(event.values[0]) +
               uint32_t(event.values[1]) + uint32_t(event.values[2]);
    }
    void OnKeyUp(int32_t scanCode, int32_t character) override
    {
        sum += uint32_t(scanCode) ^ uint32_t(character);
    }
    void OnKeyInput(int32_t scanCode, int32_t character, bool repeat) override
    {
        sum += uint32_t(scanCode) + uint32_t(character) + uint32_t(repeat);
    }
    void OnReservedPair(const uint8_t* bytes, int32_t length) override
    {
        for (int32_t i = 0; i < length; ++i)
            sum += bytes[i];
    }
    uint32_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    static const std::string path = folder.File("input.rec");
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    PacketPlayer player;
    ReadingHandler handler;
    if (!player.StartPlayback(path))
        return 0;
    // Every frame takes at least one 24-byte record, so the recording ends within this many.
    for (size_t frame = 0; frame <= size / 24 && player.IsPlaying(); ++frame) {
        player.AdvancePlayback();
        player.ProcessFrame(handler);
        player.DispatchRecordedEvents(8, handler);
        player.DispatchRecordedEvents(9, handler);
    }
    return 0;
}
