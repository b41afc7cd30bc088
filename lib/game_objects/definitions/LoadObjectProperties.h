// Fills a definition from a resource and its ancestors.
#pragma once

class ObjectProperties;
class Resource;

// Hands the definition every property of the resource's chain, root first and the named resource last, so
// that a descendant's value overrides its ancestor's: for each resource, each property in the order it was
// first set, its words joined by single spaces (no words give an empty text), through SetProperty; then
// PostLoad, once per resource (its result is ignored). A game-object definition gets its identity before
// (GameObjectProperties::SetIdentity).
void LoadObjectProperties(ObjectProperties& definition, const Resource& resource);
