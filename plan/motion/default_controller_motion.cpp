// Lines, arcs and the rotary wrap of the default controller.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "geode/core/constants.h"
#include "geode/core/error.h"
#include "geode/core/format.h"
#include "motion/default_controller.h"
#include "motion/number_text.h"

namespace qvd {
namespace {

using geode::Vec2;
using geode::Vec3;

// Arcs leave the controller as pieces of at most 120 degrees.
constexpr double kMaxPieceAngle = 2 * geode::pi / 3;
// How much farther (mm) the end may lie from an arc's centre than the start.
constexpr double kCenterTolerance = 0.1;

// The arc warnings, each given at most once per process, whichever
// controller meets it first.
enum ArcWarning {
  kZeroRadius,
  kRadiusTooSmall,
  kNoCenterXY,
  kNoCenterXZ,
  kNoCenterYZ,
  kInvalidCenter,
  kArcWarningCount,
};

const char* const kArcWarningTexts[kArcWarningCount] = {
    "Arc specified with zero radius",
    "Arc specified with radius too small to connect endpoints",
    "Arc in XY plane specified without any center point",
    "Arc in XZ plane specified without any center point",
    "Arc in YZ plane specified without any center point",
    "Arc specified with invalid center point",
};

std::atomic<bool> arc_warning_pending[kArcWarningCount] = {{true}, {true}, {true},
                                                           {true}, {true}, {true}};

void warn_once(ArcWarning warning, unsigned line) {
  if (arc_warning_pending[warning].exchange(false, std::memory_order_relaxed))
    geode::warning(kArcWarningTexts[warning], "qvd::DefaultController::default_motion",
                   "plan/motion/SimulatedMachine", line);
}

// Whether the plane has one of its centre words (xy: I or J, zx: I or K,
// yz: J or K).
bool has_center_word(const BlockParams& params, ActivePlane plane) {
  const bool i = params.has(ParamName::I), j = params.has(ParamName::J),
             k = params.has(ParamName::K);
  switch (plane) {
    case ActivePlane::zx: return i || k;
    case ActivePlane::yz: return j || k;
    default: return i || j;
  }
}

ArcWarning missing_center_warning(ActivePlane plane) {
  switch (plane) {
    case ActivePlane::zx: return kNoCenterXZ;
    case ActivePlane::yz: return kNoCenterYZ;
    default: return kNoCenterXY;
  }
}

// Whether the arc about center from angle a0 to a1 (either way round, at most
// a turn and a half apart) stays within kMachineReach in its plane. Besides
// its ends an arc reaches farthest where it crosses an axis direction.
bool arc_within_reach(const Vec2& center, double radius, double a0, double a1) {
  auto inside = [](const Vec2& p) {
    return std::abs(p.x) <= kMachineReach && std::abs(p.y) <= kMachineReach;
  };
  const double low = std::min(a0, a1), high = std::max(a0, a1);
  for (double k = std::ceil(low / (geode::pi / 2)); k * (geode::pi / 2) <= high; k++)
    if (!inside(center + radius * geode::polar(k * (geode::pi / 2)))) return false;
  return inside(center + radius * geode::polar(a0)) && inside(center + radius * geode::polar(a1));
}

}  // namespace

void DefaultController::default_motion(const BlockParams& params) {
  if (!params.has_motion_words() || axis_words_taken ||
      state.motion_mode == MotionMode::no_motion)
    return;
  if (state.motion_mode != MotionMode::straight_traverse && refuse_feed_without_rate()) {
    take_axis_words(params);
    return;
  }
  const MachineCoordinates start = motors->current_position();
  const MachineCoordinates origin = current_origin();
  MachineCoordinates target = origin + take_axis_words(params);
  // A Z word in machine coordinates (the writers' "G53 G00 Z-0.5" retract)
  // is no height above the axis: the tool leaves the work, and a turn
  // meanwhile moves the stock alone.
  if (params.has(ParamName::Z))
    rotary_wrap_radius = machine_coordinates_block ? std::numeric_limits<double>::quiet_NaN()
                                                   : params.get(ParamName::Z) * mm_per_units(state.units_mode);
  if (params.has(ParamName::A)) {
    // The turn as written first, so that an endless one is named as such.
    MachineCoordinates turned = start;
    turned.update(target);
    if (refuse_beyond_reach(turned, params)) return;
  }
  if (params.has(ParamName::A) && wrap_rotary) {
    // A turns the stock about X: shown as a point on a circle in Y and Z.
    const double angle = target.abc.x * geode::pi / 180;
    const double r = rotary_wrap_radius;
    target = std::isnan(r) ? MachineCoordinates(target.xyz, Vec3())
                           : MachineCoordinates(Vec3(target.xyz.x, origin.xyz.y + r * std::sin(angle),
                                                     origin.xyz.z + r * std::cos(angle)),
                                                Vec3());
  }
  MachineCoordinates end = start;
  end.update(target);
  if (refuse_beyond_reach(end, params)) return;

  switch (state.motion_mode) {
    case MotionMode::straight_traverse: motors->straight_traverse(target); return;
    case MotionMode::straight_feed: motors->straight_feed(target, feed_seconds(start, end)); return;
    case MotionMode::cw_arc_feed:
    case MotionMode::ccw_arc_feed: arc_motion(params, start, end, target); return;
    default:
      GEODE_FATAL_ERROR(
          geode::format("Logic error! MotionMode not handled: %s", to_string(state.motion_mode)));
  }
}

void DefaultController::arc_motion(const BlockParams& params, const MachineCoordinates& start,
                                   const MachineCoordinates& end,
                                   const MachineCoordinates& target) {
  const ActivePlane plane = state.active_plane;
  const double direction = state.motion_mode == MotionMode::ccw_arc_feed ? 1 : -1;
  const double scale = mm_per_units(state.units_mode);
  const Vec3 s = permute_for_plane(start.xyz, plane), e = permute_for_plane(end.xyz, plane);
  const Vec2 s_uv = s.xy(), e_uv = e.xy();
  auto straight_to_target = [&] { motors->straight_feed(target, feed_seconds(start, end)); };

  Vec2 center;
  if (params.has(ParamName::R)) {
    const double r = params.get(ParamName::R) * scale;
    take(ParamName::R);
    if (r == 0) {
      warn_once(kZeroRadius, __LINE__);
      straight_to_target();
      return;
    }
    const double half = magnitude(e_uv - s_uv) / 2;
    const double disc = r * r - half * half;
    double h = 0;
    if (disc < 0)
      warn_once(kRadiusTooSmall, __LINE__);
    else
      h = std::sqrt(disc);
    // Positive R: the centre on the side that gives the short arc.
    Vec2 n = half > 0 ? normalized(e_uv - s_uv).rotate_left_90() : Vec2(1, 0);
    if ((direction > 0) == (r < 0)) n = -n;
    center = (s_uv + e_uv) / 2. + h * n;
  } else {
    if (!has_center_word(params, plane)) {
      warn_once(missing_center_warning(plane), __LINE__);
      return;
    }
    auto word = [&](ParamName name) {
      const double value = params.has(name) ? params.get(name) * scale : 0;
      take(name);
      return value;
    };
    const double i = word(ParamName::I), j = word(ParamName::J), k = word(ParamName::K);
    const Vec2 offset = plane == ActivePlane::zx   ? Vec2(k, i)
                        : plane == ActivePlane::yz ? Vec2(j, k)
                                                   : Vec2(i, j);
    center = s_uv + offset;
  }
  // Also catches centres that are not finite (a huge word, or an infinite
  // radius), for which the distances cannot be compared.
  const double radius = magnitude(s_uv - center);
  if (!(std::abs(radius - magnitude(e_uv - center)) <= kCenterTolerance)) {
    warn_once(kInvalidCenter, __LINE__);
    straight_to_target();
    return;
  }
  if (radius == 0) {
    // A centre on the start point (I0 J0) describes no circle.
    straight_to_target();
    return;
  }
  double a0 = std::atan2(s_uv.y - center.y, s_uv.x - center.x);
  double a1 = std::atan2(e_uv.y - center.y, e_uv.x - center.x);
  // Equal angles make a full circle.
  if (direction > 0)
    while (a1 <= a0) a1 += 2 * geode::pi;
  else
    while (a0 <= a1) a0 += 2 * geode::pi;
  // The small allowance keeps a full circle at three pieces despite rounding.
  const int pieces = int(std::ceil(std::abs(a1 - a0) / kMaxPieceAngle - 1e-9));
  if (pieces < 1) return;
  if (!arc_within_reach(center, radius, a0, a1)) {
    refuse_move(geode::format("arc of radius %s mm reaches beyond the machine's travel; the move is refused.",
                              number_text(radius)));
    return;
  }

  Vec2 piece_start = s_uv;
  for (int k = 1; k <= pieces; k++) {
    const double t0 = double(k - 1) / pieces, t1 = double(k) / pieces;
    const double angle = a0 * (1 - t1) + a1 * t1;
    const Vec2 piece_end = k == pieces ? e_uv : center + radius * geode::polar(angle);
    const double w0 = s.z * (1 - t0) + e.z * t0, w1 = s.z * (1 - t1) + e.z * t1;

    const double c = magnitude(piece_end - piece_start) / 2;
    const double x = radius / c;
    // x >= 1 for a piece of a real arc. Only the last piece of an I/J/K arc
    // whose end lies off its circle (within the allowance above) can have a
    // chord longer than the diameter; it is then taken as a half circle.
    const double disc = std::max(x * x - 1, 0.);
    GEODE_ASSERT(disc >= 0);
    // tan(piece angle / 4) = x - sqrt(x^2 - 1), in the form that stays exact
    // for short chords (and gives 0 for a chord of length 0).
    const double q = direction / (std::max(x, 1.) + std::sqrt(disc));
    const double length =
        std::abs(q) < 1e-6 ? 2 * c : c * 2 * (1 + q * q) * std::atan(q) / q;

    double seconds = 0;
    const double feed = state.current_raw_feedrate;
    switch (state.feedrate_mode) {
      case FeedrateMode::units_per_minute:
        seconds = std::sqrt(length * length + (w1 - w0) * (w1 - w0)) / (feed * scale / 60);
        break;
      case FeedrateMode::inverse_time: seconds = 60 / feed / pieces; break;
      default: seconds = feed_seconds(start, end);  // fatal for the modes arcs cannot time
    }
    const Vec3 piece_xyz = unpermute_for_plane(Vec3(piece_end.x, piece_end.y, w1), plane);
    motors->arc_feed(q, MachineCoordinates(piece_xyz, Vec3()), seconds, plane);
    piece_start = piece_end;
  }
}

}  // namespace qvd
