// What every scene node, render node and frame callback sees of one frame.
#pragma once

#include <QHash>
#include <QPointer>
#include <array>
#include <limits>
#include <memory>

#include "geode/math/frame.h"
#include "geode/math/vector.h"
#include "libraries/OMillTool.h"
#include "scene/OCamera.h"

class OWorkplan;
class OGCodePreviewNode;

struct OSceneOptions {
  // Effective device pixel ratio of the window.
  double devicePixelRatio = 1.0;
  // The frame's own copy; projection, view and eye position come from it.
  std::shared_ptr<OCamera> camera = std::make_shared<OCamera>();
  // World positions in millimetres; the first one lights the Phong materials.
  std::array<geode::Vec3, 6> pointLightPositions{
      geode::Vec3(-5, -58, 178), geode::Vec3(25, -58, 178),  geode::Vec3(55, -58, 178),
      geode::Vec3(85, -58, 178), geode::Vec3(115, -58, 178), geode::Vec3(145, -58, 178)};
  // Machine x, y, z as last reported.
  geode::Vec3 machinePosition;
  QPointer<OMillTool> tool;
  // Tip z = machine z + offset.
  double toolLengthOffset = 0;
  // The view shows cuts only.
  bool hideToolpaths = false;
  // The stock's lower corner relative to the view's origin; NaN sizes without stock.
  geode::Frame3 stockFrame;
  geode::Vec3 stockSize{std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN()};
  geode::Frame3 spoilboardFrame;
  geode::Vec3 spoilboardSize;
  // Device pixels; (-1, -1) until the item knows its size.
  geode::Vec2i viewportSize{-1, -1};
  // The scene renderer's previews of workplans.
  QHash<const OWorkplan*, std::shared_ptr<OGCodePreviewNode>> gcodePreviews;

  const geode::Vec3& lightPosition() const { return pointLightPositions[0]; }
};
