#include <algorithm>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "geode/exact/exact_interval.h"
#include "geode/exact/planar_arc_graph.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

using corpus::bulged_polygon;
using corpus::circle;
using corpus::rectangle;
using corpus::region;
using corpus::reversed;

// An arrangement as the exact clipping builds it: open paths first with
// weight 0, then closed contours with weight 1, on one quantizer.
struct Arrangement {
  Quantizer<real, 2> quantizer;
  Ptr<PlanarArcGraph> graph;
  int paths = 0;

  explicit Arrangement(const Nested<CircleArc>& closed, const Nested<CircleArc>& open = Nested<CircleArc>()) {
    UpwardRounding rounding;
    quantizer = make_arc_quantizer(union_box(approximate_bounding_box(closed), approximate_bounding_box(open)));
    VertexSet vertices;
    ArcContours contours;
    vertices.quantize_circle_arcs(quantizer, open, contours, true);
    paths = contours.size();
    vertices.quantize_circle_arcs(quantizer, closed, contours, false);
    Array<signed char> weights(contours.size(), 1);
    for (int i = 0; i < paths; i++) weights[i] = 0;
    graph = new_<PlanarArcGraph>(vertices, contours, weights.raw());
  }

  // The depths on the left and the right of every halfedge of a path arc.
  Array<Vector<int, 2>> sides(int path, int arc) const {
    Array<Vector<int, 2>> r;
    for (const HalfedgeId h : graph->arc_halfedges(path, arc))
      r.append(Vector<int, 2>(graph->depth(graph->face(h)), graph->depth(graph->face(PlanarArcGraph::reverse(h)))));
    return r;
  }
  Nested<CircleArc> region_above(int depth) const {
    UpwardRounding rounding;
    return graph->unquantize_circle_arcs(quantizer, extract_region(*graph, faces_greater_than(*graph, depth).raw()));
  }
};

Nested<CircleArc> path(std::initializer_list<Vec2> points) {
  Nested<CircleArc> r;
  Array<CircleArc> p;
  for (const Vec2& x : points) p.append(CircleArc(x, 0));
  r.append(p);
  return r;
}

TEST(ArrangementGraphTest, AnnulusWithASquareInItsHoleHasAlternatingDepths) {
  const Arrangement a(region({circle(Vec2(0, 0), 3), circle(Vec2(0, 0), 2, false),
                              rectangle(Vec2(-1, -1), Vec2(1, 1))}));
  const PlanarArcGraph& g = *a.graph;
  ASSERT_EQ(g.face_count(), 4);
  EXPECT_EQ(g.depth(PlanarArcGraph::boundary_face()), 0);
  // Left of each contour's first halfedge, then right of it.
  const int expected[3][2] = {{1, 0}, {1, 0}, {1, 0}};
  for (int c = 0; c < 3; c++) {
    SCOPED_TRACE(c);
    const HalfedgeId h = g.halfedge(c);
    EXPECT_EQ(g.depth(g.face(h)), expected[c][0]);
    EXPECT_EQ(g.depth(g.face(PlanarArcGraph::reverse(h))), expected[c][1]);
  }
  // The hole of the annulus and the outside are different faces of depth 0.
  EXPECT_NE(g.face(PlanarArcGraph::reverse(g.halfedge(2))), PlanarArcGraph::boundary_face());
}

TEST(ArrangementGraphTest, OpenPathOfWeightZeroSplitsFacesWithoutChangingDepth) {
  const Arrangement a(region({rectangle(Vec2(0, 0), Vec2(4, 4))}), path({Vec2(-1, 2), Vec2(5, 2)}));
  EXPECT_EQ(a.graph->face_count(), 3);
  // Outside, across the square, outside again.
  EXPECT_EQ(a.sides(0, 0), (Array<Vector<int, 2>>{Vector<int, 2>(0, 0), Vector<int, 2>(1, 1), Vector<int, 2>(0, 0)}));
  const Nested<CircleArc> inside = a.region_above(0);
  ASSERT_EQ(inside.size(), 1);
  EXPECT_NEAR(circle_arc_area(inside), 16, 1e-12);
}

TEST(ArrangementGraphTest, PathAlongTheBoundaryHasTheRegionOnOneSideOnly) {
  const Arrangement a(region({rectangle(Vec2(0, 0), Vec2(4, 4))}), path({Vec2(1, 0), Vec2(3, 0), Vec2(3, -1)}));
  EXPECT_EQ(a.sides(0, 0), (Array<Vector<int, 2>>{Vector<int, 2>(1, 0)}));
  EXPECT_EQ(a.sides(0, 1), (Array<Vector<int, 2>>{Vector<int, 2>(0, 0)}));
}

TEST(ArrangementGraphTest, TouchingAreasGiveContoursThatPassEachVertexOnce) {
  struct Case {
    const char* name;
    Nested<CircleArc> arcs;
    Array<real> areas;
  };
  const Case kCases[] = {
      {"squares touching at a corner", region({rectangle(Vec2(0, 0), Vec2(1, 1)), rectangle(Vec2(1, 1), Vec2(2, 2))}),
       {1, 1}},
      {"a hole touching the outer boundary",  // areas in increasing order
       region({rectangle(Vec2(0, 0), Vec2(4, 4)),
               {CircleArc(0, 2, 0), CircleArc(2, 3, 0), CircleArc(2, 1, 0)}}),
       {-2, 16}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Arrangement a(c.arcs);
    UpwardRounding rounding;
    const Nested<HalfedgeId> contours = extract_region(*a.graph, faces_greater_than(*a.graph, 0).raw());
    ASSERT_EQ(contours.size(), c.areas.size());
    Array<real> areas;
    for (int i = 0; i < contours.size(); i++) {
      Array<int> vertices;
      for (const HalfedgeId h : contours[i]) vertices.append(a.graph->src(h));
      std::sort(vertices.begin(), vertices.end());
      EXPECT_EQ(std::adjacent_find(vertices.begin(), vertices.end()), vertices.end());
      Nested<HalfedgeId> one;
      one.append(contours[i]);
      areas.append(circle_arc_area(a.graph->unquantize_circle_arcs(a.quantizer, one)));
    }
    std::sort(areas.begin(), areas.end());
    for (int i = 0; i < areas.size(); i++) EXPECT_NEAR(areas[i], c.areas[i], 1e-12);
  }
}

TEST(ArrangementGraphTest, QuantizationKeepsOneContourPerInputContour) {
  UpwardRounding rounding;
  const Nested<CircleArc> arcs =
      region({Array<CircleArc>(), {CircleArc(1, 1, 0)}, circle(Vec2(0, 0), 1), {CircleArc(2, 2, 0), CircleArc(2, 2, 0)}});
  VertexSet vertices;
  ArcContours contours;
  vertices.quantize_circle_arcs(make_arc_quantizer(approximate_bounding_box(arcs)), arcs, contours, false);
  ASSERT_EQ(contours.size(), 4);
  EXPECT_EQ(contours[0].size(), 0);
  EXPECT_EQ(contours[1].size(), 0);
  EXPECT_EQ(contours[2].size(), 2);
  EXPECT_EQ(contours[3].size(), 0);
}

TEST(ArrangementGraphTest, ArcAccumulatorEmbedsContoursOfSeveralVertexSets) {
  UpwardRounding rounding;
  // A unit disc and the rectangle over its right half, each in a vertex set of its own.
  const Nested<CircleArc> a = region({circle(Vec2(0, 0), 1)}), b = region({rectangle(Vec2(0, -2), Vec2(2, 2))});
  const auto quantizer = make_arc_quantizer(union_box(approximate_bounding_box(a), approximate_bounding_box(b)));
  ArcAccumulator both, difference;
  for (const Nested<CircleArc>* r : {&a, &b}) {
    VertexSet vertices;
    ArcContours contours;
    vertices.quantize_circle_arcs(quantizer, *r, contours, false);
    both.copy_contours(vertices, contours, 1);
    difference.copy_contours(vertices, r == &a ? contours : reversed_contours(contours), 1);
  }
  for (const auto& [accumulator, depth] : {std::pair(&both, 1), std::pair(&difference, 0)}) {
    SCOPED_TRACE(depth);
    const Ref<PlanarArcGraph> graph = accumulator->compute_embedding();
    const Nested<CircleArc> half =
        graph->unquantize_circle_arcs(quantizer, extract_region(*graph, faces_greater_than(*graph, depth).raw()));
    EXPECT_NEAR(circle_arc_area(half), corpus::kPi / 2, 1e-12);
  }
}

TEST(ArrangementGraphTest, QOfExactArcs) {
  UpwardRounding rounding;
  const Nested<CircleArc> half = region({circle(Vec2(0, 0), 1)});
  const Nested<CircleArc> quarter = region({{CircleArc(0, 0, 0), CircleArc(1, 0, std::tan(corpus::kPi / 8)),
                                             CircleArc(0, 1, 0)}});
  for (const auto& [arcs, q] : {std::pair(half, 1.), std::pair(quarter, std::tan(corpus::kPi / 8))}) {
    VertexSet vertices;
    ArcContours contours;
    vertices.quantize_circle_arcs(make_arc_quantizer(approximate_bounding_box(arcs)), arcs, contours, false);
    for (const ExactArc& arc : contours[0]) {
      if (vertices.circle(arc.circle).is_line() || arc.constructed) continue;
      const Vector<double, 2> qs = arc.q_and_opp_q(vertices);
      EXPECT_NEAR(qs.x, q, 1e-8);
      EXPECT_NEAR(qs.y, 1 / q, 1e-8);
    }
  }
}

TEST(ArrangementGraphTest, ConcurrentSplitsGiveIdenticalResults) {
  std::mt19937 rng(5);
  Array<Nested<CircleArc>> inputs, expected;
  for (int i = 0; i < 32; i++) {
    inputs.append(corpus::random_region(rng));
    expected.append(split_circle_arcs(inputs.back(), 0));
  }
  Array<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < inputs.size(); i++) mismatches[t] += split_circle_arcs(inputs[i], 0) != expected[i];
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, Array<int>(8, 0));
}

// Nested components find the faces around them with few components (rays
// scan the edges) and with many (rays walk a box tree): k x k cells in a
// square, each a hole holding, high up, a diamond that holds a hole whose
// ray meets the diamond's left corner exactly.
TEST(ArrangementGraphTest, NestedComponentsLieInTheirFacesHoweverManyThereAre) {
  for (const int k : {1, 2, 5}) {
    SCOPED_TRACE(k);
    Nested<CircleArc> all;
    all.append(rectangle(Vec2(0, 0), Vec2(10 * k, 10 * k)));
    for (int i = 0; i < k; i++)
      for (int j = 0; j < k; j++) {
        const Vec2 c(10 * i + 5, 10 * j + 5), high = c + Vec2(0, 2.5);
        all.append(circle(c, 4, false));
        all.append(bulged_polygon(high, 1.2, 4, 0));
        all.append(circle(high, 0.5, false));
      }
    const Arrangement a(all);
    // Depth 1 is the square without the holes, plus the diamonds without theirs.
    const real cell = -16 * corpus::kPi + 2 * 1.2 * 1.2 - 0.25 * corpus::kPi;
    EXPECT_NEAR(circle_arc_area(a.region_above(0)), 100 * k * k + k * k * cell, 1e-6);
    EXPECT_EQ(a.graph->face_count(), 1 + 1 + 3 * k * k);
  }
}

// Halfedges leave every vertex in counter-clockwise order, whether found by
// the turn of two crossing curves or by sorting: going round, the angle of
// the departures falls back at most once. Random regions on a coarse
// lattice cross, touch and overlap in every way.
TEST(ArrangementGraphTest, HalfedgesLeaveEveryVertexCounterClockwise) {
  std::mt19937 rng(11);
  int crossings = 0;
  for (int i = 0; i < 40; i++) {
    Nested<CircleArc> all = corpus::random_region(rng);
    all.extend(corpus::random_region(rng));
    const Arrangement a(all);
    const PlanarArcGraph& g = *a.graph;
    UpwardRounding rounding;
    for (int v = 0; v < g.vertices().vertex_count(); v++) {
      const auto out = g.outgoing(v);
      if (out.size() < 3) continue;
      crossings += out.size() == 4;
      const auto departure = [&](HalfedgeId h) {
        Departure d;
        d.curve = &g.vertices().circle(g.arc(h).circle);
        d.positive = g.arc(h).positive;
        return d;
      };
      int falls = 0;
      for (int k = 0; k < out.size(); k++)
        falls += compare_departures(g.vertices().point(v), departure(out[k]), departure(out[(k + 1) % out.size()])) > 0;
      EXPECT_EQ(falls, 1) << "vertex " << v << " of case " << i;
    }
  }
  EXPECT_GT(crossings, 100);
}

// Where a stroke's side line or arc meets its cap nearly tangentially, the
// contour turns at the crossing of the two curves, which may lie far from the
// grid vertex: short strokes must keep their area and shape all the same.
TEST(ArrangementGraphTest, StrokeSidesTurnOntoTheirCapsWithoutJoins) {
  const real w = 0.3, r = w / 2;
  int long_strokes = 0, joins = 0;
  for (const real length : {1.0, 1e-2, 1e-4, 1e-5, 3e-6, 1e-6, 1e-7})
    for (int k = 0; k < 12; k++) {
      const Vec2 a(0.37 * k, -0.11 * k), b = a + length * polar(0.1 + 0.53 * k);
      const Nested<CircleArc> stroke = region({corpus::bar(a, b, w)});
      const Arrangement arrangement(stroke);
      const Nested<CircleArc> united = arrangement.region_above(0);
      SCOPED_TRACE(testing::Message() << "length " << length << ", stroke " << k);
      ASSERT_EQ(united.size(), 1);
      EXPECT_NEAR(circle_arc_area(united), corpus::kPi * r * r + w * length, 1e-9);
      const Box2 box = bounding_box(united);
      EXPECT_NEAR(box.sizes().x, std::abs(b.x - a.x) + w, 1e-9);
      EXPECT_NEAR(box.sizes().y, std::abs(b.y - a.y) + w, 1e-9);
      UpwardRounding rounding;
      VertexSet vertices;
      ArcContours contours;
      vertices.quantize_circle_arcs(arrangement.quantizer, stroke, contours, false);
      if (length < 1e-3) continue;
      for (const ExactArc& arc : contours[0]) joins += arc.constructed;
      long_strokes++;
    }
  // Four side-cap junctions per stroke, where the curves overlap (about
  // half of them) the contour turns at their crossing without a join.
  EXPECT_LT(joins, 3 * long_strokes) << joins;

  // Curved strokes: bands along arcs of radius `radius` through `angle`.
  int bands = 0;
  joins = 0;
  for (const real radius : {0.5, 2.0, 20.0})
    for (int k = 0; k < 12; k++) {
      const real angle = 0.2 + 0.45 * k, start = 0.3 * k;
      const Vec2 c(0.1 * k, 0.2 * k);
      const auto at = [&](real rho, real theta) { return c + rho * polar(theta); };
      const real outer = radius + w / 2, inner = radius - w / 2, q = std::tan(angle / 4);
      const Nested<CircleArc> stroke = region({{CircleArc(at(outer, start), q), CircleArc(at(outer, start + angle), 1),
                                                CircleArc(at(inner, start + angle), -q), CircleArc(at(inner, start), 1)}});
      const Arrangement arrangement(stroke);
      const Nested<CircleArc> united = arrangement.region_above(0);
      SCOPED_TRACE(testing::Message() << "radius " << radius << ", band " << k);
      ASSERT_EQ(united.size(), 1);
      // Rounding moves the outline by a grid unit or two.
      const real perimeter = 2 * angle * radius + 2 * corpus::kPi * r;
      EXPECT_NEAR(circle_arc_area(united), corpus::kPi * r * r + angle * radius * w,
                  2 * perimeter * arrangement.quantizer.inverse_scale);
      UpwardRounding rounding;
      VertexSet vertices;
      ArcContours contours;
      vertices.quantize_circle_arcs(arrangement.quantizer, stroke, contours, false);
      for (const ExactArc& arc : contours[0]) joins += arc.constructed;
      bands++;
    }
  // Two circles that miss each other take two joins, one to each foot.
  EXPECT_LT(joins, 6 * bands) << joins;
}

// Arcs that meet at an angle meet at the crossing of their curves next to
// the grid vertex, with no join: circles with circles, lines with circles.
TEST(ArrangementGraphTest, CurvesMeetingAtAnAngleMeetAtTheirCrossing) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<real> offset(-3, 3);
  for (int k = 0; k < 20; k++) {
    const Vec2 c(offset(rng), offset(rng)), a = c + polar(0.3 * k), b = c - polar(0.3 * k);
    const Nested<CircleArc> shapes = region({bulged_polygon(c, 1, 5, k % 2 ? 0.1 : -0.2, 0.1 * k), {CircleArc(a, 1), CircleArc(b, 0)},
                                             {CircleArc(a, 0.4), CircleArc(b, 0.4)}});
    UpwardRounding rounding;
    VertexSet vertices;
    ArcContours contours;
    vertices.quantize_circle_arcs(make_arc_quantizer(approximate_bounding_box(shapes)), shapes, contours, false);
    ASSERT_EQ(contours.size(), 3);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(contours[i].size(), shapes[i].size()) << "shape " << i << " of case " << k;
      for (const ExactArc& arc : contours[i]) EXPECT_FALSE(arc.constructed) << "shape " << i << " of case " << k;
    }
  }
}

}  // namespace
}  // namespace geode
