/*
 * Streams a render pass as text; only a value outside the enumerators gets past the switch to the
 * fallback.
 */
#include "scene/OSceneRenderPass.h"

std::ostream& operator<<(std::ostream& out, OSceneRenderPass pass) {
  switch (pass) {
  case Opacity:
    return out << "OSceneRenderPass::Opacity";
  case TransparencyDepth:
    return out << "OSceneRenderPass::TransparencyDepth";
  case TransparencyColor:
    return out << "OSceneRenderPass::TransparencyColor";
  }
  return out << "OSceneRenderPass::<INVALID_VALUE>";
}
