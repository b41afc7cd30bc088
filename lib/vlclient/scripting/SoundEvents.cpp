// "$play".
#include "vlclient/scripting/SoundEvents.h"

#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/shell/Audio.h"

#include <algorithm>
#include <limits>

// Starts a 2D sample in a single frame and raises the engine's shared countdown to cover its
// length, so a later sync waits for it; Cancel uses the stored handle to stop that sound.
int32_t PlayEvent::DelayForLength(int32_t lengthMs)
{
    // Clamping before the addition keeps the sum from overflowing: 2500 gives 3500, and a negative
    // length gives 1000.
    return std::clamp(lengthMs, 0, std::numeric_limits<int32_t>::max() - kTrailMs) + kTrailMs;
}

bool PlayEvent::Update()
{
    MissionScript* engine = MissionScript::Instance();
    const InternedName name(fileName.c_str());
    Audio* audio = engine->GetHost().GetAudio();
    if (audio != nullptr) {
        sample = audio->Play2D(name, 1);
        // The length is known once Play2D has loaded the sample.
        delayMs = DelayForLength(audio->GetLengthMs(name));
    }
    // Without audio delayMs keeps its earlier value, 500 by default.
    if (static_cast<uint32_t>(engine->countdownMs) < static_cast<uint32_t>(delayMs))
        engine->countdownMs = delayMs;
    if (audio != nullptr)
        audio->SetVolume2D(name, static_cast<float>(volume) / kFullVolume, 0.5f);
    return false;
}

void PlayEvent::Cancel()
{
    if (sample == 0)
        return;
    if (Audio* audio = MissionScript::Instance()->GetHost().GetAudio()) {
        const InternedName name(fileName.c_str());
        // The name must still answer with this event's handle, or another sound could be stopped.
        if (audio->GetSampleHandle(name) == sample && audio->IsPlaying2D(sample))
            audio->Stop2D(sample);
    }
    sample = 0;
}

std::string PlayEvent::Describe()
{
    return std::string(GetName().Text()) + " File Name: " + fileName + " Volume: " + std::to_string(volume) +
           " Delay: " + std::to_string(delayMs);
}
