// The game controller's deploy results over recording parts and HUD: each result's line on the deploy
// channel with the object's localised name and the facility's name from the zone data; a building's deployed
// counts handed to its client object; the overhead map's markers of deployed objects on real overlay layers.
#include "GameControllerFixture.h"

#include "messages/MapOverlayMessages.h"
#include "messages/TerminalMessages.h"
#include "ui/widgets/UIImageStyle.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/DeployableMarkerMap.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"

namespace gametest {
namespace {

class GameDeployablesTest : public GameControllerTest {
protected:
    GameDeployablesTest()
    {
        parts.strings.Parse("@spitfire_turret=Spitfire\n@DeploySuccessfulDeployment=%s placed %d/%d at %s\n"
                            "@DeployFailureMaximumObjectsExceeded=%s limit %d/%d at %s\n"
                            "@DeployFailureInvalidDeployment=%s invalid\n"
                            "@DeploySuccessfulMineDeployment=mine %d/%d %s\n");
        EXPECT_TRUE(zones.ZoneDataManager::Initialize());
        parts.zoneData = &zones;
        parts.hud = &hud;
        MakeGame();
        Objects().Create("soldier", 1);
    }
    ~GameDeployablesTest() override
    {
        parts.hud = nullptr;
        parts.zoneData = nullptr;
    }

    ClientZoneDataManager zones;
    RecordingHud hud{journal};
};

TEST_F(GameDeployablesTest, EachResultWritesItsLineOnTheDeployChannel)
{
    Deliver<ObjectDeployedMessage>(0, InternedName("spitfire_turret"), 1, 5, 7);
    EXPECT_TRUE(Lines("hud chat").empty()); // no controlled avatar yet
    game->SetPlayerObject(1);
    journal.clear();
    for (int32_t status : {0, 1, 2, 3, 4, 5})
        Deliver<ObjectDeployedMessage>(status, InternedName("spitfire_turret"), 2, 5, 7);
    EXPECT_EQ(Lines("hud chat"),
              (Journal{"hud chat 48 : Spitfire placed 2/5 at ", "hud chat 48 : Spitfire limit 2/5 at ",
                       "hud chat 48 : Spitfire invalid", "hud chat 48 : mine 2/5 Spitfire",
                       "hud chat 48 : mine 2/5 Spitfire"}));
}

// The map window of one continent: six overlay layers and the five icons of the deployable set.
class LayeredMap final : public DeployableMarkerMap {
public:
    OHI_UIOverlayObject* GetOverlayLayer(int32_t zoneId, int32_t layer) override
    {
        return zoneId == zone && layer >= 0 && layer < 6 ? &layers[layer] : nullptr;
    }
    UIImageStyle* GetDeployableIcon(int32_t index) override
    {
        return index >= 1 && index <= 5 ? &icons[index - 1] : nullptr;
    }
    // The ids of a layer's items, bottom to top.
    std::vector<int32_t> Ids(int32_t layer) const
    {
        std::vector<int32_t> ids;
        for (int32_t id = 0; id < 100; ++id)
            if (layers[layer].FindChildById(id) != nullptr)
                ids.push_back(id);
        return ids;
    }

    int32_t zone = 0;
    OHI_UIOverlayLayer layers[6];
    UIImageStyle icons[5];
};

class MarkerParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    DeployableMarkerMap* GetDeployableMarkerMap() override { return shown ? &map : nullptr; }
    LayeredMap map;
    bool shown = true;
};

class GameDeployableMarkersTest : public GameControllerTest {
protected:
    GameDeployableMarkersTest()
    {
        definitions.Define("motionalarmsensor").Set("type", "weapon").Set("detection_radius", "25");
        game = std::make_unique<VorlaneGame>(markerParts);
    }
    ~GameDeployableMarkersTest() override { game.reset(); }

    void Send(bool add, std::initializer_list<std::pair<uint16_t, int32_t>> entries)
    {
        DeployableObjInfoMessage sent(add);
        for (const auto& [guid, kind] : entries)
            sent.AddEntry(guid, {10.0f * guid, 20.0f, 0.0f}, kind);
        DeliverMessage(sent);
    }
    std::vector<std::vector<int32_t>> AllLayers() const
    {
        std::vector<std::vector<int32_t>> all;
        for (int32_t layer = 0; layer < 6; ++layer)
            all.push_back(markerParts.map.Ids(layer));
        return all;
    }

    MarkerParts markerParts{journal, definitions.Database(), clock};
};

TEST_F(GameDeployableMarkersTest, MarkersComeAndGoOnTheLayerOfTheirKind)
{
    using Layers = std::vector<std::vector<int32_t>>;
    Send(true, {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    game->AddDeployableMarker(5, {}, 7); // no kind
    EXPECT_EQ(AllLayers(), (Layers{{1}, {2}, {3}, {3}, {4}, {}}));

    // The sensor's marker, and its range circle in half-transparent white over the detection radius.
    auto* circle = static_cast<OHI_UIOverlayImage*>(markerParts.map.layers[3].FindChildById(3));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->styleImage, &markerParts.map.icons[4]);
    EXPECT_EQ(circle->GetColor(), 0x80ffffffu);
    EXPECT_FLOAT_EQ(circle->extentX1, 25.0f);
    auto* marker = static_cast<OHI_UIOverlayImage*>(markerParts.map.layers[4].FindChildById(4));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->styleImage, &markerParts.map.icons[3]);
    EXPECT_FLOAT_EQ(marker->GetPosition().x, 40.0f);
    EXPECT_FLOAT_EQ(marker->GetPosition().y, 20.0f);

    // Added again, an object keeps one marker; removed, it leaves every layer of its kind.
    Send(true, {{1, 0}, {3, 2}});
    EXPECT_EQ(AllLayers(), (Layers{{1}, {2}, {3}, {3}, {4}, {}}));
    Send(false, {{3, 2}, {4, 3}, {1, 1}}); // 1 is not of kind 1: its marker stays
    EXPECT_EQ(AllLayers(), (Layers{{1}, {2}, {}, {}, {}, {}}));
    Send(false, {{1, 0}, {2, 1}});
    EXPECT_EQ(AllLayers(), (Layers{{}, {}, {}, {}, {}, {}}));
}

TEST_F(GameDeployableMarkersTest, WithoutTheMapWindowOrOnAnotherContinentNothingIsDrawn)
{
    markerParts.shown = false;
    Send(true, {{1, 0}});
    markerParts.shown = true;
    markerParts.map.zone = 99;
    Send(true, {{2, 0}});
    markerParts.map.zone = 0;
    EXPECT_TRUE(markerParts.map.Ids(0).empty());
}

TEST_F(GameDeployablesTest, ABuildingsDeployedCountsGoToItsClientObject)
{
    definitions.Define("tower").Set("type", "building");
    class CountingClient final : public testkit::StillClientObject {
    public:
        using testkit::StillClientObject::StillClientObject;
        void ReceiveNetworkState(GameMessage& message) override { received.push_back(message.GetType()); }
        std::vector<int32_t> received;
    };
    GameObject* tower = Objects().Create("tower", 7);
    CountingClient client(tower);
    ClientGameObject* own = std::exchange(tower->mClientObject, &client);
    Deliver<ObjectDeployedCountMessage>(uint16_t{7}, ObjectDeployedCountMessage::Counts{{1, 2}});
    Deliver<ObjectDeployedCountMessage>(uint16_t{1}, ObjectDeployedCountMessage::Counts{{1, 2}}); // an avatar
    Deliver<ObjectDeployedCountMessage>(uint16_t{9}, ObjectDeployedCountMessage::Counts{{1, 2}}); // nobody
    EXPECT_EQ(client.received, std::vector<int32_t>{135});
    tower->mClientObject = own;
}

} // namespace
} // namespace gametest
