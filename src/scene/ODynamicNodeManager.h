// Scene nodes that mirror a changing set of model objects (the document's
// geometry markers): references are added and erased as the objects come
// and go, from the GUI thread; update, on the render thread during the
// synchronisation, makes or refreshes one node per reference and attaches
// and detaches them below the parent node.
#pragma once

#include <mutex>
#include <map>
#include <memory>
#include <vector>

class OGeomMarker;
class OGeomMarkerNode;
class OLocatableOrigin;
class OSceneNode;

class ODynamicNodeManager {
public:
  class ManagedModelReferenceBase {
  public:
    virtual ~ManagedModelReferenceBase() = default;
    // The node of the model object, made on first use and refreshed from the
    // object placed in the reference origin.
    virtual std::shared_ptr<OSceneNode> node(const OLocatableOrigin* reference) = 0;
  };

  template<class Model> class ManagedModelReference;

  ODynamicNodeManager() = default;
  // Releases every reference and detaches the nodes.
  ~ODynamicNodeManager();
  ODynamicNodeManager(const ODynamicNodeManager&) = delete;
  ODynamicNodeManager& operator=(const ODynamicNodeManager&) = delete;

  // The node that receives the managed nodes; none attaches nothing.
  void setParentNode(std::shared_ptr<OSceneNode> parent) { m_parentNode = std::move(parent); }

  // Any thread. Several references per marker are allowed.
  void addMarker(OGeomMarker* marker);
  // Any thread: erases every reference of the marker. Its node goes at the
  // next update, on the render thread.
  void removeMarker(OGeomMarker* marker);
  // Every reference erased.
  void clear();
  int referenceCount() const;

  // Render thread, while the model objects cannot change: one node per
  // reference, attached; nodes no longer referenced detached and dropped.
  void update(const OLocatableOrigin* reference);
  void setHidden(bool hidden);
  const std::vector<std::shared_ptr<OSceneNode>>& nodes() const { return m_nodes; }

private:
  mutable std::mutex m_mutex;  // guards m_references
  std::shared_ptr<OSceneNode> m_parentNode;
  std::multimap<const void*, std::unique_ptr<ManagedModelReferenceBase>> m_references;
  std::vector<std::shared_ptr<OSceneNode>> m_nodes;  // sorted by pointer
};

template<> class ODynamicNodeManager::ManagedModelReference<OGeomMarker> : public ManagedModelReferenceBase {
public:
  explicit ManagedModelReference(OGeomMarker* marker) : m_marker(marker) {}
  std::shared_ptr<OSceneNode> node(const OLocatableOrigin* reference) override;

private:
  OGeomMarker* m_marker;  // erased before the marker goes
  std::weak_ptr<OGeomMarkerNode> m_node;
};
