// The renderer's drawing lists: a batch is a run of render nodes of one pass
// that share one material; a pass list holds the batches of one pass in
// drawing order.
#pragma once

#include <deque>
#include <memory>

class ORenderMaterial;
class ORenderNode;

struct ORenderBatch {
  std::deque<std::shared_ptr<ORenderNode>> nodes;
  // Null for a run of nodes that bind their own programs.
  std::shared_ptr<ORenderMaterial> material;
};

// Built from the last node to the first: add() puts a node in front of the
// open batch, and a node with another material closes it in front of the
// closed ones.
class ORenderPassList {
public:
  // The node's material is its OGeometryRenderNode material, else null.
  void add(const std::shared_ptr<ORenderNode>& node);
  // Ends building; an empty list keeps one empty batch.
  void close();

  const std::deque<ORenderBatch>& batches() const { return m_batches; }

private:
  std::deque<ORenderBatch> m_batches;
  ORenderBatch m_open;
};
