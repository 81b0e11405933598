/*
 * Runs a program's blocks on a simulated controller and collects the motions as vertices ready for
 * drawing. The motors are given a CombinedGCodeHistory, which passes each motion on to two
 * recorders: one writes the coloured path line, the other the area swept by the tool. Both write
 * straight into the vectors of the recording that is returned. The attributes functions describe
 * the two vertex layouts and have to change together with the structs.
 */
#include "scene/GCodePreviewRecording.h"

#include <cmath>
#include <exception>

#include "motion/default_controller.h"
#include "motion/recording_motors.h"

namespace {

class GCodePathHistory final : public qvd::MotionHistory {
public:
  explicit GCodePathHistory(std::vector<GCodePathVertex>& vertices) : m_vertices(vertices) {}

  void add_move(const qvd::MotionSample& from, int32_t kind, const qvd::MotionSample& to) override {
    std::uint8_t rgb[3];
    gcodePathColour(kind, rgb);
    // Exactly two vertices per motion, without sharing the end of the previous one, because colour
    // and time belong to the segment.
    m_vertices.push_back(vertex(from, rgb, 0));
    m_vertices.push_back(vertex(to, rgb, 2));
  }

private:
  static GCodePathVertex vertex(const qvd::MotionSample& s, const std::uint8_t rgb[3], std::uint8_t flags) {
    const geode::Vec3& p = s.position.xyz;
    return {float(p.x), float(p.y), float(p.z), float(s.time), rgb[0], rgb[1], rgb[2], flags};
  }

  std::vector<GCodePathVertex>& m_vertices;
};

class StockCutHistory final : public qvd::MotionHistory {
public:
  StockCutHistory(double toolRadius, std::vector<StockCutVertex>& vertices)
      : m_radius(toolRadius), m_vertices(vertices) {}

  // The tool's footprint over the whole motion, reaching R beyond both ends,
  // as two triangles.
  void add_move(const qvd::MotionSample& from, int32_t, const qvd::MotionSample& to) override {
    const geode::Vec3& p0 = from.position.xyz;
    const geode::Vec3& p1 = to.position.xyz;
    double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double length = std::hypot(dx, dy);
    // Only x and y count here. A plunge has no direction in the plane, and dividing by its zero
    // length would give NaN, so it takes the X direction and sweeps a square: radius 3 at (10, 10)
    // covers (7, 7) to (13, 13).
    if (length > 0) {
      dx /= length;
      dy /= length;
    } else {
      dx = 1;
      dy = 0;
    }
    const double r = m_radius;
    const double nx = -dy, ny = dx;
    // For a motion from (0, 0) to (10, 0) with radius 2 the corners are (-2, -2), (12, -2), (12,
    // 2) and (-2, 2).
    const double c0[2] = {p0.x - r * dx - r * nx, p0.y - r * dy - r * ny};
    const double c1[2] = {p1.x + r * dx - r * nx, p1.y + r * dy - r * ny};
    const double c2[2] = {p1.x + r * dx + r * nx, p1.y + r * dy + r * ny};
    const double c3[2] = {p0.x - r * dx + r * nx, p0.y - r * dy + r * ny};
    // Two triangles sharing the diagonal c2-c0, both clockwise seen from +z. All six vertices
    // repeat the same start, end and times, and only the corner differs.
    for (const double* c : {c3, c2, c0, c2, c1, c0})
      m_vertices.push_back({float(c[0]), float(c[1]), float(p0.x), float(p0.y), float(p0.z), float(p1.x),
                            float(p1.y), float(p1.z), float(from.time), float(to.time)});
  }

private:
  double m_radius;
  std::vector<StockCutVertex>& m_vertices;
};

class CombinedGCodeHistory final : public qvd::MotionHistory {
public:
  // The recorders keep references to the vectors in out, so out must stay in place while motions
  // are being recorded.
  CombinedGCodeHistory(GCodePreviewRecording& out, double toolRadius)
      : m_path(out.path), m_cuts(toolRadius, out.cuts) {}

  void add_move(const qvd::MotionSample& from, int32_t kind, const qvd::MotionSample& to) override {
    m_path.add_move(from, kind, to);
    m_cuts.add_move(from, kind, to);
  }

private:
  GCodePathHistory m_path;
  StockCutHistory m_cuts;
};

}  // namespace

OVertexAttributes GCodePathVertex::attributes() {
  // Only the colour bytes are marked as normalised, so 255 stands for 1.0, while flags keeps its
  // plain 0 or 2.
  return {{"offset", 3, GL_FLOAT, false, sizeof(GCodePathVertex), offsetof(GCodePathVertex, x)},
          {"path_t", 1, GL_FLOAT, false, sizeof(GCodePathVertex), offsetof(GCodePathVertex, t)},
          {"color", 3, GL_UNSIGNED_BYTE, true, sizeof(GCodePathVertex), offsetof(GCodePathVertex, red)},
          {"flags", 1, GL_UNSIGNED_BYTE, false, sizeof(GCodePathVertex), offsetof(GCodePathVertex, flags)}};
}

OVertexAttributes StockCutVertex::attributes() {
  return {{"position", 2, GL_FLOAT, false, sizeof(StockCutVertex), offsetof(StockCutVertex, x)},
          {"cut_start", 3, GL_FLOAT, false, sizeof(StockCutVertex), offsetof(StockCutVertex, startX)},
          {"cut_end", 3, GL_FLOAT, false, sizeof(StockCutVertex), offsetof(StockCutVertex, endX)},
          {"cut_start_time", 1, GL_FLOAT, false, sizeof(StockCutVertex), offsetof(StockCutVertex, startTime)},
          {"cut_end_time", 1, GL_FLOAT, false, sizeof(StockCutVertex), offsetof(StockCutVertex, endTime)}};
}

void gcodePathColour(std::int32_t kind, std::uint8_t rgb[3]) {
  std::uint8_t r = 0, g = 0, b = 0;
  switch (kind) {
  case qvd::kFeedMotion: r = g = b = 255; break;
  case qvd::kTraverseMotion:
  case qvd::kProbeMotion: r = g = 127; b = 255; break;
  case qvd::kArcMotion: r = g = b = 178; break;
  default: break;
  }
  rgb[0] = r;
  rgb[1] = g;
  rgb[2] = b;
}

GCodePreviewRecording recordGCodePreview(const qvd::SharedBlocks& blocks,
                                         const GCodePreviewInput& input) {
  GCodePreviewRecording out;
  // Most blocks make one straight motion; arcs grow the vectors further.
  out.path.reserve(2 * blocks.size());
  out.cuts.reserve(6 * blocks.size());
  // The order of these three matters: the motors are handed the history and the controller is
  // handed the motors.
  CombinedGCodeHistory history(out, input.toolRadius);
  qvd::RecordingMotors motors(input.startPosition, input.traverseRates, input.feedRates, history);
  qvd::DefaultController controller(motors, input.startState);
  for (const qvd::GCodeBlock& block : blocks) {
    try {
      block.execute(controller);
    } catch (const std::exception& e) {
      out.failure = "line " + std::to_string(block.line_number + 1) + ": " + e.what();
      break;
    }
  }
  // Also read after a failure, so the time covers what ran up to then.
  out.totalTime = motors.running_time;
  return out;
}
