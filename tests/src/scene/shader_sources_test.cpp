/*
 * Checks the shader texts without a GL context: the version line derived from a GLSL version
 * string, the prelude put before a source, the files read from the Qt resources and the stock
 * material sources composed from templates. The composed texts are compared byte for byte with
 * expectations built here from kDefines, the lighting library and expectedBody. The last test
 * writes finished sources to a temporary directory and has glslangValidator compile them. One test
 * takes the shader resources away from the whole process and has to put them back before anything
 * else reads them.
 */
#include <QLocale>
#include <clocale>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "scene/ShaderProgram.h"
#include "scene/StockMaterialSources.h"
#include "shader_test_sources.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

// Resource registration lives at global scope (the macros declare functions).
static void removeShaderResources() { Q_CLEANUP_RESOURCE(shaders); }
static void restoreShaderResources() { Q_INIT_RESOURCE(shaders); }

namespace {

// The cases fix that both numbers are joined, 4.10 becoming 410, that text after them is dropped,
// and that "core" is added at 330 and above but not at 150 or 120. A minor version of one digit,
// as in 4.1, is refused, as is a string that does not start with the number.
TEST(ShaderSourcesTest, VersionLines) {
  struct Case {
    const char* glsl;
    const char* line;  // null: the build fails
  };
  const Case kCases[] = {
      {"4.10 Mesa 22.3.6", "#version 410 core\n"},
      {"4.50", "#version 450 core\n"},
      {"3.30 NVIDIA via Cg compiler", "#version 330 core\n"},
      {"1.50", "#version 150\n"},
      {"1.20 Apple", "#version 120\n"},
      {"3", nullptr},
      {"4.1", nullptr},
      {"410 ", nullptr},
      {"", nullptr},
      {"OpenGL ES GLSL ES 3.00", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.glsl);
    const auto line = shaderVersionLine(c.glsl);
    if (c.line) {
      // Fatal, because value() below needs a result; the same holds for error() in the other
      // branch.
      ASSERT_TRUE(line);
      EXPECT_EQ(line.value(), c.line);
    } else {
      ASSERT_FALSE(line);
      EXPECT_NE(std::strstr(line.error()->message(), c.glsl), nullptr) << line.error()->message();
    }
  }
  // OpenGL ES is named as such, so the log says why the view stays empty.
  EXPECT_STREQ(shaderVersionLine("OpenGL ES GLSL ES 3.00").error()->message(),
               "The 3D view needs desktop OpenGL; the OpenGL ES shading language "
               "\"OpenGL ES GLSL ES 3.00\" is not supported");
}

// GLSL wants the version line first, so the prelude goes between it and the body. The preprocessor
// picks the names by __VERSION__: at 410 "attribute" turns into "in", while at 150 the same block
// is in the text but has no effect.
TEST(ShaderSourcesTest, PreludesDefineTheCoreProfileNames) {
  EXPECT_EQ(completeVertexSource("#version 410 core\n", "void main() {}\n"),
            "#version 410 core\n#if __VERSION__ > 320\n#define attribute in\n#define varying out\n"
            "#define texture2D texture\n#endif\nvoid main() {}\n");
  EXPECT_EQ(completeFragmentSource("#version 150\n", "void main() {}\n", false),
            "#version 150\n#if __VERSION__ > 320\nlayout(location = 0) out vec4 FragColor;\n"
            "#define gl_FragColor FragColor\n#define varying in\n#define texture2D texture\n#endif\n"
            "void main() {}\n");
  // 300 is not above 320, so the renaming block is skipped here too. The two GLES lines follow its
  // #endif and therefore apply whatever the version is.
  EXPECT_EQ(completeFragmentSource("#version 300 core\n", "x", true),
            "#version 300 core\n#if __VERSION__ > 320\nlayout(location = 0) out vec4 FragColor;\n"
            "#define gl_FragColor FragColor\n#define varying in\n#define texture2D texture\n#endif\n"
            "#define QVD_USING_GLES\nprecision highp float;\nx");
}

// The expected text comes from the source tree and the actual one from the compiled-in resource,
// so the test also notices a resource that differs from its file.
TEST(ShaderSourcesTest, ReadsResourcesAndNamesMissingFiles) {
  const auto phong = readShaderFile(":shaders/phong_material.vsh");
  ASSERT_TRUE(phong);
  EXPECT_EQ(phong.value(), shaderSourceFile("phong_material.vsh"));
  const auto missing = readShaderFile(":shaders/no_such_shader.fsh");
  ASSERT_FALSE(missing);
  EXPECT_STREQ(missing.error()->message(), "Unable to open \":shaders/no_such_shader.fsh\"");
}

// The material bodies as written out by hand from the stock material table.
QByteArray expectedBody(int kind) {
  // The comparison is on exact bytes, so each number is spelled with a point and two decimals.
  // blueTop and blue differ only in their second vector.
  const QByteArray blueTop = "Material(vec3(0.04, 0.04, 0.04), vec3(0.00, 0.42, 0.67), 10.00, 1.00, 0.00)";
  const QByteArray blue = "Material(vec3(0.04, 0.04, 0.04), vec3(0.00, 0.62, 0.87), 10.00, 1.00, 0.00)";
  const QByteArray copper = "Material(vec3(0.92, 0.64, 0.54), vec3(0.00, 0.00, 0.00), 15.00, 2000.00, 0.02)";
  const QByteArray laminate = "Material(vec3(0.04, 0.04, 0.04), vec3(0.63, 0.47, 0.17), 15.00, 1.00, 0.00)";
  const auto single = [](const QByteArray& m) { return "  frag_material = " + m + ";\n"; };
  // The first material goes where the condition holds, the second everywhere else.
  const auto zones = [](const char* condition, const QByteArray& a, const QByteArray& b) {
    return QByteArray("  if(") + condition + ") {\n    frag_material = " + a + ";\n  }\n  else {\n" +
           "    frag_material = " + b + ";\n  }\n";
  };
  switch (kind) {
  // With the stock's top at z = 0, a fragment at -0.01 gets blueTop and one at -0.05 gets blue.
  case 0: return zones("frag_pos_model.z > stock_max.z - 0.02", blueTop, blue);
  case 1: return single(blueTop);
  case 2: return single(copper);
  case 3: return single(laminate);
  case 4: return single("Material(vec3(0.04, 0.04, 0.04), vec3(0.70, 0.70, 0.70), 1000.00, 1.00, 0.00)");
  case 5: return single("Material(vec3(0.91, 0.91, 0.92), vec3(0.00, 0.00, 0.00), 15.00, 2000.00, 0.02)");
  case 6: return single("Material(vec3(0.69, 0.70, 0.70), vec3(0.00, 0.00, 0.00), 15.00, 0.00, 0.00)");
  case 7: return single("Material(vec3(0.77, 0.78, 0.78), vec3(0.00, 0.00, 0.00), 15.00, 2000.00, 0.02)");
  case 8: return zones("frag_pos_model.z > stock_max.z - 0.1", copper, laminate);
  // Copper on both faces: for a stock from z = -1.6 to 0 it covers the fragments above -0.1 and
  // those below -1.5, with laminate between.
  case 9:
    return zones("(frag_pos_model.z > stock_max.z - 0.1) || (frag_pos_model.z < stock_min.z + 0.1)",
                 copper, laminate);
  case 10: return single("Material(vec3(0.04, 0.04, 0.04), vec3(0.45, 0.45, 0.50), 15.00, 1.00, 0.00)");
  }
  // Kind 11 ends up here. Its init_frag_material has an empty body, and the loops below run up to
  // 11 to include that case.
  return "";
}

// Indexed by the flag bits: 1 is USE_STOCK_BOUNDS, 2 is PER_FRAGMENT_NORMALS and 4 is
// VARYING_MATERIAL, so index 5 = 4 + 1 sets the first and the last. A flag that is off is still
// defined, as 0.
const char* const kDefines[8] = {
    "#define USE_STOCK_BOUNDS (0)\n#define PER_FRAGMENT_NORMALS (0)\n#define VARYING_MATERIAL (0)\n",
    "#define USE_STOCK_BOUNDS (1)\n#define PER_FRAGMENT_NORMALS (0)\n#define VARYING_MATERIAL (0)\n",
    "#define USE_STOCK_BOUNDS (0)\n#define PER_FRAGMENT_NORMALS (1)\n#define VARYING_MATERIAL (0)\n",
    "#define USE_STOCK_BOUNDS (1)\n#define PER_FRAGMENT_NORMALS (1)\n#define VARYING_MATERIAL (0)\n",
    "#define USE_STOCK_BOUNDS (0)\n#define PER_FRAGMENT_NORMALS (0)\n#define VARYING_MATERIAL (1)\n",
    "#define USE_STOCK_BOUNDS (1)\n#define PER_FRAGMENT_NORMALS (0)\n#define VARYING_MATERIAL (1)\n",
    "#define USE_STOCK_BOUNDS (0)\n#define PER_FRAGMENT_NORMALS (1)\n#define VARYING_MATERIAL (1)\n",
    "#define USE_STOCK_BOUNDS (1)\n#define PER_FRAGMENT_NORMALS (1)\n#define VARYING_MATERIAL (1)\n",
};

// Shared by the plain and the locale test. A failed ASSERT returns from this helper only; the
// calling test goes on, which lets the locale test restore its settings.
void expectGoldenCompositions() {
  const QByteArray vertexTemplate = stockTestVertexTemplate();
  const QByteArray fragmentTemplate = stockTestFragmentTemplate();
  const QByteArray common = shaderSourceFile("common_inc.fsh");
  // readTestFile gives an empty array when a file can't be opened, so this stops before unreadable
  // inputs are compared.
  ASSERT_FALSE(vertexTemplate.isEmpty() || fragmentTemplate.isEmpty() || common.isEmpty());
  for (int kind = 0; kind <= 11; kind++) {
    for (int bits = 0; bits < 8; bits++) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", flags " + std::to_string(bits));
      const auto sources = composeStockMaterialSources(kind, vertexTemplate, fragmentTemplate, bits);
      ASSERT_TRUE(sources) << sources.error()->message();
      // The kind doesn't enter the vertex text, only the flags do.
      EXPECT_EQ(sources.value().first, kDefines[bits] + vertexTemplate);
      // GLSL needs a name declared before its use, so the lighting library stands ahead of the
      // function that uses Material, and that function ahead of the template.
      EXPECT_EQ(sources.value().second, kDefines[bits] + common + "\nvoid init_frag_material() {\n" +
                                            expectedBody(kind) + "}\n" + fragmentTemplate);
    }
  }
}

TEST(ShaderSourcesTest, ComposedStockSourcesMatchTheGoldenTexts) {
  expectGoldenCompositions();
  // These two lines check the expectation itself, so that a slip in expectedBody can't pass along
  // with the same slip in the composed text.
  EXPECT_TRUE(expectedBody(0).contains("vec3(0.00, 0.62, 0.87), 10.00, 1.00, 0.00"));
  EXPECT_TRUE(expectedBody(11).isEmpty());
}

// With a decimal comma 0.04 would be written 0,04, which GLSL reads as two arguments. Both the C
// locale and Qt's default locale are switched, since number formatting can go through either.
TEST(ShaderSourcesTest, ComposedStockSourcesIgnoreTheLocale) {
  // Copied into a string, because a later setlocale call may overwrite the storage the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // A refused setlocale changes nothing, so the skip has nothing to restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  const QLocale previousQt;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Makes sure the comma is really in force; otherwise the comparison below would prove nothing
  // about the locale.
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  expectGoldenCompositions();
  QLocale::setDefault(previousQt);
  std::setlocale(LC_ALL, previous.c_str());
}

TEST(ShaderSourcesTest, MissingLightingLibraryIsReportedWithItsContext) {
  // Composing works while the resources are there, so the failure below comes from their removal.
  // It also shows that the library text isn't kept from an earlier call.
  ASSERT_TRUE(composeStockMaterialSources(1, "v", "f", 0));
  removeShaderResources();
  const auto sources = composeStockMaterialSources(1, "v", "f", 0);
  // Restored before the first ASSERT: a failing one leaves the test at once, and later tests would
  // then run without the shaders.
  restoreShaderResources();
  ASSERT_FALSE(sources);
  EXPECT_STREQ(sources.error()->message(),
               "Error loading material setup source file:\n  Unable to open \":shaders/common_inc.fsh\"");
}

// Writes the texts as the compiler gets them; glslangValidator reads the
// stage from the suffix.
void writeForGlslang(const std::string& path, const QByteArray& source, bool vertex) {
  // 410 is above 320, so it is the renamed, core profile form of each shader that gets compiled.
  const QByteArray complete = vertex ? completeVertexSource("#version 410 core\n", source)
                                     : completeFragmentSource("#version 410 core\n", source, false);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // validator starts.
  std::ofstream(path, std::ios::binary) << complete.toStdString();
}

TEST(ShaderSourcesTest, EveryShaderPassesGlslang) {
  if (!test_support::program_installed("glslangValidator")) GTEST_SKIP() << "glslangValidator missing";
  const test_support::TempDir dir;
  std::string files;
  const auto add = [&](const std::string& name, const QByteArray& source, bool vertex) {
    // The suffix also keeps the two stages of one shader apart, since both are added under the
    // same name.
    const std::string path = dir.file(name + (vertex ? ".vert" : ".frag"));
    writeForGlslang(path, source, vertex);
    files += " '" + path + "'";
  };
  add("phong", shaderSourceFile("phong_material.vsh"), true);
  add("phong", shaderSourceFile("phong_material.fsh"), false);
  add("gradient", shaderSourceFile("gradient.vsh"), true);
  add("gradient", shaderSourceFile("gradient.fsh"), false);
  for (const char* lines : {"geom_marker", "tool_reticle", "fixture_indicator"}) {
    add(lines, shaderSourceFile((std::string(lines) + ".vsh").c_str()), true);
    add(lines, shaderSourceFile((std::string(lines) + ".fsh").c_str()), false);
  }
  add("gcode_path", shaderSourceFile("gcode_path.vsh"), true);
  add("gcode_path", shaderSourceFile("gcode_path.fsh"), false);
  add("stock_cut_depth", shaderSourceFile("stock_cut_depth.vsh"), true);
  add("stock_cut_depth", shaderSourceFile("stock_cut_depth.fsh"), false);
  // The cut stock's surface is composed with all three options on.
  for (int kind = 0; kind <= 11; kind++) {
    // 7 = 1 + 2 + 4, the last entry of kDefines.
    const auto sources = composeStockMaterialSources(kind, shaderSourceFile("stock_heightmap.vsh"),
                                                     shaderSourceFile("stock_heightmap.fsh"), 7);
    ASSERT_TRUE(sources);
    const std::string name = "stock_heightmap_" + std::to_string(kind);
    // The vertex text is the same for each kind, so one copy is enough.
    if (kind == 0) add(name, sources.value().first, true);
    add(name, sources.value().second, false);
  }
  for (int kind = 0; kind <= 11; kind++) {
    // Gives 12 kinds times 8 flag sets, 96 fragment files, and 8 vertex files.
    for (int bits = 0; bits < 8; bits++) {
      const auto sources = composeStockMaterialSources(kind, stockTestVertexTemplate(),
                                                       stockTestFragmentTemplate(), bits);
      ASSERT_TRUE(sources);
      const std::string name = "stock_" + std::to_string(kind) + "_" + std::to_string(bits);
      if (kind == 0) add(name, sources.value().first, true);
      add(name, sources.value().second, false);
    }
  }
  // One run compiles every file on its own; the linking is left to the GL tests.
  const std::string output = test_support::command_output("glslangValidator" + files + " 2>&1; echo exit=$?");
  EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
  EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

}  // namespace
