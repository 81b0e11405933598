// The base of the milling operations: the parameters every operation shares,
// the computed toolpaths and programs, and the default G-code (one flat or
// wrapped program per tool).
#pragma once

#include <string>
#include <vector>

#include "geode/math/array.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/frame.h"
#include "geode/math/nested.h"
#include "geode/values/prop.h"
#include "motion/gcode_formatter.h"
#include "motion/machining_properties.h"

namespace qvd {

// One contour set per tool, in tool order.
using Toolpaths = std::vector<geode::Nested<geode::CircleArc>>;
// One G-code program per tool; an empty text where a tool cuts nothing.
using Programs = std::vector<std::string>;

// Operations that clear or follow their geometry simplify it within this
// (1/1200 mm) first.
inline constexpr double kGeometryTolerance = 1.0 / 1200;

// The tool-centre radius and the ring link distance of a tool's record.
inline double tool_radius(const MachiningProperties& tool) { return tool.reference_radius; }
inline double max_link_distance(const MachiningProperties& tool) { return tool.extra_value; }

// Writer settings of one tool's program: safe height 5, plunges fed below
// 0.5, approach at F300, the tool's feeds and speed, wrapped programs on a
// cylinder of 20 unless the caller changes it; one pass, no depth.
FormatterSettings tool_settings(const MachiningProperties& tool, double spin_up_dwell);
// The same with ceil(|depth| / |pass_depth|) passes down to depth. Throws
// geode::ValueError for a depth that is not finite, a pass depth that is
// zero or not finite, and a pass count beyond 32 bits.
FormatterSettings tool_program_settings(const MachiningProperties& tool, double depth,
                                        double spin_up_dwell);

// The first vertex of the first non-empty contour; the contours must hold one.
const geode::Vec2& first_vertex(const geode::Nested<geode::CircleArc>& contours);

// Lengths in millimetres, feeds in millimetres per minute, times in seconds.
// Made with geode::new_ on a manager of the caller's; used by one thread at a
// time. Nothing is computed before the first pull; a pull recomputes only
// what read a prop that changed since.
class MillingOperation : public geode::Object {
 public:
  const geode::Ref<geode::PropManager> manager;
  // "geometry": the region to machine in the operation's own plane.
  const geode::Ref<geode::Prop<geode::Nested<geode::CircleArc>>> geometry;
  // "depth": signed Z of the final cut (the stock top is zero).
  const geode::Ref<geode::Prop<double>> depth;
  // "tools": one record per tool, in cutting order.
  const geode::Ref<geode::Prop<geode::Array<MachiningProperties>>> tools;
  // "machining_origin_frame": places the operation's plane in the work
  // coordinates; maps both the start point and the cuts.
  const geode::Ref<geode::Prop<geode::Frame2>> machining_origin_frame;
  // "spindle_start_dwell_time": this operation's own, never registered, so
  // operations on one manager do not share it.
  const geode::Ref<geode::Prop<double>> spindle_start_dwell_time;
  // "is4thAxisSupportEnabled", "radius": wrap the programs onto a cylinder.
  const geode::Ref<geode::Prop<bool>> is_4th_axis_support_enabled;
  const geode::Ref<geode::Prop<double>> radius;
  // "zOf4thAxisCenterline", "wrappedGCodeOutputFile": kept for the caller.
  const geode::Ref<geode::Prop<double>> z_of_4th_axis_centerline;
  const geode::Ref<geode::Prop<std::string>> wrapped_gcode_output_file;
  // "planOffsetFor4thAxis": shift of the plane before wrapping.
  const geode::Ref<geode::Prop<geode::Vec2>> plan_offset_for_4th_axis;

  // toolpaths() and gcode() of the dynamic type, cached.
  const geode::Ref<geode::Compute<Toolpaths>> computed_toolpaths;
  const geode::Ref<geode::Compute<Programs>> computed_gcode;

  // At least one entry per tool.
  virtual Toolpaths toolpaths() const = 0;
  // Program i from toolpaths entry i and tool i, flat or wrapped.
  virtual Programs gcode() const;

  // The flat program of one tool: header at the frame-mapped first vertex,
  // every contour mapped by the frame in all its passes, footer. Empty text
  // for contours without a vertex. Errors of tool_program_settings.
  static std::string write_tool_program(const geode::Nested<geode::CircleArc>& contours,
                                        double depth, const geode::Frame2& frame,
                                        const MachiningProperties& tool, double spin_up_dwell);
  // The same wrapped onto a cylinder of cylinder_radius about X: Y becomes
  // the A angle after the plan offset is added (the header's start point
  // leaves it out).
  static std::string write_wrapped_program(const geode::Nested<geode::CircleArc>& contours,
                                           double depth, const geode::Frame2& frame,
                                           const MachiningProperties& tool, double spin_up_dwell,
                                           double cylinder_radius, const geode::Vec2& plan_offset);

 protected:
  explicit MillingOperation(geode::PropManager& manager);
  ~MillingOperation() override;
};

}  // namespace qvd
