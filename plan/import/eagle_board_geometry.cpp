#include "import/eagle_board_geometry.h"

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

const Placement kIdentity;

bool is_drill_layer(int layer) { return layer >= kFirstDrillLayer && layer <= kLastDrillLayer; }

// Plain or package items of layer 20: closed shapes and wire centre lines.
void plain_outline_items(const Placement& placement, OutlineSets& sets, const Plain& items) {
  for (const Polygon& polygon : items.polygons)
    if (polygon.layer == kDimensionLayer) append_placed_region(placement, sets.closed, polygon.covered_region());
  for (const Wire& wire : items.wires)
    if (wire.layer == kDimensionLayer) append_contour(placement, sets.loose, wire_centerline(wire).view());
  for (const Circle& circle : items.circles)
    if (circle.layer == kDimensionLayer) circle_arcs(placement, sets.closed, circle, 0);
  for (const Rectangle& rectangle : items.rectangles)
    if (rectangle.layer == kDimensionLayer) rectangle_arcs(placement, sets.closed, rectangle);
}

// Plain or package items of layers 44 to 46, and the holes.
void plain_hole_items(const Placement& placement, Nested<CircleArc>& holes, const Plain& items) {
  for (const Polygon& polygon : items.polygons)
    if (is_drill_layer(polygon.layer)) append_placed_region(placement, holes, polygon.covered_region());
  for (const Wire& wire : items.wires)
    if (is_drill_layer(wire.layer)) append_contour(placement, holes, wire_outline(wire, kAbsent).view());
  for (const Circle& circle : items.circles)
    if (is_drill_layer(circle.layer)) circle_arcs(placement, holes, circle, 0);
  for (const Rectangle& rectangle : items.rectangles)
    if (is_drill_layer(rectangle.layer)) rectangle_arcs(placement, holes, rectangle);
  for (const Hole& hole : items.holes) append_contour(placement, holes, drill_circle(hole.x, hole.y, hole.drill).view());
}

void append_pad_drill(const Placement& placement, Nested<CircleArc>& holes, const Pad& pad) {
  append_contour(placement, holes, drill_circle(pad.x, pad.y, 2 * pad.drill_radius()).view());
}

// Copper items (wires, circles, rectangles) of a plain group on the side; a
// mirrored element's items change layers first.
void plain_copper_items(CopperSide& copper, const Placement& placement, const Plain& items) {
  const auto layer_of = [&](int layer) { return placement.mirror ? mirror_layer(layer) : layer; };
  for (const Wire& wire : items.wires)
    if (copper.has_layer(layer_of(wire.layer)))
      append_contour(placement, copper.copper, wire_outline(wire, kAbsent).view());
  for (const Circle& circle : items.circles)
    if (copper.has_layer(layer_of(circle.layer))) circle_arcs(placement, copper.copper, circle, 0);
  for (const Rectangle& rectangle : items.rectangles)
    if (copper.has_layer(layer_of(rectangle.layer))) rectangle_arcs(placement, copper.copper, rectangle);
}

}  // namespace

int drop_unusable_contours(Nested<CircleArc>& set) {
  Nested<CircleArc> kept;
  int dropped = 0;
  for (int i = 0; i < set.size(); ++i) {
    if (set.size(i) == 0) continue;
    if (!contour_is_finite(set[i])) {
      ++dropped;
      continue;
    }
    kept.append(geode::RawArray<const CircleArc>(set[i]));
  }
  set = std::move(kept);
  return dropped;
}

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

int CopperSide::copper_layer() const { return side == kTopSide ? kTopCopperLayer : kBottomCopperLayer; }

bool CopperSide::has_layer(int layer) const {
  return layer == kPadsLayer || layer == kViasLayer || layer == copper_layer();
}

void signal_outline_items(const Board& board, OutlineSets& sets, const Signal& signal) {
  for (const Polygon& polygon : signal.polygons)
    if (polygon.layer == kDimensionLayer) append_placed_region(kIdentity, sets.closed, polygon.covered_region());
  for (const Wire& wire : signal.wires)
    if (wire.layer == kDimensionLayer) append_contour(kIdentity, sets.loose, wire_centerline(wire).view());
}

void element_outline_items(const Board& board, OutlineSets& sets, const Element& element) {
  if (const Package* package = board.element_package(element))
    plain_outline_items(Placement::of(element), sets, package->items);
}

void signal_hole_items(const Board& board, Nested<CircleArc>& holes, ContactSet& drawn, const Signal& signal) {
  for (const ContactRef& ref : signal.contactrefs) {
    const Contact contact = resolve_contact(board, ref);
    if (contact.pad && drawn.emplace(ref.element, ref.pad).second)
      append_pad_drill(contact.placement, holes, *contact.pad);
  }
  for (const Polygon& polygon : signal.polygons)
    if (is_drill_layer(polygon.layer)) append_placed_region(kIdentity, holes, polygon.covered_region());
  for (const Wire& wire : signal.wires)
    if (is_drill_layer(wire.layer)) append_contour(kIdentity, holes, wire_outline(wire, kAbsent).view());
  for (const Via& via : signal.vias)
    append_contour(kIdentity, holes, drill_circle(via.x, via.y, 2 * via.drill_radius()).view());
}

void element_hole_items(const Board& board, Nested<CircleArc>& holes, const Element& element) {
  const Package* package = board.element_package(element);
  if (!package) return;
  const Placement placement = Placement::of(element);
  plain_hole_items(placement, holes, package->items);
  for (const auto& pad : package->pads)
    if (!board.pad_has_signal(element.name, pad.first)) append_pad_drill(placement, holes, pad.second);
}

void signal_copper(CopperSide& copper, const Signal& signal) {
  const Board& board = copper.board;
  for (const ContactRef& ref : signal.contactrefs) {
    const Contact contact = resolve_contact(board, ref);
    if (!(contact.pad || contact.smd) || !copper.drawn_contacts.emplace(ref.element, ref.pad).second) continue;
    if (contact.pad)
      append_contour(contact.placement, copper.copper,
                     pad_arcs(*contact.pad, board.designrules, copper.side, kAbsent).view());
    if (contact.smd)
      append_contour(contact.placement, copper.copper,
                     smd_arcs(*contact.smd, contact.placement.mirror, copper.side, kAbsent).view());
  }
  for (const Polygon& polygon : signal.polygons) pour_polygon(copper, signal.name, kIdentity, polygon);
  for (const Wire& wire : signal.wires)
    if (copper.has_layer(wire.layer)) append_contour(kIdentity, copper.copper, wire_outline(wire, kAbsent).view());
  for (const Via& via : signal.vias)
    append_contour(kIdentity, copper.copper, via_arcs(via, board.designrules, kAbsent).view());
}

void element_copper(CopperSide& copper, const Element& element) {
  const Board& board = copper.board;
  const Package* package = board.element_package(element);
  if (!package) return;
  const Placement placement = Placement::of(element);
  for (const Polygon& polygon : package->items.polygons) pour_polygon(copper, "", placement, polygon);
  plain_copper_items(copper, placement, package->items);
  for (const auto& pad : package->pads)
    if (!board.pad_has_signal(element.name, pad.first))
      append_contour(placement, copper.copper, pad_arcs(pad.second, board.designrules, copper.side, kAbsent).view());
  for (const auto& smd : package->smds)
    if (!board.pad_has_signal(element.name, smd.first))
      append_contour(placement, copper.copper, smd_arcs(smd.second, placement.mirror, copper.side, kAbsent).view());
}

namespace {

void gather_side_copper(CopperSide& copper) {
  const Board& board = copper.board;
  for (const Polygon& polygon : board.plain.polygons) pour_polygon(copper, "", kIdentity, polygon);
  plain_copper_items(copper, kIdentity, board.plain);
  for (const Signal& signal : board.signal_list) signal_copper(copper, signal);
  for (const auto& element : board.elements) element_copper(copper, element.second);
  copper.dropped_shapes += drop_unusable_contours(copper.copper);
}

}  // namespace

Nested<CircleArc> side_copper(const Board& board, int side) {
  CopperSide copper(board, side);
  gather_side_copper(copper);
  return std::move(copper.copper);
}

BoardGeometry board_geometry(const Board& board) {
  BoardGeometry geometry;
  int dropped = 0;

  OutlineSets outline;
  plain_outline_items(kIdentity, outline, board.plain);
  for (const Signal& signal : board.signal_list) signal_outline_items(board, outline, signal);
  for (const auto& element : board.elements) element_outline_items(board, outline, element.second);
  dropped += drop_unusable_contours(outline.closed);
  dropped += drop_unusable_contours(outline.loose);
  geometry.outline = std::move(outline.closed);
  if (!outline.loose.empty()) geometry.outline.extend(geode::split_arcs_by_parity(join_arcs(outline.loose)));

  plain_hole_items(kIdentity, geometry.holes, board.plain);
  ContactSet drawn;
  for (const Signal& signal : board.signal_list) signal_hole_items(board, geometry.holes, drawn, signal);
  for (const auto& element : board.elements) element_hole_items(board, geometry.holes, element.second);
  dropped += drop_unusable_contours(geometry.holes);

  CopperSide top(board, kTopSide), bottom(board, kBottomSide);
  gather_side_copper(top);
  gather_side_copper(bottom);
  geometry.top_copper = std::move(top.copper);
  geometry.bottom_copper = std::move(bottom.copper);
  dropped += top.dropped_shapes + bottom.dropped_shapes;
  if (top.simplified_pours || bottom.simplified_pours) geometry.warning = kSimplifiedPoursMessage;

  if (dropped == 1)
    geometry.error = "1 shape of the board has a missing or unreadable coordinate or size and was left out.";
  else if (dropped > 1)
    geometry.error = geode::format(
        "%d shapes of the board have a missing or unreadable coordinate or size and were left out.", dropped);
  return geometry;
}

}  // namespace eagle
}  // namespace qvd
