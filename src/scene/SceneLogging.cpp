/*
 * Defines the logging category that the header declares, once for the program.
 */
#include "scene/SceneLogging.h"

Q_LOGGING_CATEGORY(lcSceneRender, "scene.render")
