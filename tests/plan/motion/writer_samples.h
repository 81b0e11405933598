// Whole programs from the G-code writer, each with the box its tool reaches
// as worked out from its geometry (not from the text).
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "motion/gcode_formatter.h"

namespace qvd::test {

// When wrapped is set, extents keeps its default value, so a user of the samples must test wrapped
// before comparing boxes.
struct WriterSample {
  std::string name;
  std::string text;
  bool wrapped = false;  // fourth-axis output: the box is not worked out
  geode::Box3 extents;   // includes the start at the origin
};

// The box of open arc chains (bulge of vertex k from vertex k to k + 1).
inline geode::Box2 chains_box(const geode::Nested<geode::CircleArc>& chains) {
  geode::Box2 box;
  // Arcs can bulge past their end points, so each segment adds its own bounding box. The last
  // vertex starts no segment: only its point is added and its bulge is ignored.
  for (const auto chain : chains)
    for (int k = 0; k < chain.size(); k++)
      box.enlarge(k + 1 < chain.size()
                      ? geode::arc_bounding_box(chain[k].x, chain[k + 1].x, chain[k].q)
                      : geode::Box2(chain[k].x));
  return box;
}

inline geode::Box3 box3(const geode::Box2& xy, double z_min, double z_max) {
  geode::Box3 box(geode::Vec3(xy.min.x, xy.min.y, z_min), geode::Vec3(xy.max.x, xy.max.y, z_max));
  // The tool starts at the origin, so a box that lies away from it is stretched to include it.
  box.enlarge(geode::Vec3(0, 0, 0));
  return box;
}

inline std::vector<WriterSample> writer_samples() {
  using geode::CircleArc;
  using geode::Nested;
  using geode::Vec2;
  using geode::Vec3;
  std::vector<WriterSample> samples;
  FormatterSettings settings;
  const double top = 2 * settings.safe_height;  // the header's first rapid down
  // Runs one writer into a string and appends the result as a new sample. The caller fills in
  // extents or wrapped through the returned pointer.
  auto program = [&](const std::string& name, auto write) {
    std::ostringstream out;
    write(out);
    samples.emplace_back();
    samples.back().name = name;
    samples.back().text = out.str();
    // The pointer holds only until the next sample is appended, since the vector may then move its
    // elements. Each caller uses it within the same statement.
    return &samples.back();
  };

  {
    // A bulge is the tangent of a quarter of the swept angle: 270 / 4 = 67.5 degrees, written here
    // as 3 * 45 / 2. In the same way -0.4142 is a clockwise 90 degrees, from 22.5.
    const double tan_67_5 = std::tan(3 * std::atan(1.) / 2);
    const Nested<CircleArc> contours = {
        {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 0}},
        {{15, 10, 1}, {5, 10, 1}, {15, 10, 0}},              // full circle
        {{30, 0, tan_67_5}, {25, -5, 0}},                    // 270 degrees
        {{40, 0, -0.4142}, {45, 5, 0.001}, {50, 5.2, 0}},    // cw quarter, then almost straight
    };
    FormatterSettings s = settings;
    s.passes = 3;
    // The passes share this depth between them, so the box ends at -1.2 however many there are.
    s.total_depth = -1.2;
    program("arc contours in passes", [&](std::ostream& out) {
      write_program_header(s, out, Vec2(0, 0), 2);
      write_contours(s, out, contours);
      write_program_footer(s, out);
    })->extents = box3(chains_box(contours), -1.2, top);
  }
  {
    const Nested<Vec2> first = {{{0, 0}, {3, 0}, {3, 4}}};
    const Nested<Vec2> second = {{{10, 10}, {12, 10}}};
    FormatterSettings s = settings;
    // The total depth counts from the start depth: -0.5 - 0.25 = -0.75 is the bottom of the box.
    s.start_depth = -0.5;
    s.total_depth = -0.25;
    program("point contours with a reapproach", [&](std::ostream& out) {
      write_program_header(s, out, Vec2(0, 0), 1);
      write_contours_with_dwell(s, out, first);
      write_reapproach(s, out, Vec2(10, 10));
      write_contours_with_dwell(s, out, second);
      write_program_footer(s, out);
    })->extents = box3(geode::Box2(Vec2(0, 0), Vec2(12, 10)), -0.75, top);
  }
  {
    // The vertices are (x, z) pairs, so their second coordinate gives the box its lowest z, -2.
    // Its y range comes from wall_y instead and ends at 3, which means the clearance must not
    // carry the tool past the wall.
    const Nested<CircleArc> walls = {{{0, -1, 0}, {5, -1, 0}, {5, -2, 0}},
                                     {{6, -2, 0}, {8, 0.5, 0}}};
    FormatterSettings s = settings;
    s.wall_y = 3;
    s.wall_clearance = 0.5;
    program("XZ walls", [&](std::ostream& out) {
      write_program_header_xz(s, out, Vec2(0, 1), 4);
      write_contours_xz(s, out, walls);
      write_program_footer(s, out);
    })->extents = box3(geode::Box2(Vec2(0, 0), Vec2(8, 3)), -2, top);
  }
  {
    // Here the vertices are (y, z) pairs: y runs to 5, and x comes from the wall at 4.
    const Nested<CircleArc> walls = {{{0, -1, 0}, {5, -1, 0}, {5, -2, 0}}};
    FormatterSettings s = settings;
    s.wall_x = 4;
    program("YZ walls", [&](std::ostream& out) {
      write_program_header(s, out, Vec2(4, 0), 4);
      write_contours_yz(s, out, walls);
      write_program_footer(s, out);
    })->extents = box3(geode::Box2(Vec2(0, 0), Vec2(4, 5)), -2, top);
  }
  {
    // The repeated point makes a move of no length. The heights come from the points themselves,
    // with the lowest, -0.9, in the middle of the path.
    const std::vector<Vec3> points = {
        {0, 0, -0.7}, {1, 0, -0.7}, {1, 0, -0.7}, {1, 1, -0.9}, {2, 3, -0.6}};
    program("3D polyline", [&](std::ostream& out) {
      write_program_header(settings, out, Vec2(0, 0), 5);
      write_polyline_3d(settings, out, points);
      write_program_footer(settings, out);
    })->extents = box3(geode::Box2(Vec2(0, 0), Vec2(2, 3)), -0.9, top);
  }
  {
    const Nested<CircleArc> contours = {{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 0, 0}}};
    const Nested<Vec2> polygons = {{{5, 5}, {5, 7.5}, {6, 7.5}, {5, 5}}};
    FormatterSettings s = settings;
    s.rotary_radius = 10;
    s.total_depth = -0.5;
    s.passes = 2;
    s.offset = Vec2(1, 0);
    program("wrapped contours", [&](std::ostream& out) {
      write_rotary_header(s, out, Vec2(1, 0), 6);
      write_rotary_contours(s, out, contours);
      write_rotary_polygons(s, out, polygons);
      write_program_footer(s, out);
    })->wrapped = true;
  }
  return samples;
}

}  // namespace qvd::test
