// The seeds of the targets that play in the running program's world: the world server's create records made by
// the object model's own writer from the in-world classes, and its messages packed by their own packers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzzseeds {

using SeedSaver =
    std::function<void(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)>;

// "WorldMessages": payloads of records that make objects of every kind near the player and then name them in
// the messages of every handler of the game controller; another player's shots followed by their states a
// frame apart.
void WriteWorldMessageSeeds(const SeedSaver& save);

// "MapOrder": the world server's begin-zoning and load-map records (the training map, a combat zone, a wrong
// checksum, another map, ids at the ends of their range), each with one of the training map's loose files as
// the training map writer writes it into scratch.
void WriteMapOrderSeeds(const SeedSaver& save, const std::string& scratch);

// "ChatWindowLines": lines of the chat window's commands, each with words, in the command words of the
// shipped string table (dataFolder is data/).
void WriteChatWindowSeeds(const SeedSaver& save, const std::string& dataFolder);

// "MissionScriptWorld": scripts that make, move, dress, name, turn and destroy objects and soldiers, describe
// buildings and use every other keyword.
void WriteMissionWorldSeeds(const SeedSaver& save);

// "HUDLayoutFile": layout files as the HUD's windows save their settings.
void WriteLayoutFileSeeds(const SeedSaver& save, const std::string& scratch);

} // namespace fuzzseeds
