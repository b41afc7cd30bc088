// A soldier's placeholder body: boxes for the pelvis, torso, arms, legs and boots, each riding on a bone of
// the skeleton a soldier's body is posed by, saved as the body mesh file of an armour; his separate head, a
// box that hangs from the body's head bone; and his arms as he sees them in first person.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Engine3d;

class SoldierFigureWriter {
public:
    // The material the boxes are drawn with; data/startup's materials list defines it.
    static constexpr const char* kMaterial = "training_soldier";
    // Vertex colours (ARGB): a red uniform that nothing else on the training map wears, skin and boots.
    static constexpr uint32_t kUniformColour = 0xFFC03030;
    static constexpr uint32_t kSkinColour = 0xFFE0B090;
    static constexpr uint32_t kBootColour = 0xFF282828;
    // The figure's height; the eye (1.6 above the feet) stays above the head, so that the player's own
    // figure does not cover his first-person view.
    static constexpr float kHeight = 1.53f;
    // The skeleton's name: a soldier's body skeleton of the nearest level.
    static constexpr const char* kSkeletonName = "Bip01";

    // Writes "<name>.msh" into the working directory: the boxes as one mesh each, bound to their bones, and
    // the skeleton (root "bip01" at the hips, the spine, head, arms, legs, toes and the footsteps bone at the
    // feet). False, with the reason in error, when the system could not be made or saved.
    static bool Write(Engine3d& engine, const std::string& name, std::string& error);

    // The bone of the head mesh by which it hangs from the body's "bip01_head".
    static constexpr const char* kHeadBone = "head";
    // The head meshes a soldier of the training data is drawn with: for each lite armour's empire and sex
    // ("nclite_m_head_a") and for the standard issue of each sex ("male_head_a"), one per head column the
    // character creation offers (the letters a to e).
    static std::vector<std::string> HeadNames();
    // Writes "<name>.msh" into the working directory: the head's box on the one bone kHeadBone at the box's
    // neck. False, with the reason in error, when the system could not be made or saved.
    static bool WriteHead(Engine3d& engine, const std::string& name, std::string& error);

    // The first-person view's arms: the forearms and hands of the uniform reaching ahead from below the eye,
    // holding a gun there. The model's origin lies kArmsDrop below the eye, with its ahead along +x and its
    // left at +y, as the view places it; a weapon's first-person model hangs by its grip from the right
    // hand's bone.
    static constexpr const char* kArmsName = "fp_bare_hands";
    static constexpr const char* kRightHandBone = "bip01_r_hand";
    static constexpr float kArmsDrop = 1.6f;
    // The sleeves seen from the eye, a shade darker than the uniform that others see in the light.
    static constexpr uint32_t kSleeveColour = 0xFF902424;
    // Writes "<kArmsName>.msh" into the working directory; false, with the reason in error, when it could
    // not.
    static bool WriteArms(Engine3d& engine, std::string& error);
};
