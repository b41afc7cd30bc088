// A sound as the client definitions name it: the sample, its volume and its audible range.
#pragma once

#include "game_objects/definitions/ValueParsers.h"
#include "utils/InternedName.h"

struct SoundRecord {
    SoundRecord(const char* soundName, float soundVolume, float soundRange)
        : name(soundName), volume(soundVolume), range(soundRange)
    {
    }

    InternedName name; // the empty name for none
    float volume;      // 0..1
    float range;       // world units

    friend bool operator==(const SoundRecord& a, const SoundRecord& b)
    {
        return a.name == b.name && a.volume == b.volume && a.range == b.range;
    }
};

// Up to three words: the sound name, then the volume, then the range (ParseNameAndFloats); words left out
// keep the record's values. Always true.
inline bool ParseSoundRecord(const char* text, SoundRecord& record)
{
    return ParseNameAndFloats(text, record.name, record.volume, record.range);
}
