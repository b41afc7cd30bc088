// The keyword dispatch of the client part of an object class's definition.
#include "game_objects/definitions/ClientGameObjectProperties.h"

namespace {

// Routes a key and its text to a member, to a bit of client_flags or to the base definition. Two
// tables built on first use drive this: one pairs keys with parsers, the other, made of these
// records, pairs keys with bits. SetClientProperty searches both and reports whether the key was
// found, and SetProperty forwards the key only when it was not.
struct FlagKeyword {
    InternedName key;
    uint32_t bit;
};

#define CLIENT_GAME_OBJECT_ROW(member, type, def, parser)                                                    \
    KEYWORD_ROW(ClientGameObjectProperties, member, parser),
#define CLIENT_GAME_OBJECT_FLAG(keyword, bit)                                                                \
    FlagKeyword{InternedName(#keyword), ClientGameObjectProperties::bit},

const std::vector<KeywordRow<ClientGameObjectProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientGameObjectProperties>> rows{
        CLIENT_GAME_OBJECT_PROPERTIES_KEYWORDS(CLIENT_GAME_OBJECT_ROW)
        // The older names of two of the ambient sound's keys fill the same members.
        KeywordRow<ClientGameObjectProperties>{
            InternedName("ambient_noise"),
            [](ClientGameObjectProperties& self, const char* text) { ParseName(text, self.ambient_sound); }},
        KeywordRow<ClientGameObjectProperties>{InternedName("ambient_noise_rad"),
                                               [](ClientGameObjectProperties& self, const char* text) {
                                                   // Sets only the outer range; the minimum keeps its
                                                   // own value. If both spellings arrive, the later one
                                                   // wins.
                                                   ParseFloat(text, self.ambient_sound_maxrange);
                                               }},
    };
    return rows;
}

const std::vector<FlagKeyword>& FlagKeywords()
{
    static const std::vector<FlagKeyword> rows{
        CLIENT_GAME_OBJECT_PROPERTIES_FLAG_KEYWORDS(CLIENT_GAME_OBJECT_FLAG)};
    return rows;
}

} // namespace

ClientGameObjectProperties::~ClientGameObjectProperties() = default;

void ClientGameObjectProperties::SetProperty(InternedName key, const char* text)
{
    if (!SetClientProperty(key, text))
        GameObjectProperties::SetProperty(key, text);
}

bool ClientGameObjectProperties::SetClientProperty(InternedName key, const char* text)
{
    if (DispatchKeyword(Keywords(), *this, key, text))
        return true;
    for (const FlagKeyword& flag : FlagKeywords()) {
        if (flag.key == key) {
            // The word starts as 0x01 | 0x10 = 0x11, so two of the flags are on before any key is
            // read.
            ParseFlag(text, client_flags, flag.bit);
            return true;
        }
    }
    return false;
}

bool ClientGameObjectProperties::HasDestroyedPhysicsModel() const
{
    // With "crate" as both names the answer is false, though GetPhysicsModel(true) still returns
    // "crate".
    return !(destroyedphysics == NullName()) && !(destroyedphysics == physics);
}
