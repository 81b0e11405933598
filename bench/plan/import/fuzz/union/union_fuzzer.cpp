// libFuzzer target of the union of a layer's shapes: small random layers of
// strokes, stroke chains, arcs, pads with holes, regions and rectangles of
// nearly straight arcs on slightly tilted chords, repeated over a few tiles
// so that the union's leaves are merged, in dark and clear layers.
// The union of each layer must be the plain union of its shapes (chains
// taken as their single strokes) and that of its shapes with their nearly
// straight edges straightened, and the image that of the layers applied one
// by one: what lies in one and not the other keeps nothing deeper than the
// rounding. Anything else aborts.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geode/exact/split.h"
#include "import/gerber_apertures.h"
#include "import/gerber_plotting.h"
#include "import/shape_union.h"
#include "support/region_difference.h"

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

// The input's bytes in order, zero once they run out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  int next() { return at_ < size_ ? data_[at_++] : 0; }
  // A coordinate in a 4 mm cell on a grid of 1/64 mm, with an odd fraction now and then.
  double coordinate() {
    const int v = next();
    return v / 64.0 + (v % 7 == 0 ? next() * 1e-5 : 0);
  }
  Vec2 point() { return Vec2(coordinate(), coordinate()); }
  double size() { return 0.02 + next() / 128.0; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

// One layer: the shapes as the reader keeps them, and the same with every
// chain as its single strokes.
struct Layer {
  bool clears = false;
  qvd::ShapeList shapes;
  Nested<CircleArc> strokes;
};

void add(Layer& layer, const Nested<CircleArc>& shape, bool simple = false) {
  layer.shapes.add(shape, simple);
  layer.strokes.extend(shape);
}

// A shape of the cell moved by `at`.
void add_shape(Bytes& in, Layer& layer, const Vec2& at) {
  // Kind bytes from 240 up draw nearly straight edges; the others keep the
  // kinds that the seeds were written with.
  const int byte = in.next(), kind = byte >= 240 ? 6 : byte % 6;
  const Vec2 a = at + in.point(), b = at + in.point();
  const double r = in.size() / 2;
  switch (kind) {
    case 0:
      if (a != b) add(layer, qvd::one_contour(qvd::round_band_outline(a, b, r)), true);
      break;
    case 1: add(layer, qvd::thick_arc_outline(a, b, (in.next() - 128) / 128.0, r)); break;
    case 2: {  // a square pad with a round hole
      Nested<CircleArc> pad = qvd::one_contour(qvd::rectangle_outline(a, 4 * r + 0.1, 4 * r + 0.1));
      geode::Array<CircleArc> hole = qvd::circle_outline(a, 2 * r);
      geode::reverse_arcs(hole.raw());
      pad.append(hole);
      add(layer, pad);
      break;
    }
    case 3: add(layer, qvd::one_contour(qvd::circle_outline(a, 2 * r)), true); break;
    case 4: {  // a region of a few corners, its parity area as the reader keeps it
      geode::Array<CircleArc> contour{CircleArc(a, 0), CircleArc(b, 0), CircleArc(at + in.point(), 0)};
      if (in.next() % 2) contour.append(CircleArc(at + in.point(), 0));
      add(layer, geode::split_arcs_by_parity(qvd::one_contour(contour)));
      break;
    }
    case 6: {  // a rectangle of nearly straight edges (bulges 1e-17 to 1e-8), its corners moved by up to 2.55e-7
      const Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
      if (lo.x == hi.x || lo.y == hi.y) break;
      geode::Array<CircleArc> contour;
      for (const Vec2& corner : {lo, Vec2(hi.x, lo.y), hi, Vec2(lo.x, hi.y)}) {
        const int bend = in.next();
        const double q = (bend & 1 ? 1 : -1) * std::pow(10., -8 - (bend >> 1) % 10);
        contour.append(CircleArc(corner + Vec2(0, in.next() * 1e-9), q));
      }
      add(layer, qvd::one_contour(contour));
      break;
    }
    default: {  // strokes end to end, one outline while that is their union
      std::vector<Vec2> points{a, b};
      if (a == b) break;
      Nested<CircleArc> bands = qvd::one_contour(qvd::round_band_outline(a, b, r));
      for (int k = in.next() % 6; k > 0; k--) {
        const Vec2 next = at + in.point();
        if (!qvd::round_chain_extends(points, next, r)) break;
        bands.append(qvd::round_band_outline(points.back(), next, r));
        points.push_back(next);
      }
      const Nested<CircleArc> chain = qvd::one_contour(
          points.size() == 2 ? qvd::round_band_outline(a, b, r) : qvd::round_chain_outline(points, r));
      layer.shapes.add(chain, true);
      layer.strokes.extend(bands);
      break;
    }
  }
}

void check(const Nested<CircleArc>& result, const Nested<CircleArc>& expected, const char* what) {
  const Nested<CircleArc> deep = qvd::testing::deep_difference(result, expected);
  if (deep.empty()) return;
  std::fprintf(stderr, "%s: %.9g against %.9g, %.9g deeper than the rounding\n", what,
               geode::circle_arc_area(result), geode::circle_arc_area(expected), geode::circle_arc_area(deep));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const int tiles = 1 + in.next() % 5;  // per side
  const int layers = 1 + in.next() % 8;
  std::vector<qvd::ExposureLayer> exposures;
  Nested<CircleArc> image;
  for (int l = 0; l < layers && !in.done(); l++) {
    Layer layer;
    layer.clears = l % 2 == 1;
    const int count = 1 + in.next() % 24;
    Bytes cell = in;  // every tile draws the same shapes, moved a little
    for (int t = 0; t < tiles * tiles; t++) {
      in = cell;
      const Vec2 at(3.5 * (t % tiles) + 0.01 * (t % 3), 3.5 * (t / tiles) + 0.013 * (t % 5));
      for (int k = 0; k < count; k++) add_shape(in, layer, at);
    }
    if (layer.shapes.empty()) continue;
    const Nested<CircleArc> united = qvd::union_of_shapes(layer.shapes);
    const Nested<CircleArc> plain = geode::split_circle_arcs(layer.strokes, 0);
    check(united, plain, "union of a layer");
    // Nearly straight edges unite as the straight edges they are, far below the rounding.
    Nested<CircleArc> straightened = layer.strokes;
    for (CircleArc& a : straightened.flat)
      if (std::abs(a.q) < 1e-7) a.q = 0;
    check(united, geode::split_circle_arcs(straightened, 0), "union of a layer with straightened edges");
    exposures.push_back({layer.clears, united});
    Nested<CircleArc> area = plain;
    if (layer.clears) geode::reverse_arcs(area);
    image = geode::split_circle_arcs(geode::concatenate(image, area), 0);
  }
  if (!exposures.empty()) check(qvd::apply_exposure_layers(exposures), image, "image of the layers");
  return 0;
}
