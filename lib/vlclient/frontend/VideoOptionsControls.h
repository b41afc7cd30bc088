// The widgets of the options window's video, sound and general tabs, as the window looks them up.
#pragma once

#include "vlclient/frontend/OptionSettings.h"
#include "vlclient/frontend/VideoOptionsUI.h"

#include <array>

// Gathers the raw widget pointers of the window's tabs into two structs that VideoOptionsUI keeps
// behind unique_ptrs. Attach fills them from the page, the fill, read and event code goes through
// them, and Detach assigns fresh structs so that no pointer outlives the page.
class UICheckbox;
class UIDataSource;
class UIDropdownbox;
class UIPage;
class UISliderbar;
class UIText;
class UIWidget;

// A widget missing from the markup leaves its pointer null, so code that uses a member has to
// check it first.
struct VideoOptionsUI::VideoControls {
    UICheckbox* generalTab = nullptr;
    UICheckbox* advancedTab = nullptr;
    UIText* warningText = nullptr;
    UIPage* generalPage = nullptr;
    UIPage* advancedPage = nullptr;
    UIText* gammaNotice = nullptr;
    UISliderbar* brightness = nullptr;
    UISliderbar* contrast = nullptr;
    UIDropdownbox* quality = nullptr;
    UIDropdownbox* resolution = nullptr;
    UIDropdownbox* color = nullptr;
    UIDropdownbox* particle = nullptr;
    UIDropdownbox* textureQuality = nullptr;
    UIDropdownbox* flora = nullptr;
    UICheckbox* decal = nullptr;
    UICheckbox* weather = nullptr;
    UICheckbox* sky = nullptr;
    UICheckbox* warpgate = nullptr;
    UICheckbox* shadow = nullptr;
    UICheckbox* lod = nullptr;
    UICheckbox* fullScreen = nullptr;
    UICheckbox* detailWeb = nullptr;
    UISliderbar* yon = nullptr;
    // "VideoYonText", "VideoColorText", "VideoParticleText", "VideoTextureQualityText", "VideoFloraText".
    std::array<UIText*, 5> labels{};
    // One box for each of the 13 groups that UserOptions::SetFullRes accepts (0 to 12); pressing
    // textureAll copies its state to them.
    std::array<UICheckbox*, OptionSettings::kFullResGroups> textures{};
    UICheckbox* textureAll = nullptr;
    UICheckbox* textureType = nullptr;
    UICheckbox* sync = nullptr;
    UICheckbox* triple = nullptr;
    UIDropdownbox* preload = nullptr;
    // The resolution list's items.
    UIDataSource* resolutions = nullptr;
};

struct VideoOptionsUI::OtherTabControls {
    UICheckbox* all = nullptr;
    // Indexed by MusicSwitch: box i shows and sets musicSwitches[i].
    std::array<UICheckbox*, OptionSettings::kMusicSwitches> music{};
    UISliderbar* volume2d = nullptr;
    UISliderbar* volume3d = nullptr;
    UISliderbar* musicVolume = nullptr;
    UIDropdownbox* mode = nullptr;
    // "AlwaysRunCheck", "HeadBobEnabledCheck", "ShowEjectedCasingsCheck", "ExclamationHelp",
    // "RadarAutoCheck".
    std::array<UICheckbox*, 5> generalBoxes{};
    UIDropdownbox* renderNames = nullptr;
};
