// Entities of the mesh geometry (identity, name, colour, box, owner and
// children), the set the STL reader delivers into, and the status record.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "relief/bounding_box.h"

namespace qvd::CT_Geometry {

// Result of the library's file and geometry operations; a code below 2 is success.
struct Status {
  int code = 0;
  int detail = 0;
  std::string message;

  Status() = default;
  Status(int code, int detail, std::string message) : code(code), detail(detail), message(std::move(message)) {}
  bool ok() const { return code < 2; }
};

enum StatusCode { kNon = 0, kUnknown = 1, kApiFail = 2, kBadInArgument = 3, kFileNotOpen = 4, kFileInvalid = 5 };

// "NON", "UNKNOWN", "API FAIL", "BAD IN ARGUMENT", "FILE_NOT_OPEN",
// "FILE_INVALID"; empty for any other value.
std::string statusCodeName(int value);

// A success, and a failure its message explains.
inline Status success() { return Status(kNon, kNon, ""); }
inline Status failure(const char* message) { return Status(kApiFail, kUnknown, message); }

class Entity {
 public:
  enum Type { kTriangulation = 0, kPlc = 1, kEntity = 7 };

  // Takes the next id from a process-wide atomic counter starting at 1.
  explicit Entity(Entity* owner = nullptr);
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  virtual const BoundingBox& boundingBox() const { return box_; }
  virtual int entityType() const { return kEntity; }
  // The class word, an underscore and the id: "Entity_12".
  virtual void makeName() { name_ = "Entity_" + std::to_string(id_); }

  int64_t id() const { return id_; }
  Entity* owner() const { return owner_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // Ignored while the elements carry their own colours.
  void setColour(int r, int g, int b, int a);
  std::array<int, 4> colour() const { return colour_; }
  bool elementColours() const { return elementColours_; }
  void setElementColours(bool on) { elementColours_ = on; }

  // Takes the child, grows this box by the child's box and becomes its owner.
  Entity* addChild(std::unique_ptr<Entity> child);
  // Deletes the child; nothing happens for an entity that is not a child.
  void removeChild(Entity* child);
  size_t childCount() const { return children_.size(); }
  // Children in address order.
  std::vector<Entity*> children() const;

 protected:
  BoundingBox box_;

 private:
  int64_t id_;
  Entity* owner_;
  std::string name_;
  std::array<int, 4> colour_{127, 127, 127, 255};
  bool elementColours_ = false;
  std::map<const Entity*, std::unique_ptr<Entity>> children_;
};

// An owning set of entities ordered by address.
class EntitySet {
 public:
  // Null is ignored.
  Entity* insert(std::unique_ptr<Entity> entity);
  std::vector<Entity*> entities() const;
  // The entity with the lowest address, or null.
  Entity* first() const { return entities_.empty() ? nullptr : entities_.begin()->second.get(); }
  size_t size() const { return entities_.size(); }
  void clear() { entities_.clear(); }
  // A child entity is removed through its owner; anything else held here is deleted.
  void remove(Entity* entity);

 private:
  std::map<const Entity*, std::unique_ptr<Entity>> entities_;
};

}  // namespace qvd::CT_Geometry
