// A sound service over a recording sound library in a temporary folder, whose sample pack holds the sounds
// the test names, installed in the recording host for the placed objects' sound tests.
#pragma once

#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/Audio.h"

#include "../../objects/support/FakeClientObjectHost.h"

#include <memory>
#include <string>
#include <vector>

namespace testkit {

class PlacedSoundFixture {
public:
    // The sounds' samples in one pack; the listener stands at the origin.
    PlacedSoundFixture(FakeClientObjectHost& host, const std::vector<std::string>& sounds) : m_host(host)
    {
        m_start = platform::CurrentDirectory();
        platform::ChangeDirectory(dir.Path());
        std::string index;
        for (size_t i = 0; i < sounds.size(); ++i)
            index += sounds[i] + " " + std::to_string(2000 * i) + " 2000 22050 16\n";
        dir.Write("fx.wav", std::string(2000 * sounds.size(), '\x10'));
        dir.Write("fx.idx", index);
        audio = std::make_unique<Audio>(library, audioHost);
        opened = audio->Open3DProvider(InternedName("Fake 3D"), "fx");
        host.audio = audio.get();
    }
    ~PlacedSoundFixture()
    {
        m_host.audio = nullptr;
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // The 3D voices started so far (each play takes a voice of the pool that has not played yet).
    std::vector<const platform::RecordingSoundLibrary::SampleRecord*> Sounds()
    {
        std::vector<const platform::RecordingSoundLibrary::SampleRecord*> records;
        for (platform::Sample3dHandle handle : library.Samples()) {
            const platform::RecordingSoundLibrary::SampleRecord* record = library.Sample(handle);
            if (record != nullptr && record->starts > 0)
                records.push_back(record);
        }
        return records;
    }

    TempDir dir;
    platform::RecordingSoundLibrary library;
    StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
    bool opened = false;

private:
    FakeClientObjectHost& m_host;
    std::string m_start;
};

} // namespace testkit
