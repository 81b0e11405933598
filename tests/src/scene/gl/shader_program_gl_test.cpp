/*
 * Builds shader programs in live OpenGL contexts and checks what reaches the driver: the version
 * line, attribute locations, uniform values and the order of matrix elements. A material goes
 * through prepare, bind and release, and uniforms are read back from its program with
 * glGetUniformfv. Materials and shared programs are cached per context, so several tests open a
 * second context and then make the fixture's current again before going on. Failed builds are
 * judged by the empty slot or null program and, where a log is captured, by the number of
 * warnings.
 */
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <gtest/gtest.h>
#include <string>

#include "../shader_test_sources.h"
#include "scene/ContextCache.h"
#include "scene/GCodePreviewRecording.h"
#include "scene/OOpenGLFunctions.h"
#include "scene/OProgramAndBuffers.h"
#include "scene/ORenderMaterial.h"
#include "scene/OVertexWithNormal.h"
#include "scene/PhongMaterial.h"
#include "scene/ShaderProgram.h"
#include "scene/StockMaterialSources.h"
#include "support/gl_test_context.h"
#include "support/log_capture.h"

namespace {

class ShaderProgramGlTest : public GlTest {};

// Reads from the program object, which need not be bound. A scalar uniform fills the first element
// and leaves the others 0, a vec4 fills the four. A matrix would write past the array, so the
// matrix test reads into 16 floats of its own.
std::array<float, 4> uniformFloats(QOpenGLExtraFunctions& gl, QOpenGLShaderProgram& program,
                                   const char* name) {
  std::array<float, 4> values{};
  gl.glGetUniformfv(program.programId(), program.uniformLocation(name), values.data());
  return values;
}

TEST_F(ShaderProgramGlTest, VersionLineComesFromTheRunningContext) {
  const auto text = reinterpret_cast<const char*>(gl().glGetString(GL_SHADING_LANGUAGE_VERSION));
  // The same text from the driver is parsed here directly, and the line held by the context cache
  // must match it. The assertion comes first because value() needs a parsed result.
  const auto expected = shaderVersionLine(text);
  ASSERT_TRUE(expected) << text;
  EXPECT_EQ(ContextCache::shaderVersionLine(), expected.value());
  EXPECT_TRUE(expected.value().startsWith("#version 4"));
  EXPECT_TRUE(expected.value().endsWith(" core\n"));
}

// Mesa offers OpenGL ES contexts on X too: their version text fails every
// build, with one warning per context naming the need for desktop OpenGL.
TEST_F(ShaderProgramGlTest, OpenGLESContextsBuildNothingAndSaySoOnce) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGLES);
  format.setVersion(3, 0);
  QOffscreenSurface surface;
  surface.setFormat(format);
  surface.create();
  QOpenGLContext es;
  es.setFormat(format);
  // A driver may refuse OpenGL ES or hand back a desktop context, so the kind of the created
  // context is checked too. Without one there is nothing to test.
  if (!es.create() || !es.isOpenGLES() || !es.makeCurrent(&surface)) GTEST_SKIP() << "no OpenGL ES context";
  // Capturing starts once the ES context is current, so messages from setting it up are not
  // counted.
  LogCapture log;
  OShaderProgramSlot slot;
  const QByteArray vertex = shaderSourceFile("phong_material.vsh");
  const QByteArray fragment = shaderSourceFile("phong_material.fsh");
  EXPECT_FALSE(buildShaderProgram(slot, vertex, fragment, qvd::OVertexWithNormal::attributes()));
  EXPECT_EQ(slot, nullptr);
  // The second attempt fails like the first but must add no message, which the count of 1 below
  // confirms.
  EXPECT_FALSE(buildShaderProgram(slot, vertex, fragment, qvd::OVertexWithNormal::attributes()));
  const auto messages = log.inCategory("scene.render");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, QtWarningMsg);
  EXPECT_TRUE(messages[0].text.startsWith("The 3D view needs desktop OpenGL")) << messages[0].text.toStdString();
  es.doneCurrent();
  // Making the ES context current displaced the fixture's on this thread, so it is put back before
  // the test ends.
  ASSERT_TRUE(glContext().makeCurrent());
}

TEST_F(ShaderProgramGlTest, PhongMaterialBuildsWithAttributesByPosition) {
  const auto material = phongMaterial(4);
  material->prepare();
  ASSERT_TRUE(material->isPrepared());
  QOpenGLShaderProgram* program = material->program();
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(program->isLinked());
  // The locations follow the order of the attribute list given at the build: position first,
  // normal second. Vertex buffers laid out in that order depend on it.
  EXPECT_EQ(program->attributeLocation("position"), 0);
  EXPECT_EQ(program->attributeLocation("normal"), 1);
  ASSERT_TRUE(material->bind());
  // The stored preset reaches the program at every bind.
  const std::array<float, 4> grey{0.7f, 0.7f, 0.7f, 1.0f};
  // These are the values of preset 4. They are read after bind() because that is when the stored
  // uniforms are sent.
  EXPECT_EQ(uniformFloats(gl(), *program, "matColor"), grey);
  EXPECT_EQ(uniformFloats(gl(), *program, "matSpecExp")[0], 2.0f);
  EXPECT_EQ(uniformFloats(gl(), *program, "matDiffuseBase")[0], 0.25f);
  material->release();
}

TEST_F(ShaderProgramGlTest, RowMajorMatrixReachesGlInColumnOrder) {
  const auto material = phongMaterial(4);
  material->prepare();
  ASSERT_TRUE(material->bind());
  QOpenGLShaderProgram& program = *material->program();
  std::array<float, 16> rowMajor;
  // Sixteen different values make a missing transposition visible. Row 0, column 1 holds 2 and
  // must arrive at index 1 * 4 + 0 = 4 of the column-major result, while index 1 must hold the 5
  // from row 1, column 0.
  for (int k = 0; k < 16; k++) rowMajor[k] = float(k + 1);
  material->setUniform("mvMtx", OUniformValue::mat4(rowMajor));
  float columnMajor[16] = {};
  gl().glGetUniformfv(program.programId(), program.uniformLocation("mvMtx"), columnMajor);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) EXPECT_EQ(columnMajor[c * 4 + r], rowMajor[r * 4 + c]) << r << ", " << c;

  // The function table's own call sends the same order.
  OOpenGLFunctions functions;
  functions.initializeOpenGLFunctions();
  std::array<float, 16> other;
  for (int k = 0; k < 16; k++) other[k] = float(100 - k);
  // The call takes a location and no program, so it relies on the material still being bound. Here
  // other[4] = 96 must land at index 1 and other[1] = 99 at index 4.
  functions.setUniformMat4(program.uniformLocation("pMtx"), other.data());
  gl().glGetUniformfv(program.programId(), program.uniformLocation("pMtx"), columnMajor);
  EXPECT_EQ(columnMajor[1], other[4]);
  EXPECT_EQ(columnMajor[4], other[1]);
  // Unknown names are skipped without a GL error.
  material->setUniform("noSuchUniform", OUniformValue::scalar(1));
  material->release();
}

TEST_F(ShaderProgramGlTest, ActiveUniformNamesAreReadBack) {
  const auto material = phongMaterial(4);
  material->prepare();
  OOpenGLFunctions functions;
  functions.initializeOpenGLFunctions();
  const GLuint id = material->program()->programId();
  GLint count = 0;
  gl().glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
  QList<QByteArray> names;
  // GL numbers the active uniforms from 0 to count - 1. Uniforms that do not affect the shaders'
  // output may be dropped by the driver, so a name found here is one the program really uses.
  for (GLint i = 0; i < count; i++) names << functions.activeUniformName(id, GLuint(i));
  for (const char* name : {"mvMtx", "pMtx", "matColor", "lightPosWorld", "opacity"})
    EXPECT_TRUE(names.contains(name)) << name;
  // Without a GL debugger the frame marker does nothing, and no harm.
  functions.frameTerminator();
}

TEST_F(ShaderProgramGlTest, PhongMaterialsAreSharedPerKindAndContext) {
  const auto first = phongMaterial(3);
  // Pointers are compared: asking again for a kind must give the same object, not an equal one.
  EXPECT_EQ(phongMaterial(3), first);
  EXPECT_NE(phongMaterial(4), first);
  const auto white = phongMaterial(11);
  // A uniform value has room for the 16 floats of a matrix. A vec4 uses the first four and the
  // remaining twelve stay 0.
  const std::array<float, 16> expected{1, 1, 1, 1};
  EXPECT_EQ(white->uniforms.at("matColor").floats, expected);
  first->prepare();
  ASSERT_TRUE(first->bind());
  first->release();

  // Declared outside the block so that the material outlives its context. While it is held, its
  // address cannot be reused, so the later comparison with a fresh material means something.
  std::shared_ptr<ORenderMaterial> ofDeadContext;
  {
    GlTestContext other;
    ASSERT_EQ(other.failure(), "");
    ofDeadContext = phongMaterial(3);
    EXPECT_NE(ofDeadContext, first);
    // A program of another context is never bound.
    EXPECT_FALSE(first->bind());
    ofDeadContext->prepare();
    EXPECT_TRUE(ofDeadContext->bind());
    ofDeadContext->release();
  }
  {
    // A new context can be created at the address of the destroyed one. The cache must still give
    // a new material, and the old one must refuse to bind.
    GlTestContext recreated;
    ASSERT_EQ(recreated.failure(), "");
    const auto fresh = phongMaterial(3);
    EXPECT_NE(fresh, ofDeadContext);
    EXPECT_FALSE(ofDeadContext->bind());
  }
  ASSERT_TRUE(glContext().makeCurrent());
  // Two other contexts have come and gone, and the first context's material is still cached and
  // usable.
  EXPECT_EQ(phongMaterial(3), first);
  EXPECT_TRUE(first->bind());
  first->release();
}

TEST_F(ShaderProgramGlTest, MissingShaderFileLeavesAMaterialThatDrawsNothing) {
  LogCapture log;
  const auto material = std::make_shared<ORenderMaterial>();
  material->setShaders(":shaders/no_such.vsh", ":shaders/phong_material.fsh",
                       qvd::OVertexWithNormal::attributes());
  material->prepare();
  // The second call must not try the build again: the log holds one message at the end.
  material->prepare();
  // Prepared means that the build was attempted, not that it succeeded. The failure shows in the
  // null program and in bind() returning false, so callers have to check bind() before drawing.
  EXPECT_TRUE(material->isPrepared());
  EXPECT_EQ(material->program(), nullptr);
  EXPECT_FALSE(material->bind());
  material->release();
  EXPECT_EQ(log.inCategory("scene.render").size(), 1u);
}

TEST_F(ShaderProgramGlTest, CompileFailureIsLoggedAndLeavesTheSlotEmpty) {
  LogCapture log;
  OShaderProgramSlot slot;
  EXPECT_FALSE(buildShaderProgram(slot, "void main() { gl_Position = vec4(1.0); }\n",
                                  "void main() { this is not glsl }\n", {}));
  EXPECT_EQ(slot, nullptr);
  // The messages are taken before the next build, so the count covers the compile failure alone.
  const auto messages = log.inCategory("scene.render");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains("Shader program failed to build")) << messages[0].text.toStdString();

  // A link failure too: the fragment shader reads a varying nobody writes
  // with a type the vertex shader declares differently.
  EXPECT_FALSE(buildShaderProgram(slot, "varying vec3 v;\nvoid main() { v = vec3(1.0); gl_Position = vec4(0.0); }\n",
                                  "varying vec4 v;\nvoid main() { gl_FragColor = v; }\n", {}));
  EXPECT_EQ(slot, nullptr);
}

TEST_F(ShaderProgramGlTest, EveryComposedStockProgramLinksOnThisDriver) {
  // Twelve kinds with the eight combinations of three flag bits give 96 programs. The trace names
  // the pair that fails.
  for (int kind = 0; kind <= 11; kind++) {
    for (int bits = 0; bits < 8; bits++) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", flags " + std::to_string(bits));
      const auto sources = composeStockMaterialSources(kind, stockTestVertexTemplate(),
                                                       stockTestFragmentTemplate(), bits);
      ASSERT_TRUE(sources);
      // A new slot for every pair, so a program left from the previous pair cannot pass for this
      // one.
      OShaderProgramSlot slot;
      EXPECT_TRUE(buildShaderProgram(slot, sources.value().first, sources.value().second,
                                     qvd::OVertexWithNormal::attributes()));
    }
  }
}

TEST_F(ShaderProgramGlTest, ProgramAndBuffersSetUpAndRelease) {
  OProgramAndBuffers group;
  ASSERT_TRUE(group.setUp(shaderSourceFile("phong_material.vsh"), shaderSourceFile("phong_material.fsh")));
  EXPECT_TRUE(group.ready);
  EXPECT_TRUE(group.buffers.initialized);
  EXPECT_TRUE(group.buffers.vertexBuffer.isCreated());
  EXPECT_EQ(group.program->attributeLocation("normal"), 1);
  // clear() is checked for dropping the vertex count. release() then has to give up the program
  // and the GL buffer as well, and reset the ready flag.
  group.clear();
  EXPECT_EQ(group.buffers.vertexCount, 0);
  group.release();
  EXPECT_FALSE(group.ready);
  EXPECT_EQ(group.program, nullptr);
  EXPECT_FALSE(group.buffers.vertexBuffer.isCreated());

  // A released group accepts another setUp(). When that build fails, the group must not report
  // itself ready.
  EXPECT_FALSE(group.setUp("void main() {}", "not glsl"));
  EXPECT_FALSE(group.ready);
}

// Every toolpath preview draws with the same two programs: each is built once
// per context and handed out again, and goes when its context goes.
TEST_F(ShaderProgramGlTest, SharedProgramsAreBuiltOncePerContextAndGoWithIt) {
  const QString pathVertex = ":/shaders/gcode_path.vsh", pathFragment = ":/shaders/gcode_path.fsh";
  const auto path = sharedShaderProgram(pathVertex, pathFragment, GCodePathVertex::attributes());
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(path->isLinked());
  // The same two files and attributes in the same context give the same program object, so nothing
  // is built again.
  EXPECT_EQ(sharedShaderProgram(pathVertex, pathFragment, GCodePathVertex::attributes()), path);
  const auto cut = sharedShaderProgram(":/shaders/stock_cut_depth.vsh", ":/shaders/stock_cut_depth.fsh",
                                       StockCutVertex::attributes());
  ASSERT_NE(cut, nullptr);
  EXPECT_NE(cut, path);
  // A missing file builds nothing, each time it is asked for.
  EXPECT_EQ(sharedShaderProgram(":/shaders/none.vsh", pathFragment, GCodePathVertex::attributes()), nullptr);
  EXPECT_EQ(sharedShaderProgram(":/shaders/none.vsh", pathFragment, GCodePathVertex::attributes()), nullptr);

  // A weak pointer does not keep the program alive. Once the block ends, it shows whether the
  // cache of the destroyed context let go of its reference.
  std::weak_ptr<QOpenGLShaderProgram> otherContexts;
  {
    GlTestContext other;
    ASSERT_EQ(other.failure(), "");
    // The same files in another context give a separate program. This reference ends with the
    // block, before the context declared above it is destroyed.
    const auto own = sharedShaderProgram(pathVertex, pathFragment, GCodePathVertex::attributes());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, path);
    otherContexts = own;
  }
  EXPECT_TRUE(otherContexts.expired());
  ASSERT_TRUE(glContext().makeCurrent());
  // Destroying the other context must leave this context's cached program in place.
  EXPECT_EQ(sharedShaderProgram(pathVertex, pathFragment, GCodePathVertex::attributes()), path);
}

}  // namespace
