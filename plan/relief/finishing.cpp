/*
 * Turns a mesh into finishing passes held in one FinishingResult that the steps fill in turn. The
 * mesh is sliced across the cutting direction, each slice is sampled by vertical lines into a
 * profile, neighbouring profiles are united into envelopes, and these are offset, placed and
 * trimmed before export as regions. Coordinates are integers, model units times precision, and
 * later steps read the bounds, slices and floors set by earlier ones. Heights count from the model
 * bottom until fitPasses moves them to count from the stock top.
 */
#include "relief/finishing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <iostream>
#include <stdexcept>

#include "geode/core/parallel.h"
#include "relief/debug_dump.h"
#include "relief/relief_settings.h"

namespace qvd {

using namespace CT_Geometry;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

constexpr ClipperLib::cInt kBaseline = -5000;

// Open subject paths clipped by closed clip paths, even-odd.
Paths clipOpen(const Paths& open, const Paths& closed) {
  // Clipper accepts open subjects only when it delivers into a PolyTree, so the result is
  // flattened to plain paths afterwards.
  ClipperLib::Clipper clipper;
  clipper.AddPaths(open, ClipperLib::ptSubject, false);
  clipper.AddPaths(closed, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  Paths result;
  ClipperLib::PolyTreeToPaths(tree, result);
  return result;
}

// A twentieth of a millimetre in integer units, so that the ramp up a wall
// between two samples stays the same at every scale of the model.
int sampleSpacing(const FinishingResult& result) {
  // With factor 1, precision 10000 and model scale 100 this gives 10000 / 2000 = 5 units. A scale
  // of zero yields no finite spacing and returns 0, which traceProfiles rejects.
  const double spacing = result.sampleFactor * result.precision / (20 * double(result.slicer.grid.modelScale));
  return std::isfinite(spacing) && spacing < INT32_MAX ? int(spacing) : 0;
}

ReliefLayer unionOfProfiles(const FinishingResult& result, const std::vector<size_t>& indices) {
  if (indices.size() == 1) return result.profiles[indices[0]];
  ReliefLayer running = unionPaths(result.profiles[indices[0]].paths, result.profiles[indices[1]].paths);
  for (size_t i = 2; i < indices.size(); i++) {
    // While the union is still empty and two or more profiles remain, it starts afresh from the
    // next pair and skips both. With indices 2, 3, 4, 5 and nothing in 2 and 3, the result is the
    // union of 4 and 5.
    if (running.paths.empty() && i + 1 < indices.size()) {
      running = unionPaths(result.profiles[indices[i]].paths, result.profiles[indices[i + 1]].paths);
      i++;
    } else {
      running = unionPaths(running.paths, result.profiles[indices[i]].paths);
    }
  }
  return running;
}

ReliefLayer buildEnvelope(const FinishingResult& result, size_t n) {
  std::vector<size_t> indices{n};
  // Neighbours past either end are left out: n = 1 with a count of 2 and five profiles gives 0, 1,
  // 2, 3. The test n >= d also keeps the unsigned subtraction from wrapping round.
  for (int d = 1; d <= result.neighbourCount; d++) {
    if (n >= size_t(d)) indices.push_back(n - d);
    if (n + d < result.profiles.size()) indices.push_back(n + d);
  }
  std::sort(indices.begin(), indices.end());
  ReliefLayer envelope = unionOfProfiles(result, indices);
  envelope.name = "Dpath" + std::to_string(n);
  return envelope;
}

// Reversed, starting at the leftmost point on height 0 (else the first).
Path reorder(const Path& p) {
  const size_t m = p.size();
  if (m == 0) throw std::out_of_range("An envelope of the finishing passes has an empty path.");
  size_t c = 0;
  for (size_t i = 1; i < m; i++)
    if (p[i].X <= p[c].X && p[i].Y == 0) c = i;
  Path result;
  // The walk goes back from c to the first point, then from the point before the last down to c +
  // 1. Five points with c = 1 come out as p1, p0, p3, p2; leaving out p4 loses nothing when it
  // repeats p0.
  for (size_t i = c + 1; i-- > 0;) result.push_back(p[i]);
  for (size_t i = m - 1; i-- > c + 1;) result.push_back(p[i]);
  return result;
}

// Where the segment a-b crosses height 0 (the stock top).
IntPoint crossingOfStockTop(const IntPoint& a, const IntPoint& b) {
  // A level segment has no single crossing and would divide by zero, so the start's X is used.
  // Otherwise X is interpolated: from (0, -10) to (40, 30), t is 10 / 40 and the crossing lies at
  // X = 10.
  if (a.Y == b.Y) return IntPoint(a.X, 0);
  const double t = double(-a.Y) / double(b.Y - a.Y);
  return IntPoint(ClipperLib::cInt(std::llround(double(a.X) + t * double(b.X - a.X))), 0);
}

}  // namespace

FinishingResult buildFinishingPasses(const Triangulation& mesh, const ReliefSettings& settings) {
  FinishingResult result;
  // The axis is the normal of the slicing planes, so cuts along X need Y here; traceProfiles picks
  // the matching width.
  const Vector3 axis = normalized(settings.finishingAlongX() ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
  result.slicer = ReliefSlicer(mesh, axis, settings);
  ReliefSlicer& slicer = result.slicer;
  // The stepover must be set before the levels are recomputed, and the levels before slicing. The
  // slicer is a reference into the result, so later steps read the same scale and precision.
  slicer.step = float(settings.stepoverDistance());
  result.precision = slicer.grid.precision;
  result.scaleInt = int(slicer.grid.modelScale);
  result.finishingToolRadius = settings.finishingToolRadius();
  slicer.recomputeLevels();
  slicer.slice();
  result.levelCount = slicer.levelCount;
  result.step = double(slicer.step);
  result.bounds = mesh.boundingBox();
  result.slices = slicer.slices;
  result.passes.clear();
  // Counts the cuts on each side that lie within the roughing radius, rounded up: radius 3 with a
  // stepover of 0.4 gives 7.5, so 8. buildEnvelopes reads it.
  result.neighbourCount = int(std::ceil(settings.roughingToolRadius() / settings.stepoverDistance()));
  traceProfiles(result, settings);
  buildEnvelopes(result);
  const double k = result.precision, s = slicer.grid.modelScale;
  const double height = std::abs(result.bounds.max.z - result.bounds.min.z);
  // Both floors must be known before fitPasses runs. With offset 0, height 2 and precision 1000
  // the model floor is -2000, that is 2 model units below the stock top.
  result.modelFloor = trunc32((settings.offsetZ() / s - height) * k);
  result.stockFloor = trunc32(k * -settings.stockSizeZ() / s);
  fitPasses(result, settings);
  return result;
}

void traceProfiles(FinishingResult& result, const ReliefSettings& settings) {
  const double k = result.precision;
  const int along = settings.finishingAlongX() ? 0 : 1;
  const int32_t width = trunc32((result.bounds.max[along] - result.bounds.min[along] + 5) * k);
  const ClipperLib::cInt top =
      ClipperLib::cInt(std::trunc((result.bounds.max.z - result.bounds.min.z + 5) * k));
  const int spacing = sampleSpacing(result);
  // A spacing of zero would keep the loop below from advancing and would be a divisor in
  // traceSliceProfiles.
  if (spacing < 1) throw std::range_error("The relief precision is too coarse to sample the finishing passes.");
  Paths lines;
  // The 64-bit counter can step past a width near the 32-bit limit without overflowing.
  for (int64_t u = 0; u < width; u += spacing) lines.push_back(Path{{u, 0}, {u, top}});
  traceSliceProfiles(result, lines);
}

void traceSliceProfiles(FinishingResult& result, const Paths& lines) {
  const int spacing = sampleSpacing(result);
  // Slices are traced in parallel; messages, profiles and the first error
  // follow in slice order.
  struct Trace {
    bool hit = false;
    Path polygon;
    std::exception_ptr error;
  };
  // Each task reads the shared result and writes its own Trace, so no lock is needed. Errors are
  // stored rather than thrown, which lets the loop below raise the one from the lowest slice after
  // the earlier slices were handled.
  const std::vector<Trace> traces = geode::parallel_map(result.slices.size(), [&](size_t i) {
    Trace trace;
    try {
      SvgDumpDocument document;
      writePathDump(document, "mSlice" + std::to_string(i), result.slices[i].paths, result.precision,
                    float(result.scaleInt));
      const Paths segments = clipOpen(lines, result.slices[i].paths);
      if (segments.empty()) return trace;
      trace.hit = true;
      writePathDump(document, "IntersectionResult" + std::to_string(i), segments, result.precision,
                    float(result.scaleInt));
      Path profile;
      for (const Path& segment : segments) {
        const IntPoint& hit = segment.at(1);
        const int32_t x = trunc32(double(hit.X)), y = trunc32(double(hit.Y));
        // The column number follows from X: with spacing 5, a hit at 15 goes to column 3. Columns
        // without a hit are filled with (0, 0), the mark closeProfile reads as a gap.
        const size_t j = size_t(x / spacing);
        if (profile.size() < j + 1) profile.resize(j + 1, IntPoint(0, 0));
        // Several pieces of one sampling line may fall in the same column; the highest end wins,
        // which leaves the top surface.
        if (profile[j].Y < y) profile[j] = IntPoint(x, y);
      }
      // A slice the samples meet only once is too narrow for a profile.
      if (profile.size() < 2) {
        trace.hit = false;
        return trace;
      }
      trace.polygon = closeProfile(profile);
    } catch (...) {
      trace.error = std::current_exception();
    }
    return trace;
  });
  for (size_t i = 0; i < traces.size(); i++) {
    if (traces[i].error) std::rethrow_exception(traces[i].error);
    if (!traces[i].hit) {
      std::cout << "\n Don't get the intersection point.     \n";
      continue;
    }
    // Slices without a profile are skipped, so a profile's index can be lower than its slice
    // number; the name keeps the slice number.
    result.profiles.emplace_back(Paths{traces[i].polygon}, "Finish_Path" + std::to_string(i));
  }
}

Path closeProfile(const Path& p) {
  const size_t m = p.size();
  if (m < 2) throw std::out_of_range("A finishing profile has fewer than two samples.");
  const auto empty = [](const IntPoint& q) { return q.X == 0 && q.Y == 0; };
  Path polygon{IntPoint(p[0].X, kBaseline)};
  // The first and last samples lend only their X to the base corners. Heights 4, 6, gap, 8, 7, 3
  // at X = 0 to 25 in steps of 5 give (0, -5000), (5, 6), (5, 0), (15, 0), (20, 7), (30, -5000).
  // The sample that ends a gap also gives only its X.
  for (size_t j = 1; j + 1 < m;) {
    if (!empty(p[j])) {
      polygon.push_back(p[j]);
      j++;
      continue;
    }
    polygon.push_back(IntPoint(p[j - 1].X, 0));
    size_t t = j + 1;
    while (empty(p.at(t))) t++;
    polygon.push_back(IntPoint(p[t].X, 0));
    j = t + 1;
  }
  // The base ends one sample step beyond the last sample: 2 * 25 - 20 = 30.
  polygon.push_back(IntPoint(2 * p[m - 1].X - p[m - 2].X, kBaseline));
  return polygon;
}

void buildEnvelopes(FinishingResult& result) {
  const std::vector<ReliefLayer> envelopes =
      geode::parallel_map(result.profiles.size(), [&result](size_t n) { return buildEnvelope(result, n); });
  // Passes are stored in profile order, one for each profile, and are reordered only once all the
  // unions have been built from the untouched profiles.
  result.passes.insert(result.passes.end(), envelopes.begin(), envelopes.end());
  for (ReliefLayer& pass : result.passes)
    for (Path& path : pass.paths) path = reorder(path);
}

void fitPasses(FinishingResult& result, const ReliefSettings& settings) {
  const double k = result.precision, s = result.slicer.grid.modelScale;
  const int32_t r = trunc32(k * result.finishingToolRadius / s);
  const int32_t dx = trunc32(k * settings.offsetX() / s);
  // Takes off the radius handed to closeAndOffset and moves height 0 from the model bottom to the
  // stock top. With precision 1000, scale 1, radius 2 and model floor -5000 the shift is -7000.
  const int32_t dy = trunc32((-result.finishingToolRadius / s) * k + result.modelFloor);
  // The higher floor limits the cut: of -5000 and -8000 it is -5000.
  const int32_t floor = std::max(result.modelFloor, result.stockFloor);
  // Each pass is fitted on its own, in parallel; the unclamped copies follow
  // in pass order; parallel_map rethrows the error of the first pass that fails.
  struct Fit {
    bool empty = false;
    bool metFloor = false;
    ReliefLayer unclamped;
  };
  // Task n changes pass n alone, and the vector keeps its size until all tasks are done, so the
  // references stay valid without a lock.
  const std::vector<Fit> fits = geode::parallel_map(result.passes.size(), [&](size_t n) {
    Fit fit;
    ReliefLayer& pass = result.passes[n];
    pass.closeAndOffset(r);
    // An envelope without area (a model narrower than the sampling) leaves
    // the tool nothing to follow: the pass is dropped below.
    if (pass.paths.empty()) {
      fit.empty = true;
      return fit;
    }
    pass.translate(dx, dy);
    Path& first = pass.paths.at(0);
    const ClipperLib::cInt x0 = first.front().X, xe = first.back().X;
    // The probe line at floor height reaches six radii beyond both ends of the first path; its
    // pieces inside the pass show where the outline meets the floor.
    const Paths line{Path{{x0 - 6 * ClipperLib::cInt(r), floor}, {xe + 6 * ClipperLib::cInt(r), floor}}};
    const Paths crossings = clipOpen(line, pass.paths);
    fit.metFloor = !crossings.empty();
    if (!fit.metFloor) {
      fit.unclamped = pass;
    } else {
      int32_t u = INT32_MAX, v = INT32_MIN;
      for (const Path& segment : crossings)
        for (size_t i = 0; i < 2; i++) {
          u = std::min(u, trunc32(double(segment.at(i).X)));
          v = std::max(v, trunc32(double(segment.at(i).X)));
        }
      // Points below the floor go, and the outermost crossings become the new ends, which relies
      // on the path running from low X to high X. With floor -100, the points (0, -300), (20,
      // 100), (80, 100), (100, -300) become (10, -100), (20, 100), (80, 100), (90, -100).
      first.erase(std::remove_if(first.begin(), first.end(),
                                 [floor](const IntPoint& p) { return trunc32(double(p.Y)) < floor; }),
                  first.end());
      first.insert(first.begin(), IntPoint(u, floor));
      first.push_back(IntPoint(v, floor));
    }
    if (result.modelFloor > result.stockFloor) {
      // The clamped layer comes back unnamed and holds just the first path, so the name is saved
      // and put back.
      const std::string name = pass.name;
      pass = clampToStockTop(result, n);
      pass.name = name;
    }
    pass.dump(result.precision, s);
    return fit;
  });
  // Collected after the parallel part, since appending from the tasks would race and lose the pass
  // order.
  for (const Fit& fit : fits)
    if (!fit.empty && !fit.metFloor) result.unclampedPasses.push_back(fit.unclamped);
  const auto unclamped = [&result](const ReliefLayer& pass) {
    for (const ReliefLayer& u : result.unclampedPasses)
      if (u.paths == pass.paths) return true;
    return false;
  };
  // A pass is dropped when it has no paths or when its paths equal a collected copy point for
  // point.
  result.passes.erase(std::remove_if(result.passes.begin(), result.passes.end(),
                                     [&unclamped](const ReliefLayer& pass) {
                                       return pass.paths.empty() || unclamped(pass);
                                     }),
                      result.passes.end());
}

ReliefLayer clampToStockTop(const FinishingResult& result, size_t n) {
  const Path& p = result.passes.at(n).paths.at(0);
  Path q;
  // Tells whether the walk is above the stock top. The points (0, -10), (10, 10), (20, 10), (30,
  // -10) enter at (5, 0), leave at (25, 0) and keep both outer points, so the hump becomes a level
  // stretch.
  bool above = false;
  const auto y = [&p](size_t i) { return i < p.size() ? p[i].Y : 0; };  // past the end: on the stock top
  for (size_t i = 0; i < p.size(); i++) {
    if (!above) {
      if (p[i].Y <= 0) {
        q.push_back(p[i]);
        continue;
      }
      // A pass that starts above the stock top enters it at its first point.
      q.push_back(i == 0 ? IntPoint(p[0].X, 0) : crossingOfStockTop(p[i - 1], p[i]));
      if (i + 1 < p.size() && p[i + 1].Y < 0)
        q.push_back(crossingOfStockTop(p[i], p[i + 1]));
      else
        above = true;
    } else if (p[i].Y >= 0 && y(i + 1) >= 0) {
      q.push_back(IntPoint(p[i].X, 0));
    } else if (p[i].Y > 0 && y(i + 1) < 0) {
      q.push_back(crossingOfStockTop(p[i], p[i + 1]));
      if (y(i + 2) > 0)
        q.push_back(crossingOfStockTop(p[i + 2], p[i + 1]));
      else
        above = false;
    }
  }
  return ReliefLayer(Paths{q}, "");
}

geode::Nested<geode::CircleArc> pathsToRegion(ReliefLayer& layer, int precision, float modelScale) {
  // This changes the caller's layer, so exporting also alters the passes in the result.
  layer.openPaths();
  geode::Nested<geode::CircleArc> region;
  for (const Path& path : layer.paths) {
    region.append_empty();
    for (const IntPoint& p : path)
      region.append_to_back(geode::CircleArc(double(float(p.X) * modelScale / float(precision)),
                                             double(float(p.Y) * modelScale / float(precision)), 0));
  }
  return region;
}

void exportFinishingRegions(FinishingResult& result, ReliefRegions& regions) {
  for (ReliefLayer& pass : result.passes)
    regions.push_back(pathsToRegion(pass, result.precision, result.slicer.grid.modelScale));
}

}  // namespace qvd
