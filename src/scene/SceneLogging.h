#pragma once

#include <QLoggingCategory>

// "scene.render": the renderer, its materials and shader programs.
Q_DECLARE_LOGGING_CATEGORY(lcSceneRender)
