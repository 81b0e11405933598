/*
 * Turns a board into contour sets for its outline, its holes and the copper of its two sides.
 * board_geometry fills one collecting struct per region, passing the board's own items first, then
 * the signals, then the placed elements. Shapes go through LeftOutShapes::append, which holds back
 * those with non-finite numbers, while copper polygons go to pour_polygon. A pad that a signal
 * names is drawn with the signal, and the element functions add the pads without one, so both
 * passes are needed for a full set. At the end the left-out records are united into one message.
 */
#include "import/eagle_board_geometry.h"

#include <cstring>

#include "geode/core/format.h"
#include "geode/exact/split.h"
#include "geometry/arc_joining.h"
#include "import/eagle_element_geometry.h"
#include "import/eagle_shapes.h"

namespace qvd {
namespace eagle {

using geode::CircleArc;
using geode::Nested;

namespace {

// Stands for "no element" with items of the board itself. Using the same value throughout gives
// such an item one key in LeftOutShapes, whichever region meets it.
const Placement kIdentity;

// Both ends of the range count.
bool is_drill_layer(int layer) { return layer >= kFirstDrillLayer && layer <= kLastDrillLayer; }

// Plain or package items of layer 20: closed shapes and wire centre lines.
void plain_outline_items(const Placement& placement, OutlineSets& sets, const Plain& items) {
  LeftOutShapes& left_out = sets.left_out;
  // The lambdas here and below capture the loop variable by reference; append runs them before it
  // returns, so the references do not outlive the item.
  for (const Polygon& polygon : items.polygons)
    if (polygon.layer == kDimensionLayer)
      left_out.append(sets.closed, &polygon, placement,
                      [&](Nested<CircleArc>& set) { append_placed_region(placement, set, polygon.covered_region()); });
  // A centre line is open and bounds nothing by itself, so it waits in loose. board_geometry
  // chains these lines after all items are gathered, which lets a loop run from a board wire into
  // a wire of an element.
  for (const Wire& wire : items.wires)
    if (wire.layer == kDimensionLayer)
      left_out.append(sets.loose, &wire, placement,
                      [&](Nested<CircleArc>& set) { append_contour(placement, set, wire_centerline(wire).view()); });
  for (const Circle& circle : items.circles)
    if (circle.layer == kDimensionLayer)
      left_out.append(sets.closed, &circle, placement,
                      [&](Nested<CircleArc>& set) { circle_arcs(placement, set, circle, 0); });
  for (const Rectangle& rectangle : items.rectangles)
    if (rectangle.layer == kDimensionLayer)
      left_out.append(sets.closed, &rectangle, placement,
                      [&](Nested<CircleArc>& set) { rectangle_arcs(placement, set, rectangle); });
}

// Plain or package items of layers 44 to 46, and the holes.
void plain_hole_items(const Placement& placement, HoleSet& holes, const Plain& items) {
  LeftOutShapes& left_out = holes.left_out;
  for (const Polygon& polygon : items.polygons)
    if (is_drill_layer(polygon.layer))
      left_out.append(holes.holes, &polygon, placement,
                      [&](Nested<CircleArc>& set) { append_placed_region(placement, set, polygon.covered_region()); });
  // Here a wire enters as its own outline, not as a centre line: the hole set has no chaining step
  // that could close loose lines later.
  for (const Wire& wire : items.wires)
    if (is_drill_layer(wire.layer))
      left_out.append(holes.holes, &wire, placement, [&](Nested<CircleArc>& set) {
        append_contour(placement, set, wire_outline(wire, kAbsent).view());
      });
  for (const Circle& circle : items.circles)
    if (is_drill_layer(circle.layer))
      left_out.append(holes.holes, &circle, placement,
                      [&](Nested<CircleArc>& set) { circle_arcs(placement, set, circle, 0); });
  for (const Rectangle& rectangle : items.rectangles)
    if (is_drill_layer(rectangle.layer))
      left_out.append(holes.holes, &rectangle, placement,
                      [&](Nested<CircleArc>& set) { rectangle_arcs(placement, set, rectangle); });
  // Holes are taken without a layer test, unlike the shapes above.
  for (const Hole& hole : items.holes)
    left_out.append(holes.holes, &hole, placement, [&](Nested<CircleArc>& set) {
      append_contour(placement, set, drill_circle(hole.x, hole.y, hole.drill).view());
    });
}

// Shared by the signal and the element pass, which decide between them who drills a pad.
// drill_circle takes a diameter, hence twice the radius.
void append_pad_drill(const Placement& placement, HoleSet& holes, const Pad& pad) {
  holes.left_out.append(holes.holes, &pad, placement, [&](Nested<CircleArc>& set) {
    append_contour(placement, set, drill_circle(pad.x, pad.y, 2 * pad.drill_radius()).view());
  });
}

// Copper items (wires, circles, rectangles) of a plain group on the side; a
// mirrored element's items change layers first.
void plain_copper_items(CopperSide& copper, const Placement& placement, const Plain& items) {
  // The layer is changed before the test against the side, so an item of a mirrored element is
  // gathered with the side it ends up on. Polygons are not handled here; callers hand them to
  // pour_polygon themselves.
  const auto layer_of = [&](int layer) { return placement.mirror ? mirror_layer(layer) : layer; };
  for (const Wire& wire : items.wires)
    if (copper.has_layer(layer_of(wire.layer)))
      copper.left_out.append(copper.copper, &wire, placement, [&](Nested<CircleArc>& set) {
        append_contour(placement, set, wire_outline(wire, kAbsent).view());
      });
  for (const Circle& circle : items.circles)
    if (copper.has_layer(layer_of(circle.layer)))
      copper.left_out.append(copper.copper, &circle, placement,
                             [&](Nested<CircleArc>& set) { circle_arcs(placement, set, circle, 0); });
  for (const Rectangle& rectangle : items.rectangles)
    if (copper.has_layer(layer_of(rectangle.layer)))
      copper.left_out.append(copper.copper, &rectangle, placement,
                             [&](Nested<CircleArc>& set) { rectangle_arcs(placement, set, rectangle); });
}

}  // namespace

// The key is the address, then x, y, cos and sin, then the mirror flag. A package record shared by
// two elements at different positions has one address but two keys, so it counts twice. The board
// must stay in place while keys are gathered and merged, since they hold addresses.
void LeftOutShapes::note(const void* item, const Placement& placement) {
  std::array<std::uint64_t, 6> key{reinterpret_cast<std::uintptr_t>(item), 0, 0, 0, 0, placement.mirror};
  const double numbers[] = {placement.x, placement.y, placement.cos, placement.sin};
  // The bits are compared instead of the doubles because NaN is unordered: as a double it would
  // break the ordering that std::set relies on.
  for (int i = 0; i < 4; ++i) std::memcpy(&key[size_t(i) + 1], &numbers[i], sizeof(double));
  items_.insert(key);
}

// An unknown element or package gives a contact with both pointers null, which callers test before
// drawing. The pointers lead into the board's package and hold as long as that is unchanged. If a
// pad and an SMD share the name, both are set.
Contact resolve_contact(const Board& board, const ContactRef& ref) {
  Contact contact;
  const auto element = board.elements.find(ref.element);
  if (element == board.elements.end()) return contact;
  const Package* package = board.element_package(element->second);
  if (!package) return contact;
  contact.placement = Placement::of(element->second);
  const auto pad = package->pads.find(ref.pad);
  if (pad != package->pads.end()) contact.pad = &pad->second;
  const auto smd = package->smds.find(ref.pad);
  if (smd != package->smds.end()) contact.smd = &smd->second;
  return contact;
}

// A side other than kTopSide counts as the bottom.
int CopperSide::copper_layer() const { return side == kTopSide ? kTopCopperLayer : kBottomCopperLayer; }

// Items on the pads or vias layer pass for both sides, so they end up in the top and in the bottom
// copper.
bool CopperSide::has_layer(int layer) const {
  return layer == kPadsLayer || layer == kViasLayer || layer == copper_layer();
}

void signal_outline_items(const Board& board, OutlineSets& sets, const Signal& signal) {
  for (const Polygon& polygon : signal.polygons)
    if (polygon.layer == kDimensionLayer)
      sets.left_out.append(sets.closed, &polygon, kIdentity, [&](Nested<CircleArc>& set) {
        append_placed_region(kIdentity, set, polygon.covered_region());
      });
  for (const Wire& wire : signal.wires)
    if (wire.layer == kDimensionLayer)
      sets.left_out.append(sets.loose, &wire, kIdentity,
                           [&](Nested<CircleArc>& set) { append_contour(kIdentity, set, wire_centerline(wire).view()); });
}

void element_outline_items(const Board& board, OutlineSets& sets, const Element& element) {
  if (const Package* package = board.element_package(element))
    plain_outline_items(Placement::of(element), sets, package->items);
}

// The caller passes the same drawn set for all signals, so a pad named by two signals is drilled
// once, by the first.
void signal_hole_items(const Board& board, HoleSet& holes, ContactSet& drawn, const Signal& signal) {
  for (const ContactRef& ref : signal.contactrefs) {
    const Contact contact = resolve_contact(board, ref);
    // The pad is tested before the emplace, so a reference without a drill leaves no entry in
    // drawn.
    if (contact.pad && drawn.emplace(ref.element, ref.pad).second)
      append_pad_drill(contact.placement, holes, *contact.pad);
  }
  LeftOutShapes& left_out = holes.left_out;
  for (const Polygon& polygon : signal.polygons)
    if (is_drill_layer(polygon.layer))
      left_out.append(holes.holes, &polygon, kIdentity,
                      [&](Nested<CircleArc>& set) { append_placed_region(kIdentity, set, polygon.covered_region()); });
  for (const Wire& wire : signal.wires)
    if (is_drill_layer(wire.layer))
      left_out.append(holes.holes, &wire, kIdentity, [&](Nested<CircleArc>& set) {
        append_contour(kIdentity, set, wire_outline(wire, kAbsent).view());
      });
  for (const Via& via : signal.vias)
    left_out.append(holes.holes, &via, kIdentity, [&](Nested<CircleArc>& set) {
      append_contour(kIdentity, set, drill_circle(via.x, via.y, 2 * via.drill_radius()).view());
    });
}

void element_hole_items(const Board& board, HoleSet& holes, const Element& element) {
  const Package* package = board.element_package(element);
  if (!package) return;
  const Placement placement = Placement::of(element);
  plain_hole_items(placement, holes, package->items);
  // Pads with a signal are left to signal_hole_items; drilling them here too would double their
  // contours.
  for (const auto& pad : package->pads)
    if (!board.pad_has_signal(element.name, pad.first)) append_pad_drill(placement, holes, pad.second);
}

void signal_copper(CopperSide& copper, const Signal& signal) {
  const Board& board = copper.board;
  LeftOutShapes& left_out = copper.left_out;
  for (const ContactRef& ref : signal.contactrefs) {
    const Contact contact = resolve_contact(board, ref);
    // The set belongs to the side: a pad drawn on the top is still drawn on the bottom, but a
    // second reference to it on the same side is skipped.
    if (!(contact.pad || contact.smd) || !copper.drawn_contacts.emplace(ref.element, ref.pad).second) continue;
    const Placement& placement = contact.placement;
    // No layer test is needed for pads and SMDs: the arc functions receive the side, and append
    // drops the empty contours.
    if (contact.pad)
      left_out.append(copper.copper, contact.pad, placement, [&](Nested<CircleArc>& set) {
        append_contour(placement, set, pad_arcs(*contact.pad, board.designrules, copper.side, kAbsent).view());
      });
    if (contact.smd)
      left_out.append(copper.copper, contact.smd, placement, [&](Nested<CircleArc>& set) {
        append_contour(placement, set, smd_arcs(*contact.smd, placement.mirror, copper.side, kAbsent).view());
      });
  }
  // Polygons are passed on whatever their layer, together with the signal's name.
  for (const Polygon& polygon : signal.polygons) pour_polygon(copper, signal.name, kIdentity, polygon);
  for (const Wire& wire : signal.wires)
    if (copper.has_layer(wire.layer))
      left_out.append(copper.copper, &wire, kIdentity, [&](Nested<CircleArc>& set) {
        append_contour(kIdentity, set, wire_outline(wire, kAbsent).view());
      });
  // Vias are added to whichever side is being gathered, without a layer test.
  for (const Via& via : signal.vias)
    left_out.append(copper.copper, &via, kIdentity, [&](Nested<CircleArc>& set) {
      append_contour(kIdentity, set, via_arcs(via, board.designrules, kAbsent).view());
    });
}

void element_copper(CopperSide& copper, const Element& element) {
  const Board& board = copper.board;
  const Package* package = board.element_package(element);
  if (!package) return;
  const Placement placement = Placement::of(element);
  // The package's polygons need this call of their own because plain_copper_items covers just
  // wires, circles and rectangles.
  for (const Polygon& polygon : package->items.polygons) pour_polygon(copper, "", placement, polygon);
  plain_copper_items(copper, placement, package->items);
  for (const auto& pad : package->pads)
    if (!board.pad_has_signal(element.name, pad.first))
      copper.left_out.append(copper.copper, &pad.second, placement, [&](Nested<CircleArc>& set) {
        append_contour(placement, set, pad_arcs(pad.second, board.designrules, copper.side, kAbsent).view());
      });
  for (const auto& smd : package->smds)
    if (!board.pad_has_signal(element.name, smd.first))
      copper.left_out.append(copper.copper, &smd.second, placement, [&](Nested<CircleArc>& set) {
        // The mirror flag goes to smd_arcs along with the side, as no layer is changed here
        // beforehand.
        append_contour(placement, set, smd_arcs(smd.second, placement.mirror, copper.side, kAbsent).view());
      });
}

namespace {

// Run this once per CopperSide. A second run would append the plain items again, while
// drawn_contacts would hold back the contacts of the signals.
void gather_side_copper(CopperSide& copper) {
  const Board& board = copper.board;
  for (const Polygon& polygon : board.plain.polygons) pour_polygon(copper, "", kIdentity, polygon);
  plain_copper_items(copper, kIdentity, board.plain);
  for (const Signal& signal : board.signal_list) signal_copper(copper, signal);
  for (const auto& element : board.elements) element_copper(copper, element.second);
}

}  // namespace

Nested<CircleArc> side_copper(const Board& board, int side) {
  CopperSide copper(board, side);
  gather_side_copper(copper);
  // The explicit move avoids a copy, since a member of a local is not moved implicitly on return.
  // The left-out record and the pour flag are dropped with the local; board_geometry reports them.
  return std::move(copper.copper);
}

BoardGeometry board_geometry(const Board& board) {
  BoardGeometry geometry;

  OutlineSets outline;
  plain_outline_items(kIdentity, outline, board.plain);
  for (const Signal& signal : board.signal_list) signal_outline_items(board, outline, signal);
  for (const auto& element : board.elements) element_outline_items(board, outline, element.second);
  geometry.outline = std::move(outline.closed);
  // The chained loops are split by parity: a point inside two nested wire loops, such as a cutout
  // within the board's edge, lies outside the region. Closed items are already in place and take
  // no part in this.
  if (!outline.loose.empty()) geometry.outline.extend(geode::split_arcs_by_parity(join_arcs(outline.loose)));

  HoleSet holes;
  plain_hole_items(kIdentity, holes, board.plain);
  // Declared outside the loop so that it spans the signals.
  ContactSet drawn;
  for (const Signal& signal : board.signal_list) signal_hole_items(board, holes, drawn, signal);
  for (const auto& element : board.elements) element_hole_items(board, holes, element.second);
  geometry.holes = std::move(holes.holes);

  CopperSide top(board, kTopSide), bottom(board, kBottomSide);
  gather_side_copper(top);
  gather_side_copper(bottom);
  geometry.top_copper = std::move(top.copper);
  geometry.bottom_copper = std::move(bottom.copper);
  if (top.simplified_pours || bottom.simplified_pours) geometry.warning = kSimplifiedPoursMessage;

  // A through-hole pad, say, is copper on both sides and a drill: one shape.
  LeftOutShapes left_out = std::move(outline.left_out);
  // Merging unites the keys. For a pad noted in the holes and on both sides, adding up the counts
  // would give 3, the union gives 1.
  for (const LeftOutShapes* part : {&holes.left_out, &top.left_out, &bottom.left_out}) left_out.merge(*part);
  const int dropped = left_out.count();
  // With nothing dropped the error stays empty. Otherwise the remaining shapes are still returned
  // along with the message.
  if (dropped == 1)
    geometry.error = "1 shape of the board has a missing or unreadable coordinate or size and was left out.";
  else if (dropped > 1)
    geometry.error = geode::format(
        "%d shapes of the board have a missing or unreadable coordinate or size and were left out.", dropped);
  return geometry;
}

}  // namespace eagle
}  // namespace qvd
