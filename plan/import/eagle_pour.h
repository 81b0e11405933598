// Copper pours of EAGLE polygons: how each item of the board constrains the
// fill (clearance, thermal connection or none), the gathered obstacles and
// thermal crosses, and the pour itself.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "import/eagle_board_geometry.h"
#include "import/eagle_model.h"
#include "import/eagle_shapes.h"

namespace qvd {
namespace eagle {

enum class KeepOutKind { none = 0, obstacle = 1, thermal = 2 };

// What a clearance rule asks of the fill around one item.
struct KeepOut {
  KeepOutKind kind = KeepOutKind::none;
  double distance = -std::numeric_limits<double>::infinity();
};

// The working record of one poured polygon. The sets are plain
// concatenations (appends only) until the pour unites them.
struct PourContext {
  const Board& board;
  std::string signal;  // empty for plain and package polygons
  int side;            // the side whose copper the pour is on
  double isolate;
  double half_width;
  int rank;
  bool thermals;
  geode::Nested<geode::CircleArc> obstacles;        // grown by their clearance
  geode::Nested<geode::CircleArc> thermal_pads;     // own pads grown by the thermal gap
  geode::Nested<geode::CircleArc> thermal_reliefs;  // each of those less its cross bars
  geode::Nested<geode::CircleArc> spokes;           // (outer end, centre) paths
  std::vector<double> spoke_widths;                 // one per spoke
  LeftOutShapes left_out;                           // items that file nothing for it

  PourContext(const Board& board, const Polygon& polygon, const std::string& signal, bool mirror);
};

// One rule per item kind; `mirror` is the placement's mirror flag.
KeepOut item_clearance(const PourContext& context, const Polygon& polygon, const std::string& signal, bool mirror);
KeepOut item_clearance(const PourContext& context, const Wire& wire, const std::string& signal, bool mirror);
KeepOut item_clearance(const PourContext& context, const Circle& circle, const std::string& signal, bool mirror);
KeepOut item_clearance(const PourContext& context, const Rectangle& rectangle, const std::string& signal, bool mirror);
KeepOut item_clearance(const PourContext& context, const Hole& hole, const std::string& signal, bool mirror);
KeepOut item_clearance(const PourContext& context, const Pad& pad, const std::string& signal, bool mirror);
KeepOut item_clearance(const PourContext& context, const Smd& smd, const std::string& signal, bool mirror);
KeepOut item_clearance(const PourContext& context, const Via& via, const std::string& signal, bool mirror);

// Asks the item's rule and files the grown item (obstacle, or thermal pad
// with its relief and spokes); an item with a number that is not finite files
// nothing and is noted as left out.
void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Polygon& polygon);
void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Wire& wire);
void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Circle& circle);
void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement,
                  const Rectangle& rectangle);
void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Hole& hole);
void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Pad& pad);
void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Smd& smd);
void add_obstacle(PourContext& context, const std::string& signal, const Via& via);

// The two bars of a thermal cross of the given reach (+x, +y, -x, -y) and
// size, placed; appends its four spokes and their widths to the context.
geode::Nested<geode::CircleArc> thermal_cross(PourContext& context, const Placement& cross,
                                              const std::array<double, 4>& reach, double size);

// What a pour gathers: the items of its own signal, and the plain items,
// signals and elements whose extent meets the box.
struct PourReach {
  const PourExtents& extents;
  geode::Box2 box;
};

// Gathers every item of the board into the context's sets, or with `reach`
// only those within it.
void pour_obstacles(const Board& board, PourContext& context, const PourReach* reach = nullptr);
// Per item of the board, the box its copper covers on the side (the board's
// plain items one by one, a signal's or an element's items together), grown
// by the largest isolate and half width of its polygons: any obstacle of it
// lies within this box grown twice by its clearance and the pour's half
// width. The full box when some item of it has a number that is not finite.
PourExtents pour_extents(const Board& board, int side);
void signal_obstacles(const Board& board, PourContext& context, const Signal& signal);
void contact_obstacles(const Board& board, PourContext& context, const std::string& signal, const ContactRef& ref);
void element_obstacles(const Board& board, PourContext& context, const Element& element);

}  // namespace eagle
}  // namespace qvd
