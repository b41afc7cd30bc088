// The uber mesh: one file holding many mesh systems, loaded at engine start-up when the program names one.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

// Made on an interned name; reading the file comes with the uber mesh file format. Engine start-up keeps the
// one it makes as the global uber mesh.
class UberMesh {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Ubermesh;

    explicit UberMesh(InternedName meshName) : name(meshName) {}
    UberMesh(const UberMesh&) = delete;
    UberMesh& operator=(const UberMesh&) = delete;

    // The uber mesh made at engine start-up, or null when the program named none.
    static UberMesh* GetGlobal() { return s_global; }
    static void SetGlobal(UberMesh* mesh) { s_global = mesh; }

    // True once the file has been read: names it did not hold have no system.
    bool IsLoaded() const { return loaded; }

    InternedName name;
    bool loaded = false;

private:
    static inline UberMesh* s_global = nullptr;
};
