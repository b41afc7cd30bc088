// The memory manager's nine fixed pools of the engine's most numerous objects, and its pooled take and
// return.
#pragma once

#include "game_engine/anim/UberAnimSpline.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/ObjectPool.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/Texture.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/QuadTreeNode.h"

#include <type_traits>

// Owned by MyMem, which initialises the pools in this order when it is built; the memory report lists them in
// the same order under the same names.
class MyMemPools {
public:
    // Initialises every pool with its capacity, allocating the storage of each in table order.
    void Init(const MyMem::PoolCapacities& capacities);
    // Writes the nine report lines and sums the bytes in use, free and reserved.
    void ReportLines(int64_t& usedBytes, int64_t& freeBytes, int64_t& reservedBytes) const;

    template <class T> ObjectPool<T>& Get()
    {
        if constexpr (std::is_same_v<T, CustomMaterial>)
            return m_customMaterials;
        else if constexpr (std::is_same_v<T, MeshSection>)
            return m_meshSections;
        else if constexpr (std::is_same_v<T, Mesh>)
            return m_meshes;
        else if constexpr (std::is_same_v<T, MeshSystem>)
            return m_meshSystems;
        else if constexpr (std::is_same_v<T, LeafNode>)
            return m_leafNodes;
        else if constexpr (std::is_same_v<T, QuadTreeNode>)
            return m_quadTreeNodes;
        else if constexpr (std::is_same_v<T, Texture>)
            return m_textures;
        else if constexpr (std::is_same_v<T, Material>)
            return m_materials;
        else {
            static_assert(std::is_same_v<T, UberAnimSpline>, "not a pooled type");
            return m_uberAnimSplines;
        }
    }

    // The pool's name in the report and in the exhaustion messages.
    template <class T> static constexpr const char* NameOf()
    {
        if constexpr (std::is_same_v<T, CustomMaterial>)
            return "CustomMaterial";
        else if constexpr (std::is_same_v<T, MeshSection>)
            return "MeshSection";
        else if constexpr (std::is_same_v<T, Mesh>)
            return "Mesh";
        else if constexpr (std::is_same_v<T, MeshSystem>)
            return "MeshSystem";
        else if constexpr (std::is_same_v<T, LeafNode>)
            return "LeafNode";
        else if constexpr (std::is_same_v<T, QuadTreeNode>)
            return "QuadTreeNode";
        else if constexpr (std::is_same_v<T, Texture>)
            return "Texture";
        else if constexpr (std::is_same_v<T, Material>)
            return "Material";
        else {
            static_assert(std::is_same_v<T, UberAnimSpline>, "not a pooled type");
            return "UberAnimSpline";
        }
    }

private:
    ObjectPool<CustomMaterial> m_customMaterials;
    ObjectPool<MeshSection> m_meshSections;
    ObjectPool<Mesh> m_meshes;
    ObjectPool<MeshSystem> m_meshSystems;
    ObjectPool<LeafNode> m_leafNodes;
    ObjectPool<QuadTreeNode> m_quadTreeNodes;
    ObjectPool<Texture> m_textures;
    ObjectPool<Material> m_materials;
    ObjectPool<UberAnimSpline> m_uberAnimSplines;
};

template <class T, class... Args> T* MyMem::Take(Args&&... args)
{
    static_assert(kMyMemPooled<T>, "only the nine pooled types come from Take");
    T* item = m_pools->Get<T>().Acquire();
    if (!item) {
        ReportPoolExhausted(MyMemPools::NameOf<T>());
        return nullptr;
    }
    // The record stays constructed while it is free; replace it with the caller's.
    std::destroy_at(item);
    return ::new (static_cast<void*>(item)) T(std::forward<Args>(args)...);
}

template <class T> void MyMem::Return(T* item)
{
    static_assert(kMyMemPooled<T>, "only the nine pooled types go back through Return");
    if (!item)
        return;
    if constexpr (MyMemHandleCarrier<T>) {
        std::destroy_at(item);
        ::new (static_cast<void*>(item)) T;
        *item->GetHandle() = EngineHandle{nullptr, EHT_RELEASED};
    } else {
        std::destroy_at(item);
        ::new (static_cast<void*>(item)) T;
    }
    m_pools->Get<T>().Release(item);
}
