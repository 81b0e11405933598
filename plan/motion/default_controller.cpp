#include "motion/default_controller.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "motion/gcode_number.h"
#include "motion/number_text.h"

namespace qvd {
namespace {

// The rotary term of a feed scales F by pi / 180.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Axes homed by G28.2 and zeroed by G10, in this order; B and C never are.
constexpr ParamName kHomedAxes[] = {ParamName::Z, ParamName::X, ParamName::Y, ParamName::A};

// The dwell warning, given at most once per process.
std::atomic<bool> dwell_warning_pending{true};

// A T word as a tool number: truncated, saturating outside the int range.
int tool_number(float value) {
  if (!(value > float(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
  if (!(value < float(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  return int(value);
}

}  // namespace

double compute_feed_seconds(const MachineCoordinates& from, const MachineCoordinates& to,
                            double feedrate, FeedrateMode feedrate_mode, UnitsMode units_mode,
                            double spindle_speed) {
  // A zero distance takes no time even at F0, where it would be 0 / 0.
  auto duration = [](double distance, double units_per_second) {
    return distance == 0 ? 0.0 : distance / units_per_second;
  };
  switch (feedrate_mode) {
    case FeedrateMode::units_per_minute: {
      const double linear =
          duration(from.xyz_distance(to), feedrate * mm_per_units(units_mode) / 60);
      const double rotary = duration(from.abc_distance(to), feedrate * kRadiansPerDegree / 60);
      return std::max(linear, rotary);
    }
    case FeedrateMode::inverse_time:
      return 60 / feedrate;
    default:
      GEODE_FATAL_ERROR(geode::format("Feedrate mode not supported: %s", to_string(feedrate_mode)));
  }
}

DefaultController::DefaultController(CanonicalMotors& motors, const CanonicalMachineState& state)
    : state(state), motors(&motors) {}

void DefaultController::take(ParamName name) {
  unconsumed_words &= ~(1u << BlockParams::slot_index(name));
}

MachineCoordinates DefaultController::take_axis_words(const BlockParams& params) {
  const double scale = mm_per_units(state.units_mode);
  MachineCoordinates words = MachineCoordinates::unspecified();
  for (int i = 0; i < 6; i++) {
    const ParamName axis = ParamName(i);
    if (params.has(axis)) words[i] = i < 3 ? params.get(axis) * scale : params.get(axis);
    take(axis);
  }
  return words;
}

MachineCoordinates DefaultController::work_offset() const {
  if (unsigned(state.active_fixture) >= unsigned(kFixtureCount))
    GEODE_FATAL_ERROR(geode::format("Invalid active fixture %d", state.active_fixture));
  const MachineCoordinates& fixture = state.fixture_offsets[state.active_fixture];
  return state.offset_enabled ? fixture + state.origin_offset : fixture;
}

MachineCoordinates DefaultController::current_origin() const {
  if (machine_coordinates_block) return MachineCoordinates();
  switch (state.distance_mode) {
    case DistanceMode::incremental_distance: return motors->current_position();
    case DistanceMode::absolute_distance: return work_offset();
  }
  GEODE_FATAL_ERROR(geode::format("Invalid distance mode: %s", to_string(state.distance_mode)));
}

double DefaultController::feed_seconds(const MachineCoordinates& from,
                                       const MachineCoordinates& to) const {
  return compute_feed_seconds(from, to, state.current_raw_feedrate, state.feedrate_mode,
                              state.units_mode, state.current_spindle_speed);
}

void DefaultController::begin_block(const BlockParams& params) {
  machine_coordinates_block = false;
  axis_words_taken = false;
  unconsumed_words = params.present();
}

void DefaultController::end_block(const BlockParams&) {}

void DefaultController::set_feedrate_mode(FeedrateMode mode) { state.feedrate_mode = mode; }
void DefaultController::set_distance_mode(DistanceMode mode) { state.distance_mode = mode; }
void DefaultController::set_plane(ActivePlane plane) { state.active_plane = plane; }

void DefaultController::set_origin_offset(const BlockParams& params) {
  const MachineCoordinates target = work_offset() + take_axis_words(params);
  const MachineCoordinates position = motors->current_position();
  MachineCoordinates moved = position;
  moved.update(target);
  state.origin_offset = moved - position;
  axis_words_taken = true;
}

void DefaultController::set_fixture_offset(int fixture, const BlockParams& params) {
  GEODE_ASSERT(unsigned(fixture) < unsigned(kFixtureCount));
  for (ParamName axis : {ParamName::X, ParamName::Y, ParamName::Z, ParamName::A}) {
    if (!params.has(axis)) continue;
    state.fixture_offsets[fixture][axis] = params.get(axis);
    take(axis);
  }
}

void DefaultController::select_fixture(int fixture) { state.active_fixture = fixture; }
void DefaultController::set_path_control(PathMode mode) { state.path_mode = mode; }

// With axis words only the named axes go home, as the controller firmware
// and LinuxCNC do: the common retract "G91 G28 Z0" moves Z alone. The modal
// motion stays: a following line of axis words alone moves as before.
void DefaultController::go_through_to(const BlockParams& params, const MachineCoordinates& home) {
  const MachineCoordinates words = take_axis_words(params);
  const MachineCoordinates intermediate = current_origin() + words;
  MachineCoordinates target = home;
  bool named = false;
  for (int i = 0; i < 6; i++) named = named || !std::isnan(words[i]);
  if (named)
    for (int i = 0; i < 6; i++)
      if (std::isnan(words[i])) target[i] = std::numeric_limits<double>::quiet_NaN();
  axis_words_taken = true;
  MachineCoordinates through = motors->current_position();
  through.update(intermediate);
  if (refuse_beyond_reach(through, params)) return;
  motors->straight_traverse(intermediate);
  motors->straight_traverse(target);
}

void DefaultController::go_home(const BlockParams& params) {
  go_through_to(params, state.g28_home);
}

void DefaultController::go_g30(const BlockParams& params) {
  go_through_to(params, state.g30_home);
}

void DefaultController::set_g28_home() {
  state.g28_home = motors->current_position();
  axis_words_taken = true;
}

void DefaultController::set_g30_home() {
  state.g30_home = motors->current_position();
  axis_words_taken = true;
}

void DefaultController::home_axes(const BlockParams& params) {
  for (ParamName axis : kHomedAxes) {
    if (!params.has(axis)) continue;
    take(axis);
    motors->home_axis(axis);
  }
  axis_words_taken = true;
  state.motion_mode = MotionMode::no_motion;
}

// G10 L2 and L20 change the offsets of the numbered system (P0 the active
// one) on the named axes, as the controller firmware does, so that G53 and
// the homes stay in machine terms. G10 L1, L10 and L11 write the tool table,
// which the preview does not model: they move nothing. Any other G10, and
// G28.3, declares the named axes zero where they are.
void DefaultController::set_position(const BlockParams& params) {
  const double l = params.has(ParamName::L) ? params.get(ParamName::L) : 0;
  if (l == 2 || l == 20) {
    set_numbered_fixture_offset(params, l == 20);
    return;
  }
  if (l == 1 || l == 10 || l == 11) {
    for (ParamName word : {ParamName::X, ParamName::Y, ParamName::Z, ParamName::A, ParamName::B, ParamName::C,
                           ParamName::I, ParamName::J, ParamName::L, ParamName::P, ParamName::R})
      take(word);
    axis_words_taken = true;
    return;
  }
  for (ParamName axis : kHomedAxes) {
    if (!params.has(axis)) continue;
    take(axis);
    motors->assume_at_zero(axis);
  }
  take(ParamName::L);
  take(ParamName::P);
  axis_words_taken = true;
}

void DefaultController::set_numbered_fixture_offset(const BlockParams& params, bool from_position) {
  const double p = params.has(ParamName::P) ? params.get(ParamName::P) : 0;
  take(ParamName::L);
  take(ParamName::P);
  axis_words_taken = true;
  if (!(p >= 0 && p <= kFixtureCount && p == std::floor(p))) {
    errors.push_back(geode::format("G10 with invalid coordinate system P%s ignored", number_text(p)));
    for (int i = 0; i < 6; i++) take(ParamName(i));
    return;
  }
  // A rotated system would need rotated moves everywhere; say so rather than
  // draw the part unrotated without a word.
  if (params.has(ParamName::R)) {
    take(ParamName::R);
    // R0 is no rotation.
    if (params.get(ParamName::R) != 0)
      errors.push_back(geode::format("G10 rotation R%s is not applied; the system is set without it",
                                     number_text(params.get(ParamName::R))));
  }
  const int fixture = p == 0 ? state.active_fixture : int(p) - 1;
  const MachineCoordinates words = take_axis_words(params);
  const MachineCoordinates position = motors->current_position();
  MachineCoordinates& offsets = state.fixture_offsets[fixture];
  for (int i = 0; i < 6; i++) {
    if (std::isnan(words[i])) continue;
    const double origin_offset = state.offset_enabled ? state.origin_offset[i] : 0;
    offsets[i] = from_position ? position[i] - words[i] - origin_offset : words[i];
  }
}

void DefaultController::use_machine_coordinates() { machine_coordinates_block = true; }
void DefaultController::set_units(UnitsMode units) { state.units_mode = units; }
void DefaultController::set_motion_mode(MotionMode mode) { state.motion_mode = mode; }

bool DefaultController::refuse_feed_without_rate() {
  if (state.current_raw_feedrate > 0) return false;
  errors.push_back(kFeedWithoutRate);
  return true;
}

bool DefaultController::refuse_beyond_reach(const MachineCoordinates& end, const BlockParams& params) {
  for (int i = 0; i < 6; i++) {
    const bool inside = i < 3 ? std::abs(end[i]) <= kMachineReach : std::isfinite(end[i]);
    if (inside) continue;
    // The user looks for the word in the file: its value as written, and
    // the machine position beside it where inches or an increment make it
    // another number.
    const ParamName axis = ParamName(i);
    std::string target = number_text(end[i]);
    if (params.has(axis)) {
      const bool incremental =
          state.distance_mode == DistanceMode::incremental_distance && !machine_coordinates_block;
      const bool converted = i < 3 && (incremental || state.units_mode == UnitsMode::in);
      target = gcode_number(params.get(axis));
      if (converted)
        target += geode::format(" (%c%s mm on the machine)", "XYZABC"[i], number_text(end[i]));
    }
    refuse_move(geode::format("target %c%s lies beyond the machine's travel; the move is refused.",
                              "XYZABC"[i], target));
    return true;
  }
  return false;
}

void DefaultController::refuse_move(const std::string& text) {
  refused_moves.push_back(line >= 0 ? geode::format("Line %d: %s", line + 1, text) : text);
}

void DefaultController::probe(const BlockParams& params) {
  if (refuse_feed_without_rate()) {
    take_axis_words(params);
    axis_words_taken = true;
    return;
  }
  const MachineCoordinates start = motors->current_position();
  // In absolute mode the target is in machine terms: no fixture, origin offset or G53.
  const MachineCoordinates base =
      state.distance_mode == DistanceMode::incremental_distance ? start : MachineCoordinates();
  const MachineCoordinates target = base + take_axis_words(params);
  MachineCoordinates end = start;
  end.update(target);
  axis_words_taken = true;
  if (refuse_beyond_reach(end, params)) return;
  motors->straight_probe(target, feed_seconds(start, end));
}

void DefaultController::set_feed_rate(const BlockParams& params) {
  if (!params.has(ParamName::F)) return;
  state.current_raw_feedrate = params.get(ParamName::F);
  take(ParamName::F);
}

void DefaultController::dwell(const BlockParams& params) {
  if (!params.has(ParamName::P)) return;
  double seconds = params.get(ParamName::P);
  // A negative dwell would run the estimate backwards, an endless one make it
  // infinite; the controller waits for neither.
  if (!(seconds >= 0 && std::isfinite(seconds))) {
    if (dwell_warning_pending.exchange(false, std::memory_order_relaxed))
      geode::warning("Dwell time negative or not finite, treated as no dwell",
                     "qvd::DefaultController::dwell", __FILE__, __LINE__);
    seconds = 0;
  }
  motors->dwell(seconds);
  take(ParamName::P);
}

void DefaultController::set_spindle_speed(const BlockParams& params) {
  if (!params.has(ParamName::S)) return;
  state.current_spindle_speed = params.get(ParamName::S) * kRadiansPerSecondPerRpm;
  take(ParamName::S);
  const double speed = state.current_spindle_speed;
  switch (state.spindle_mode) {
    case SpindleMode::ccw: motors->set_spindle_velocity(speed); break;
    case SpindleMode::cw: motors->set_spindle_velocity(-speed); break;
    default: motors->set_spindle_velocity(0); break;
  }
}

void DefaultController::spindle_clockwise() {
  state.spindle_mode = SpindleMode::cw;
  motors->set_spindle_velocity(-std::abs(state.current_spindle_speed));
}

void DefaultController::spindle_counterclockwise() {
  state.spindle_mode = SpindleMode::ccw;
  motors->set_spindle_velocity(std::abs(state.current_spindle_speed));
}

void DefaultController::spindle_stop() {
  state.spindle_mode = SpindleMode::off;
  motors->set_spindle_velocity(0);
}

void DefaultController::select_tool(const BlockParams& params) {
  if (!params.has(ParamName::T)) return;
  state.next_tool = tool_number(params.get(ParamName::T));
  take(ParamName::T);
}

void DefaultController::change_tool() {
  spindle_stop();
  motors->tool_change(state.next_tool);
}

void DefaultController::reserved_action_1() {}
void DefaultController::reserved_action_2() {}

void DefaultController::program_end() {
  state.feedrate_mode = FeedrateMode::units_per_minute;
  state.distance_mode = DistanceMode::absolute_distance;
  state.origin_offset = MachineCoordinates();
  state.active_fixture = int(FixtureOffset::G55);  // the default job state's system, not G54
  state.active_plane = ActivePlane::xy;
  state.spindle_mode = SpindleMode::off;
  motors->set_spindle_velocity(0);
  state.motion_mode = MotionMode::straight_feed;
}

void DefaultController::pause() {}

}  // namespace qvd
