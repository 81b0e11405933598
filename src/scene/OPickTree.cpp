#include "scene/OPickTree.h"

#include <QThreadPool>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "geode/trees/simplex_tree.h"
#include "openmesh/tri_mesh.h"

struct OPickTree::State {
  // Faces and positions copied from the mesh, which the calling thread may
  // change while the worker builds.
  struct Snapshot {
    geode::Array<geode::Vec3i> faces;
    geode::Array<geode::Vec3> positions;
  };
  static geode::Ref<Tree> build(Snapshot snapshot) {
    return geode::new_<Tree>(geode::new_<geode::TriangleSoup>(snapshot.faces, 0), snapshot.positions, 4);
  }

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  geode::Ptr<Tree> tree;
  std::optional<Snapshot> pending;  // the newest mesh not yet taken by the worker
  unsigned generation = 0;          // of the last rebuild
  bool working = false;             // a worker runs or is queued
};

OPickTree::OPickTree() : m_state(std::make_shared<State>()) {}

OPickTree::~OPickTree() = default;

void OPickTree::rebuild(const geode::TriMesh& mesh) {
  State& s = *m_state;
  unsigned generation;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    generation = ++s.generation;
    s.tree = nullptr;
    s.pending.reset();
  }
  State::Snapshot snapshot{mesh.elements(), mesh.X_copy()};
  if (snapshot.faces.size() < kFacesBuiltAside) {
    const geode::Ref<Tree> tree = State::build(std::move(snapshot));
    std::lock_guard<std::mutex> lock(s.mutex);
    // A later rebuild on another thread wins.
    if (s.generation == generation) s.tree = tree;
    s.changed.notify_all();
    return;
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.generation != generation) return;
  s.pending = std::move(snapshot);
  if (s.working) return;  // the running worker takes it next
  s.working = true;
  QThreadPool::globalInstance()->start([state = m_state] {
    State& s = *state;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (s.pending) {
      State::Snapshot next = std::move(*s.pending);
      s.pending.reset();
      const unsigned generation = s.generation;
      lock.unlock();
      geode::Ptr<Tree> tree = State::build(std::move(next));
      lock.lock();
      // A rebuild asked for meanwhile makes this tree stale.
      if (s.generation == generation) s.tree = std::move(tree);
      s.changed.notify_all();
    }
    s.working = false;
    s.changed.notify_all();
  });
}

geode::Ptr<OPickTree::Tree> OPickTree::tree() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->tree;
}

void OPickTree::waitUntilBuilt() const {
  State& s = *m_state;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.changed.wait(lock, [&s] { return bool(s.tree) || (!s.working && !s.pending); });
}
