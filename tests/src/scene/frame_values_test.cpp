/*
 * Pins down plain values that the scene code shares: the printed names of render passes, the
 * defaults of the render state and scene options, and the GLSL names of OpenGL types. The tests
 * are independent of one another and make no OpenGL calls of their own.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

#include "scene/OOpenGLFunctions.h"
#include "scene/ORenderState.h"
#include "scene/OSceneOptions.h"
#include "scene/OSceneRenderPass.h"

namespace {

TEST(FrameValuesTest, PassesPrintTheirNames) {
  struct Case {
    int value;
    const char* text;
  };
  // Values just past either end of the enumeration must still print a marker.
  const Case kCases[] = {
      {0, "OSceneRenderPass::Opacity"},
      {1, "OSceneRenderPass::TransparencyDepth"},
      {2, "OSceneRenderPass::TransparencyColor"},
      {3, "OSceneRenderPass::<INVALID_VALUE>"},
      {-1, "OSceneRenderPass::<INVALID_VALUE>"},
  };
  for (const Case& c : kCases) {
    std::ostringstream out;
    out << OSceneRenderPass(c.value);
    EXPECT_EQ(out.str(), c.text);
  }
  // The array's order is checked at its ends: opacity comes first and transparency colour last.
  EXPECT_EQ(kSceneRenderPasses[0], OSceneRenderPass::Opacity);
  EXPECT_EQ(kSceneRenderPasses[2], OSceneRenderPass::TransparencyColor);
}

TEST(FrameValuesTest, DefaultRenderStateTestsDepthWithoutCulling) {
  const ORenderState state;
  EXPECT_TRUE(state.depthTest);
  EXPECT_FALSE(state.cullFace);
  EXPECT_EQ(state.depthFunc, 0x0206u);
  EXPECT_EQ(state.lineWidth, 1.0f);
}

TEST(FrameValuesTest, OptionsWithoutStockHaveIdentityFrameAndNaNSizes) {
  const OSceneOptions options;
  // NaN marks a size that is not set; it is unequal even to itself, so the check needs isnan.
  EXPECT_EQ(options.stockFrame, geode::Frame3());
  EXPECT_TRUE(std::isnan(options.stockSize.x) && std::isnan(options.stockSize.y) &&
              std::isnan(options.stockSize.z));
  EXPECT_EQ(options.viewportSize, geode::Vec2i(-1, -1));
  EXPECT_EQ(options.devicePixelRatio, 1.0);
  // This has to stop the test on a null camera, because the next line dereferences it.
  ASSERT_TRUE(options.camera);
  EXPECT_EQ(*options.camera, OCamera());
  EXPECT_EQ(options.lightPosition(), geode::Vec3(-5, -58, 178));
  EXPECT_EQ(options.pointLightPositions[5], geode::Vec3(145, -58, 178));
  EXPECT_TRUE(options.tool.isNull());
}

TEST(FrameValuesTest, GlslTypeNames) {
  struct Case {
    GLenum type;
    const char* name;
  };
  const Case kCases[] = {
      {GL_FLOAT, "float"},      {GL_FLOAT_VEC2, "vec2"}, {GL_FLOAT_VEC3, "vec3"},
      {GL_FLOAT_VEC4, "vec4"},  {GL_INT, "int"},         {GL_INT_VEC2, "ivec2"},
      {GL_INT_VEC3, "ivec3"},   {GL_INT_VEC4, "ivec4"},  {GL_BOOL, "bool"},
      {GL_BOOL_VEC2, "bvec2"},  {GL_BOOL_VEC3, "bvec3"}, {GL_BOOL_VEC4, "bvec4"},
      {GL_FLOAT_MAT2, "mat2"},  {GL_FLOAT_MAT3, "mat3"}, {GL_FLOAT_MAT4, "mat4"},
      {GL_SAMPLER_2D, "sampler2D"}, {GL_UNSIGNED_INT, "<Unkown Type>"},
  };
  // The text is compared, not the pointers, and a type without a name must yield the placeholder.
  for (const Case& c : kCases) EXPECT_STREQ(OOpenGLFunctions::glslTypeName(c.type), c.name);
}

}  // namespace
