// Plans the isolation of a board as the application does (a Gerber plan of
// the top copper file, its companion layers found in the same folder, the
// given tools in order) and reports how deep each cutting move's tool disc
// reaches into the copper that the Gerber reader returns: per side and tool,
// for the planner's toolpaths and for the moves of its program as the motion
// model runs them. A move's depth is the tool radius less the exact distance
// of its track from the copper's boundary (per pair of arcs, the nearest
// points: end points and common normals).
//   isolation_depth [--clearance MM] top.gtl DIAMETER...
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/shapes/segment.h"
#include "geode/trees/box_tree.h"
#include "geometry/arc_transforms.h"
#include "import/gerber_reader.h"
#include "libraries/OCustomTool.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "support/bench_application.h"

namespace {

using geode::ArcSegment;
using geode::Box2;
using geode::CircleArc;
using geode::Nested;
using geode::real;
using geode::Vec2;
using Region = Nested<CircleArc>;

// An arc whose sagitta is below this is taken as its chord.
constexpr real kStraightSagitta = 1e-9;

// One arc or segment, with its circle.
struct Curve {
  Vec2 x0, x1;
  real q = 0;
  bool straight = true;
  Vec2 center;
  real radius = 0;

  explicit Curve(const ArcSegment& arc) : x0(arc.x0), x1(arc.x1), q(arc.q) {
    straight = q == 0 || std::abs(q) * magnitude(x1 - x0) / 2 < kStraightSagitta;
    if (!straight) {
      center = arc.center();
      radius = arc.radius();
    }
  }
  // Whether a point of the circle lies on the arc: on the bulge side of the
  // chord, told for an arc of at most a half circle by its projection onto
  // the chord and the side of the centre (robust where the arc is nearly
  // straight and the chord's line passes through the circle's point).
  bool holds(const Vec2& p) const {
    if (std::abs(q) > 1) return cross(x1 - x0, p - x0) * q <= 0;
    const real t = dot(p - x0, x1 - x0);
    return t >= 0 && t <= sqr_magnitude(x1 - x0) && dot(p - center, ArcSegment(x0, x1, q).midpoint() - center) >= 0;
  }
  // A box around the curve: an arc of at most a half circle lies within its
  // sagitta of the chord.
  Box2 box() const {
    Box2 box = geode::bounding_box(x0, x1);
    if (straight) return box;
    if (std::abs(q) <= 1) return box.thickened(std::abs(q) * magnitude(x1 - x0) / 2);
    return Box2(center - Vec2(radius, radius), center + Vec2(radius, radius));
  }
  // The nearest point to p; end is 0 inside, 1 at x0, 2 at x1.
  Vec2 nearest(const Vec2& p, int& end) const {
    end = 0;
    Vec2 inner;
    if (straight) {
      const auto closest = geode::segment_closest_point(geode::Segment<Vec2>(x0, x1), p);
      if (closest.y > 0 && closest.y < 1) return closest.x;
    } else if (p != center) {
      inner = center + normalized(p - center) * radius;
      if (holds(inner)) return inner;
    }
    end = sqr_magnitude(p - x0) <= sqr_magnitude(p - x1) ? 1 : 2;
    return end == 1 ? x0 : x1;
  }
  real distance(const Vec2& p) const {
    int end;
    return magnitude(p - nearest(p, end));
  }
  // The unit tangents in the direction of travel.
  Vec2 start_tangent() const { return straight ? normalized(x1 - x0) : ArcSegment(x0, x1, q).start_tangent(); }
  Vec2 end_tangent() const { return straight ? normalized(x1 - x0) : ArcSegment(x0, x1, q).end_tangent(); }
  bool on_segment(const Vec2& p) const {
    const real t = dot(p - x0, x1 - x0) / sqr_magnitude(x1 - x0);
    return t >= 0 && t <= 1;
  }
};

// Whether the two curves meet.
bool curves_meet(const Curve& a, const Curve& b) {
  if (a.straight && b.straight) {
    const auto side = [](const Vec2& p, const Vec2& q, const Vec2& r) {
      const real c = cross(q - p, r - p);
      return (c > 0) - (c < 0);
    };
    const int s1 = side(a.x0, a.x1, b.x0), s2 = side(a.x0, a.x1, b.x1);
    const int s3 = side(b.x0, b.x1, a.x0), s4 = side(b.x0, b.x1, a.x1);
    if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    // Touching: an end on the other segment.
    return (s1 == 0 && a.on_segment(b.x0)) || (s2 == 0 && a.on_segment(b.x1)) || (s3 == 0 && b.on_segment(a.x0)) ||
           (s4 == 0 && b.on_segment(a.x1));
  }
  if (a.straight != b.straight) {
    const Curve& line = a.straight ? a : b;
    const Curve& arc = a.straight ? b : a;
    const Vec2 d = line.x1 - line.x0, f = line.x0 - arc.center;
    const real qa = dot(d, d), qb = 2 * dot(d, f), qc = dot(f, f) - arc.radius * arc.radius;
    const real discriminant = qb * qb - 4 * qa * qc;
    if (discriminant < 0) return false;
    for (const real sign : {-1., 1.}) {
      const real t = (-qb + sign * std::sqrt(discriminant)) / (2 * qa);
      if (t >= 0 && t <= 1 && arc.holds(line.x0 + d * t)) return true;
    }
    return false;
  }
  const Vec2 u = b.center - a.center;
  const real d = magnitude(u);
  if (d == 0 || d > a.radius + b.radius || d < std::abs(a.radius - b.radius)) return false;
  const real along = (a.radius * a.radius - b.radius * b.radius + d * d) / (2 * d);
  const real across = std::sqrt(std::max(real(0), a.radius * a.radius - along * along));
  const Vec2 e = u / d, base = a.center + e * along;
  for (const real sign : {-1., 1.}) {
    const Vec2 p = base + e.rotate_left_90() * (sign * across);
    if (a.holds(p) && b.holds(p)) return true;
  }
  return false;
}

// The least distance between the curves and the point of `move` where it is
// found; 0 when they meet. Without meeting, the nearest pair has an end point
// on one side or lies on a common normal.
real curve_distance(const Curve& move, const Curve& wall, Vec2& at) {
  if (curves_meet(move, wall)) {
    at = move.x0;
    return 0;
  }
  real best = std::numeric_limits<real>::infinity();
  const auto consider = [&](const Vec2& on_move, const Vec2& on_wall) {
    const real d = magnitude(on_move - on_wall);
    if (d < best) {
      best = d;
      at = on_move;
    }
  };
  int end;
  for (const Vec2& p : {move.x0, move.x1}) consider(p, wall.nearest(p, end));
  for (const Vec2& p : {wall.x0, wall.x1}) consider(move.nearest(p, end), p);
  if (move.straight && wall.straight) return best;
  if (move.straight != wall.straight) {
    // The common normal runs through the centre, square to the line.
    const Curve& line = move.straight ? move : wall;
    const Curve& arc = move.straight ? wall : move;
    const auto foot = geode::segment_closest_point(geode::Segment<Vec2>(line.x0, line.x1), arc.center);
    const Vec2 n = foot.x - arc.center;
    if (foot.y <= 0 || foot.y >= 1 || n == Vec2()) return best;
    for (const real sign : {-1., 1.}) {
      const Vec2 p = arc.center + normalized(n) * (sign * arc.radius);
      if (arc.holds(p)) move.straight ? consider(foot.x, p) : consider(p, foot.x);
    }
    return best;
  }
  // The common normals of two circles run through both centres.
  const Vec2 u = wall.center - move.center;
  if (u == Vec2()) return best;  // concentric: the end points found it
  const Vec2 e = normalized(u);
  for (const real s : {-1., 1.}) {
    const Vec2 p = move.center + e * (s * move.radius);
    if (!move.holds(p)) continue;
    for (const real t : {-1., 1.}) {
      const Vec2 w = wall.center + e * (t * wall.radius);
      if (wall.holds(w)) consider(p, w);
    }
  }
  return best;
}

// The copper's boundary arcs in a box tree.
class Copper {
 public:
  explicit Copper(const Region& region) : tree_(boxTree(region)) {}

  const Curve& arc(int k) const { return arcs_[size_t(k)]; }
  template<class F> void near(const Box2& box, F&& f) const { tree_->for_each_intersecting(box, f); }

  // Whether p lies inside the copper (material on the left of the
  // boundary): told by the side of its nearest boundary point.
  bool inside(const Vec2& p) const {
    real bound = std::numeric_limits<real>::infinity();
    const int k = tree_->nearest(p, bound, [&](int prim) { return sqr(arc(prim).distance(p)); });
    if (k < 0) return false;
    const Curve& a = arc(k);
    int end;
    const Vec2 at = a.nearest(p, end);
    if (end == 0) {
      if (a.straight) return cross(a.x1 - a.x0, p - a.x0) > 0;
      return (magnitude(p - a.center) < a.radius) == (a.q > 0);
    }
    const Curve& in = end == 1 ? arc(previous_[size_t(k)]) : a;
    const Curve& out = end == 1 ? a : arc(next_[size_t(k)]);
    // Material lies left of both tangents at a corner turning left, left of
    // either at one turning right; p lies off both tangents (the nearest
    // point's normals), also where the boundary runs on smoothly.
    const Vec2 w = p - at;
    const real left_of_in = cross(in.end_tangent(), w), left_of_out = cross(out.start_tangent(), w);
    if (cross(in.end_tangent(), out.start_tangent()) >= 0) return left_of_in > 0 && left_of_out > 0;
    return left_of_in > 0 || left_of_out > 0;
  }

 private:
  static real sqr(real x) { return x * x; }
  // Fills the arcs and their neighbours; one box per arc.
  geode::Ref<geode::BoxTree<Vec2>> boxTree(const Region& region) {
    std::vector<Box2> boxes;
    for (const auto contour : region) {
      const int first = int(arcs_.size());
      for (int i = 0; i < contour.size(); i++) {
        const ArcSegment arc = geode::arc_segment(contour, i);
        if (arc.x0 == arc.x1) continue;
        arcs_.emplace_back(arc);
        boxes.push_back(arcs_.back().box());
      }
      const int count = int(arcs_.size()) - first;
      for (int i = 0; i < count; i++) {
        previous_.push_back(first + (i + count - 1) % count);
        next_.push_back(first + (i + 1) % count);
      }
    }
    return geode::new_<geode::BoxTree<Vec2>>(geode::RawArray<const Box2>(boxes), 4);
  }

  std::vector<Curve> arcs_;
  std::vector<int> previous_, next_;
  geode::Ref<geode::BoxTree<Vec2>> tree_;
};

// What one set of moves of one tool does to the copper.
struct Tally {
  int moves = 0;
  int touching = 0;
  int deeper[3] = {};  // than kLevels
  int in_copper = 0;   // the tool's centre in the copper
  real deepest = -std::numeric_limits<real>::infinity();
  Vec2 deepest_at;
};
constexpr real kLevels[3] = {0.001, 0.002, 0.010};

void measure(const Copper& copper, const Curve& move, real radius, Tally& tally) {
  tally.moves++;
  real least = std::numeric_limits<real>::infinity();
  Vec2 at = move.x0;
  copper.near(move.box().thickened(radius), [&](int k) {
    Vec2 p;
    const real d = curve_distance(move, copper.arc(k), p);
    if (d < least) {
      least = d;
      at = p;
    }
  });
  real depth = radius - least;
  if (least == 0 || copper.inside(move.x0)) {
    tally.in_copper++;
    depth = std::max(depth, radius);
  }
  if (depth <= 0) return;
  tally.touching++;
  for (int i = 0; i < 3; i++) tally.deeper[i] += depth > kLevels[i];
  if (depth > tally.deepest) {
    tally.deepest = depth;
    tally.deepest_at = at;
  }
}

// The moves of a program below the work zero, in work coordinates.
class CutRecorder : public qvd::TimedMotors {
 public:
  // The work zero of G55 in machine coordinates, below the machine's top so
  // that retracts to machine Z -0.5 stay above the stock.
  static constexpr real kWorkZ = -50;
  std::vector<ArcSegment> cuts;
  std::vector<real> depths;  // per cut, the lower end's Z

  CutRecorder() : TimedMotors(qvd::MachineCoordinates(), rates(), rates()) {}
  void straight_feed(const qvd::MachineCoordinates& target, double seconds) override {
    const geode::Vec3 from = position.xyz;
    TimedMotors::straight_feed(target, seconds);
    keep(from, 0);
  }
  void straight_traverse(const qvd::MachineCoordinates& target) override {
    const geode::Vec3 from = position.xyz;
    TimedMotors::straight_traverse(target);
    keep(from, 0);
  }
  void arc_feed(double q, const qvd::MachineCoordinates& end, double seconds, qvd::ActivePlane plane) override {
    const geode::Vec3 from = position.xyz;
    TimedMotors::arc_feed(q, end, seconds, plane);
    keep(from, q);
  }

 private:
  static qvd::MachineCoordinates rates() {
    return qvd::MachineCoordinates(geode::Vec3(50, 50, 50), geode::Vec3(100, 100, 100));
  }
  void keep(const geode::Vec3& from, real q) {
    const geode::Vec3& to = position.xyz;
    const real z = std::min(from.z, to.z) - kWorkZ;
    if (z < -1e-9 && Vec2(from.x, from.y) != Vec2(to.x, to.y)) {
      cuts.emplace_back(Vec2(from.x, from.y), Vec2(to.x, to.y), q);
      depths.push_back(z);
    }
  }
};

// The cuts of the program's last pass, at its full depth: the passes above
// repeat its tracks.
std::vector<ArcSegment> programCuts(const std::string& program) {
  CutRecorder motors;
  qvd::CanonicalMachineState state;
  state.fixture_offsets[int(qvd::FixtureOffset::G55)] =
      qvd::MachineCoordinates(geode::Vec3(0, 0, CutRecorder::kWorkZ), geode::Vec3());
  qvd::DefaultController controller(motors, state);
  qvd::parse_gcode(program, &controller);
  std::vector<ArcSegment> last;
  const real bottom = motors.depths.empty() ? 0 : *std::min_element(motors.depths.begin(), motors.depths.end());
  for (size_t i = 0; i < motors.cuts.size(); i++)
    if (motors.depths[i] < bottom + 1e-6) last.push_back(motors.cuts[i]);
  return last;
}

std::vector<ArcSegment> pathCuts(const Region& paths) {
  std::vector<ArcSegment> cuts;
  for (const auto path : paths)
    for (int i = 0; i + 1 < path.size(); i++)
      if (path[i].x != path[i + 1].x) cuts.emplace_back(path[i].x, path[i + 1].x, path[i].q);
  return cuts;
}

// The Gerber plan, with the corner by which it moved the board to the
// origin and its planner.
class MeasuredPlan : public OGerberPlan {
 public:
  Vec2 corner;
  OPCBPlanner* boardPlanner() { return static_cast<OPCBPlanner*>(planner()); }

 protected:
  BoardRegions loadBoard() override {
    BoardRegions board = OGerberPlan::loadBoard();
    corner = qvd::arcs_bounding_box(board.outline).min;
    return board;
  }
};

double cpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void print(const char* side, real diameter, const char* source, const Tally& t, const Vec2& corner, bool bottom) {
  std::printf("%s %.3f mm %-8s %7d moves, %6d touch the copper, deeper than 0.001 / 0.002 / 0.010 mm: %d / %d / %d",
              side, diameter, source, t.moves, t.touching, t.deeper[0], t.deeper[1], t.deeper[2]);
  if (t.touching > 0) {
    // Back in the reader's coordinates (the bottom was mirrored at x = 0).
    const Vec2 p(bottom ? corner.x - t.deepest_at.x : corner.x + t.deepest_at.x, corner.y + t.deepest_at.y);
    std::printf(", deepest %.5f mm at (%.3f, %.3f)", t.deepest, p.x, p.y);
  }
  if (t.in_copper > 0) std::printf(", %d with the centre in the copper", t.in_copper);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  double clearance = -1;
  if (args.size() >= 2 && args[0] == "--clearance") {
    clearance = std::atof(args[1].c_str());
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: %s [--clearance MM] top.gtl DIAMETER...\n", argv[0]);
    return 2;
  }
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
  test_support::benchApplication<QCoreApplication>("isolation_depth");
  std::vector<std::unique_ptr<OCustomTool>> tools;
  MeasuredPlan plan;
  for (size_t k = 1; k < args.size(); k++) {
    tools.push_back(std::make_unique<OCustomTool>(QUuid::createUuid(), OMillTool::Custom));
    tools.back()->setDiameter(QString::fromStdString(args[k]).toDouble());
    plan.tools()->setMapping(int(k - 1), tools.back().get());
  }
  if (clearance >= 0) {
    plan.setHasCustomTraceClearance(true);
    plan.setTraceClearance(clearance);
  }
  plan.setFileUrl(QUrl::fromLocalFile(QString::fromStdString(args[0])));
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  if (!plan.load()) {
    std::fprintf(stderr, "%s\n", plan.messages()->joinedMessages(OPlanMessage::Failure, ' ').toUtf8().constData());
    return 1;
  }
  plan.generateGcodeNow();
  while (plan.progress() != 100) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::usleep(200);
  }
  if (plan.messages()->hasFailures()) {
    std::fprintf(stderr, "%s\n", plan.messages()->joinedMessages(OPlanMessage::Failure, ' ').toUtf8().constData());
    return 1;
  }
  std::printf("loaded and planned in %.1f s (%.1f s of processor time)\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              cpuSeconds() - cpuStart);

  for (const OPCBPlanner::BoardSide side : {OPCBPlanner::Top, OPCBPlanner::Bottom}) {
    const bool bottom = side == OPCBPlanner::Bottom;
    if (bottom && !plan.hasBottomTraces()) continue;
    const QUrl file = plan.extraFileUrls()->url(bottom ? OGerberPlan::Bottom : OGerberPlan::Top);
    const qvd::ImportedLayer layer =
        qvd::read_gerber_file(QFile::encodeName(file.toLocalFile()).toStdString(), qvd::kMillimetreFlag);
    // The reader's copper where the planner had it: moved with the board,
    // the bottom turned over.
    Region copper = qvd::translate_arcs(layer.arcs, -plan.corner);
    if (bottom) {
      qvd::mirror_arcs(copper, Vec2(0, 0), 0);
      geode::reverse_arcs(copper);
    }
    const Copper walls(copper);
    const qvd::PCBTracePlanner& traces = *plan.boardPlanner()->operations(side).tracePlanner;
    const qvd::PCBTracePlanner::Steps& steps = traces.steps->pull();
    const std::vector<std::string> programs = traces.gcode_value->pull();
    for (size_t k = 0; k < steps.size(); k++) {
      const real radius = steps[k]->tool_radius.pull();
      Tally paths, program;
      for (const ArcSegment& cut : pathCuts(steps[k]->toolpaths_value->pull())) measure(walls, Curve(cut), radius, paths);
      for (const ArcSegment& cut : programCuts(programs[k])) measure(walls, Curve(cut), radius, program);
      const char* name = bottom ? "bottom" : "top";
      print(name, 2 * radius, "paths", paths, plan.corner, bottom);
      print(name, 2 * radius, "program", program, plan.corner, bottom);
    }
  }
  return 0;
}
