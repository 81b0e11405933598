/*
 * Keeps the children of a parent node in step with a set of registered markers. Adding and
 * removing touch just the locked reference map; update then asks each reference for its node,
 * compares the result with the previous list and attaches or detaches the difference. The mutex
 * does not guard m_nodes, so update, setHidden and nodes belong on one thread.
 */
#include "scene/ODynamicNodeManager.h"

#include <algorithm>

#include "scene/OGeomMarkerNode.h"

std::shared_ptr<OSceneNode> ODynamicNodeManager::ManagedModelReference<OGeomMarker>::node(
    const OLocatableOrigin* reference) {
  // The reference holds its node weakly and m_nodes keeps it alive between updates, so erasing a
  // reference on another thread does not destroy the node there.
  std::shared_ptr<OGeomMarkerNode> node = m_node.lock();
  if (!node) {
    node = OGeomMarkerNode::create(m_marker);
    m_node = node;
  }
  node->updateFromMarker(*m_marker, reference);
  return node;
}

ODynamicNodeManager::~ODynamicNodeManager() {
  clear();
  if (m_parentNode)
    for (const auto& node : m_nodes) m_parentNode->removeChild(node);
}

void ODynamicNodeManager::addMarker(OGeomMarker* marker) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_references.emplace(marker, std::make_unique<ManagedModelReference<OGeomMarker>>(marker));
}

void ODynamicNodeManager::removeMarker(OGeomMarker* marker) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_references.erase(marker);
}

void ODynamicNodeManager::clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_references.clear();
}

int ODynamicNodeManager::referenceCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return int(m_references.size());
}

void ODynamicNodeManager::update(const OLocatableOrigin* reference) {
  std::vector<std::shared_ptr<OSceneNode>> fresh;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    fresh.reserve(m_references.size());
    for (auto& entry : m_references) fresh.push_back(entry.second->node(reference));
  }
  // set_difference needs both lists in the same order, and m_nodes is the sorted list of the last
  // update. With m_nodes {A, B} and fresh {B, C}, A is removed and C added.
  std::sort(fresh.begin(), fresh.end());
  fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
  if (m_parentNode) {
    std::vector<std::shared_ptr<OSceneNode>> gone, added;
    std::set_difference(m_nodes.begin(), m_nodes.end(), fresh.begin(), fresh.end(), std::back_inserter(gone));
    std::set_difference(fresh.begin(), fresh.end(), m_nodes.begin(), m_nodes.end(), std::back_inserter(added));
    for (const auto& node : gone) m_parentNode->removeChild(node);
    for (const auto& node : added) m_parentNode->addChild(node);
  }
  // Nodes nobody references any more die here, on the render thread.
  m_nodes = std::move(fresh);
}

void ODynamicNodeManager::setHidden(bool hidden) {
  for (const auto& node : m_nodes) node->setHidden(hidden);
}
