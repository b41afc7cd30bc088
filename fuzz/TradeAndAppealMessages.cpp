// Arbitrary bytes as the world server's trade steps (121) and customer-service messages (174): through the
// world client's receive dispatcher into an opened trade pane and an appeals window bound to small pages, and
// every record unpacked straight into both as well. The first byte picks the pane's side (bit 0: invited or
// inviting) and whether the invitation is accepted first (bit 1). The trade pane's state stays one of its
// five.
#include "../tests/testkit/vlclient/StubHUD.h"
#include "messages/ServiceMessages.h"
#include "messages/TradeMessage.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UIPage.h"
#include "utils/BitStream.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/terminals/HUDCSManagement.h"
#include "vlclient/terminals/HUDTrade.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const char* const kPages =
    "<Page name='hud' Size='1024,768'>"
    "<Page name='TradeView' Size='805,430'>"
    "<Page name='InvitePage' Size='360,130'><Text name='Text' Size='340,60'/>"
    "<Button name='Yes' Size='100,30'/><Button name='No' Size='100,30'/></Page>"
    "<Page name='MainPage' Size='805,430'><Text name='MessageText' Size='600,20'/>"
    "<Button name='CloseButton' Size='30,24'/><Button name='HelpButton' Size='30,24'/>"
    "<Button name='TradeButton' Size='30,24'/><Button name='Minimize' Size='30,24'/>"
    "<Text name='MyName' Size='300,20'/><Text name='OtherName' Size='300,20'/>"
    "<Image name='MyReadyImage' Size='20,20'/><Image name='OtherReadyImage' Size='20,20'/>"
    "<Grid name='MyGrid' Size='385,321' CellCount='12,10' CellSize='32,32'/>"
    "<Grid name='OtherGrid' Size='385,321' CellCount='12,10' CellSize='32,32'/></Page>"
    "</Page>"
    "<Page name='CSManagement' Size='500,400'><DataSource name='AppealsData'/>"
    "<Listbox name='AppealsListbox' Size='480,300'/><Button name='CancelAppeal' Size='90,30'/>"
    "<Button name='ViewAppeal' Size='90,30'/></Page>"
    "</Page>";

class FuzzAppeals final : public HUDCSManagement {
public:
    explicit FuzzAppeals(VlComm& comm) : mComm(comm) {}

protected:
    VlComm* GetComm() override { return &mComm; }
    uint32_t Now() override { return 0; }

private:
    VlComm& mComm;
};

class FuzzHud final : public testkit::StubHUD {
public:
    HUDCSManagement* appeals = nullptr;
    HUDCSManagement* GetCustomerServiceWindow() override { return appeals; }
};

// The pane of the HUD it is given (there is no UI controller to find one).
class FuzzTrade final : public HUDTrade {
public:
    explicit FuzzTrade(HUD& hud) { mHUD = &hud; }
};

bool StateIsOneOfFive(int32_t state)
{
    return state == HUDTrade::kOpened || state == HUDTrade::kInvitation || state == HUDTrade::kTrading ||
           state == HUDTrade::kCompleted || state == HUDTrade::kCancelled;
}

// Each framed record's bytes, read as the type it names when that is 121 or 174.
void Unpacked(const uint8_t* data, size_t size, HUDTrade& pane, HUDCSManagement& appeals)
{
    size_t at = 0;
    while (at + 2 < size) {
        const size_t length = data[at] | (size_t(data[at + 1]) << 8);
        const size_t available = size - at - 2;
        const size_t taken = length < available ? length : available;
        const uint8_t* record = data + at + 2;
        // A record shorter than its fields is refused as the world client's dispatcher refuses it.
        try {
            if (taken > 0 && record[0] == 121) {
                TradeMessage step;
                if (step.UnpackFrom(record, taken))
                    pane.HandleTradeMessage(step);
            } else if (taken > 0 && record[0] == 174) {
                CSAssistMessage appeal;
                if (appeal.UnpackFrom(record, taken))
                    appeals.HandleAppealMessage(appeal);
            }
        } catch (const BitStream::EBufferUnderflow&) {
        }
        if (!StateIsOneOfFive(pane.GetState()))
            __builtin_trap();
        at += 2 + (length == 0 ? 1 : length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        UILog::Instance().SetWriter([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size == 0 || size > 0x10000)
        return 0;

    UILoader loader;
    UIObjectList tops;
    if (!loader.LoadFromBuffer(kPages, tops, false) || tops.empty())
        __builtin_trap();
    auto* page = static_cast<UIPage*>(tops.front());
    VlComm world;
    world.Init(true);
    {
        FuzzHud hud;
        hud.CreateWindows(page);
        FuzzAppeals appeals(world);
        appeals.Attach(static_cast<UIPage*>(page->GetObjectFromPath("CSManagement", UITypePage)));
        hud.appeals = &appeals;
        FuzzTrade pane(hud);
        hud.SetTradePane(&pane);
        if (!pane.Open({50, 100}))
            __builtin_trap();
        if (data[0] & 1)
            pane.ShowInvitation();
        else
            pane.SendInvite();
        if (data[0] & 2) {
            TradeMessage accepted;
            accepted.SetAction(HUDTrade::kActionAccept);
            pane.HandleTradeMessage(accepted);
        }

        WorldMessageTargets targets;
        targets.hud = &hud;
        world.SetTargets(targets);
        world.OnReceive(data + 1, static_cast<int>(size - 1));
        if (!StateIsOneOfFive(pane.GetState()))
            __builtin_trap();
        Unpacked(data + 1, size - 1, pane, appeals);
        world.SetTargets(WorldMessageTargets());
        hud.appeals = nullptr;
        appeals.Detach();
    }
    UILoader::ReleaseUnreferenced(tops);
    return 0;
}
