/*
 * Checks, without drawing, the data behind the toolpath preview. Programs go through the parser
 * and recordGCodePreview, and the resulting path vertices, cut quads and total time are compared
 * with worked geometry and with the motors' running time. A further test counts the invalidations
 * that the preview node's setters emit, and the last ones check the vertex and index lists of the
 * grid that buildHeightmapGrid makes.
 */
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"
#include "scene/GCodePreviewRecording.h"
#include "scene/HeightmapGrid.h"
#include "scene/OGCodePreviewNode.h"

namespace {

// Everything but the tool radius keeps its default, so programs start at the origin. With radius 0
// the cut quads still have six vertices, but their corners fall onto the ends of the motion.
GCodePreviewRecording record(const std::string& program, double toolRadius = 0) {
  GCodePreviewInput input;
  input.toolRadius = toolRadius;
  return recordGCodePreview(qvd::SharedBlocks(qvd::parse_gcode(program)), input);
}

struct Rgb {
  int r, g, b;
};

TEST(GCodePreviewTest, EachMotionKindGetsItsColourAndTwoVerticesPerSegment) {
  struct Case {
    const char* program;  // the last motion is the one checked
    Rgb colour;
  };
  const Case kCases[] = {
      {"G1 X10 F600", {255, 255, 255}},
      {"G0 X10 Y5", {127, 127, 255}},
      {"G38.2 Z-5 F100", {127, 127, 255}},
      {"G1 X10 F600\nG2 X20 Y0 I5 J0", {178, 178, 178}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    const GCodePreviewRecording r = record(c.program);
    ASSERT_GE(r.path.size(), 2u);
    ASSERT_EQ(r.path.size() % 2, 0u);
    // An arc becomes many segments, so the last pair stands for the last motion whatever its kind.
    const GCodePathVertex& start = r.path[r.path.size() - 2];
    const GCodePathVertex& end = r.path.back();
    EXPECT_EQ(start.flags, 0);
    EXPECT_EQ(end.flags, 2);
    for (const GCodePathVertex* v : {&start, &end}) {
      EXPECT_EQ(v->red, c.colour.r);
      EXPECT_EQ(v->green, c.colour.g);
      EXPECT_EQ(v->blue, c.colour.b);
    }
    EXPECT_LT(start.t, end.t);
    // A segment has two path vertices and six cut vertices, hence the factor 3; traverses and
    // probes get cut quads too.
    EXPECT_EQ(r.cuts.size(), r.path.size() * 3);
  }
}

TEST(GCodePreviewTest, FeedSegmentRecordsPositionsAndTimes) {
  // 10 mm at 600 mm/min takes 1 s.
  const GCodePreviewRecording r = record("G1 X10 Y0 Z-1 F600");
  ASSERT_EQ(r.path.size(), 2u);
  EXPECT_FLOAT_EQ(r.path[0].x, 0);
  EXPECT_FLOAT_EQ(r.path[1].x, 10);
  EXPECT_FLOAT_EQ(r.path[1].z, -1);
  EXPECT_FLOAT_EQ(r.path[0].t, 0);
  // The move also drops 1 mm, so its length is the square root of 101, about 10.05 mm, and at 10
  // mm/s it takes about 1.005 s.
  EXPECT_NEAR(r.path[1].t, std::hypot(10.0, 1.0) / 10.0, 1e-6);
}

TEST(GCodePreviewTest, CutQuadCornersComeInStripOrderAndReachOneRadiusBeyondBothEnds) {
  const double R = 1.5;
  const GCodePreviewRecording r = record("G1 X10 Y0 Z-1 F600", R);
  ASSERT_EQ(r.cuts.size(), 6u);
  // Along +x: d = (1, 0), n = (0, 1).
  const float c0[2] = {float(-R), float(-R)}, c1[2] = {float(10 + R), float(-R)};
  const float c2[2] = {float(10 + R), float(R)}, c3[2] = {float(-R), float(R)};
  // Two triangles share the diagonal from c2 to c0 and wind the same way. With R = 1.5 the corners
  // reach from (-1.5, -1.5) to (11.5, 1.5).
  const float* expected[6] = {c3, c2, c0, c2, c1, c0};
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(r.cuts[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(r.cuts[i].y, expected[i][1]);
    // The ends and times of the whole motion are repeated on all six vertices, so they stay
    // constant across both triangles.
    EXPECT_FLOAT_EQ(r.cuts[i].startX, 0);
    EXPECT_FLOAT_EQ(r.cuts[i].endX, 10);
    EXPECT_FLOAT_EQ(r.cuts[i].endZ, -1);
    EXPECT_FLOAT_EQ(r.cuts[i].startTime, 0);
    EXPECT_FLOAT_EQ(r.cuts[i].endTime, r.path[1].t);
  }
}

TEST(GCodePreviewTest, DiagonalCutQuadIsTurnedWithTheMotion) {
  const double R = 1;
  const GCodePreviewRecording r = record("G1 X3 Y4 F600", R);
  ASSERT_EQ(r.cuts.size(), 6u);
  // d = (0.6, 0.8), n = (-0.8, 0.6); c1 = end + R d - R n.
  EXPECT_FLOAT_EQ(r.cuts[4].x, float(3 + 0.6 + 0.8));
  // Index 4 is c1 in the corner order of the test above, here (4.4, 4.2); index 0 is c3, here
  // (-1.4, -0.2).
  EXPECT_FLOAT_EQ(r.cuts[4].y, float(4 + 0.8 - 0.6));
  // c3 = start - R d + R n.
  EXPECT_FLOAT_EQ(r.cuts[0].x, float(-0.6 - 0.8));
  EXPECT_FLOAT_EQ(r.cuts[0].y, float(-0.8 + 0.6));
}

TEST(GCodePreviewTest, PlungeGivesASquareOfTwoRadiiAroundThePoint) {
  const double R = 2;
  const GCodePreviewRecording r = record("G0 X5 Y7\nG1 Z-3 F100", R);
  ASSERT_EQ(r.cuts.size(), 12u);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  // Vertices 0 to 5 belong to the traverse. The plunge has no horizontal direction, yet its quad
  // must still cover the tool: 4 mm square around (5, 7).
  for (int i = 6; i < 12; i++) {
    minX = std::min(minX, r.cuts[i].x);
    maxX = std::max(maxX, r.cuts[i].x);
    minY = std::min(minY, r.cuts[i].y);
    maxY = std::max(maxY, r.cuts[i].y);
  }
  EXPECT_FLOAT_EQ(minX, 3);
  EXPECT_FLOAT_EQ(maxX, 7);
  EXPECT_FLOAT_EQ(minY, 5);
  EXPECT_FLOAT_EQ(maxY, 9);
}

TEST(GCodePreviewTest, EmptyProgramRecordsNothingAndTakesNoTime) {
  const GCodePreviewRecording r = record("");
  EXPECT_TRUE(r.path.empty());
  EXPECT_TRUE(r.cuts.empty());
  EXPECT_EQ(r.totalTime, 0);
  EXPECT_TRUE(r.failure.empty());
}

TEST(GCodePreviewTest, TotalTimeIsTheMotorsRunningTime) {
  const std::vector<qvd::GCodeBlock> blocks = qvd::parse_gcode(
      "G0 X10 Y10 Z5\nG1 Z-1 F300\nG1 X30 F800\nG2 X40 Y20 I0 J10\nG4 P0.5\nG0 Z5\n");
  GCodePreviewInput input;
  // The start is off the origin and the rates differ between axes, so an ignored input or a
  // mixed-up axis would change the time.
  input.startPosition = qvd::MachineCoordinates({1, 2, 3}, {0, 0, 0});
  input.traverseRates = qvd::MachineCoordinates({40, 30, 20}, {0, 0, 0});
  input.feedRates = qvd::MachineCoordinates({20, 20, 10}, {0, 0, 0});
  const GCodePreviewRecording r = recordGCodePreview(qvd::SharedBlocks(blocks), input);
  const double expected = qvd::program_running_time(blocks, input.startPosition, input.traverseRates,
                                                    input.feedRates, input.startState);
  // Guards against the two times agreeing merely because both are zero.
  EXPECT_GT(expected, 0.5);
  EXPECT_DOUBLE_EQ(r.totalTime, expected);
  // The last vertex carries the end time of the last motion.
  EXPECT_FLOAT_EQ(r.path.back().t, float(expected));
}

// Setters, without drawing: an invalidation means a rebuild at the next frame.
TEST(GCodePreviewTest, OnlyAChangeOfXYZRebuilds) {
  OGCodePreviewNode node;
  EXPECT_EQ(node.name(), "GCode Preview");
  // The spy's count is never reset, so the numbers below are running totals.
  QSignalSpy invalidated(&node, &OSceneNode::invalidated);
  const double nan = std::nan("");
  // X, Y and Z equal the node's defaults and the other three axes differ, which must not cause a
  // rebuild.
  node.setStartPosition(qvd::MachineCoordinates({0, 0, 0}, {10, 20, 30}));
  EXPECT_EQ(invalidated.count(), 0);
  node.setStartPosition(qvd::MachineCoordinates({0, 0, nan}, {0, 0, 0}));
  EXPECT_EQ(invalidated.count(), 1);
  // Z stays NaN. A plain comparison would call that a change, since NaN differs from itself, and
  // would rebuild every time the same position is set.
  node.setStartPosition(qvd::MachineCoordinates({0, 0, nan}, {0, 0, 5}));
  EXPECT_EQ(invalidated.count(), 1);
  node.setToolShape(PreviewToolShape{CutterShape::FlatEnd, 1.5, 0, 0});
  EXPECT_EQ(invalidated.count(), 2);
  node.setToolShape(PreviewToolShape{CutterShape::FlatEnd, 1.5, 0, 0});
  EXPECT_EQ(invalidated.count(), 2);
  qvd::CanonicalMachineState state;
  node.setStartState(state);
  EXPECT_EQ(invalidated.count(), 2);
  state.distance_mode = qvd::DistanceMode::incremental_distance;
  node.setStartState(state);
  EXPECT_EQ(invalidated.count(), 3);
  // Setting blocks invalidates without comparing: even an empty program on a node that never had
  // one counts.
  node.setBlocks({});
  EXPECT_EQ(invalidated.count(), 4);
}

TEST(HeightmapGridTest, CountsFollowTheResolution) {
  struct Case {
    int n;
    std::size_t vertices, indices;
  };
  // For n samples a side there are n * n top vertices and 4 * (n - 1) bottom ones: 9 + 8 = 17 for
  // 3. The indices are 2n(n - 1) for the rows, 2(n - 2) for the joins, 8(n - 1) for the skirt and
  // 10 more.
  const Case kCases[] = {{1024, 1052668, 2105342}, {2048, 4202492, 8404990}, {3, 17, 4 * 3 + 2 + 16 + 10}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    const HeightmapGrid grid = buildHeightmapGrid(c.n);
    EXPECT_EQ(grid.vertices.size(), c.vertices);
    EXPECT_EQ(grid.indices.size(), c.indices);
    // An assertion ends the test at the first bad index instead of reporting up to millions of
    // them.
    for (const std::uint32_t i : grid.indices) ASSERT_LT(i, grid.vertices.size());
  }
}

TEST(HeightmapGridTest, SmallGridHasTheStripSkirtAndBottom) {
  const HeightmapGrid grid = buildHeightmapGrid(3);
  // Top rows (row k + 1 over row k), joined by two degenerate triangles.
  const std::vector<std::uint32_t> expected{
      3, 0, 4, 1, 5, 2, 2, 6, 6, 3, 7, 4, 8, 5,
      // into the skirt, then (top, bottom) around the border from (0, 0)
      5, 0, 0, 9, 1, 10, 2, 11, 5, 12, 8, 13, 7, 14, 6, 15, 3, 16,
      // closing the skirt, then the bottom face
      0, 9, 9, 13, 13, 11, 15, 9};
  // In a triangle strip the order decides the faces, so the whole list must match. The final 13,
  // 11, 15, 9 make the bottom from its four corners, and the repeated 9 and 13 before them give
  // triangles without area.
  EXPECT_EQ(grid.indices, expected);
  // Bottom vertices sit under the border samples they follow.
  const std::uint32_t border[] = {0, 1, 2, 5, 8, 7, 6, 3};
  for (int w = 0; w < 8; w++) {
    SCOPED_TRACE(w);
    // The 9 top vertices come first, so bottom vertex w is at 9 + w.
    const HeightmapGridVertex& bottom = grid.vertices[9 + w];
    EXPECT_EQ(bottom.x, grid.vertices[border[w]].x);
    EXPECT_EQ(bottom.y, grid.vertices[border[w]].y);
    EXPECT_EQ(bottom.z, 0);
    EXPECT_EQ(grid.vertices[border[w]].z, 1);
  }
  // Vertex 5 is column 2 of row 1; coordinates run from 0 to 1 over n - 1 steps, giving 2 / 2 and
  // 1 / 2.
  EXPECT_EQ(grid.vertices[5].x, 1.0f);
  EXPECT_EQ(grid.vertices[5].y, 0.5f);
}

}  // namespace
