/*
 * Writes a single program, with the last tool, that follows each non-empty slice as a wall in its
 * own vertical plane. The header waits for the first slice that has vertices, because that slice's
 * first point is the start, and the footer is written only after a header. As a side effect, slice
 * 0 replaces the value of the geometry property.
 */
#include "operations/finishing_operation.h"

#include <cmath>
#include <sstream>

#include "geode/core/error.h"
#include "geode/core/format.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

constexpr double kWallClearance = 3.0;

}  // namespace

FinishingOperation::FinishingOperation(geode::PropManager& manager) : PocketOperation(manager) {}

FinishingOperation::~FinishingOperation() = default;

std::string FinishingOperation::write_gcode(std::vector<Nested<CircleArc>> slices, bool along_x, bool reverse) {
  // Comes before slice 0 is stored as the geometry, so the stored contours run backwards too.
  if (reverse && !slices.empty()) geode::reverse_arcs(slices[0]);
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  const geode::Frame2 frame = machining_origin_frame->pull();
  if (tool_list.empty()) return std::string();
  if (!(std::isfinite(slice_spacing) && slice_spacing != 0))
    throw geode::ValueError(geode::format(
        "The slice spacing %g of finishing must be a finite number other than zero.", slice_spacing));
  if (frame.r != geode::Rotation<Vec2>())
    throw geode::ValueError("Finishing walls cannot be turned by the machining frame.");
  // The vertices carry their own heights, so total depth stays 0 with one pass, and the tool's
  // pass depth is not checked.
  FormatterSettings settings = tool_settings(tool_list.back(), spindle_start_dwell_time->pull());
  settings.wall_clearance = kWallClearance;
  geometry->set(slices.empty() ? Nested<CircleArc>() : slices[0]);

  // Slice i's wall moved by the frame's translation: its plane, and the
  // horizontal coordinate of its vertices.
  const double along = along_x ? frame.t.x : frame.t.y;
  auto wall = [&](size_t i) {
    Nested<CircleArc> moved = slices[i];
    for (CircleArc& vertex : moved.flat) vertex.x.x += along;
    return moved;
  };
  // With a spacing of 2, offset_y 1 and a frame shift of 10 in y, slice 0 lies at Y 13 and slice 2
  // at Y 17.
  auto plane = [&](size_t i) {
    return double(i + 1) * slice_spacing + (along_x ? offset_y + frame.t.y : offset_x + frame.t.x);
  };

  std::ostringstream out;
  bool started = false;
  for (size_t i = 0; i < slices.size(); i++) {
    if (slices[i].total_size() == 0) continue;
    const Nested<CircleArc> moved = wall(i);
    if (!started) {
      const double u = first_vertex(moved).x;
      write_program_header(settings, out, along_x ? Vec2(u, plane(i)) : Vec2(plane(i), u),
                           tool_list.back().tool_number);
      started = true;
    }
    if (along_x) {
      settings.wall_y = plane(i);
      write_contours_xz(settings, out, moved);
    } else {
      settings.wall_x = plane(i);
      write_contours_yz(settings, out, moved);
    }
  }
  if (!started) return std::string();
  write_program_footer(settings, out);
  return out.str();
}

}  // namespace qvd
