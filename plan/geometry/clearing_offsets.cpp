/*
 * Turns a region into successive offset rings and links these into open toolpaths, for one tool or
 * for a large tool followed by a small one. Rings live on the quantizer's grid, so ring building
 * and linking must share one quantizer; simplification follows on the linked paths. The two-tool
 * case runs the same path builder twice, the second time on an area around what the first tool's
 * sweep leaves.
 */
#include "geometry/clearing_offsets.h"

#include <cmath>

#include "geode/core/format.h"
#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/arc_simplification.h"
#include "geometry/arc_transforms.h"
#include "geometry/offset_ring_linking.h"
#include "geometry/region_operations.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::real;

namespace {

// The rings: the region offset by -d, then each ring offset by -d * k.
Array<OffsetRing> clearing_rings(const geode::Quantizer<real, 2>& quantizer, const Nested<CircleArc>& region,
                                     real d, real k, int n) {
  Array<OffsetRing> rings;
  if (!region.total_size() || n == 0 || n < -1) return rings;
  const long long first = geode::quantize_offset(quantizer, -d);
  const long long step = n == -1 || n > 1 ? geode::quantize_offset(quantizer, -(d * k)) : 0;
  // Rings until nothing is left end only when every ring shrinks the last.
  if (n == -1 && step >= 0)
    throw geode::ValueError(geode::format(
        "offset_closed_exact: rings until nothing is left need an inward step of a grid unit or more (d %g, k %g)",
        d, k));
  const geode::UpwardRounding rounding;
  OffsetRing source{geode::quantize_circle_arcs(quantizer, region), {}};
  source.contours = geode::extract_region(*source.graph, geode::faces_greater_than(*source.graph, 0));
  for (int i = 0; n == -1 || i < n; i++) {
    // Each ring starts from the previous one, so with d = 1 and k = 0.5 the rings lie at 1, 1.5
    // and 2.
    auto ring = geode::offset_closed_exact_arcs(*source.graph, source.contours, i == 0 ? first : step);
    if (ring.y.empty()) break;
    rings.append(OffsetRing{ring.x, std::move(ring.y)});
    source = rings.back();
  }
  return rings;
}

}  // namespace

Nested<CircleArc> offset_closed_exact(const Nested<CircleArc>& region, real d, real k, int n, real L, real t) {
  if (region.empty()) return Nested<CircleArc>();
  const auto quantizer = geode::make_arc_quantizer(arcs_bounding_box(region));
  const Array<OffsetRing> rings = clearing_rings(quantizer, region, d, k, n);
  const real connection_length = std::floor(L * quantizer.scale);
  return simplify_arcs(link_offset_rings(quantizer, rings, connection_length, d < 0), t, false);
}

std::pair<Nested<CircleArc>, Nested<CircleArc>> offset_exact(const Nested<CircleArc>& region, real r1, real r2,
                                                             real k, real L, real t) {
  Nested<CircleArc> paths1 = offset_closed_exact(region, r1, k, -1, L, t / 10);
  const Nested<CircleArc> swept = geode::offset_open_arcs(paths1, r1 + t);
  const Nested<CircleArc> rest = subtract_arcs(region, swept);
  // The second tool's first ring lies r2 inside its area, so a strip 0.2 wide would yield none for
  // r2 = 0.5; grown by 1 on both sides, t / 10 aside, it is 2.2 wide.
  const Nested<CircleArc> grown = geode::offset_arcs(rest, 2 * r2 + t / 10);
  // Depth 1 keeps what winds more than once: a point in region and grown counts 2 and stays, a
  // point in one of them counts 1 and goes.
  const Nested<CircleArc> area2 = geode::split_circle_arcs(geode::concatenate(region, grown), 1);
  return {std::move(paths1), offset_closed_exact(area2, r2, k, -1, L, t / 10)};
}

}  // namespace qvd
