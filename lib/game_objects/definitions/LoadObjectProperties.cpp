// The filler of definitions from resource chains.
#include "game_objects/definitions/LoadObjectProperties.h"

#include "game_objects/definitions/ObjectProperties.h"
#include "utils/Resource.h"

#include <string>
#include <vector>

// Collects the links from the named resource up to its root, then walks them in reverse,
// rebuilding each property's text for SetProperty and closing each resource with PostLoad.
void LoadObjectProperties(ObjectProperties& definition, const Resource& resource)
{
    // Walked without recursion: resources refuse cyclic parents, but a chain may still be long.
    std::vector<const Resource*> chain;
    for (const Resource* link = &resource; link != nullptr; link = link->Parent())
        chain.push_back(link);

    // One buffer serves every property. The pointer handed to SetProperty holds its text only
    // until the next key is built, so a definition must copy what it keeps.
    std::string text;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const auto& properties = (*link)->Properties();
        for (const InternedName key : (*link)->PropertyOrder()) {
            const auto found = properties.find(key);
            if (found == properties.end())
                continue;
            const std::vector<InternedName>& words = found->second;
            text.clear();
            for (size_t i = 0; i < words.size(); ++i) {
                if (i > 0)
                    text += ' ';
                text += words[i].Text();
            }
            definition.SetProperty(key, text.c_str());
        }
        definition.PostLoad();
    }
}
