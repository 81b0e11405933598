// The four milling regions of an EAGLE board: outline, top and bottom copper,
// holes. Items are placed by their elements and sized by the design rules.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "import/eagle_element_geometry.h"
#include "import/eagle_model.h"
#include "import/eagle_shapes.h"

namespace qvd {
namespace eagle {

struct BoardGeometry {
  // Closed items of layer 20, then the loops its wires form (parity split).
  geode::Nested<geode::CircleArc> outline;
  // Concatenations of contours that may overlap (not united here).
  geode::Nested<geode::CircleArc> top_copper;
  geode::Nested<geode::CircleArc> bottom_copper;
  // Drills, holes and milling (layers 44 to 46), counter-clockwise as drawn.
  geode::Nested<geode::CircleArc> holes;
  // Empty, or a sentence saying which shapes were left out: a shape with a
  // missing or unreadable coordinate or size never reaches the geometry.
  std::string error;
  // Empty, or kSimplifiedPoursMessage when a pour was drawn hatched or with
  // orphan removal: every pour is filled solid and keeps its islands.
  std::string warning;
};

extern const char* const kSimplifiedPoursMessage;

// (element name, pad name) of the contact references already drawn: a pad
// that two references name is drawn once.
using ContactSet = std::set<std::pair<std::string, std::string>>;

// The items left out for a missing or unreadable number. An item is a record
// of the board placed by the element that holds it (by none for the board's
// own), so an item that several regions and pours meet counts once.
class LeftOutShapes {
 public:
  // Appends to the set what `make` appends to a scratch set, unless one of
  // those contours has a number that is not finite: then nothing, and the
  // item is noted. Empty contours (shapes of the other side, unknown pad
  // shapes) go silently: an empty copper set means a side without copper.
  template<class Make>
  void append(geode::Nested<geode::CircleArc>& set, const void* item, const Placement& placement, Make make) {
    geode::Nested<geode::CircleArc> scratch;
    make(scratch);
    for (int i = 0; i < scratch.size(); ++i)
      if (!contour_is_finite(scratch[i])) {
        note(item, placement);
        return;
      }
    for (int i = 0; i < scratch.size(); ++i)
      if (scratch.size(i) > 0) set.append(geode::RawArray<const geode::CircleArc>(scratch[i]));
  }
  void note(const void* item, const Placement& placement);
  void merge(const LeftOutShapes& other) { items_.insert(other.items_.begin(), other.items_.end()); }
  int count() const { return int(items_.size()); }

 private:
  // The item's address and the placement's numbers as bits, NaN included.
  std::set<std::array<std::uint64_t, 6>> items_;
};

// Layer-20 items waiting to become the outline: closed contours as they are,
// and two-vertex centre lines of wires to be chained.
struct OutlineSets {
  geode::Nested<geode::CircleArc> closed;
  geode::Nested<geode::CircleArc> loose;
  LeftOutShapes left_out;
};

// Drills, holes and milling, and the items among them left out.
struct HoleSet {
  geode::Nested<geode::CircleArc> holes;
  LeftOutShapes left_out;
};

// Per item of the board, the box its copper can reach on a side before any
// clearance (pour_extents): board plain items in the order pours gather them,
// signals, elements.
struct PourExtents {
  std::vector<geode::Box2> plain, signal_list, elements;  // not `signals`: a Qt macro
};

// The copper of one side gathered so far.
struct CopperSide {
  const Board& board;
  int side;
  geode::Nested<geode::CircleArc> copper;
  ContactSet drawn_contacts;
  LeftOutShapes left_out;
  bool simplified_pours = false;  // a hatch pour, or one with orphan removal, was poured
  // Made by the first pour that needs them.
  std::optional<PourExtents> extents;

  CopperSide(const Board& board, int side) : board(board), side(side) {}
  // 1 for the top side, 16 for the bottom side.
  int copper_layer() const;
  // The side's copper layer, 17 (pads) or 18 (vias).
  bool has_layer(int layer) const;
};

// A contact reference looked up: its element's placement and the pad and the
// SMD of that name in the element's package (null when absent).
struct Contact {
  Placement placement;
  const Pad* pad = nullptr;
  const Smd* smd = nullptr;
};
Contact resolve_contact(const Board& board, const ContactRef& ref);

BoardGeometry board_geometry(const Board& board);

void signal_outline_items(const Board& board, OutlineSets& sets, const Signal& signal);
void element_outline_items(const Board& board, OutlineSets& sets, const Element& element);
void signal_hole_items(const Board& board, HoleSet& holes, ContactSet& drawn, const Signal& signal);
void element_hole_items(const Board& board, HoleSet& holes, const Element& element);
geode::Nested<geode::CircleArc> side_copper(const Board& board, int side);
void signal_copper(CopperSide& copper, const Signal& signal);
void element_copper(CopperSide& copper, const Element& element);

// Adds one polygon's copper to the side: solid for rank 0, poured otherwise.
void pour_polygon(CopperSide& copper, const std::string& signal, const Placement& placement, const Polygon& polygon);

}  // namespace eagle
}  // namespace qvd
