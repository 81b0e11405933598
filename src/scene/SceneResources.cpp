/*
 * Registers the shader resources on the first call; later calls do nothing.
 */
#include "scene/SceneResources.h"

#include <QtGlobal>

void initSceneResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(shaders);
    return true;
  }();
  (void)registered;
}
