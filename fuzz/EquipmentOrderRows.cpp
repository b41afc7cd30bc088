// Arbitrary order-terminal catalogues and item icon sizes into the equipment terminal's order rows: the
// terminal's "forsaleN" entries name classes of every kind (weapons with ammunition, armour, equipment,
// vehicle ammunition, an undefined class) under any order type, and each class's icon style is 0 to 200
// pixels each way under the name alone, with the empire, or with the empire and sex. The pane is opened on
// a small copy of its page and its list refilled on every tab; each row keeps at most nine icons, each of
// some width.
#include "../tests/testkit/vlclient/StubHUD.h"
#include "../tests/testkit/vlclient/StandaloneEquipmentPane.h"
#include "../tests/vlclient/objects/support/FakeClientObjectHost.h"
#include "game_objects/model/Avatar.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UIPage.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "utils/ResourceDatabase.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/terminals/HUDEquipment.h"
#include "vlclient/vehicles/ClientOrderTerminal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The classes a catalogue may offer; the last is never defined.
const char* const kOrderClasses[] = {"rifle", "trmlite", "trhev_antiaircraft", "medkit", "shells", "volley",
                                     "ammo0", "ghost"};
constexpr size_t kOrderClassCount = sizeof(kOrderClasses) / sizeof(kOrderClasses[0]);
const char* const kOrderTypes[] = {"ordertype_weapon",       "ordertype_armor", "ordertype_equipment",
                                   "ordertype_vehicle_ammo", "ordertype_other", ""};
constexpr size_t kMaxOrderEntries = 64;

const char* const kEquipmentPage =
    "<Page name='EquipmentTerminal' Visible='false' Size='440,470'>"
    "<Template name='OrderRow' Size='400,27'>"
    "<Text name='Name' Size='200,20' Text='$internationalize$' Visible='$IsItem$' TextColor='$color$'/>"
    "<Text name='Time' Location='150,4' Size='60,20' Text='$time$'/>"
    "<Image name='Item1' Location='$item1.x$,1' Size='$item1.w$,25' Style='$item1.icon$' "
    "Visible='$HasItem1$'/>"
    "<Image name='Item9' Location='$item9.x$,1' Size='$item9.w$,25' Style='$item9.icon$' "
    "Visible='$HasItem9$'/></Template>"
    "<Checkbox name='WeaponTab' Size='80,22'/><Checkbox name='ArmorTab' Size='80,22'/>"
    "<Checkbox name='EquipmentTab' Size='80,22'/><Checkbox name='VehicleAmmoTab' Size='80,22'/>"
    "<Checkbox name='FavoritesTab' Size='80,22'/>"
    "<Page name='OrderPage' Location='0,56' Size='440,414'><DataSource name='OrderTerminalDataSource'/>"
    "<Page name='ListPage' Size='420,300'><Listbox name='OrderTerminalListbox' Size='400,300' "
    "DataSource='/hud.EquipmentTerminal.OrderPage.OrderTerminalDataSource' "
    "RowTemplate='/hud.EquipmentTerminal.OrderRow'/>"
    "<Image name='Selection' Visible='false' Size='26,28'/></Page>"
    "<Text name='ItemInfoText' Size='420,64'/><Button name='BuyButton' Size='110,28'/>"
    "<Button name='SellButton' Size='110,28'/></Page>"
    "<Page name='FavoritesPage' Visible='false' Size='440,414'/></Page>";

class EquipmentFuzzHud final : public testkit::StubHUD {};

// The classes and the terminal whose catalogue the bytes make, in a database of their own.
class OrderCatalogue {
public:
    explicit OrderCatalogue(const uint8_t*& data, const uint8_t* end)
        : m_database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        Define("soldier", {{"type", "avatar"}});
        Define("trmsi",
               {{"armortype", "standard_issue_armor"}, {"inventory_x_dim", "2"}, {"inventory_y_dim", "2"}});
        Define("rifle", {{"type", "weapon"}, {"useable_object_types", "ammo0 ammo1"}});
        Define("volley", {{"type", "weapon"},
                          {"useable_object_types", "ammo0 ammo1 ammo2 ammo3 ammo4 ammo5 "
                                                   "ammo6 ammo7 ammo8 ammo9 ammo10 rifle"}});
        Define("trmlite", {{"armortype", "lite_armor"}});
        Define("trhev_antiaircraft", {{"armortype", "heavy"}});
        Define("medkit", {{"type", "medkit"}});
        Define("shells", {{"type", "ammunition"}});
        for (int i = 0; i <= 10; ++i)
            Define("ammo" + std::to_string(i), {{"type", "ammunition"}});
        std::vector<std::pair<std::string, std::string>> offers{{"type", "order_terminal"}};
        for (size_t entry = 0; entry < kMaxOrderEntries && end - data >= 2; ++entry, data += 2) {
            const char* item = kOrderClasses[data[0] % kOrderClassCount];
            std::string type = kOrderTypes[data[1] % 6];
            if (data[1] % 6 == 1)
                type += " armorID_" + std::to_string(data[1] / 6 % 5);
            if (data[0] & 0x80)
                type += " empire_tr";
            offers.emplace_back("forsale" + std::to_string(entry + 1) + "_" + item, type);
        }
        Define("order", offers);
    }

    ResourceDatabase& Database() { return *m_database; }

private:
    void Define(const std::string& name, const std::vector<std::pair<std::string, std::string>>& properties)
    {
        testkit::DefineClass(*m_database, name, properties);
    }

    std::unique_ptr<ResourceDatabase> m_database;
};

// The root page: the item icon styles of the sizes the bytes give (two a class), then the pane's page.
std::string EquipmentMarkup(const uint8_t*& data, const uint8_t* end)
{
    std::string markup = "<Page name='root' Size='1024,768'><Namespace name='ItemIcons1GridHigh'>";
    for (size_t i = 0; i + 1 < kOrderClassCount && end - data >= 2; ++i, data += 2) {
        // The low bits choose the style's name: the class alone, with the empire, or with empire and sex.
        static const char* const kSuffixes[] = {"", "_TR", "_TR_M", ""};
        const std::string name = std::string(kOrderClasses[i]) + kSuffixes[data[0] & 3];
        markup += "<ImageStyle name='" + name + "'><ImageFrame><ImageFragment SourceRect='0,0," +
                  std::to_string(data[0] % 201) + "," + std::to_string(data[1] % 201) +
                  "'/></ImageFrame></ImageStyle>";
    }
    return markup + "</Namespace><Page name='hud' Size='1024,768'>" + kEquipmentPage + "</Page></Page>";
}

// No row keeps more than nine icons, and each icon it keeps has a width.
bool RowsHold(const UIDataSource& rows)
{
    for (const UIData* row : rows.GetItems()) {
        std::string value;
        if (row->GetPropertyNarrow("HasItem10", value))
            return false;
        for (int i = 1; i <= HUDEquipment::kRowIcons; ++i) {
            if (!row->GetPropertyNarrow("HasItem" + std::to_string(i), value))
                continue;
            if (!row->GetPropertyNarrow("item" + std::to_string(i) + ".w", value) || std::stoi(value) <= 0)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        UILog::Instance().SetWriter([](std::string_view) {});
        static DiscardingLogSink sink;
        SetLogSink(&sink);
        return true;
    }();
    (void)quiet;
    if (size == 0 || size > 4096)
        return 0;
    const uint8_t* const end = data + size;
    const uint8_t flags = *data++;

    const std::string markup = EquipmentMarkup(data, end);
    OrderCatalogue catalogue(data, end);

    UILoader loader;
    UIObjectList tops;
    if (!loader.LoadFromBuffer(markup, tops, false) || tops.empty())
        __builtin_trap();
    auto* page = static_cast<UIPage*>(tops.front()->GetObjectFromPath("hud", UITypePage));
    if (page == nullptr)
        __builtin_trap();
    {
        testkit::FakeClientObjectHost host;
        host.engine.recording = false;
        host.offlineTraining = true;
        auto manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&catalogue.Database(), &catalogue.Database());
        if (!manager->Initialize())
            __builtin_trap();
        GameObject* terminal = manager->CreateGameObject(InternedName("order"), 40, 0);
        auto* player = static_cast<Avatar*>(manager->CreateGameObject(InternedName("soldier"), 20, 0));
        if (terminal == nullptr || player == nullptr)
            __builtin_trap();
        player->SetEmpire(flags & 1);
        player->SetSex(flags & 2 ? Avatar::kSexFemale : Avatar::kSexMale);
        player->SetArmorType(5, 0);

        VlComm world;
        EquipmentFuzzHud hud;
        hud.CreateWindows(page);
        {
            testkit::StandaloneEquipmentPane pane(hud, terminal, world, player, manager.get());
            if (!pane.Open({0, 0}) || pane.GetTerminalClient() == nullptr || pane.GetOrderRows() == nullptr)
                __builtin_trap();
            for (int32_t tab = 0; tab < HUDEquipment::kTabCount; ++tab) {
                pane.GetTerminalClient()->SetPageOrMode((tab + (flags >> 2)) % HUDEquipment::kTabCount);
                pane.RefreshList();
                if (!RowsHold(*pane.GetOrderRows()))
                    __builtin_trap();
            }
            pane.Detach();
        }
        manager.reset();
    }
    UILoader::ReleaseUnreferenced(tops);
    return 0;
}
