// A mission engine over a fake host, a console reading its scripts from memory and a test object manager
// whose observers record the engine's progress events.
#pragma once

#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectObserver.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/MemoryFileSource.h"
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "utils/CommandParser.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testkit {

// Records the ids of the object events it observes.
class EventRecorder final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent& event) override { ids.push_back(event.id); }
    std::vector<int32_t> ids;
};

class MissionScriptFixture : public ::testing::Test {
protected:
    MissionScriptFixture() : objects(BuildDefinitions(definitions).Database()), build(objects)
    {
        parser.SetFileSource(&files);
        host.objects = &objects;
        // An engine an earlier test left (the program's lives to the end) goes first.
        MissionScript::Destroy();
        MissionScript::SetHost(&host);
        engine = MissionScript::Instance();
        for (int32_t id : {159, 160, 161, 162})
            objects.StartObservingEvent(&progress, id);
    }
    ~MissionScriptFixture() override
    {
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        // A training state whose empire a test chose would save "training.bin" in the working folder as it
        // goes, where the next test's training state would read that progress.
        if (OfflineTraining* training = OfflineTraining::Get())
            training->empire = -1;
        OfflineTraining::Destroy();
    }

    static DefinitionsFixture& BuildDefinitions(DefinitionsFixture& definitions)
    {
        ObjectBuilder::DefineSoldier(definitions);
        definitions.Define("crate").Set("type", "generic");
        return definitions;
    }

    // Runs the script text as the file "mission.txt" through Start.
    void StartScript(const std::string& text)
    {
        files.Add("mission.txt", text);
        engine->Start("mission.txt");
    }
    // Frames of the engine, each of the given length, until the script ends or the count runs out; the
    // number of frames run.
    int RunFrames(int count, float seconds)
    {
        int frames = 0;
        while (frames < count && engine->IsRunning()) {
            engine->Update(seconds);
            ++frames;
        }
        return frames;
    }

    DefinitionsFixture definitions;
    // The definitions' console is the global one, which the engine registers its keywords with.
    CommandParser& parser = *CommandParser::Global();
    TestObjectManager objects;
    ObjectBuilder build;
    MemoryFileSource files;
    FakeMissionScriptHost host;
    EventRecorder progress;
    MissionScript* engine = nullptr;
};

} // namespace testkit
