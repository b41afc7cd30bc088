// The UI manager's registry of clocks and host services.
#include "ui/core/UIManager.h"

#include "platform/sys/Clock.h"
#include "ui/core/UICanvas.h"
#include "ui/core/UICanvasFactory.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIEffector.h"
#include "ui/core/UILocalizedStringFactory.h"
#include "ui/core/UIScriptEngine.h"
#include "ui/core/UISoundCanvas.h"
#include "ui/core/UIPage.h"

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
    m_destroying = true;
    SetRootPage(nullptr);
    const std::vector<RunningEffector> effectors = std::move(m_effectors);
    m_effectors.clear();
    for (const RunningEffector& running : effectors) {
        running.effector->Detach(nullptr);
        running.target->Detach(nullptr);
    }
    for (auto& [prefix, canvases] : m_canvasCache) {
        for (auto& [name, canvas] : canvases)
            canvas->Detach(nullptr);
    }
}

void UIManager::SetRootPage(UIPage* page)
{
    UIWidget* previous = m_rootPage;
    if (page != nullptr)
        page->Attach(nullptr);
    m_rootPage = page;
    if (previous != nullptr)
        previous->Detach(nullptr);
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

    const auto cachedPrefix = m_canvasCache.find(prefix);
    if (cachedPrefix != m_canvasCache.end()) {
        const auto cached = cachedPrefix->second.find(imageName);
        if (cached != cachedPrefix->second.end())
            return cached->second;
    }

    for (UICanvasFactory* factory : m_canvasFactories) {
        UICanvas* canvas = factory->CreateCanvas(prefix, imageName);
        if (canvas == nullptr)
            continue;
        canvas->Attach(nullptr);
        canvas->SetName(UIWideToNarrow(prefix.empty() ? imageName : prefix + u":" + imageName));
        m_canvasCache[prefix][imageName] = canvas;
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

void UIManager::ExecuteEffector(UIEffector* effector, UIBaseObject* target)
{
    if (effector == nullptr || target == nullptr)
        return;
    effector->Attach(nullptr);
    target->Attach(nullptr);
    m_effectors.push_back({effector, target, m_nextEffectorSerial++});
}

void UIManager::CancelEffector(UIEffector* effector, UIBaseObject* target)
{
    if (m_destroying)
        return;
    for (size_t i = 0; i < m_effectors.size(); ++i) {
        if (m_effectors[i].effector == effector && (target == nullptr || m_effectors[i].target == target)) {
            StopEffectorAt(i);
            return;
        }
    }
}

void UIManager::CancelEffectors(UIBaseObject* target)
{
    if (m_destroying)
        return;
    // Collected first: detaching may destroy objects whose destructors change the list.
    std::vector<RunningEffector> stopped;
    std::erase_if(m_effectors, [&](const RunningEffector& running) {
        if (running.target != target)
            return false;
        stopped.push_back(running);
        return true;
    });
    for (const RunningEffector& running : stopped) {
        running.effector->Detach(nullptr);
        running.target->Detach(nullptr);
    }
}

void UIManager::ForgetDestroyedObject(UIBaseObject* object)
{
    if (m_destroying)
        return;
    // The dying object is not detached again: that would destroy it a second time.
    std::vector<UIBaseObject*> others;
    std::erase_if(m_effectors, [&](const RunningEffector& running) {
        const bool isEffector = running.effector == object;
        const bool isTarget = running.target == object;
        if (!isEffector && !isTarget)
            return false;
        if (!isEffector)
            others.push_back(running.effector);
        if (!isTarget)
            others.push_back(running.target);
        return true;
    });
    for (UIBaseObject* other : others)
        other->Detach(nullptr);
}

void UIManager::StepEffectors()
{
    // Pairs started during the walk wait for the next tick; they are appended, so they end the walk.
    const uint64_t firstLater = m_nextEffectorSerial;
    size_t i = 0;
    while (i < m_effectors.size() && m_effectors[i].serial < firstLater) {
        const RunningEffector running = m_effectors[i];
        const bool finished = running.effector->Step(running.target);
        // Stepping may have started or stopped pairs; find this one again.
        const auto it = std::find_if(m_effectors.begin(), m_effectors.end(),
                                     [&](const RunningEffector& r) { return r.serial == running.serial; });
        if (it == m_effectors.end())
            continue; // stopped during its own step; the pair now at i is next
        i = static_cast<size_t>(it - m_effectors.begin());
        if (finished)
            StopEffectorAt(i);
        else
            ++i;
    }
}

void UIManager::StopEffectorAt(size_t index)
{
    const RunningEffector running = m_effectors[index];
    m_effectors.erase(m_effectors.begin() + static_cast<std::ptrdiff_t>(index));
    running.effector->Detach(nullptr);
    running.target->Detach(nullptr);
}
