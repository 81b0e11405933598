#pragma once

class QQuickWindow;

// Logs the OpenGL version, vendor, renderer, shading-language version and
// every extension (one quoted line each) once the window's scene graph is
// initialised. Runs on the render thread with its context current.
void logOpenGLInfoWhenReady(QQuickWindow* window);
