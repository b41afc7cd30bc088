// The engine's 148 named allocation kinds and the compile-time kind of each allocated type.
#pragma once

#include <cstdint>
#include <type_traits>

// Every engine block is allocated under one of these kinds; the memory manager keeps statistics per kind and
// prints the names in its reports.
enum class MyMemKind : int32_t {
    CustomUV = 0,                    // "CustomUV"
    CustomHide = 1,                  // "CustomHide"
    CustomColor = 2,                 // "CustomColor"
    UberAnimTrack = 3,               // "UberAnimTrack"
    UberAnimSpline = 4,              // "UberAnimSpline"
    Anim = 5,                        // "Anim"
    AnimTexture = 6,                 // "AnimTexture"
    FileMemory = 7,                  // "FileMemory"
    UberAnim = 8,                    // "UberAnim"
    AnimationFactory = 9,            // "AnimationFactory"
    AnimationLoop = 10,              // "AnimationLoop"
    AnimationOptionPtr = 11,         // "AnimationOption *"
    Decal = 12,                      // "Decal"
    DecalPackage = 13,               // "DecalPackage"
    MaterialPtr = 14,                // "Material *"
    ConstCharPtrArray = 15,          // "const char **"
    DecalMaterial = 16,              // "DecalMaterial"
    CollisionTri = 17,               // "CollisionTri"
    Vector3dFloat = 18,              // "Vector3d<float>"
    Float = 19,                      // "float"
    Shadow = 20,                     // "Shadow"
    ShadowPackage = 21,              // "ShadowPackage"
    PointPos = 22,                   // "PointPos"
    EffectExecuteBuffer = 23,        // "EffectExecuteBuffer"
    PoolEffectReference = 24,        // "PoolEffectReference"
    Effector = 25,                   // "Effector"
    EffectorExecuteBuffer = 26,      // "EffectorExecuteBuffer"
    PointTrail = 27,                 // "PointTrail"
    SpherePack = 28,                 // "SpherePack"
    Meshsequence = 29,               // "Meshsequence"
    Meshpose = 30,                   // "Meshpose"
    Matrix = 31,                     // "Matrix"
    Meshskeleton = 32,               // "Meshskeleton"
    Meshsequencelod = 33,            // "Meshsequencelod"
    Char = 34,                       // "Char"
    UserData = 35,                   // "UserData"
    ScratchBuildVertexBuffer = 36,   // "ScratchBuildVertexBuffer"
    AsciiDatabaseBuffer = 37,        // "AsciiDatabase"
    Int = 38,                        // "Int "
    Stringref = 39,                  // "Stringref"
    Meshtransform = 40,              // "Meshtransform"
    Meshsequencebase = 41,           // "Meshsequencebase"
    Animationsystem = 42,            // "Animationsystem"
    Vertexbufferreference = 43,      // "Vertexbufferreference"
    Screenbuffer = 44,               // "Screenbuffer"
    Spritebuffer = 45,               // "Spritebuffer"
    Effect = 46,                     // "Effect"
    Effectreference = 47,            // "Effectreference"
    Dynamiclight = 48,               // "Dynamiclight"
    Timedevent = 49,                 // "Timedevent"
    Decalreference = 50,             // "Decalreference"
    Meshcontrol = 51,                // "Meshcontrol"
    Raytracetask = 52,               // "Raytracetask"
    Wiretri = 53,                    // "Wiretri"
    Searchmessenger = 54,            // "Searchmessenger"
    Searchmessengerreference = 55,   // "Searchmessengerreference"
    Rangesearch = 56,                // "Rangesearch"
    Quadtreenode = 57,               // "Quadtreenode"
    Portalsystemstate = 58,          // "Portalsystemstate"
    Leafnode = 59,                   // "Leafnode"
    LeafNodeExtra = 60,              // "LeafNodeExtra"
    Commandparser = 61,              // "Commandparser"
    Timedeventfactory = 62,          // "Timedeventfactory"
    Rendercore = 63,                 // "Rendercore"
    Meshrender = 64,                 // "Meshrender"
    Screenpipeline = 65,             // "Screenpipeline"
    Spritepipeline = 66,             // "Spritepipeline"
    Vertexbuffermanager = 67,        // "Vertexbuffermanager"
    Log = 68,                        // "Log"
    Materialfactory = 69,            // "Materialfactory"
    Effectfactory = 70,              // "Effectfactory"
    Dynamiclightfactory = 71,        // "Dynamiclightfactory"
    Lightfactory = 72,               // "Lightfactory"
    Attachmentrulefactory = 73,      // "Attachmentrulefactory"
    Universe = 74,                   // "Universe"
    Raytracefactory = 75,            // "Raytracefactory"
    Gammacontrol = 76,               // "Gammacontrol"
    Shadowfactory = 77,              // "Shadowfactory"
    Decalfactory = 78,               // "Decalfactory"
    Meshsequencefactory = 79,        // "Meshsequencefactory"
    Wavepackagefactory = 80,         // "Wavepackagefactory"
    Ubermesh = 81,                   // "Ubermesh"
    Performancemonitor = 82,         // "Performancemonitor"
    Mythunk = 83,                    // "Mythunk"
    Addendumfactory = 84,            // "Addendumfactory"
    Effectpackagefactory = 85,       // "Effectpackagefactory"
    Meshfactory = 86,                // "Meshfactory"
    Lodcurvefactory = 87,            // "Lodcurvefactory"
    Animationpackagefactory = 88,    // "Animationpackagefactory"
    Quadtree = 89,                   // "Quadtree"
    Spherepackfactory = 90,          // "Spherepackfactory"
    Skeleton = 91,                   // "Skeleton"
    Animation = 92,                  // "Animation"
    Collisionrepresentation = 93,    // "Collisionrepresentation"
    E3dAnimationSystem = 94,         // "E3d_animationsystem"
    Collisionzone = 95,              // "Collisionzone"
    Portalmembership = 96,           // "Portalmembership"
    E3dFastPhysicsObject = 97,       // "E3d_fastphysicsobject"
    Flatfile = 98,                   // "Flatfile"
    Bonetemplatefactory = 99,        // "Bonetemplatefactory"
    Videofactory = 100,              // "Videofactory"
    Texturefactory = 101,            // "Texturefactory"
    Shaderfactory = 102,             // "Shaderfactory"
    Texturestagefactory = 103,       // "Texturestagefactory"
    Renderstatefactory = 104,        // "Renderstatefactory"
    Lightingpropertiesfactory = 105, // "Lightingpropertiesfactory"
    Animfactory = 106,               // "Animfactory"
    Material = 107,                  // "Material"
    AsciiDatabaseObject = 108,       // "Asciidatabase"
    Dynamicmeshunlitvertex = 109,    // "Dynamicmeshunlitvertex"
    Meshsystemaabv = 110,            // "Meshsystemaabv"
    Portalregion = 111,              // "Portalregion"
    Meshitem = 112,                  // "Meshitem"
    Convexhull = 113,                // "Convexhull"
    Custommaterial = 114,            // "Custommaterial"
    Meshstate = 115,                 // "Meshstate"
    Meshaction = 116,                // "Meshaction"
    Joltcamera = 117,                // "Joltcamera"
    Texturestage = 118,              // "Texturestage"
    Texgen = 119,                    // "Texgen"
    Renderstate = 120,               // "Renderstate"
    Texture = 121,                   // "Texture"
    Indexbuffer = 122,               // "Indexbuffer"
    Vertexbuffer = 123,              // "Vertexbuffer"
    Meshfacecache = 124,             // "Meshfacecache"
    Meshface = 125,                  // "Meshface"
    MeshfacecachePtr = 126,          // "Meshfacecache_ptr"
    Meshuberaabb = 127,              // "Meshuberaabb"
    VertexpoolLitvertex = 128,       // "Vertexpool_litvertex"
    VertexpoolUnlitvertex = 129,     // "Vertexpool_unlitvertex"
    VertexpoolDeformvertex = 130,    // "Vertexpool_deformvertex"
    VertexpoolThinvertex = 131,      // "Vertexpool_thinvertex"
    VertexpoolRawvertex = 132,       // "Vertexpool_rawvertex"
    VertexpoolFatvertex = 133,       // "Vertexpool_fatvertex"
    Meshsection = 134,               // "Meshsection"
    MeshsectionPtr = 135,            // "Meshsection_ptr"
    Fload = 136,                     // "Fload"
    Allocator = 137,                 // "Allocator"
    Mesh = 138,                      // "Mesh"
    MeshPtr = 139,                   // "Mesh_ptr"
    Portalsystem = 140,              // "Portalsystem"
    Meshsystemaabb = 141,            // "Meshsystemaabb"
    Fsave = 142,                     // "Fsave"
    Meshsystem = 143,                // "Meshsystem"
    Meshaabb = 144,                  // "Meshaabb"
    TriList = 145,                   // "TriList"
    SpriteTriList = 146,             // "SpriteTriList"
    EffectSpool = 147,               // "EffectSpool"
};

constexpr int kMyMemKindCount = 148;

// The kind's name as the reports print it; "unknown" for a number outside 0..147.
const char* MyMemKindName(int kind);

// The allocation kind of a type, fixed at compile time. A class names its kind with a member
// `static constexpr MyMemKind kMyMemKind`; types that cannot carry a member (numbers, pointers, value types
// shared by several owners) get a specialisation of this template next to their declaration.
template <class T, class = void> struct MyMemKindOf {
    static constexpr bool known = false;
};

template <class T> struct MyMemKindOf<T, std::void_t<decltype(T::kMyMemKind)>> {
    static constexpr bool known = true;
    static constexpr MyMemKind value = T::kMyMemKind;
};

template <MyMemKind K> struct MyMemKindConstant {
    static constexpr bool known = true;
    static constexpr MyMemKind value = K;
};

class Material;
class Mesh;
class MeshSection;

template <> struct MyMemKindOf<float> : MyMemKindConstant<MyMemKind::Float> {
};
template <> struct MyMemKindOf<const char*> : MyMemKindConstant<MyMemKind::ConstCharPtrArray> {
};
template <> struct MyMemKindOf<Material*> : MyMemKindConstant<MyMemKind::MaterialPtr> {
};
template <> struct MyMemKindOf<Mesh*> : MyMemKindConstant<MyMemKind::MeshPtr> {
};
template <> struct MyMemKindOf<MeshSection*> : MyMemKindConstant<MyMemKind::MeshsectionPtr> {
};

template <class T> constexpr MyMemKind KindOf()
{
    static_assert(MyMemKindOf<T>::known, "this type has no allocation kind: give it a kMyMemKind member");
    return MyMemKindOf<T>::value;
}
