// The outfits by id: at most 2,500. The first registry made is the process's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

class Outfit;

class OutfitRegistry {
public:
    static constexpr size_t kMaxEntries = 2500;

    // The first registry constructed, until it is destroyed.
    static OutfitRegistry* Instance();

    OutfitRegistry();
    // Deletes every outfit it holds.
    virtual ~OutfitRegistry();
    OutfitRegistry(const OutfitRegistry&) = delete;
    OutfitRegistry& operator=(const OutfitRegistry&) = delete;

    virtual bool Initialize() { return true; }

    // An outfit entered here already stays under its id; one of another registry leaves it first, so a
    // full map (checked before) keeps it where it was and a used id leaves it in none.
    bool Register(Outfit* outfit, int32_t id);
    bool Unregister(Outfit* outfit);
    Outfit* FindById(int32_t id) const;
    // The first outfit in id order whose name has exactly these units.
    Outfit* FindByName(std::u16string_view name) const;
    size_t GetOutfitCount() const { return m_outfits.size(); }

private:
    std::map<int32_t, Outfit*> m_outfits;
};
