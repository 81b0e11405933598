/*
 * Turns an operation's toolpaths into one program text per tool. The base gcode() pulls the
 * computed toolpaths, pairs set i with tool i and sends each pair to the flat or the wrapped
 * writer. Both check their input, build the formatter settings from the tool and depth, and end in
 * write_program, which emits header, contours and footer in that order. Subclasses that write
 * their own programs can use the same settings helpers.
 */
#include "operations/milling_operation.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geometry/arc_transforms.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Frame2;
using geode::Nested;
using geode::new_;
using geode::Prop;
using geode::Vec2;

// Heights and feeds that every generated program shares.
constexpr double kSafeHeight = 5.0;
constexpr double kPlungeStartHeight = 0.5;
constexpr double kApproachFeed = 300;
constexpr double kPlungeDwell = 0.1;
// Fills the rotary radius in programs that are not wrapped; write_wrapped_program replaces it with
// the cylinder radius.
constexpr double kFlatRotaryRadius = 20.0;

// The contours must hold at least one vertex, which both callers check first. The start goes
// through the same frame as the contours, so the header begins at the point where the mapped path
// does.
std::string write_program(const Nested<CircleArc>& contours, const FormatterSettings& settings,
                          const Frame2& frame, int tool_number, bool wrapped) {
  const Vec2 start = frame * first_vertex(contours);
  const Nested<CircleArc> mapped = transform_arcs(frame, contours);
  std::ostringstream out;
  if (wrapped) {
    write_rotary_header(settings, out, start, tool_number);
    write_rotary_contours(settings, out, mapped);
  } else {
    write_program_header(settings, out, start, tool_number);
    write_contours(settings, out, mapped);
  }
  write_program_footer(settings, out);
  return out.str();
}

}  // namespace

// Depth 0 and a single pass are starting values: tool_program_settings overwrites them for cuts
// made in passes, while a caller whose contours carry their own heights can keep them.
FormatterSettings tool_settings(const MachiningProperties& tool, double spin_up_dwell) {
  FormatterSettings settings;
  settings.safe_height = kSafeHeight;
  settings.plunge_height = kPlungeStartHeight;
  settings.start_depth = 0;
  settings.total_depth = 0;
  settings.approach_feed = kApproachFeed;
  settings.cutting_feed = tool.xy_feed_rate;
  settings.plunge_feed = tool.z_feed_rate;
  settings.spindle_speed = tool.spindle_speed;
  settings.plunge_dwell = kPlungeDwell;
  settings.spindle_dwell = spin_up_dwell;
  settings.passes = 1;
  settings.rotary_radius = kFlatRotaryRadius;
  settings.offset = Vec2(0, 0);
  return settings;
}

// The signs of depth and pass depth do not affect the count, and a part pass counts as a whole
// one: depth -5 with pass depth 2 gives ceil(2.5) = 3 passes. A depth of 0 gives 0 passes.
FormatterSettings tool_program_settings(const MachiningProperties& tool, double depth,
                                        double spin_up_dwell) {
  if (!std::isfinite(depth))
    throw geode::ValueError(geode::format("The cut depth %g is not a finite number.", depth));
  if (!std::isfinite(tool.pass_depth) || tool.pass_depth == 0)
    throw geode::ValueError(geode::format(
        "The pass depth %g of tool T%d must be a finite number other than zero.", tool.pass_depth,
        tool.tool_number));
  const double passes = std::ceil(std::abs(depth) / std::abs(tool.pass_depth));
  // Must come before the cast to int32_t below, which is undefined for a value out of range. A
  // tiny pass depth can even make the quotient infinite, and that is refused here as well.
  if (!(passes <= std::numeric_limits<int32_t>::max()))
    throw geode::ValueError(geode::format(
        "The cut depth %g takes too many passes of %g with tool T%d.", depth, tool.pass_depth,
        tool.tool_number));

  FormatterSettings settings = tool_settings(tool, spin_up_dwell);
  settings.total_depth = depth;
  settings.passes = int32_t(passes);
  return settings;
}

// Leading empty contours are passed over. The result refers into the contours' own storage, so it
// must not be used after they are changed or destroyed.
const Vec2& first_vertex(const Nested<CircleArc>& contours) {
  GEODE_ASSERT(contours.total_size() > 0);
  for (const auto contour : contours)
    if (!contour.empty()) return contour[0].x;
  return contours.flat[0].x;  // not reached
}

// Properties obtained by name from the manager are shared with whatever else uses that name there,
// and the defaults apply only when the name is new. The spindle dwell is created here instead, so
// it belongs to this operation alone. The computed values call virtual methods, so they must not
// be pulled before the subclass is constructed.
MillingOperation::MillingOperation(geode::PropManager& manager)
    : manager(manager),
      geometry(manager.get_or_add<Nested<CircleArc>>("geometry", Nested<CircleArc>())),
      depth(manager.get_or_add<double>("depth", -0.1)),
      tools(manager.get_or_add<geode::Array<MachiningProperties>>("tools", {})),
      machining_origin_frame(manager.get_or_add<Frame2>("machining_origin_frame", Frame2())),
      spindle_start_dwell_time(new_<Prop<double>>("spindle_start_dwell_time", 1.5)),
      is_4th_axis_support_enabled(manager.get_or_add<bool>("is4thAxisSupportEnabled", false)),
      radius(manager.get_or_add<double>("radius", 20.0)),
      z_of_4th_axis_centerline(manager.get_or_add<double>("zOf4thAxisCenterline", 0.0)),
      wrapped_gcode_output_file(manager.get_or_add("wrappedGCodeOutputFile", std::string("wrapped.gcode"))),
      plan_offset_for_4th_axis(manager.get_or_add<Vec2>("planOffsetFor4thAxis", Vec2(0, 0))),
      computed_toolpaths(new_<geode::Compute<Toolpaths>>([this] { return toolpaths(); })),
      computed_gcode(new_<geode::Compute<Programs>>([this] { return gcode(); })) {}

MillingOperation::~MillingOperation() = default;

Programs MillingOperation::gcode() const {
  const Toolpaths& paths = computed_toolpaths->pull();
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  const double cut_depth = depth->pull();
  const Frame2& frame = machining_origin_frame->pull();
  const double dwell = spindle_start_dwell_time->pull();
  const bool wrapped = is_4th_axis_support_enabled->pull();
  // More sets than tools are allowed: without tools, an operation may still give one empty set,
  // and the loop then writes nothing.
  GEODE_ASSERT(paths.size() >= size_t(tool_list.size()), "an operation gave fewer toolpaths than tools");
  Programs programs;
  // A tool whose set is empty still adds an empty string, which keeps program i matched to tool i.
  for (int i = 0; i < tool_list.size(); i++)
    programs.push_back(wrapped ? write_wrapped_program(paths[size_t(i)], cut_depth, frame,
                                                       tool_list[i], dwell, radius->pull(),
                                                       plan_offset_for_4th_axis->pull())
                               : write_tool_program(paths[size_t(i)], cut_depth, frame,
                                                    tool_list[i], dwell));
  return programs;
}

std::string MillingOperation::write_tool_program(const Nested<CircleArc>& contours, double depth,
                                                 const Frame2& frame,
                                                 const MachiningProperties& tool,
                                                 double spin_up_dwell) {
  // Returns before the settings are built, so a tool with nothing to cut is not refused for its
  // pass depth.
  if (contours.total_size() == 0) return std::string();
  return write_program(contours, tool_program_settings(tool, depth, spin_up_dwell), frame,
                       tool.tool_number, false);
}

std::string MillingOperation::write_wrapped_program(const Nested<CircleArc>& contours,
                                                    double depth, const Frame2& frame,
                                                    const MachiningProperties& tool,
                                                    double spin_up_dwell, double cylinder_radius,
                                                    const Vec2& plan_offset) {
  if (contours.total_size() == 0) return std::string();
  // Negated so that a radius that is not a number is refused along with zero, negative and
  // infinite ones.
  if (!(cylinder_radius > 0 && std::isfinite(cylinder_radius)))
    throw geode::ValueError(geode::format(
        "The cylinder radius %g of wrapped output must be a positive number.", cylinder_radius));
  FormatterSettings settings = tool_program_settings(tool, depth, spin_up_dwell);
  settings.rotary_radius = cylinder_radius;
  settings.offset = plan_offset;
  return write_program(contours, settings, frame, tool.tool_number, true);
}

}  // namespace qvd
