// Offsets through the arrangement: the region united with (or less) the area
// a disc sweeps along its boundary, or the union of the sweeps of paths.
#include <algorithm>
#include <cmath>

#include "geode/trees/box_tree.h"
#include "geode/exact/exact_circle_helpers.h"
#include "geode/exact/exact_interval.h"
#include "geode/core/format.h"
#include "geode/exact/offset.h"
#include "geode/exact/offset_sweeps.h"

namespace geode {
namespace {

// Offsets from here on are far beyond any region a quantizer spans and would
// leave the predicates' fast range.
constexpr real kMaxQuantizedOffset = 0x1p40;
// The longest step (grid units) the output leaves out.
constexpr real kMaxStep = 8;
// Pairs of boundary arcs within twice the offset of each other that one
// arrangement may take on, at least per arc: the sweeps of such pairs cross,
// and their crossings are what the arrangement's memory and time grow with.
constexpr long long kMaxNearPairs = 1 << 17;
constexpr long long kMaxNearPairsPerArc = 16;
// Each halving that leaves the detail as fine (a comb of thousands of thin
// teeth keeps its tips) doubles the arrangements to build, each several times
// the boundary: a large boundary that needs more than four halvings is
// refused. A real panel's clearing rings need two; small sets of specks
// offset by far more than their spacing need more, but merge at the first.
constexpr int kMaxHalvingsOfLargeBoundaries = 4;
constexpr long long kLargeBoundaryArcs = 1 << 16;

// Whether the sweeps of the boundary's arcs by d grid units stay within the
// budget of near pairs. Stops counting at the budget: O(n log n + budget).
bool sweeps_within_budget(const VertexSet& vertices, const ArcContours& boundary, long long d) {
  Array<Box2> boxes;
  for (int c = 0; c < boundary.size(); c++)
    for (const ExactArc& a : boundary[c]) boxes.append(bounding_box(arc_view(vertices, a)).thickened(real(d)));
  const long long budget = std::max(kMaxNearPairs, kMaxNearPairsPerArc * boxes.size());
  const Ref<BoxTree<Vec2>> tree = new_<BoxTree<Vec2>>(boxes, 8);
  long long pairs = 0;
  for (int i = 0; i < boxes.size() && pairs <= budget; i++) tree->for_each_intersecting(boxes[i], [&](int) { pairs++; });
  return pairs <= budget;
}

// The halvings of d after which the sweeps of the boundary's arcs stay
// within the budget of near pairs. Throws ValueError for a large boundary
// that needs too many.
int halvings_needed(const VertexSet& vertices, const ArcContours& boundary, long long d) {
  long long arcs = 0;
  for (int c = 0; c < boundary.size(); c++) arcs += boundary[c].size();
  int halvings = 0;
  for (; d > 1 && !sweeps_within_budget(vertices, boundary, d); d /= 2)
    if (++halvings > kMaxHalvingsOfLargeBoundaries && arcs > kLargeBoundaryArcs)
      throw ValueError(
          "The shapes have too many details closer together than the distance they are grown or shrunk by (a "
          "border's width or a tool's radius) to be worked out: simplify the drawing or split it into parts.");
  return halvings;
}

void check_distance(real d) {
  if (!std::isfinite(d)) throw ValueError(format("non-finite offset distance %g", d));
}

// The box of open paths: their vertices and the arcs between them, without
// the closing arc.
Box2 open_paths_box(const Nested<CircleArc>& paths) {
  Box2 box;
  for (const auto path : paths)
    for (int i = 0; i < path.size(); i++) {
      box.enlarge(path[i].x);
      if (i + 1 < path.size()) box.enlarge(arc_bounding_box(path[i].x, path[i + 1].x, path[i].q));
    }
  return box;
}

// Joints of pieces without a disc may leave steps of a few grid units in the
// boundary: the vertex a step ends at is dropped, so the arc that left it
// leaves from where the step started. Loops left without area are dropped.
Nested<CircleArc> without_steps(const Nested<CircleArc>& region, const Quantizer<real, 2>& quantizer) {
  const real step = kMaxStep * quantizer.inverse_scale;
  Nested<CircleArc> result;
  Array<CircleArc> loop;
  for (const auto contour : region) {
    loop.clear();
    for (const CircleArc& a : contour) {
      if (!loop.empty() && magnitude(a.x - loop.back().x) < step) loop.back().q = a.q;
      else loop.append(a);
    }
    while (loop.size() > 1 && magnitude(loop.back().x - loop.front().x) < step) loop.pop();
    if (loop.size() > 2 || (loop.size() == 2 && (loop[0].q != 0 || loop[1].q != 0))) result.append(loop);
  }
  return result;
}

// The region of an offset's faces of depth above 0, without slivers.
Nested<HalfedgeId> offset_region(const PlanarArcGraph& graph) {
  return remove_offset_slivers(graph, extract_region(graph, faces_greater_than(graph, 0)));
}

}  // namespace

long long quantize_offset(const Quantizer<real, 2>& quantizer, real d) {
  check_distance(d);
  const real grid = d * quantizer.scale;
  if (!(std::abs(grid) < kMaxQuantizedOffset))
    throw ValueError(format("offset distance %g is too large for the grid", d));
  return std::llround(grid);
}

Tuple<Ref<PlanarArcGraph>, Nested<HalfedgeId>> offset_closed_exact_arcs(const PlanarArcGraph& graph,
                                                                        const Nested<HalfedgeId>& contours,
                                                                        long long d) {
  GEODE_ASSERT(std::abs(real(d)) < kMaxQuantizedOffset, "offset too large for the grid");
  UpwardRounding rounding;
  // A pinhole of the input (as where circles through one point leave a hole
  // of a grid unit) would grow into a hole of radius d: slivers and pinholes
  // go before the offset, as they go after it.
  ArcContours boundary = graph.edges_to_closed_contours(d ? remove_offset_slivers(graph, contours) : contours);
  graph.vertices().combine_concentric_arcs(boundary);
  // Where many arcs lie within 2d of each other (fine detail, or a design
  // read at the wrong scale) their sweeps would cross pairwise. An offset by
  // d is the offset by half of it, offset again by the rest, and the first
  // half merges the detail that lies closer than that.
  if (halvings_needed(graph.vertices(), boundary, std::abs(d)) > 0) {
    const long long half = d / 2;
    const auto first = offset_closed_exact_arcs(graph, contours, half);
    return offset_closed_exact_arcs(*first.x, first.y, d - half);
  }
  ArcAccumulator copy;
  copy.copy_contours(graph.vertices(), boundary, 1);
  const OffsetContours offset = offset_region_contours(copy.vertices, copy.contours, d);
  const Ref<PlanarArcGraph> result = new_<PlanarArcGraph>(std::move(copy.vertices), offset.contours, offset.weights.raw());
  Nested<HalfedgeId> region =
      d ? offset_region(*result) : extract_region(*result, faces_greater_than(*result, 0));
  return Tuple<Ref<PlanarArcGraph>, Nested<HalfedgeId>>(result, std::move(region));
}

Nested<CircleArc> offset_arcs(const Nested<CircleArc>& arcs, real d) {
  check_distance(d);
  if (!arcs.total_size()) return Nested<CircleArc>();
  Box2 box = approximate_bounding_box(arcs);
  if (d > 0) box = box.thickened(d);
  // Shrinking by more than the box's size leaves nothing, just as shrinking by that size.
  d = std::max(d, -(box.sizes().x + box.sizes().y));
  const auto quantizer = make_arc_quantizer(box);
  UpwardRounding rounding;
  const Ref<PlanarArcGraph> graph = quantize_circle_arcs(quantizer, arcs);
  const Nested<HalfedgeId> region = extract_region(*graph, faces_greater_than(*graph, 0));
  const long long distance = quantize_offset(quantizer, d);
  const auto offset = offset_closed_exact_arcs(*graph, region, distance);
  const Nested<CircleArc> result = offset.x->unquantize_circle_arcs(quantizer, offset.y);
  return distance ? without_steps(result, quantizer) : result;
}

Nested<CircleArc> offset_open_arcs(const Nested<CircleArc>& arcs, real d) {
  check_distance(d);
  if (d <= 0 || !arcs.total_size()) return Nested<CircleArc>();
  const auto quantizer = make_arc_quantizer(open_paths_box(arcs).thickened(d));
  const long long distance = quantize_offset(quantizer, d);
  UpwardRounding rounding;
  VertexSet vertices;
  ArcContours quantized, paths;
  vertices.quantize_circle_arcs(quantizer, arcs, quantized, true);
  if (!distance) return Nested<CircleArc>();  // no area at this grid
  Array<Vec2i64> points;  // of paths whose vertices all round to one grid point
  for (int i = 0; i < arcs.size(); i++) {
    if (quantized[i].size()) {
      paths.start_contour();
      for (const ExactArc& a : quantized[i]) paths.append_arc(a);
    } else if (arcs.size(i)) {
      points.append(quantizer.quantize(arcs(i, 0).x));
    }
  }
  vertices.combine_concentric_arcs(paths);
  const OffsetContours offset = offset_path_contours(vertices, paths, points, distance);
  const Ref<PlanarArcGraph> graph = new_<PlanarArcGraph>(std::move(vertices), offset.contours, offset.weights.raw());
  return without_steps(graph->unquantize_circle_arcs(quantizer, offset_region(*graph)), quantizer);
}

}  // namespace geode
