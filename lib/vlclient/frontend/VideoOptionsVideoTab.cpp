// The options window's video tab: its sub-tabs, the resolution list, and the controls moved to and from the
// store's video fields, the detailed ones open only under the custom preset.
#include "vlclient/frontend/VideoOptionsControls.h"
#include "vlclient/frontend/VideoOptionsUI.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIDropdownbox.h"
#include "ui/widgets/UISliderbar.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The position of a name is its index into the store's fullRes flags: FillVideoPage and
// ReadVideoPage use the same i for box and flag, so "TextureObject" at place 2 shows and sets
// fullRes[2]. Reordering the names would tie boxes to the wrong texture group.
constexpr const char* kTextureBoxes[OptionSettings::kFullResGroups] = {
    "TextureWeapon",   "TextureVehicle",          "TextureObject", "TextureSoldier",
    "TextureBuilding", "TextureBuildingLightmap", "TextureFlora",  "TextureRock",
    "TextureEffect",   "TextureSample",           "TextureLoose",  "TextureBridge",
    "TextureMap"};
// Captions of detailed controls. Their order does not matter, since ApplyCustomOnly gives the
// whole set one opacity.
constexpr const char* kLabels[5] = {"VideoYonText", "VideoColorText", "VideoParticleText",
                                    "VideoTextureQualityText", "VideoFloraText"};
// The opacity of a control the player may not change.
constexpr float kDimmedOpacity = 0.5f;
// The gamma sliders' scale: brightness 0.25 + value / 1000, contrast value / 1000.
constexpr float kGammaScale = 0.001f;
constexpr float kBrightnessBase = 0.25f;
// The view-distance slider covers 200..1024 over 0..1000.
constexpr float kYonToSlider = 1.2135923f;
constexpr float kSliderToYon = 0.824f;
constexpr int32_t kNearestYon = 200;
constexpr int32_t kFarthestYon = 1024;
// The size stored when the resolution list has no item to read.
constexpr int32_t kFallbackWidth = 1024;
constexpr int32_t kFallbackHeight = 768;

// Taken from ClientOptions rather than from the store's fullscreen option that the tab edits, so
// the two can differ while the player is changing settings.
bool DisplayWindowed()
{
    return ClientOptions::Global().windowed;
}

// Like the helpers below, accepts a null control, so a page whose markup lacks one still fills the
// others.
void TickVideoBox(UICheckbox* box, bool on)
{
    if (box != nullptr)
        box->SetChecked(on);
}

void SelectVideoItem(UIDropdownbox* box, int32_t index)
{
    if (box != nullptr)
        box->SetSelectedItemIndex(index);
}

void ShowVideoWidget(UIWidget* widget, bool visible)
{
    if (widget != nullptr)
        widget->SetVisible(visible);
}

void OpenVideoControl(UIWidget* widget, bool open)
{
    if (widget == nullptr)
        return;
    widget->SetEnabled(open);
    widget->SetOpacity(open ? 1.0f : kDimmedOpacity);
}

// The fallback covers a missing or empty property. Text that does not start with a number gives 0
// from atoi instead, while "1280" gives 1280.
int32_t ItemInt(const UIData& item, const char* name, int32_t fallback)
{
    std::string text;
    if (!item.GetPropertyNarrow(name, text) || text.empty())
        return fallback;
    return std::atoi(text.c_str());
}

} // namespace

// Looks up the controls by path and leaves them in m_video for the fill, read and event code. The
// last argument of Find is true for controls the player operates and false for texts and pages.
// The callers test the results for null before use.
void VideoOptionsUI::AttachVideoPage()
{
    UIPage* page = m_tabPages[kVideoTab];
    VideoControls& v = *m_video;
    v.generalTab = Find<UICheckbox>(page, "GeneralTab", UITypeCheckbox, true);
    v.advancedTab = Find<UICheckbox>(page, "AdvancedTab", UITypeCheckbox, true);
    v.warningText = Find<UIText>(page, "WarningText", UITypeText, false);
    v.generalPage = Find<UIPage>(page, "GeneralVideo", UITypePage, false);
    v.advancedPage = Find<UIPage>(page, "AdvancedVideo", UITypePage, false);

    // The remaining paths are relative to the two sub-pages, so those must have been looked up
    // before this point.
    UIPage* general = v.generalPage;
    v.gammaNotice = Find<UIText>(general, "VideoGammaNotice", UITypeText, false);
    v.brightness = Find<UISliderbar>(general, "VideoGammaBrightness", UITypeSliderbar, true);
    v.contrast = Find<UISliderbar>(general, "VideoGammaContrast", UITypeSliderbar, true);
    v.quality = Find<UIDropdownbox>(general, "VideoQuality", UITypeDropdownbox, true);
    v.resolution = Find<UIDropdownbox>(general, "VideoResolution", UITypeDropdownbox, true);
    v.color = Find<UIDropdownbox>(general, "VideoColor", UITypeDropdownbox, true);
    v.particle = Find<UIDropdownbox>(general, "VideoParticle", UITypeDropdownbox, true);
    v.textureQuality = Find<UIDropdownbox>(general, "VideoTextureQuality", UITypeDropdownbox, true);
    v.flora = Find<UIDropdownbox>(general, "VideoFlora", UITypeDropdownbox, true);
    v.decal = Find<UICheckbox>(general, "VideoDecalCheck", UITypeCheckbox, true);
    v.weather = Find<UICheckbox>(general, "VideoWeatherCheck", UITypeCheckbox, true);
    v.sky = Find<UICheckbox>(general, "VideoSkyCheck", UITypeCheckbox, true);
    v.warpgate = Find<UICheckbox>(general, "VideoWarpgateCheck", UITypeCheckbox, true);
    v.shadow = Find<UICheckbox>(general, "VideoShadowCheck", UITypeCheckbox, true);
    v.lod = Find<UICheckbox>(general, "VideoLODCheck", UITypeCheckbox, true);
    v.fullScreen = Find<UICheckbox>(general, "FullScreen", UITypeCheckbox, true);
    v.detailWeb = Find<UICheckbox>(general, "VideoDetailWebCheck", UITypeCheckbox, true);
    v.yon = Find<UISliderbar>(general, "VideoYon", UITypeSliderbar, true);
    for (size_t i = 0; i < v.labels.size(); ++i)
        v.labels[i] = Find<UIText>(general, kLabels[i], UITypeText, false);

    UIPage* advanced = v.advancedPage;
    for (size_t i = 0; i < v.textures.size(); ++i)
        v.textures[i] = Find<UICheckbox>(advanced, kTextureBoxes[i], UITypeCheckbox, true);
    v.textureAll = Find<UICheckbox>(advanced, "TextureAll", UITypeCheckbox, true);
    v.textureType = Find<UICheckbox>(advanced, "VideoTextureTypeCheck", UITypeCheckbox, true);
    v.sync = Find<UICheckbox>(advanced, "VideoSyncCheck", UITypeCheckbox, true);
    v.triple = Find<UICheckbox>(advanced, "VideoTripleCheck", UITypeCheckbox, true);
    v.preload = Find<UIDropdownbox>(advanced, "VideoTexturePreload", UITypeDropdownbox, true);

    // Starts on the general sub-tab whatever the markup shows, so boxes and pages agree from the
    // beginning.
    SelectVideoSubTab(false);
    if (v.resolution != nullptr)
        BuildResolutionList();
}

// The list lives in a data source shared by absolute path, not in the dropdown itself. The modes
// come from the service when one was given, otherwise from DisplayModeList::AdapterModes; Select
// reduces them and Fill writes the result to the source.
void VideoOptionsUI::BuildResolutionList()
{
    VorlaneUI* ui = VorlaneUI::Get();
    auto* source = ui != nullptr ? static_cast<UIDataSource*>(ui->FindObject(
                                       "/Datasources.VideoResolutionDataSource", UITypeDataSource))
                                 : nullptr;
    // Stored even when null: FillVideoPage tests this pointer and then selects item 0 instead of
    // asking for a matching mode.
    m_video->resolutions = source;
    if (source == nullptr)
        return;
    const std::vector<DisplayModeSize> modes =
        m_services.displayModes ? m_services.displayModes() : DisplayModeList::AdapterModes();
    DisplayModeList::Fill(*source, DisplayModeList::Select(modes));
}

// Both boxes and both pages are set from the one flag, so exactly one sub-tab is checked and its
// page shown, also when the player presses the box that is already checked.
void VideoOptionsUI::SelectVideoSubTab(bool advanced)
{
    VideoControls& v = *m_video;
    TickVideoBox(v.generalTab, !advanced);
    TickVideoBox(v.advancedTab, advanced);
    ShowVideoWidget(v.generalPage, !advanced);
    ShowVideoWidget(v.advancedPage, advanced);
}

void VideoOptionsUI::ApplyCustomOnly(bool custom)
{
    VideoControls& v = *m_video;
    // The casts give the braced list a single element type, which the loop needs. Quality,
    // resolution, full screen, the gamma sliders and the advanced page's controls are not in the
    // list, so a preset does not lock them.
    for (UIWidget* widget :
         {static_cast<UIWidget*>(v.color), static_cast<UIWidget*>(v.particle),
          static_cast<UIWidget*>(v.textureQuality), static_cast<UIWidget*>(v.shadow),
          static_cast<UIWidget*>(v.lod), static_cast<UIWidget*>(v.flora), static_cast<UIWidget*>(v.detailWeb),
          static_cast<UIWidget*>(v.decal), static_cast<UIWidget*>(v.weather), static_cast<UIWidget*>(v.sky),
          static_cast<UIWidget*>(v.warpgate), static_cast<UIWidget*>(v.yon)})
        OpenVideoControl(widget, custom);
    for (UIText* label : v.labels)
        if (label != nullptr)
            label->SetOpacity(custom ? 1.0f : kDimmedOpacity);
}

// The slider is recognised by its pointer, and one that is neither brightness nor contrast changes
// nothing. A value of 500 becomes brightness 0.5 + 0.25 = 0.75, or contrast 0.5.
void VideoOptionsUI::ApplyGammaSlider(UserOptions& store, UISliderbar* slider)
{
    if (DisplayWindowed() || slider == nullptr)
        return;
    const float value = static_cast<float>(slider->GetValue());
    if (slider == m_video->brightness)
        store.SetGammaBrightness(value * kGammaScale + kBrightnessBase);
    else if (slider == m_video->contrast)
        store.SetGammaContrast(value * kGammaScale);
}

// Copies the store's current values into the controls. It ends with the custom-only lock, so under
// another preset the detailed controls still show their values but cannot be changed.
void VideoOptionsUI::FillVideoPage()
{
    UserOptions* store = Store();
    if (store == nullptr)
        return;
    const OptionSettings& c = store->Current();
    VideoControls& v = *m_video;
    const bool windowed = DisplayWindowed();
    ShowVideoWidget(v.gammaNotice, windowed);
    // Gamma can be changed only while the display runs full screen. In a window the sliders are
    // dimmed and the notice is shown, but they still receive the stored values below.
    for (UISliderbar* slider : {v.brightness, v.contrast}) {
        if (slider == nullptr)
            continue;
        slider->SetActivated(!windowed);
        OpenVideoControl(slider, !windowed);
    }
    // The inverse of ApplyGammaSlider: brightness 0.75 gives (0.75 - 0.25) * 1000 = 500. Rounding
    // matters, because a float result just under a whole number would otherwise be cut to the next
    // lower slider step.
    if (v.brightness != nullptr)
        v.brightness->SetValue(
            static_cast<int32_t>(std::lround((c.gammaBrightness - kBrightnessBase) * 1000.0f)), false);
    if (v.contrast != nullptr)
        v.contrast->SetValue(static_cast<int32_t>(std::lround(c.gammaContrast * 1000.0f)), false);
    SelectVideoItem(v.quality, c.videoPreset);
    // The window's size is shown even when the display offers no such mode, so that reading the tab back
    // keeps it rather than switching to the first listed mode.
    if (v.resolution != nullptr)
        SelectVideoItem(v.resolution, v.resolutions != nullptr
                                          ? DisplayModeList::Offer(*v.resolutions, c.screenWidth, c.screenHeight)
                                          : 0);
    // These fields are used directly as item indexes, so the order of the items in the markup has
    // to match the values of the options.
    SelectVideoItem(v.color, c.colorDepthIndex);
    SelectVideoItem(v.particle, c.effectsQuality);
    SelectVideoItem(v.textureQuality, c.textureQuality);
    TickVideoBox(v.shadow, c.shadows);
    TickVideoBox(v.lod, c.highMeshDetail);
    SelectVideoItem(v.flora, c.floraLevel);
    SelectVideoItem(v.preload, c.prefetchLevel);
    TickVideoBox(v.textureType, c.textureTypeDxt5);
    TickVideoBox(v.detailWeb, c.detailWeb);
    TickVideoBox(v.sync, c.verticalSync);
    TickVideoBox(v.triple, c.tripleBuffering);
    TickVideoBox(v.decal, c.decals);
    TickVideoBox(v.weather, c.particleEffects);
    TickVideoBox(v.sky, c.cloudEffects);
    TickVideoBox(v.warpgate, c.warpgateEffect);
    // Distance 612 gives 412 * 1.2135923, rounded to 500, and ReadVideoPage turns 500 back into
    // 612. One slider step is 0.824 of distance, so rounding is off by at most 0.412 and a whole
    // distance in range survives the round trip.
    if (v.yon != nullptr)
        v.yon->SetValue(static_cast<int32_t>(
                            std::lround(static_cast<float>(c.viewDistance - kNearestYon) * kYonToSlider)),
                        false);
    // The "all" box is derived, not stored: it is ticked only when every group's flag is set. The
    // flags come from the store, so a group whose box is missing still counts.
    bool all = true;
    for (size_t i = 0; i < v.textures.size(); ++i) {
        all = all && c.fullRes[i];
        TickVideoBox(v.textures[i], c.fullRes[i]);
    }
    TickVideoBox(v.textureAll, all);
    TickVideoBox(v.fullScreen, c.fullscreen);
    ApplyCustomOnly(c.videoPreset == kCustomPreset);
}

// Writes the controls back to the store. A missing control leaves its option as it was, except for
// the resolution, which then takes the fallback size.
void VideoOptionsUI::ReadVideoPage()
{
    UserOptions* store = Store();
    if (store == nullptr)
        return;
    VideoControls& v = *m_video;
    if (!DisplayWindowed()) {
        ApplyGammaSlider(*store, v.brightness);
        ApplyGammaSlider(*store, v.contrast);
    }
    // The preset changes only through its own selection.
    SelectVideoItem(v.quality, store->Current().videoPreset);
    if (v.color != nullptr)
        store->SetColorDepthIndex(v.color->GetSelectedItemIndex());

    // The fallback serves twice: as a whole when nothing is selected, and separately for a width
    // or height that the selected item lacks.
    int32_t width = kFallbackWidth;
    int32_t height = kFallbackHeight;
    if (const UIData* item = v.resolution != nullptr ? v.resolution->GetSelectedData() : nullptr) {
        width = ItemInt(*item, "width", kFallbackWidth);
        height = ItemInt(*item, "height", kFallbackHeight);
    }
    // Opened from the front end, the two sides are stored by their own setters; in the game they
    // go as a pair through SetResolution.
    if (m_frontEnd) {
        store->SetScreenWidth(width);
        store->SetScreenHeight(height);
    } else {
        store->SetResolution(width, height);
    }

    if (v.particle != nullptr)
        store->SetEffectsQuality(v.particle->GetSelectedItemIndex());
    if (v.textureQuality != nullptr)
        store->SetTextureQuality(v.textureQuality->GetSelectedItemIndex());
    if (v.shadow != nullptr)
        store->SetShadows(v.shadow->IsChecked());
    if (v.lod != nullptr)
        store->SetHighMeshDetail(v.lod->IsChecked());
    if (v.flora != nullptr)
        store->SetFloraLevel(v.flora->GetSelectedItemIndex());
    if (v.preload != nullptr)
        store->SetPrefetchLevel(v.preload->GetSelectedItemIndex());
    if (v.textureType != nullptr)
        store->SetTextureTypeDxt5(v.textureType->IsChecked());
    if (v.detailWeb != nullptr)
        store->SetDetailWeb(v.detailWeb->IsChecked());
    if (v.sync != nullptr)
        store->SetVerticalSync(v.sync->IsChecked());
    if (v.triple != nullptr)
        store->SetTripleBuffering(v.triple->IsChecked());
    if (v.decal != nullptr)
        store->SetDecals(v.decal->IsChecked());
    if (v.weather != nullptr)
        store->SetParticleEffects(v.weather->IsChecked());
    if (v.sky != nullptr)
        store->SetCloudEffects(v.sky->IsChecked());
    if (v.warpgate != nullptr)
        store->SetWarpgateEffect(v.warpgate->IsChecked());
    // Slider 0 gives 200 and 1000 gives 824 + 200 = 1024. The clamp keeps the stored distance in
    // that range even if the slider reports a value outside 0..1000.
    if (v.yon != nullptr)
        store->SetViewDistance(
            std::clamp(static_cast<int32_t>(
                           std::lround(static_cast<float>(v.yon->GetValue()) * kSliderToYon + kNearestYon)),
                       kNearestYon, kFarthestYon));
    // The "all" box is not read here; the single boxes carry the values.
    for (size_t i = 0; i < v.textures.size(); ++i)
        if (v.textures[i] != nullptr)
            store->SetFullRes(static_cast<int32_t>(i), v.textures[i]->IsChecked());
    if (v.fullScreen != nullptr)
        store->SetFullscreen(v.fullScreen->IsChecked());
}
