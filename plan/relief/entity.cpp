/*
 * Keeps entities in ownership maps keyed by their own address: a parent owns its children, and a
 * set owns what was inserted into it. Removing an entity from its map deletes it, so raw pointers
 * handed out earlier dangle afterwards.
 */
#include "relief/entity.h"

#include <atomic>

namespace qvd::CT_Geometry {

namespace {
std::atomic<int64_t> nextEntityId{1};
}

std::string statusCodeName(int value) {
  switch (value) {
    case kNon: return "NON";
    case kUnknown: return "UNKNOWN";
    case kApiFail: return "API FAIL";
    case kBadInArgument: return "BAD IN ARGUMENT";
    case kFileNotOpen: return "FILE_NOT_OPEN";
    case kFileInvalid: return "FILE_INVALID";
    default: return "";
  }
}

// The virtual call resolves to Entity's own makeName during construction, so a derived class has
// to call its version itself to get its own class word.
Entity::Entity(Entity* owner) : id_(nextEntityId++), owner_(owner) { makeName(); }

Entity::~Entity() {
  children_.clear();
  owner_ = nullptr;
  id_ = 0;
}

void Entity::setColour(int r, int g, int b, int a) {
  if (!elementColours_) colour_ = {r, g, b, a};
}

Entity* Entity::addChild(std::unique_ptr<Entity> child) {
  if (!child) return nullptr;
  Entity* raw = child.get();
  // The box is united once, here; removeChild does not shrink it again.
  box_ = BoundingBox::unite(box_, raw->boundingBox());
  raw->owner_ = this;
  children_.emplace(raw, std::move(child));
  return raw;
}

void Entity::removeChild(Entity* child) {
  // The lookup compares addresses, so a pointer that is not a child is never dereferenced.
  const auto at = children_.find(child);
  if (at == children_.end()) return;
  child->owner_ = nullptr;
  children_.erase(at);
}

std::vector<Entity*> Entity::children() const {
  std::vector<Entity*> result;
  for (const auto& entry : children_) result.push_back(entry.second.get());
  return result;
}

Entity* EntitySet::insert(std::unique_ptr<Entity> entity) {
  if (!entity) return nullptr;
  Entity* raw = entity.get();
  entities_.emplace(raw, std::move(entity));
  return raw;
}

std::vector<Entity*> EntitySet::entities() const {
  std::vector<Entity*> result;
  for (const auto& entry : entities_) result.push_back(entry.second.get());
  return result;
}

void EntitySet::remove(Entity* entity) {
  if (!entity) return;
  if (Entity* owner = entity->owner()) {
    owner->removeChild(entity);
    return;
  }
  entities_.erase(entity);
}

}  // namespace qvd::CT_Geometry
