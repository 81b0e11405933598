// Building shader programs from GLSL sources for the running context: a
// version line and compatibility macros go in front of every source, and
// attribute locations follow the layout list.
#pragma once

#include <QByteArray>
#include <QOpenGLShaderProgram>
#include <QString>
#include <memory>

#include "motion/error_or.h"
#include "scene/OVertexAttribute.h"

using OShaderProgramSlot = std::unique_ptr<QOpenGLShaderProgram>;

// Puts a new program (no parent) into the slot, deleting the old one.
void createShaderProgram(OShaderProgramSlot& slot);

// The whole file (resource paths work); a GenericError "Unable to open
// \"path\"" when it cannot be opened.
qvd::ErrorOr<QByteArray> readShaderFile(const QString& path);

// Builds and links from source texts in the current context; on failure the
// slot is left empty, the logs go to "scene.render", and false comes back.
bool buildShaderProgram(OShaderProgramSlot& slot, const QByteArray& vertexSource,
                        const QByteArray& fragmentSource, const OVertexAttributes& attributes);

// Reads both files and builds; false without building when a file is missing.
bool loadShaderProgram(OShaderProgramSlot& slot, const QString& vertexPath,
                       const QString& fragmentPath, const OVertexAttributes& attributes);

// The current context's program of the two files, built on first request and
// shared by every caller (a program per scene node costs a software renderer
// tens of milliseconds and about a megabyte each); one pair of files always
// comes with the same attributes. Empty when a file is missing or the build
// fails.
std::shared_ptr<QOpenGLShaderProgram> sharedShaderProgram(const QString& vertexPath, const QString& fragmentPath,
                                                          const OVertexAttributes& attributes);

// "#version 410 core\n" for "4.10 Mesa 22.3.6", "#version 150\n" for "1.50";
// an error for a text shorter than 4 characters or without '.' second,
// which includes every OpenGL ES text.
qvd::ErrorOr<QByteArray> shaderVersionLine(const QByteArray& glslVersion);

// The texts handed to the compiler: version line, macros, source.
QByteArray completeVertexSource(const QByteArray& versionLine, const QByteArray& source);
QByteArray completeFragmentSource(const QByteArray& versionLine, const QByteArray& source,
                                  bool openGLES);
