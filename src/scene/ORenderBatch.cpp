/*
 * Groups nodes into batches by comparing each node's material with the open batch's. Adding C
 * (material 2), B and A (material 1), then closing, gives {A, B}, {C}.
 */
#include "scene/ORenderBatch.h"

#include "scene/OGeometryRenderNode.h"

void ORenderPassList::add(const std::shared_ptr<ORenderNode>& node) {
  const auto* geometryNode = dynamic_cast<const OGeometryRenderNode*>(node.get());
  std::shared_ptr<ORenderMaterial> material = geometryNode ? geometryNode->material() : nullptr;
  if (material != m_open.material) {
    if (!m_open.nodes.empty()) m_batches.push_front(std::move(m_open));
    m_open = ORenderBatch{{}, std::move(material)};
  }
  m_open.nodes.push_front(node);
}

void ORenderPassList::close() {
  // An empty open batch is dropped if others exist.
  if (!m_open.nodes.empty() || m_batches.empty()) m_batches.push_front(std::move(m_open));
  m_open = ORenderBatch();
}
