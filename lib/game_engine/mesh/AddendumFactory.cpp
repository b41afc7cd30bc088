// Reading, editing and saving the addendum, and running its placed effects.
#include "game_engine/mesh/AddendumFactory.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "platform/sys/FileSystem.h"
#include "utils/LeadingNumber.h"
#include "utils/LogSink.h"
#include "utils/Resource.h"

#include <charconv>
#include <cstdio>

namespace {

// Words of a line as numbers: decimal without regard to locale, angles as hexadecimal digits.
float Real(const char* text)
{
    return static_cast<float>(ParseLeadingDouble(text));
}

int32_t Angle(const char* text)
{
    // Reads back what AppendAngle writes: "4000" becomes 16384.
    return static_cast<int32_t>(ParseHexPrefix(text));
}

// Four decimals, always with a point.
void AppendReal(std::string& text, float value)
{
    // The longest float in this form takes 45 characters: a sign, 39 digits, the point and four
    // decimals.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 4);
    text.append(buffer, result.ptr);
}

void AppendAngle(std::string& text, int32_t value)
{
    char buffer[16];
    // Four digits are a minimum, not a limit: 255 gives 00FF, and -1 gives FFFFFFFF.
    std::snprintf(buffer, sizeof(buffer), "%04X", static_cast<uint32_t>(value));
    text += buffer;
}

void AppendWords(std::string& text, std::initializer_list<const char*> words)
{
    // Each word brings its own trailing space, so a position can follow directly.
    for (const char* word : words) {
        text += word;
        text += ' ';
    }
}

void AppendPosition(std::string& text, float x, float y, float z)
{
    AppendReal(text, x);
    text += ' ';
    AppendReal(text, y);
    text += ' ';
    AppendReal(text, z);
}

void AppendAngles(std::string& text, int32_t a, int32_t b, int32_t c)
{
    // The leading space separates the angles from the position written before them.
    text += ' ';
    AppendAngle(text, a);
    text += ' ';
    AppendAngle(text, b);
    text += ' ';
    AppendAngle(text, c);
}

void AppendRule(std::string& text, size_t width)
{
    text.append(width, '#');
    text += '\n';
}

} // namespace

void AddendumPackage::Write(std::string& text) const
{
    AppendRule(text, 85);
    text += "#####ADDENDUM PACKAGE FOR DATA ASSET '";
    text += assetName.Text();
    text += "'\n";
    AppendRule(text, 85);
    // This line must come before the others, because Execute attaches what follows to the package
    // it names.
    text += "addendum_package ";
    text += assetName.Text();
    text += '\n';
    for (const EmbeddedEffect& effect : embeddedEffects) {
        AppendWords(text, {"addendum_embedded_effect", effect.effect.Text()});
        AppendPosition(text, effect.x, effect.y, effect.z);
        AppendAngles(text, effect.a, effect.b, effect.c);
        text += '\n';
    }
    for (const Bone& bone : bones) {
        AppendWords(text, {"addendum_bone", bone.name.Text(), bone.parent.Text()});
        AppendPosition(text, bone.x, bone.y, bone.z);
        AppendAngles(text, bone.a, bone.b, bone.c);
        text += '\n';
    }
    for (const BoneReprogram& bone : boneReprograms) {
        AppendWords(text, {"addendum_bone_reprogram", bone.name.Text()});
        AppendPosition(text, bone.x, bone.y, bone.z);
        text += "    ";
        // The four q values are split over two calls only to reuse AppendPosition. With the
        // keyword, the name and the position they make the nine words Execute asks for.
        AppendReal(text, bone.qx);
        text += ' ';
        AppendPosition(text, bone.qy, bone.qz, bone.qw);
        text += '\n';
    }
    // The count line goes before the points, since reading it sizes the array they fill. A zero
    // count is left out, as Execute ignores counts below 1.
    if (outlineCount != 0) {
        text += "addendum_outline " + std::to_string(outlineCount) + ' ';
        AppendReal(text, outlineHeight);
        text += '\n';
        for (int32_t i = 0; i < outlineCount; ++i) {
            text += "addendum_outline_point ";
            // Indexing by outlineCount relies on the array holding exactly that many points, which
            // SetOutline and Execute both keep true.
            const Vector3d& point = outlinePoints[size_t(i)];
            AppendPosition(text, point.x, point.y, point.z);
            text += '\n';
        }
    }
    AppendRule(text, 85);
    text += '\n';
}

AddendumEffectInstance::AddendumEffectInstance(InternedName asset, InternedName effect, const Vector3d& at,
                                               const int32_t angles[3], const Vector3d& base)
    : assetName(asset), effectName(effect), position(at), origin(base)
{
    // The angles are copied before Start, which passes them on. Null angles mean no rotation.
    for (int i = 0; i < 3; ++i)
        rotation[i] = angles ? angles[i] : 0;
    Start();
}

AddendumEffectInstance::~AddendumEffectInstance()
{
    // The handle is resolved first because a finite effect may have ended by itself; only one that
    // still exists is terminated.
    if (Effect* effect = Effect::Resolve(running))
        if (EffectFactory* effects = EffectFactory::Get())
            effects->TerminateEffect(effect);
    running = nullptr;
}

void AddendumEffectInstance::Start()
{
    EffectFactory* effects = EffectFactory::Get();
    if (!effects)
        return;
    // The effector is looked up by name on each start, so a restart picks up whatever definition
    // the name has now. If none is found the instance stays idle, since Refresh does nothing
    // without an effector.
    effector = effects->FindEffector(effectName);
    if (!effector)
        return;
    // Refresh compares against this number to notice a rebuilt definition.
    version = effects->GetEffectorVersion(effector);
    // The stored position is relative: origin (100, 0, 0) and position (0, 0, 5) start the effect
    // at (100, 0, 5).
    Effect* made = effects->ExecuteEffector(effector, origin + position, rotation);
    running = made ? made->GetEffectHandle() : EffectHandle{};
}

void AddendumEffectInstance::Refresh()
{
    EffectFactory* effects = EffectFactory::Get();
    if (!effects || !effector || !running || effects->GetEffectorVersion(effector) == version)
        return;
    effects->TerminateEffect(Effect::Resolve(running));
    // Cleared before Start, which can return early without touching the handle and would otherwise
    // leave it naming the terminated effect.
    running = nullptr;
    Start();
}

AddendumFactory::AddendumFactory()
{
    // The numbers select the cases of Execute. The words that Write and Save put out must be
    // spelled the same here, or saved lines would not be read back.
    AddToken("addendum_package", kPackage);
    AddToken("addendum_embedded_effect", kEmbeddedEffect);
    AddToken("addendum_bone", kBone);
    AddToken("alias", kAlias);
    AddToken("addendum_bone_reprogram", kBoneReprogram);
    AddToken("addendum_outline", kOutline);
    AddToken("addendum_outline_point", kOutlinePoint);
    AddToken("nudge", kNudge);
}

AddendumFactory::~AddendumFactory()
{
    // Destroying the instances ends their running effects, through the EffectFactory if there is
    // one.
    m_placed.clear();
    // This points into m_packages, so it is dropped before the packages go.
    m_current = nullptr;
    m_packages.clear();
    m_aliases.clear();
    m_nudges.clear();
}

bool AddendumFactory::Load()
{
    EngineCommandParser* parser = EngineCommandParser::Get();
    return parser && parser->ExecuteFileAs(this, kListName);
}

AddendumPackage& AddendumFactory::Package(InternedName asset)
{
    // A new slot starts out null and is filled at once, so lookups do not meet a null package. The
    // package lives on the heap, so its address, which m_current keeps, stays the same as the map
    // grows.
    auto& slot = m_packages[asset];
    if (!slot)
        slot = std::make_unique<AddendumPackage>(asset);
    return *slot;
}

AddendumPackage* AddendumFactory::GetPackage(InternedName asset) const
{
    // Searching with find keeps a mere question from creating an empty package, which Save would
    // then write.
    const auto found = m_packages.find(asset);
    return found != m_packages.end() ? found->second.get() : nullptr;
}

bool AddendumFactory::GetAlias(InternedName name, InternedName& replacement) const
{
    // Only one step is followed: with A to B and B to C, asking for A gives B. On a miss the
    // replacement is left as it was.
    const auto found = m_aliases.find(name);
    if (found == m_aliases.end())
        return false;
    replacement = found->second;
    return true;
}

bool AddendumFactory::GetNudge(InternedName asset, int32_t key, float& value) const
{
    // Nudges are searched in the order they were read, so an earlier line wins over a later one
    // with the same asset and key. On a miss the value is not written.
    for (const Nudge& nudge : m_nudges)
        if (nudge.asset == asset && nudge.key == key) {
            value = nudge.value;
            return true;
        }
    return false;
}

void AddendumFactory::AddBone(InternedName asset, InternedName bone, InternedName parent,
                              const Vector3d& position, const int32_t rotation[3])
{
    // Creates the package if needed. The rotation must point to three angles, and a bone added
    // twice is kept twice.
    Package(asset).bones.push_back(
        {bone, parent, position.x, position.y, position.z, rotation[0], rotation[1], rotation[2]});
}

bool AddendumFactory::SetOutline(InternedName asset, int32_t count, const Vector3d* points, float height)
{
    // Null points are accepted only with a count of zero, which removes the outline. The check
    // precedes Package, so a refused call creates no package.
    if (count < 0 || count > kMaxOutlinePoints || (count > 0 && !points)) {
        LogWrite(LOG_ERROR, "AddendumFactory", "SetOutline", "Outline of %d points for %s refused", count,
                 asset.Text());
        return false;
    }
    AddendumPackage& package = Package(asset);
    package.outlinePoints.assign(points, points + count);
    package.outlineCount = count;
    package.outlineHeight = height;
    return true;
}

const Vector3d* AddendumFactory::GetOutline(InternedName asset, int32_t& count, float& height) const
{
    const AddendumPackage* package = GetPackage(asset);
    if (!package)
        return nullptr;
    // Count and height are written only when the package exists. One without an outline gives a
    // count of 0, so callers should go by the count and not by the pointer alone.
    count = package->outlineCount;
    height = package->outlineHeight;
    return package->outlinePoints.data();
}

bool AddendumFactory::AddEffectInstance(InternedName asset, InternedName effect, const Vector3d& position,
                                        const int32_t rotation[3], const Vector3d& origin)
{
    // The constructor starts the effect. The asset's package stays unchanged until Save merges the
    // instance.
    m_placed.push_back(std::make_unique<AddendumEffectInstance>(asset, effect, position, rotation, origin));
    return true;
}

void AddendumFactory::Update(int32_t)
{
    for (const auto& placed : m_placed)
        placed->Refresh();
}

bool AddendumFactory::Save(const char* path)
{
    // A placed effect joins its package once: the next save finds it there.
    for (const auto& placed : m_placed) {
        if (placed->merged)
            continue;
        // The position goes in without the origin, because package positions are relative to the
        // asset.
        const Vector3d& p = placed->position;
        // Creates the package when the asset has none. The merge must finish before the packages
        // are written below.
        Package(placed->assetName)
            .embeddedEffects.push_back({placed->effectName, p.x, p.y, p.z, placed->rotation[0],
                                        placed->rotation[1], placed->rotation[2]});
        // Set whether or not the write below succeeds: the entry stays in the package in memory,
        // so a second try still saves it, once.
        placed->merged = true;
    }

    std::string text;
    AppendRule(text, 75);
    text += "### The Addendum Data Resource                                           ##\n";
    text += "### Contains additions, deletions, or edits to existing crunched assets. ##\n";
    AppendRule(text, 75);
    text += '\n';
    for (const auto& [asset, package] : m_packages)
        package->Write(text);
    // Aliases belong to no package, so they can stand after all of them.
    for (const auto& [name, replacement] : m_aliases) {
        text += "alias ";
        text += name.Text();
        text += ' ';
        text += replacement.Text();
        text += '\n';
    }
    const std::string target = path ? path : "addendum.lst";
    if (!platform::WriteFileReplacing(target, text.data(), text.size())) {
        LogWrite(LOG_ERROR, "AddendumFactory", "Save", "Unable to write %s", target.c_str());
        return false;
    }
    return true;
}

bool AddendumFactory::Execute(int id, int argc, const char* const* argv)
{
    // argc counts the keyword itself, so each case asks for one more than its number of values. A
    // line with another count changes nothing.
    switch (id) {
    case kPackage:
        // Naming a known asset again continues its package and does not empty it.
        if (argc == 2)
            m_current = &Package(InternedName(argv[1]));
        break;
    case kEmbeddedEffect:
        // Eight words: the keyword, the effect, three coordinates and three angles.
        if (argc == 8 && m_current)
            m_current->embeddedEffects.push_back({InternedName(argv[1]), Real(argv[2]), Real(argv[3]),
                                                  Real(argv[4]), Angle(argv[5]), Angle(argv[6]),
                                                  Angle(argv[7])});
        break;
    case kBone:
        if (argc == 9 && m_current)
            m_current->bones.push_back({InternedName(argv[1]), InternedName(argv[2]), Real(argv[3]),
                                        Real(argv[4]), Real(argv[5]), Angle(argv[6]), Angle(argv[7]),
                                        Angle(argv[8])});
        break;
    case kAlias:
        if (argc == 3)
            SetAlias(InternedName(argv[1]), InternedName(argv[2]));
        break;
    case kBoneReprogram:
        if (argc == 9 && m_current)
            m_current->boneReprograms.push_back({InternedName(argv[1]), Real(argv[2]), Real(argv[3]),
                                                 Real(argv[4]), Real(argv[5]), Real(argv[6]), Real(argv[7]),
                                                 Real(argv[8])});
        break;
    case kOutline:
        if (argc == 3 && m_current) {
            const int32_t count = ParseLeadingInt(argv[1]);
            // A count below 1 leaves an earlier outline in place.
            if (count < 1)
                break;
            // Checked before the array is sized, so a huge number in the file cannot ask for that
            // much memory.
            if (count > kMaxOutlinePoints) {
                LogWrite(LOG_ERROR, "AddendumFactory", "Execute", "Outline of %d points for %s refused",
                         count, m_current->assetName.Text());
                break;
            }
            // Points start at zero, so those the file does not supply stay there. Array and count
            // change together.
            m_current->outlinePoints.assign(size_t(count), Vector3d{});
            m_current->outlineCount = count;
            m_current->outlineHeight = Real(argv[2]);
            m_current->outlineFill = 0;
        }
        break;
    case kOutlinePoint:
        // Surplus points are dropped: with a count of 2 the fill index reaches 2 after two lines,
        // and a third line fails the test.
        if (argc == 4 && m_current && m_current->outlineFill < m_current->outlineCount) {
            m_current->outlinePoints[size_t(m_current->outlineFill++)].Set(Real(argv[1]), Real(argv[2]),
                                                                           Real(argv[3]));
        }
        break;
    case kNudge:
        if (argc == 4) {
            const int32_t key = ParseLeadingInt(argv[2]);
            // A nudge names its own asset and needs no open package. Keys below 1 are dropped.
            if (key >= 1)
                m_nudges.push_back({InternedName(argv[1]), key, Real(argv[3])});
        }
        break;
    default:
        break;
    }
    return true;
}
