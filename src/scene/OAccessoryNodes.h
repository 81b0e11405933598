// The optional fixtures on the bed, each a fixed model read from a mesh
// file and shown while its accessory of the machine setup is mounted: the
// rotary axis, the circuit-board bracket (stretched along x to its measured
// length), the low-profile vise and the pins of the small-board fixture.
// The scene renderer sets their frames; the nodes build the mesh and
// decide visibility.
#pragma once

#include <QPointer>

#include "scene/OMeshModel.h"
#include "scene/OSceneNode.h"

class OAAxis;
class OBracket;
class OLPV;
class ODuvePCB;
class OMillScene;
class OMillSetup;
class ORenderContext;
class ORenderGeometryWithNormals;

class OAccessoryNode : public OSceneNode {
public:
  // Marks the geometry for a rebuild.
  void invalidate() override;
  // A hidden node that was built once keeps its render node untouched; a
  // shown one gets its geometry again after an invalidation (a move of the
  // bed queries the node too, and rebuilds nothing). A missing model file
  // leaves it empty.
  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) override;

  const OMeshModel& meshModel() const { return m_meshModel; }

protected:
  OAccessoryNode(const QString& name, const QString& modelFile, int presetKind);

  // Follows the accessory of the context's machine setup (hidden without).
  void follow(ORenderContext* ctx);
  virtual void followSetup(OMillSetup* setup) = 0;
  // The model's triangles with smooth normals; the bracket moves them first.
  virtual void fillGeometry(ORenderGeometryWithNormals& geometry) const;
  // The hidden flag, with an invalidation on a change so that the renderer learns it.
  void setShown(bool shown);

private:
  OMeshModel m_meshModel;
  int m_presetKind;
  bool m_geometryDirty = true;
};

class OAAxisNode : public OAccessoryNode {
public:
  OAAxisNode(OMillScene* scene, const QString& name);
  void onRenderContextChanged(ORenderContext* ctx) { follow(ctx); }
  void refreshVisibility();

private:
  void followSetup(OMillSetup* setup) override;
  QPointer<OAAxis> m_accessory;
};

class OBracketNode : public OAccessoryNode {
public:
  // The length of the bracket model along x.
  static constexpr double kModelLength = 127.762;

  OBracketNode(OMillScene* scene, const QString& name);
  void onRenderContextChanged(ORenderContext* ctx) { follow(ctx); }
  // Takes the stretch of an attached bracket (a length that is no number
  // stretches nothing) and shows it; hides a detached one.
  void onGeometryChanged();
  double bracketStretch() const { return m_bracketStretch; }
  // The model's positions with its far third moved by the stretch along x
  // and its middle third by half of it.
  geode::Array<geode::Vec3> stretchedPositions() const;

private:
  void followSetup(OMillSetup* setup) override;
  void fillGeometry(ORenderGeometryWithNormals& geometry) const override;
  QPointer<OBracket> m_accessory;
  double m_bracketStretch = 0;
};

class OLPVNode : public OAccessoryNode {
public:
  OLPVNode(OMillScene* scene, const QString& name);
  void onRenderContextChanged(ORenderContext* ctx) { follow(ctx); }
  void refreshVisibility();

private:
  void followSetup(OMillSetup* setup) override;
  QPointer<OLPV> m_accessory;
};

class ODuvePCBNode : public OAccessoryNode {
public:
  ODuvePCBNode(OMillScene* scene, const QString& name);
  void onRenderContextChanged(ORenderContext* ctx) { follow(ctx); }
  void refreshVisibility();

private:
  void followSetup(OMillSetup* setup) override;
  QPointer<ODuvePCB> m_accessory;
};
