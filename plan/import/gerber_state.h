// The interpreter state of one Gerber parse, shared by the block reader,
// the aperture definitions and the plotting operations.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geometry/design_limits.h"
#include "import/gerber_numbers.h"
#include "import/shape_union.h"

namespace qvd {

// A plain circle (height 0) or a rectangle without a hole: the apertures
// that can be stroked as well as flashed.
struct StrokeAperture {
  double width = 0;
  double height = 0;
};

// The arc of a single-quadrant (G74) move, when a centre was found.
struct QuadrantArc {
  bool found = false;
  double bulge = 0;
};

enum class GerberInterpolation { linear, clockwise, counter_clockwise };
enum class GerberUnits { inch, millimetre };

// Lengths are in the file's unit.
struct GerberState {
  geode::Nested<geode::CircleArc> region;  // the image, combined by finish_image
  std::vector<ExposureLayer> layers;       // finished polarity layers, each united
  ShapeList layer;                         // shapes of the current layer, uncombined
  geode::Array<geode::CircleArc> contour;  // the open region contour (G36)
  std::map<std::string, std::string> macros;
  std::map<int, geode::Nested<geode::CircleArc>> aperture_shapes;
  std::map<int, StrokeAperture> stroke_apertures;
  // What each aperture of the shape table is ("an obround"), for messages.
  std::map<int, std::string> shape_kinds;
  // Apertures whose definition could not be read, with the sentence that
  // refuses it: the read ends only when one is drawn with, as a definition
  // that nothing uses changes nothing of the layer.
  std::map<int, std::string> faulty_apertures;
  bool trailing_zeros = false;
  bool incremental = false;
  int integer_digits = 0;
  int decimal_digits = 0;
  GerberUnits units = GerberUnits::millimetre;
  bool clear_polarity = false;
  bool region_mode = false;
  int aperture = 0;
  bool multi_quadrant = false;
  GerberInterpolation interpolation = GerberInterpolation::linear;
  double x = 0, y = 0;
  double i = 0, j = 0;
  bool last_was_d01 = false;
  std::string error;
  float min_aperture_size = 0.001f;
  // The load transforms (LM, LR, LS) that flashes and strokes apply to the
  // aperture: mirroring first, then the turn (degrees counter-clockwise) and
  // the scale. Regions do not use them.
  bool load_mirror_x = false, load_mirror_y = false;
  double load_rotation = 0;
  double load_scale = 1;
  // Input read without losing the layer that the user should hear of, one
  // sentence each; and what they are worked out from.
  std::vector<std::string> warnings;
  bool units_named = false;     // by MO, G70 or G71
  bool end_code_read = false;   // M00, M01 or M02
  std::vector<std::string> skipped_parameters;
  bool wide_quadrant_arc_noted = false;
  // The last shape of `layer` when it is a chain of straight strokes of a
  // circle, each starting where the one before ended, which a stroke going
  // on from its end (or along its last line) lengthens instead of adding to
  // it.
  struct OpenChain {
    std::vector<geode::Vec2> points;
    double radius = 0;
    int shape = -1;
  } open_chain;
  // Set with an error when the file broke one of the reader's bounds; the
  // read ends after the current block.
  bool halted = false;

  // Blocks (gerber_reader.cpp). The extended block runs from one '%' to the
  // next, both included; the data block up to and including its '*'.
  void read_extended_block(const std::string& block);
  bool read_data_block(const std::string& block);
  size_t read_coordinate(const std::string& text, size_t pos, double& field, NumberFault& fault) const;

  // Aperture definitions (gerber_apertures.cpp): the AD command from its
  // first letter to its '*'.
  void define_aperture(const std::string& command);
  // A warning for a faulty aperture that was never drawn with.
  void note_unused_aperture(int code);

  // Drawing (gerber_plotting.cpp); false after an error.
  geode::Nested<geode::CircleArc> load_transformed(geode::Nested<geode::CircleArc> outline) const;
  bool flash();
  bool stroke(const geode::Vec2& start);
  bool add_region_segment(const geode::Vec2& start);
  void close_contour();
  void flush_layer();
  // Flushes the last layer and combines all layers into `region`.
  void finish_image();
  void note_wide_quadrant_arc(const QuadrantArc& arc);
  void add_straight_band(const geode::Vec2& start, const geode::Vec2& end, double r);
  // Whether the current move is an arc: circular interpolation with a centre offset.
  bool moves_on_arc() const;

  // Ends the read with an error text.
  void halt(std::string message);
};

// Reads the blocks of a whole Gerber text into the state, up to the end or
// the block that halts the read, leaving the last polarity layer's shapes
// in `layer` uncombined; whether the text ends inside an extended block.
bool read_gerber_blocks(GerberState& state, const std::string& text);

// The sentence that refuses a number of the text ("data block", "aperture
// definition" or "aperture macro" is where) for what is wrong with it.
std::string number_refusal(const char* where, const std::string& text, NumberFault fault);

// File units per millimetre: 1 for millimetre files, 1/25.4 for inch files.
double units_per_mm(const GerberState& state);

// The largest coordinate or aperture size a file may use, in its unit.
constexpr double kMaxGerberMagnitude = kLargestDesignValue;

}  // namespace qvd
