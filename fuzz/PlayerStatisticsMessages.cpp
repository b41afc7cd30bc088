// Arbitrary bytes as the world server's statistics updates (type 127), unpacked and applied to a statistics
// store that reports to a statistics pane over a page of the two lists. The first byte picks the player's
// empire (its value modulo 4, less 1: -1 to 2); the rest is a run of records, each a length byte and that
// many bytes of message body behind the type byte.
#include "messages/CharacterStatusMessages.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIListbox.h"
#include "utils/BitStream.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUDStatisticsPane.h"
#include "vlclient/hud/PlayerStatistics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A stats page with its list box and data source under the pane's page.
void AddList(UIPage& pane, const char* pageName, const char* listName)
{
    auto* page = new UIPage;
    page->SetName(pageName);
    pane.AddChild(page);
    auto* list = new UIListbox;
    list->SetName(listName);
    list->SetDataSource(new UIDataSource);
    page->AddChild(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    auto* page = new UIPage;
    page->SetName("StatisticsPane");
    page->Attach(nullptr);
    AddList(*page, "KillStats", "KillStatsListbox");
    AddList(*page, "FacilityStats", "FacilityStatsListbox");
    {
        HUDStatisticsPane pane;
        pane.Attach(page);
        if (size > 0)
            pane.SetEmpire(static_cast<int32_t>(data[0] % 4) - 1, true);
        PlayerStatistics store;
        store.SetPane(&pane);
        size_t at = size > 0 ? 1 : 0;
        while (at < size) {
            const size_t length = data[at++];
            const size_t taken = length < size - at ? length : size - at;
            std::vector<uint8_t> typed(taken + 1);
            typed[0] = 127;
            for (size_t i = 0; i < taken; ++i)
                typed[i + 1] = data[at + i];
            at += taken;
            AvatarStatisticsMessage message;
            try {
                if (!message.UnpackFrom(typed.data(), typed.size()))
                    continue;
            } catch (const BitStream::EBufferUnderflow&) {
                continue;
            }
            store.Apply(message);
        }
        store.Reset();
        pane.Detach();
    }
    page->Detach(nullptr);
    SetLogSink(nullptr);
    return 0;
}
