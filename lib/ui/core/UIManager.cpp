// The UI manager's registry of clocks and host services.
#include "ui/core/UIManager.h"

#include "platform/sys/Clock.h"
#include "ui/core/UICanvas.h"
#include "ui/core/UICanvasFactory.h"
#include "ui/core/UIClock.h"
#include "ui/core/UILocalizedStringFactory.h"
#include "ui/core/UIScriptEngine.h"
#include "ui/core/UISoundCanvas.h"

#include <algorithm>
#include <string>

namespace {

UIManager* g_manager = nullptr;

} // namespace

UIManager& UIManager::Instance()
{
    if (g_manager == nullptr)
        g_manager = new UIManager;
    return *g_manager;
}

UIManager* UIManager::Existing()
{
    return g_manager;
}

void UIManager::Release()
{
    UIManager* manager = g_manager;
    g_manager = nullptr;
    delete manager;
}

UIManager::UIManager() = default;

UIManager::~UIManager()
{
    for (auto& [prefix, canvases] : m_canvasCache) {
        for (auto& [name, canvas] : canvases)
            canvas->Detach(nullptr);
    }
}

void UIManager::SetTimeSource(TimeSource source)
{
    m_timeSource = std::move(source);
}

uint32_t UIManager::Now() const
{
    return m_timeSource ? m_timeSource() : platform::TickCountMs();
}

void UIManager::RegisterClock(UIClock* clock)
{
    if (clock != nullptr)
        m_clocks.insert(clock);
}

void UIManager::UnregisterClock(UIClock* clock)
{
    m_clocks.erase(clock);
}

bool UIManager::IsClockRegistered(const UIClock* clock) const
{
    return m_clocks.count(const_cast<UIClock*>(clock)) != 0;
}

void UIManager::AdvanceClocks(int ticks)
{
    const std::vector<UIClock*> clocks(m_clocks.begin(), m_clocks.end());
    for (UIClock* clock : clocks) {
        if (m_clocks.count(clock) != 0)
            clock->Advance(ticks);
    }
}

void UIManager::PlaySound(std::string_view name)
{
    if (m_soundCanvas != nullptr)
        m_soundCanvas->PlaySound(name);
}

void UIManager::ExecuteScript(std::u16string_view script, UIWidget* widget)
{
    if (m_scriptEngine == nullptr)
        return;
    std::string error;
    m_scriptEngine->Run(UIWideToNarrow(script), widget, error);
}

void UIManager::AddLocalizedStringFactory(UILocalizedStringFactory* factory)
{
    if (factory != nullptr)
        m_stringFactories.push_back(factory);
}

void UIManager::LocalizeString(std::u16string_view text, UIString& out) const
{
    if (text.empty() || text[0] != u'@') {
        out = UIString(text);
        return;
    }
    if (QueryLocalizedStringFactories(UIWideToNarrow(text.substr(1)), out))
        return;
    out = u"[" + UIString(text) + u"]";
}

bool UIManager::QueryLocalizedStringFactories(std::string_view key, UIString& out) const
{
    for (UILocalizedStringFactory* factory : m_stringFactories) {
        if (factory->GetString(key, out))
            return true;
    }
    return false;
}

void UIManager::AddCanvasFactory(UICanvasFactory* factory)
{
    if (factory != nullptr)
        m_canvasFactories.push_back(factory);
}

UICanvas* UIManager::GetCanvas(std::u16string_view name)
{
    const size_t colon = name.find(u':');
    const UIString prefix(colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon));
    const UIString imageName(colon == std::u16string_view::npos ? name : name.substr(colon + 1));

    auto& canvases = m_canvasCache[prefix];
    const auto cached = canvases.find(imageName);
    if (cached != canvases.end())
        return cached->second;

    for (UICanvasFactory* factory : m_canvasFactories) {
        UICanvas* canvas = factory->CreateCanvas(prefix, imageName);
        if (canvas == nullptr)
            continue;
        canvas->Attach(nullptr);
        canvas->SetName(UIWideToNarrow(prefix.empty() ? imageName : prefix + u":" + imageName));
        canvases[imageName] = canvas;
        return canvas;
    }
    return nullptr;
}

int UIManager::GetCachedCanvasCount() const
{
    size_t count = 0;
    for (const auto& [prefix, canvases] : m_canvasCache)
        count += canvases.size();
    return static_cast<int>(count);
}

void UIManager::GetCachedCanvases(std::vector<UICanvas*>& canvases) const
{
    for (const auto& [prefix, named] : m_canvasCache) {
        for (const auto& [name, canvas] : named)
            canvases.push_back(canvas);
    }
}

void UIManager::RefreshCanvases()
{
    std::vector<UICanvas*> canvases;
    GetCachedCanvases(canvases);
    for (UICanvas* canvas : canvases)
        canvas->Refresh();
}
