// The face tree that picks search. A large mesh's tree is built on a worker
// thread, so that neither the GUI thread nor the render thread waits for it:
// until it is ready, picks miss the model. The old tree is let go before a
// new one is built, and of rebuilds asked for while one is running only the
// newest is built.
#pragma once

#include <memory>

#include "geode/core/ref.h"
#include "geode/math/vector.h"

namespace geode {
class TriMesh;
template<class TV, int d> class SimplexTree;
}  // namespace geode

class OPickTree {
public:
  using Tree = geode::SimplexTree<geode::Vector<double, 3>, 2>;

  OPickTree();
  ~OPickTree();
  OPickTree(const OPickTree&) = delete;
  OPickTree& operator=(const OPickTree&) = delete;

  // Replaces the tree by one of the mesh's faces as they are now.
  void rebuild(const geode::TriMesh& mesh);
  // The tree of the last rebuild; null until it is built.
  geode::Ptr<Tree> tree() const;
  // Returns once the tree of the last rebuild is built.
  void waitUntilBuilt() const;

  // Meshes with fewer faces are built at once, on the calling thread.
  static constexpr int kFacesBuiltAside = 50000;

private:
  struct State;
  std::shared_ptr<State> m_state;  // shared with the worker
};
