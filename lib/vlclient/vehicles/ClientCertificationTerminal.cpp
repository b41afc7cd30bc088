// The certification terminal's rows from the certification catalogue and its two lists for an avatar.
#include "vlclient/vehicles/ClientCertificationTerminal.h"

#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/model/Avatar.h"
#include "vlclient/vehicles/CatalogueRows.h"

#include <string>

namespace {

// Turns the certification catalogue into the two lists of a terminal. BuildCatalogue fills
// m_catalogue with master rows, and Populate later picks those that fit the avatar's empire, makes
// list rows from them and splits them into held and not held. Each list is then sorted and given
// category headings before it is shown. Populate reads only m_catalogue, so BuildCatalogue has to
// run first.
constexpr const char* kCategoryTitles[] = {"@Cert_Title_Weapons", "@Cert_Title_Armor", "@Cert_Title_Vehicles",
                                           "@Cert_Title_Equipment"};
constexpr int32_t kEmpireTR = 0;
constexpr int32_t kEmpireNC = 1;
constexpr int32_t kEmpireVS = 2;

bool HoldsPrerequisites(const Avatar& avatar, InternedName certification)
{
    // Only the direct prerequisites are checked; a certification without any passes.
    for (InternedName prerequisite : GetPrerequisites(certification)) {
        if (!avatar.HasCertification(prerequisite))
            return false;
    }
    return true;
}

// Whether another held certification lists this one among its prerequisites.
bool IsNeededByAnother(const Avatar& avatar, InternedName certification)
{
    const CertificationSet* held = avatar.GetCertifications();
    return held != nullptr && !held->HasNoDependents(certification);
}

} // namespace

ClientGameObject* ClientCertificationTerminal::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientCertificationTerminal(generic, record);
}

void ClientCertificationTerminal::BuildCatalogue()
{
    m_catalogue.clear();
    std::vector<InternedName> names;
    GetAllCertificationNames(names);
    for (InternedName name : names) {
        CatalogueItem row;
        row.className = name;
        row.sortValue = GetCertificationCost(name);
        row.armorOrCategory = GetCertificationCategory(name);
        const std::string key = std::string("@Cert_") + name.Text();
        // A flagged certification gets one row per empire, with the same class name but its own
        // text: the key "@Cert_x" becomes "@Cert_x_nc", "@Cert_x_tr" and "@Cert_x_vs". Populate
        // then keeps the one row of the avatar's empire.
        if (GetCertificationFlag(name)) {
            for (const auto& [empire, suffix] :
                 {std::pair{kEmpireNC, "_nc"}, std::pair{kEmpireTR, "_tr"}, std::pair{kEmpireVS, "_vs"}}) {
                row.empire = empire;
                row.displayText = CatalogueText(key + suffix);
                m_catalogue.push_back(std::make_unique<CatalogueItem>(row));
            }
        } else {
            // An empire of -1 passes Populate's filter for every avatar.
            row.empire = -1;
            row.displayText = CatalogueText(key);
            m_catalogue.push_back(std::make_unique<CatalogueItem>(row));
        }
    }
}

void ClientCertificationTerminal::Populate(ClientGameObject* user)
{
    ClearLists();
    const Avatar* avatar = AvatarOf(user);
    // In another mode, or when the user is no avatar, the lists stay cleared but are still shown,
    // so no old rows remain.
    if (m_pageOrMode == 0 && avatar != nullptr) {
        const bool locked = avatar->IsNeutralizing();
        for (const std::unique_ptr<CatalogueItem>& item : m_catalogue) {
            if (item->empire != -1 && item->empire != avatar->mEmpire)
                continue;
            CatalogueItem* row = MakeRow(*item);
            row->available = avatar->HasCertification(row->className);
            if (row->available) {
                // A held row is disabled if it is a default certification, if another held one
                // depends on it, or while the avatar is neutralizing.
                row->disabled = IsDefaultCertification(row->className) ||
                                IsNeededByAnother(*avatar, row->className) || locked;
                m_availableItems.push_back(row);
            } else {
                // The cost may use up all points: at cost 3, an avatar with 3 points can choose
                // the row and one with 2 cannot, given the prerequisites.
                row->disabled = !(avatar->GetCertificationPoints() >= row->sortValue &&
                                  HoldsPrerequisites(*avatar, row->className));
                m_unavailableItems.push_back(row);
            }
        }
        SortAndHead(m_availableItems);
        SortAndHead(m_unavailableItems);
    }
    ShowLists();
}

void ClientCertificationTerminal::SortAndHead(ItemList& list)
{
    // The category sort must come last, because the loop below needs the rows of a category side
    // by side; otherwise a heading would appear more than once.
    SortRowsByName(list);
    SortRowsByCategory(list);
    ItemList headed;
    // Starts at a value that differs from -1 and from the titled categories, so the first row
    // opens a group. Rows of categories 0, 0, 2 become heading, row, row, heading, row.
    int32_t category = -2;
    for (CatalogueItem* row : list) {
        if (row->armorOrCategory != category) {
            category = row->armorOrCategory;
            // The category is the index into the titles, so one outside 0 to 3 gets no heading,
            // though its rows are kept.
            if (category >= 0 && category < static_cast<int32_t>(std::size(kCategoryTitles))) {
                CatalogueItem heading;
                heading.className = InternedName(kCategoryTitles[category]);
                heading.displayText = CatalogueText(kCategoryTitles[category]);
                heading.armorOrCategory = category;
                heading.sortValue = -1;
                heading.heading = true;
                headed.push_back(MakeRow(heading));
            }
        }
        headed.push_back(row);
    }
    list = std::move(headed);
}
