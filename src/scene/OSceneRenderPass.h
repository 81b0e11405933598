// The three drawing passes of a frame, walked in this order.
#pragma once

#include <array>
#include <ostream>

enum OSceneRenderPass : int {
  Opacity = 0,
  TransparencyDepth = 1,
  TransparencyColor = 2,
};

constexpr std::array<OSceneRenderPass, 3> kSceneRenderPasses{Opacity, TransparencyDepth,
                                                             TransparencyColor};

// "OSceneRenderPass::Opacity"; a value outside the three is
// "OSceneRenderPass::<INVALID_VALUE>".
std::ostream& operator<<(std::ostream& out, OSceneRenderPass pass);
