// A soldier's placeholder body: boxes for the pelvis, torso, arms, legs and boots, each riding on a bone of the
// skeleton a soldier's body is posed by, saved as the body mesh file of an armour; and his separate head, a
// box that hangs from the body's head bone.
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
};
