/*
 * Turns a pair of shader files into a linked program. sharedShaderProgram asks the context cache,
 * whose builder goes through loadShaderProgram to read both files and buildShaderProgram to
 * compile and link them. The version line and macros are added just before compiling, so the files
 * themselves must not carry a #version. A failed read or build ends in an empty program pointer
 * for the caller.
 */
#include "scene/ShaderProgram.h"

#include <QFile>
#include <QOpenGLContext>

#include "scene/ContextCache.h"
#include "scene/SceneLogging.h"
#include "scene/SceneResources.h"

void createShaderProgram(OShaderProgramSlot& slot) { slot = std::make_unique<QOpenGLShaderProgram>(); }

qvd::ErrorOr<QByteArray> readShaderFile(const QString& path) {
  initSceneResources();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::make_shared<qvd::GenericError>("Unable to open \"" + path.toLocal8Bit().toStdString() + "\"");
  return file.readAll();
}

qvd::ErrorOr<QByteArray> shaderVersionLine(const QByteArray& glslVersion) {
  // Tested first so that OpenGL ES gets its own message instead of the general one below.
  if (glslVersion.startsWith("OpenGL ES"))
    return std::make_shared<qvd::GenericError>(
        "The 3D view needs desktop OpenGL; the OpenGL ES shading language \"" +
        glslVersion.toStdString() + "\" is not supported");
  if (glslVersion.size() < 4 || glslVersion[1] != '.')
    return std::make_shared<qvd::GenericError>("Unusable shading language version \"" +
                                               glslVersion.toStdString() + "\"");
  // Dropping the point and keeping three characters turns "3.30" into "330", which gets " core";
  // "1.20" becomes "120" without it.
  const QByteArray digits = (glslVersion.left(1) + glslVersion.mid(2)).left(3);
  return "#version " + digits + (digits[0] >= '3' ? " core" : "") + "\n";
}

// GLSL wants #version ahead of other code, so the macros follow it. At 410 they turn attribute
// into in and varying into out; at 150 the old keywords stay.
QByteArray completeVertexSource(const QByteArray& versionLine, const QByteArray& source) {
  return versionLine +
         "#if __VERSION__ > 320\n#define attribute in\n#define varying out\n"
         "#define texture2D texture\n#endif\n" +
         source;
}

// Here varying becomes in, the counterpart of the vertex stage's out, and writes to gl_FragColor
// land in the output declared at location 0.
QByteArray completeFragmentSource(const QByteArray& versionLine, const QByteArray& source,
                                  bool openGLES) {
  return versionLine +
         "#if __VERSION__ > 320\nlayout(location = 0) out vec4 FragColor;\n"
         "#define gl_FragColor FragColor\n#define varying in\n#define texture2D texture\n#endif\n" +
         (openGLES ? "#define QVD_USING_GLES\nprecision highp float;\n" : "") + source;
}

bool buildShaderProgram(OShaderProgramSlot& slot, const QByteArray& vertexSource,
                        const QByteArray& fragmentSource, const OVertexAttributes& attributes) {
  // The old program goes first, so a failed build does not bring it back.
  createShaderProgram(slot);
  const QByteArray versionLine = ContextCache::shaderVersionLine();
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (versionLine.isEmpty() || !context) {
    slot.reset();
    return false;
  }
  QOpenGLShaderProgram& program = *slot;
  bool built =
      program.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                      completeVertexSource(versionLine, vertexSource)) &&
      program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                      completeFragmentSource(versionLine, fragmentSource,
                                                             context->isOpenGLES()));
  if (built) {
    // Locations take effect at link time, so they are bound before it. The list index is the same
    // number that the vertex state passes to enableAttribute.
    for (std::size_t i = 0; i < attributes.size(); i++)
      program.bindAttributeLocation(attributes[i].name, int(i));
    built = program.link();
  }
  if (!built) {
    // The log belongs to the program and has to be read before the slot is reset.
    qCWarning(lcSceneRender).noquote() << "Shader program failed to build:" << program.log();
    slot.reset();
  }
  return built;
}

bool loadShaderProgram(OShaderProgramSlot& slot, const QString& vertexPath,
                       const QString& fragmentPath, const OVertexAttributes& attributes) {
  const auto vertexSource = readShaderFile(vertexPath);
  const auto fragmentSource = readShaderFile(fragmentPath);
  if (!vertexSource || !fragmentSource) return false;
  return buildShaderProgram(slot, vertexSource.value(), fragmentSource.value(), attributes);
}

std::shared_ptr<QOpenGLShaderProgram> sharedShaderProgram(const QString& vertexPath, const QString& fragmentPath,
                                                          const OVertexAttributes& attributes) {
  // The newline keeps the two paths apart in the key. The attributes are not part of it, so the
  // layout of the request that builds the program holds for later ones.
  return ContextCache::shaderProgram(vertexPath + QLatin1Char('\n') + fragmentPath,
                                     [&]() -> std::shared_ptr<QOpenGLShaderProgram> {
                                       OShaderProgramSlot slot;
                                       if (!loadShaderProgram(slot, vertexPath, fragmentPath, attributes)) return nullptr;
                                       return std::shared_ptr<QOpenGLShaderProgram>(std::move(slot));
                                     });
}
