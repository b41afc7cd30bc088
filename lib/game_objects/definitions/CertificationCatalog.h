// The certification catalogue: the 31 certifications a player can buy, with their ids, categories, costs,
// default and empire-specific flags and prerequisites, built on first use; the game properties may change
// costs, default flags and prerequisites once.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

class ObjectProperties;

// The id that names outside the catalogue get.
constexpr int32_t kUnknownCertificationId = 32;

// The name that stands for no certification at all and counts as always held.
InternedName NoCertificationName();

// All 31 names in table order, replacing out's contents.
void GetAllCertificationNames(std::vector<InternedName>& out);
bool IsCertification(InternedName name);
// 0 weapons, 1 armour, 2 vehicles, 3 equipment; -1 outside the catalogue.
int32_t GetCertificationCategory(InternedName name);
// The category of "weapons", "armor", "vehicles" or "equipment"; -1 for any other name.
int32_t GetCategoryIndex(InternedName category);
// Never below 0; 0 outside the catalogue.
int32_t GetCertificationCost(InternedName name);
// Free and given to every new certification set; false outside the catalogue.
bool IsDefaultCertification(InternedName name);
// Whether the display texts carry the player's empire; false outside the catalogue.
bool GetCertificationFlag(InternedName name);
// Empty outside the catalogue.
const std::vector<InternedName>& GetPrerequisites(InternedName name);
// kUnknownCertificationId outside the catalogue.
int32_t GetCertificationId(InternedName name);
// "null" when no certification has the id.
InternedName GetCertificationName(int32_t id);

// Writes for a name outside the catalogue change nothing.
void SetCertificationCost(InternedName name, int32_t cost); // stores max(cost, 0)
void SetDefaultCertification(InternedName name, bool isDefault);
void ClearPrerequisites(InternedName name);
void AddPrerequisite(InternedName name, InternedName prerequisite);

// Applies the game properties' rules once per process, on the first call (later calls do nothing, also
// when this one had no properties): for each certification, "cert_cost_<name>" read as an integer sets the
// cost (never below 0) and makes the certification default when it is 0 or less, and "cert_prereq_<name>"
// replaces the prerequisites with its words.
void LoadCertificationRules(const ObjectProperties* gameProperties);
// Puts the catalogue back to its table and lets LoadCertificationRules apply again; for tests.
void ResetCertificationCatalog();

// The display text keys: "@Cert_<name>" and "@CertDescription_<name>", with "_tr", "_nc" or "_vs" for the
// empire 0, 1 or 2 when the certification is empire-specific.
std::string GetCertificationTextKey(InternedName name, int32_t empire);
std::string GetCertificationDescriptionKey(InternedName name, int32_t empire);
