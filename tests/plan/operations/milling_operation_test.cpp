// The shared parameters and the per-tool writers of every operation.
#include <gtest/gtest.h>

#include <string>

#include "geode/core/error.h"
#include "operations/pocket_operation.h"
#include "operations/profile_operation.h"
#include "operations/single_line_milling_operation.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

using geode::new_;
using geode::PropManager;

// The lines every flat program of make_tool(…, 2) starts with, at (x, y).
std::string header(const std::string& start) {
  // The speed comes from make_tool, but the dwell p1.500 is an argument of the writers, so a test
  // that compares against this header has to pass 1.5.
  return "T2M06\nG21\nG90\nG94\nG55\nG17\nG53 G00 z-0.500\nG00 " + start +
         "\nG00 z10.000\nG01 F300 z5.000\nM3 S12000\nG04 p1.500\n";
}
const char kFooter[] = "M5\nG53 G00 z-0.500\nM30\n";

// Lines of text that contain the word.
std::string lines_with(const std::string& text, const std::string& word) {
  std::string result;
  size_t begin = 0;
  // Each line is kept with its newline, so results compare directly with program text. Anything
  // after the last newline is ignored.
  for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
    if (text.substr(begin, end - begin).find(word) != std::string::npos)
      result += text.substr(begin, end + 1 - begin);
  return result;
}

TEST(MillingOperationTest, PropsAreRegisteredWithTheirDefaultsAndShared) {
  const geode::Ref<PropManager> manager = new_<PropManager>();
  const auto profile = new_<ProfileOperation>(*manager);
  const auto pocket = new_<PocketOperation>(*manager);
  // These lookups go by name and type through the manager, so they pin the registered names as
  // well as the defaults. Renaming a prop makes its lookup fail here.
  EXPECT_EQ(manager->get_ptr<double>("depth")->pull(), -0.1);
  EXPECT_EQ(manager->get_ptr<double>("radius")->pull(), 20.0);
  EXPECT_EQ(manager->get_ptr<double>("zOf4thAxisCenterline")->pull(), 0.0);
  EXPECT_EQ(manager->get_ptr<bool>("is4thAxisSupportEnabled")->pull(), false);
  EXPECT_EQ(manager->get_ptr<bool>("exterior")->pull(), true);
  EXPECT_EQ(manager->get_ptr<std::string>("wrappedGCodeOutputFile")->pull(), "wrapped.gcode");
  EXPECT_EQ(manager->get_ptr<Vec2>("planOffsetFor4thAxis")->pull(), Vec2(0, 0));
  EXPECT_EQ(manager->get_ptr<Frame2>("machining_origin_frame")->pull(), Frame2());
  EXPECT_TRUE(manager->get_ptr<Nested<CircleArc>>("geometry")->pull().empty());
  EXPECT_TRUE(manager->get_ptr<geode::Array<MachiningProperties>>("tools")->pull().empty());

  // Operations on one manager share the props of equal name and type, but
  // each keeps its own spin-up dwell, which no lookup finds.
  EXPECT_EQ(profile->geometry.get(), pocket->geometry.get());
  EXPECT_EQ(profile->tools.get(), pocket->tools.get());
  EXPECT_NE(profile->spindle_start_dwell_time.get(), pocket->spindle_start_dwell_time.get());
  EXPECT_EQ(profile->spindle_start_dwell_time->pull(), 1.5);
  EXPECT_FALSE(manager->get_ptr<double>("spindle_start_dwell_time"));
  // These are mangled type names as GCC and Clang write them, each part preceded by its length:
  // ProfileOperation has 16 letters and PocketOperation 15. Renaming a class or its namespace
  // changes them.
  EXPECT_STREQ(profile->type_name(), "N3qvd16ProfileOperationE");
  EXPECT_STREQ(pocket->type_name(), "N3qvd15PocketOperationE");
}

TEST(MillingOperationTest, ClosedPathInThreePassesIsCutWithoutLifting) {
  // The last point repeats the first. The tool therefore ends each pass above the start of the
  // next and can plunge straight on.
  const Nested<CircleArc> square = nested({path({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})});
  const std::string program =
      MillingOperation::write_tool_program(square, -1.0, Frame2(), make_tool(1, 2), 1.5);
  // A depth of 1 at 0.4 per pass needs 2.5 passes, rounded up to 3 equal ones of 0.333. F120 is
  // the tool's plunge feed and F600 its feed in XY.
  std::string passes;
  for (const char* z : {"-0.333", "-0.667", "-1.000"})
    passes += std::string("G01 F120 z") + z + "\nG04 p0.100\n"
              "G01 F600 x10.000 y0.000\nG01 F600 x10.000 y10.000\n"
              "G01 F600 x0.000 y10.000\nG01 F600 x0.000 y0.000\n";
  EXPECT_EQ(program, header("x0.000 y0.000") + "G00 x0.000 y0.000\nG01 F300 z0.500\n" + passes + "G00 z5.000\n" + kFooter);
}

TEST(MillingOperationTest, OpenPathLiftsAndReturnsBeforeEachFurtherPass) {
  // This path ends at x4, away from its start. With 0.6 at 0.3 per pass there are two passes, and
  // the tool has to rise to z5 and go back to x0 before the second plunge.
  const Nested<CircleArc> line = nested({path({{0, 0}, {4, 0}})});
  const std::string program =
      MillingOperation::write_tool_program(line, -0.6, Frame2(), make_tool(1, 2, 0.3), 1.5);
  EXPECT_EQ(program, header("x0.000 y0.000") +
                         "G00 x0.000 y0.000\nG01 F300 z0.500\nG01 F120 z-0.300\nG04 p0.100\nG01 F600 x4.000 y0.000\n"
                         "G00 z5.000\nG00 x0.000 y0.000\n"
                         "G01 F300 z0.500\nG01 F120 z-0.600\nG04 p0.100\nG01 F600 x4.000 y0.000\n"
                         "G00 z5.000\n" + kFooter);
}

TEST(MillingOperationTest, PassCountFollowsDepthAndPassDepth) {
  struct Case {
    real depth, pass_depth;
    const char* heights;  // the plunges, in order
  } const kCases[] = {
      {-1.0, 0.4, "z-0.333z-0.667z-1.000"},
      {-1.0, -0.4, "z-0.333z-0.667z-1.000"},  // the pass depth's sign is ignored
      {-0.3, 0.5, "z-0.300"},                 // deeper passes than the cut: one
      {-0.8, 0.4, "z-0.400z-0.800"},
      {0.0, 0.4, ""},                         // no pass: header and footer only
  };
  const Nested<CircleArc> line = nested({path({{0, 0}, {4, 0}})});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.depth);
    const std::string program =
        MillingOperation::write_tool_program(line, c.depth, Frame2(), make_tool(1, 2, c.pass_depth), 1.5);
    std::string heights;
    // The searched text is 10 characters long and its z is at offset 9, so the copy starts at the
    // z and the step of 10 moves past the match. Approach moves use F300 and are not picked up.
    for (size_t at = 0; (at = program.find("G01 F120 z", at)) != std::string::npos; at += 10)
      heights += program.substr(at + 9, program.find('\n', at) - at - 9);
    EXPECT_EQ(heights, c.heights);
    // A depth of 0 still gives a complete program with the start position in its header, unlike an
    // empty path, which gives an empty string.
    if (c.depth == 0) {
      EXPECT_EQ(program, header("x0.000 y0.000") + kFooter);
    }
  }
}

TEST(MillingOperationTest, BadDepthsAndPassDepthsAreRefused) {
  const real nan = std::numeric_limits<real>::quiet_NaN(), inf = std::numeric_limits<real>::infinity();
  struct Case {
    // The pair {0, 0} shows that the pass depth is checked even when no pass would be cut. In the
    // last pair both values are finite, but their quotient of 2.5e300 passes is far beyond the
    // range of an int.
    real depth, pass_depth;
  } const kCases[] = {{-1, 0}, {-1, nan}, {-1, inf}, {nan, 0.4}, {-inf, 0.4}, {0, 0}, {-1e300, 0.4}};
  const Nested<CircleArc> line = nested({path({{0, 0}, {4, 0}})});
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.depth << " " << c.pass_depth);
    EXPECT_THROW(MillingOperation::write_tool_program(line, c.depth, Frame2(), make_tool(1, 2, c.pass_depth), 1.5),
                 geode::ValueError);
    // The radius of 20 is valid, so only the depth or the pass depth can be the cause of this
    // error.
    EXPECT_THROW(MillingOperation::write_wrapped_program(line, c.depth, Frame2(), make_tool(1, 2, c.pass_depth),
                                                         1.5, 20, Vec2()),
                 geode::ValueError);
  }
  // Without a vertex there is nothing to write and nothing to check.
  EXPECT_EQ(MillingOperation::write_tool_program(Nested<CircleArc>(), nan, Frame2(), make_tool(1, 2, 0), 1.5), "");
  // Y is divided by this radius to get an angle, so it has to be positive and finite. The depth
  // and the tool are valid here.
  for (const real radius : {0., -3., nan, inf})
    EXPECT_THROW(MillingOperation::write_wrapped_program(line, -1, Frame2(), make_tool(1, 2), 1.5, radius, Vec2()),
                 geode::ValueError);
}

TEST(MillingOperationTest, FrameMapsTheStartAndTheCuts) {
  const Nested<CircleArc> line = nested({path({{1, 0}, {2, 0}})});
  const std::string identity =
      MillingOperation::write_tool_program(line, -0.4, Frame2(), make_tool(1, 2), 1.5);
  EXPECT_NE(identity.find("G00 x1.000 y0.000\n"), std::string::npos);
  EXPECT_NE(identity.find("G01 F600 x2.000 y0.000\n"), std::string::npos);
  // Rotation cosine 0, sine 1 and translation (3, 4): (1, 0) goes to (3, 5).
  const std::string turned =
      MillingOperation::write_tool_program(line, -0.4, frame(Vec2(3, 4), kPi / 2), make_tool(1, 2), 1.5);
  // The start appears twice, once from the header and once from the approach to the path. The end
  // (2, 0) goes to (0, 2) and then to (3, 6).
  EXPECT_EQ(lines_with(turned, " x"), "G00 x3.000 y5.000\nG00 x3.000 y5.000\nG01 F600 x3.000 y6.000\n");
}

TEST(MillingOperationTest, WrappedProgramTurnsYIntoDegreesOfA) {
  const Nested<CircleArc> line = nested({path({{0, 10}, {0.5, 10}})});
  const std::string program =
      MillingOperation::write_wrapped_program(line, -0.4, Frame2(), make_tool(1, 2), 1.5, 20, Vec2(0, 0));
  // At radius 20, y10 is 10 / 20 = 0.5 radians, or 28.648 degrees. Heights count from the axis:
  // z30 and z25 are the flat program's 10 and 5 plus the radius, and the cut at depth -0.4 is at
  // z19.600.
  EXPECT_EQ(program, "T2M06\nG21\nG90\nG94\nG55\nG17\nG53 G00 z-0.500\n"
                     "G00 x0.000 y0.000\nG00 x0.000 a28.648\nG00 z30.000\nG01 F300 z25.000\n"
                     "M3 S12000\nG04 p1.500\n"
                     "G00 x0.000 a28.648\nG01 F300 z19.600\nG01 F600 x0.500 a28.648 \n" +
                         std::string(kFooter));
  // The plan offset moves the cuts, not the header's start.
  const std::string shifted =
      MillingOperation::write_wrapped_program(line, -0.4, Frame2(), make_tool(1, 2), 1.5, 20, Vec2(1, -10));
  EXPECT_NE(shifted.find("G00 x0.000 a28.648\nG00 z30.000"), std::string::npos);
  // The offset is added before the conversion: x becomes 0 + 1 and y becomes 10 - 10 = 0, which is
  // an angle of 0.
  EXPECT_NE(shifted.find("G00 x1.000 a0.000\n"), std::string::npos);
}

TEST(MillingOperationTest, GcodeWritesOneProgramPerToolAndRecomputesOnlyWhatChanged) {
  const auto profile = make_operation<ProfileOperation>();
  profile->geometry->set(nested({square(0, 0, 10, 10)}));
  profile->exterior->set(false);
  profile->tools->set({make_tool(1, 2), make_tool(0.1, 3)});
  profile->depth->set(-0.4);
  int planned = 0, written = 0;
  // The two counters tell replanning apart from rewriting: one follows the toolpaths, the other
  // the programs made from them.
  const auto plan_listener = geode::listen(*profile->plan_toolpaths, [&] { planned++; });
  const auto gcode_listener = geode::listen(*profile->computed_gcode, [&] { written++; });
  const Programs programs = profile->computed_gcode->pull();
  ASSERT_EQ(programs.size(), 2u);
  EXPECT_EQ(programs[0].substr(0, 6), "T2M06\n");
  EXPECT_EQ(programs[1].substr(0, 6), "T3M06\n");
  EXPECT_NE(programs[0].find("M3 S12000\nG04 p1.500\n"), std::string::npos);

  // The depth and the dwell reach the programs only.
  profile->depth->set(-0.8);
  profile->spindle_start_dwell_time->set(3);
  EXPECT_EQ(planned, 0);
  // Two props changed but only one signal came, because the programs were not pulled in between.
  // The pull below makes them current again, so that later changes can signal anew.
  EXPECT_EQ(written, 1);
  const Programs deeper = profile->computed_gcode->pull();
  EXPECT_NE(deeper[0].find("G04 p3.000\n"), std::string::npos);
  EXPECT_NE(deeper[0].find("z-0.800\n"), std::string::npos);
  // The tools change the toolpaths too.
  profile->tools->set({make_tool(1, 2)});
  // The toolpaths had stayed current since the first pull, so this is their first signal.
  EXPECT_EQ(planned, 1);
  EXPECT_EQ(profile->computed_gcode->pull().size(), 1u);
}

TEST(MillingOperationTest, FourthAxisSwitchWrapsEveryProgram) {
  const auto profile = make_operation<ProfileOperation>();
  profile->geometry->set(nested({square(0, 0, 10, 10)}));
  profile->tools->set({make_tool(1, 2)});
  // The depth and the exterior switch keep their defaults of -0.1 and true; only the wrapping and
  // its radius differ from a flat profile.
  profile->is_4th_axis_support_enabled->set(true);
  profile->radius->set(10);
  const Programs programs = profile->computed_gcode->pull();
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_NE(programs[0].find(" a"), std::string::npos);
  // With Y turned into degrees of A, an arc in the XY plane no longer describes the path, so no
  // arc move may appear in a wrapped program.
  EXPECT_EQ(programs[0].find("G02"), std::string::npos);
  EXPECT_EQ(programs[0].find("G03"), std::string::npos);
}

}  // namespace
}  // namespace qvd::testing
