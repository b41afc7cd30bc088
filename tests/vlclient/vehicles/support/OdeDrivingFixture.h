// Driving on the real rigid-body physics: the player's seat and keys of the driving fixture over a physics
// factory of its own (the step kit's flat ground), with the shipped key maps, and a fresh world for each
// drive.
#pragma once

#include "../../../physics/StepTestKit.h"
#include "DrivingFixture.h"

#include "physics/PhysicsFactory_C.h"
#include "testkit/SourceTree.h"
#include "utils/DatabaseManager.h"

#include <filesystem>
#include <memory>
#include <string>

namespace testkit {

class OdeDrivingFixture : public steptest::StepFixture, public DrivingFixture {
protected:
    // The shipped key maps in the directory the file database indexes when it starts (it starts again at the
    // first look-up after this).
    void UseShippedKeyMaps()
    {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator(ShippedData())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("default_", 0) == 0 && name.find("keymap.lst") != std::string::npos)
                fs::copy_file(entry.path(), DrivingFixture::dir.File(name),
                              fs::copy_options::overwrite_existing);
        }
        DatabaseManager::Destroy();
    }
    static std::string ShippedData() { return testkit::DataDir() + "/"; }

    // Each of the class's four wheels is the template's joint modelPrefix<corner> turning its bone
    // bonePrefix<corner>.
    static void NameWheels(testkit::DefinitionsFixture& vehicle, const std::string& modelPrefix,
                           const std::string& bonePrefix)
    {
        const char* corners[] = {"fl", "fr", "rl", "rr"};
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            vehicle.Set("wheel" + n + "_model", modelPrefix + corners[i])
                .Set("wheel" + n + "_bonename", bonePrefix + corners[i]);
        }
    }

    // A new factory over the templates in the fixture's directory, with a physics world of its own.
    void FreshWorld()
    {
        factory.reset();
        factory = std::make_unique<PhysicsFactory_C>(
            PhysicsFactory_C::Services{&zones, &parser, DatabaseManager::Instance()});
        factory->SetGameContext(&game);
        host.physicsFactory = factory.get();
    }
};

} // namespace testkit
