/*
 * Boolean-style operations on arc and polygon contours: each builds one exact arrangement, marks
 * the faces whose depth passes a rule, and returns the boundary of the marked faces in design
 * coordinates. The same quantizer maps the input to the grid and the result back. Polygons take
 * the arc path with straight arcs.
 */
#include "geode/exact/split.h"

#include "geode/exact/exact_interval.h"
#include "geode/exact/planar_arc_graph.h"
#include "geode/exact/quantizer.h"

namespace geode {
namespace {

// Which faces of the arrangement the result covers.
enum class Rule { Above, NotEqual, Odd };

Nested<CircleArc> split(const Nested<CircleArc>& arcs, Rule rule, int depth) {
  UpwardRounding rounding;
  const auto quantizer = make_arc_quantizer(approximate_bounding_box(arcs));
  const Ref<PlanarArcGraph> arrangement = quantize_circle_arcs(quantizer, arcs);
  const PlanarArcGraph& graph = *arrangement;
  Array<char> marks(graph.face_count());
  for (int f = 0; f < marks.size(); f++) {
    const int d = graph.depth(f);
    // The parity test also holds for negative differences, as -1 & 1 is 1. The unbounded face has
    // depth 0 and is tested like the others, so a negative depth with Above marks it too.
    marks[f] = rule == Rule::Above ? d > depth : rule == Rule::NotEqual ? d != depth : (d - depth) & 1;
  }
  return graph.unquantize_circle_arcs(quantizer, extract_region(graph, marks.raw()));
}

}  // namespace

// For two overlapping counter-clockwise contours, depth 0 gives their union and depth 1 their
// intersection.
Nested<CircleArc> split_circle_arcs(const Nested<CircleArc>& arcs, int depth) {
  return split(arcs, Rule::Above, depth);
}

Nested<CircleArc> split_weighted_circle_arcs(const Nested<CircleArc>& arcs, RawArray<const signed char> weights,
                                             int depth) {
  return split_weighted_circle_arcs_both(arcs, weights, depth, false).above;
}

WeightedSplit split_weighted_circle_arcs_both(const Nested<CircleArc>& arcs, RawArray<const signed char> weights,
                                              int depth, bool with_not_equal) {
  GEODE_ASSERT(weights.size() == arcs.size(), "one weight per contour");
  UpwardRounding rounding;
  const auto quantizer = make_arc_quantizer(approximate_bounding_box(arcs));
  VertexSet vertices;
  ArcContours contours;
  Array<signed char> contour_weights;
  // A contour may quantize into several (or none), each with its weight.
  for (int i = 0; i < arcs.size(); i++) {
    // Quantizing one input at a time shows which contours came from it: if the first of two inputs
    // with weights 2 and -1 becomes two contours, the weights are 2, 2, -1.
    Nested<CircleArc> one;
    one.append(arcs[i]);
    vertices.quantize_circle_arcs(quantizer, one, contours, false);
    while (contour_weights.size() < contours.size()) contour_weights.append(weights[i]);
  }
  const Ref<PlanarArcGraph> arrangement = new_<PlanarArcGraph>(std::move(vertices), contours, contour_weights.raw());
  const PlanarArcGraph& graph = *arrangement;
  // Both results read the same arrangement, so the costly construction runs once.
  const auto area = [&](Rule rule) {
    Array<char> marks(graph.face_count());
    for (int f = 0; f < marks.size(); f++) marks[f] = rule == Rule::Above ? graph.depth(f) > depth : graph.depth(f) != depth;
    return graph.unquantize_circle_arcs(quantizer, extract_region(graph, marks.raw()));
  };
  WeightedSplit result;
  result.above = area(Rule::Above);
  if (with_not_equal) result.not_equal = area(Rule::NotEqual);
  return result;
}

Nested<CircleArc> split_arcs_by_parity(const Nested<CircleArc>& arcs) { return split(arcs, Rule::Odd, 0); }

Nested<Vec2> split_polygons(const Nested<Vec2>& polygons, int depth) {
  return arc_vertices(split(straight_arcs(polygons), Rule::Above, depth));
}

Nested<Vec2> split_polygons_neq(const Nested<Vec2>& polygons, int depth) {
  return arc_vertices(split(straight_arcs(polygons), Rule::NotEqual, depth));
}

// Only the parity of depth matters: 0 keeps the odd faces, 1 the even ones, including the
// unbounded face.
Nested<Vec2> split_polygons_parity(const Nested<Vec2>& polygons, int depth) {
  return arc_vertices(split(straight_arcs(polygons), Rule::Odd, depth));
}

}  // namespace geode
