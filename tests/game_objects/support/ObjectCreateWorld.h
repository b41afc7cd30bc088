// A small world for object-create messages outside the unit tests (fuzz target, its seeds, benchmarks): a
// fixed set of classes, a test object manager over them and an interpreter; and the framing of several
// messages in one input.
#pragma once

#include "TestObjectManager.h"
#include "game_objects/model/GameObjectNetMessageInterpreter.h"
#include "utils/FileBuffer.h"
#include "utils/ResourceDatabase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

class ObjectCreateWorld {
public:
    // Classes: "thing" and "crate" (generic), "medkit" (1 x 1 cells, stacks of 5), "brick" (2 x 2 cells),
    // "locker" (locker container), "trade" (trade container), "soldier" and "trmdef" (avatars; the second
    // of empire 0, male, in standard issue armour), "bot" (a bot avatar), "pistol" (a weapon for the hip
    // holsters), "pad" (a vehicle creation pad), "untyped" (no type), "wagon" (a deployable vehicle with a
    // trunk) and "wing" (a flight vehicle); the armours "trmsi" (a 9 x 6 backpack) and
    // "trhev_antipersonnel", the implant "surge" and the game properties. The vehicles' names sort after
    // the others, so that the class codes of the others stay as they were.
    ObjectCreateWorld()
        : m_database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        Define("thing", {{"type", "generic"}});
        Define("crate", {{"type", "generic"}, {"maxhealth", "250"}});
        Define("medkit", {{"type", "inventoryobject"}, {"stack_size_max", "5"}});
        Define("brick", {{"type", "inventoryobject"}, {"icon_width", "2"}, {"icon_height", "2"}});
        Define("locker", {{"type", "locker_container"}});
        Define("trade", {{"type", "trade_container"}});
        Define("soldier", {{"type", "avatar"}});
        Define("trmdef", {{"type", "avatar"}});
        Define("bot", {{"type", "avatar_bot"}, {"bot_weapon", "pistol"}});
        Define("pistol", {{"type", "weapon"}, {"animationtype", "pistol"}});
        Define("pad", {{"type", "vehicle_creation_pad"}, {"kill_extents_x", "10"}, {"kill_extents_y", "4"}});
        Define("trmsi",
               {{"armortype", "standard_issue_armor"}, {"inventory_x_dim", "9"}, {"inventory_y_dim", "6"}});
        Define("trhev_antipersonnel", {{"armortype", "heavy"}, {"weaponloadoutid", "1"}});
        Define("surge", {{"heavy_armor_OK", "true"}});
        Define("game_properties", {});
        Define("untyped", {{"maxhealth", "40"}});
        Define("wagon", {{"type", "vehicle"}, {"canvehiclebedeployed", "true"}, {"maxhealth", "3000"}});
        Define("wing", {{"type", "flightvehicle"}, {"maxhealth", "1500"}});
        m_manager = std::make_unique<TestObjectManager>(*m_database);
        m_interpreter = std::make_unique<GameObjectNetMessageInterpreter>(m_manager.get());
    }
    ~ObjectCreateWorld()
    {
        m_interpreter.reset();
        m_manager.reset();
    }

    TestObjectManager& Manager() { return *m_manager; }
    // The class definitions, for another manager over the same classes.
    ResourceDatabase& Database() { return *m_database; }
    GameObjectNetMessageInterpreter& Interpreter() { return *m_interpreter; }
    int32_t Code(const char* className) const { return m_manager->Code(className); }

private:
    void Define(const char* name, const std::vector<std::pair<std::string, std::string>>& properties)
    {
        m_database->CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
        for (const auto& [key, value] : properties)
            m_database->CommandCallback(ResourceDatabase::kAddProperty, {"add_property", name, key, value});
    }

    std::unique_ptr<ResourceDatabase> m_database;
    std::unique_ptr<TestObjectManager> m_manager;
    std::unique_ptr<GameObjectNetMessageInterpreter> m_interpreter;
};

// Several messages in one input: each behind its length as two bytes, low byte first. A last frame whose
// length runs past the end holds the bytes that are left.
inline std::vector<uint8_t> FrameMessages(const std::vector<std::vector<uint8_t>>& messages)
{
    std::vector<uint8_t> input;
    for (const std::vector<uint8_t>& message : messages) {
        input.push_back(static_cast<uint8_t>(message.size()));
        input.push_back(static_cast<uint8_t>(message.size() >> 8));
        input.insert(input.end(), message.begin(), message.end());
    }
    return input;
}

// The messages of an input, as views into it.
struct MessageFrame {
    const uint8_t* bytes;
    size_t size;
};
inline std::vector<MessageFrame> SplitMessages(const uint8_t* data, size_t size, size_t maxMessages)
{
    std::vector<MessageFrame> frames;
    size_t at = 0;
    while (at + 2 <= size && frames.size() < maxMessages) {
        const size_t length = data[at] | static_cast<size_t>(data[at + 1]) << 8;
        at += 2;
        const size_t taken = length < size - at ? length : size - at;
        frames.push_back({data + at, taken});
        at += taken;
    }
    return frames;
}

} // namespace testkit
