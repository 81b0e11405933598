/*
 * Works out, for one polygon about to be poured, what its fill must keep away from and where it
 * joins its own signal through thermal crosses. pour_obstacles walks plain items, signals and
 * elements; for an item, an add_obstacle overload asks item_clearance for a rule and passes the
 * shape to file_item, which grows it and stores it in the shared PourContext. Growth includes the
 * pour's half width, so the sets bound the centre line of its stroke. pour_extents prepares boxes
 * that let pour_obstacles skip distant items; boxes are matched to items by position, so the board
 * must not change in between.
 */
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "geometry/region_operations.h"
#include "import/eagle_element_geometry.h"
#include "import/eagle_pour.h"

namespace qvd {
namespace eagle {

using geode::CircleArc;
using geode::Nested;

namespace {

constexpr int kNoLayer = 0;

// The larger of the values; NaN values drop out.
double maximum(std::initializer_list<double> values) {
  // With NaN, 0.2 and 0.15 the result is 0.2; with nothing but NaN it stays minus infinity. The
  // obstacle rules avoid that by including a value that is at least 0.
  double result = -std::numeric_limits<double>::infinity();
  for (double value : values) result = std::fmax(result, value);
  return result;
}

int copper_layer_of(int side) { return side == kTopSide ? kTopCopperLayer : kBottomCopperLayer; }

bool is_restrict_layer_of_side(int layer, int side) {
  return (layer == kTopRestrictLayer && side == kTopSide) || (layer == kBottomRestrictLayer && side == kBottomSide);
}

// Layer of a wire, circle or rectangle as the pour sees it.
int drawn_layer(const PourContext& context, int layer, bool mirror) {
  // Drawings on the vias layer count as copper on whichever side the pour is, so mirroring does
  // not matter to them, and those on the pads layer are ignored. Both tests therefore come before
  // the mirroring.
  if (layer == kPadsLayer) return kNoLayer;
  if (layer == kViasLayer) return copper_layer_of(context.side);
  return mirror ? mirror_layer(layer) : layer;
}

// Clearance rule shared by wires, circles, rectangles and SMDs of another signal.
KeepOut other_signal_drawing(const PourContext& context, int layer, double kc, bool smd) {
  const DesignRules& rules = context.board.designrules;
  // An isolate that is NaN or negative counts as 0, which also keeps an obstacle's distance from
  // falling below 0.
  const double w = std::fmax(context.isolate, 0);
  if (layer == copper_layer_of(context.side)) return {KeepOutKind::obstacle, maximum({kc, rules.wire_wire(), w})};
  // Wires, circles and rectangles do not reach the two SMD cases: drawn_layer has already turned
  // the pads layer into no layer and the vias layer into copper.
  if (smd && layer == kPadsLayer) return {KeepOutKind::obstacle, maximum({kc, rules.wire_pad(), w})};
  if (smd && layer == kViasLayer) return {KeepOutKind::obstacle, maximum({kc, rules.wire_via(), w})};
  if (layer == kDimensionLayer) return {KeepOutKind::obstacle, maximum({rules.copper_dimension(), w})};
  if (is_restrict_layer_of_side(layer, context.side)) return {KeepOutKind::obstacle, w};
  return {};
}

KeepOut drawing_clearance(const PourContext& context, int layer, const std::string& signal) {
  // Two empty names match as well, so a pour without a signal ignores plain wires, circles and
  // rectangles.
  if (context.rank <= 0 || layer == kNoLayer || signal == context.signal) return {};
  return other_signal_drawing(context, layer, context.board.signal_clearance(signal, context.signal), false);
}

KeepOut thermal_or_none(bool thermal, const PourContext& context) {
  // An item of the pour's own signal without a thermal files nothing, so the fill runs over it and
  // joins it solidly.
  if (!thermal) return {};
  return {KeepOutKind::thermal, context.board.designrules.thermal_isolate()};
}

// The placement of a thermal cross: centre `at` (already placed), the
// placement's turn followed by the item's own angle, mirror exclusive-or.
Placement cross_placement(const Placement& placement, const geode::Vec2& at, const Rotation& own) {
  const double angle = radians(own.angle);
  const double c = std::cos(angle), s = std::sin(angle);
  Placement cross;
  cross.x = at.x;
  cross.y = at.y;
  // The angle-sum formulas add the two turns: a placement at 90 degrees (cos 0, sin 1) with an
  // item at 45 gives cos -0.707 and sin 0.707, which is 135 degrees.
  cross.cos = placement.cos * c - placement.sin * s;
  cross.sin = placement.sin * c + placement.cos * s;
  cross.mirror = placement.mirror != own.mirror;
  return cross;
}

bool set_is_finite(const Nested<CircleArc>& set) { return contour_is_finite(set.flat.raw()); }

// Files one item by its rule: `append_grown(set, d)` appends the item's
// shape grown by d, placed; `cross()` builds the thermal cross of a thermal
// item. An item with a number that is not finite files nothing.
template<class AppendGrown, class Cross>
void file_item(PourContext& context, const void* item, const Placement& placement, const KeepOut& keep,
               AppendGrown append_grown, Cross cross) {
  if (keep.kind == KeepOutKind::none) return;
  // The clearance is to the edge of the stroke, the sets are for its centre line, hence the added
  // half width: 0.3 with a half width of 0.2 gives 0.49999. A NaN half width adds 0.
  const double d = keep.distance + std::fmax(0.0, context.half_width - 0.00001);
  if (keep.kind == KeepOutKind::obstacle) {
    context.left_out.append(context.obstacles, item, placement, [&](Nested<CircleArc>& set) { append_grown(set, d); });
    return;
  }
  Nested<CircleArc> pad;
  append_grown(pad, d);
  // The cross adds its spokes to the context's: let it add them to empty ones.
  Nested<CircleArc> spokes;
  std::vector<double> widths;
  // With empty lists swapped in, what cross() appends to the context ends up in these locals once
  // the second pair of swaps has restored the old lists. An item that fails the finite test below
  // thus leaves no spokes behind in the context.
  std::swap(spokes, context.spokes);
  std::swap(widths, context.spoke_widths);
  Nested<CircleArc> relief = cross();
  std::swap(spokes, context.spokes);
  std::swap(widths, context.spoke_widths);
  // Reversed bars wind against the pad outline appended next, so the winding under a bar falls
  // from 1 to 0 and union_arcs keeps just the pad between the bars. Without the reversal the bars
  // would be added to the pad instead of cut from it.
  geode::reverse_arcs(relief);
  append_grown(relief, d);
  // A thermal item is filed whole or not at all: its parts are all tested before the first append,
  // so pads, reliefs, spokes and widths stay in step.
  bool finite = set_is_finite(pad) && set_is_finite(relief) && set_is_finite(spokes);
  for (const double width : widths) finite = finite && std::isfinite(width);
  if (!finite) {
    context.left_out.note(item, placement);
    return;
  }
  for (int i = 0; i < pad.size(); ++i)
    if (pad.size(i) > 0) context.thermal_pads.append(geode::RawArray<const CircleArc>(pad[i]));
  context.thermal_reliefs.extend(union_arcs(relief));
  context.spokes.extend(spokes);
  context.spoke_widths.insert(context.spoke_widths.end(), widths.begin(), widths.end());
}

// For items whose rule gives an obstacle or nothing, never a thermal; file_item calls the cross
// for thermals alone.
const auto kNoCross = [] { return Nested<CircleArc>(); };

}  // namespace

// Mirroring flips the side: a polygon on top copper pours on the top unmirrored and on the bottom
// mirrored. A layer other than top copper counts as bottom before the flip.
PourContext::PourContext(const Board& board, const Polygon& polygon, const std::string& signal, bool mirror)
    : board(board),
      signal(signal),
      side(mirror == (polygon.layer == kTopCopperLayer) ? kBottomSide : kTopSide),
      isolate(polygon.isolate),
      half_width(polygon.width / 2),
      rank(polygon.rank),
      thermals(polygon.thermals) {}

// Only a polygon of lower rank constrains the pour: of ranks 1 and 3, the one of rank 3 gives way.
// The test also passes over the poured polygon itself, which turns up again when the board is
// walked.
KeepOut item_clearance(const PourContext& context, const Polygon& polygon, const std::string& signal, bool mirror) {
  if (!(polygon.rank < context.rank) || signal == context.signal) return {};
  int layer = mirror ? mirror_layer(polygon.layer) : polygon.layer;
  const int own = copper_layer_of(context.side);
  if (layer == own || layer == kPadsLayer || layer == kViasLayer) layer = own;
  const DesignRules& rules = context.board.designrules;
  const double w = std::fmax(context.isolate, 0);
  // Both isolates count and the largest demand wins: isolates of 0.25 and 0.4 with rules of 0.2
  // keep 0.4.
  if (layer == own)
    return {KeepOutKind::obstacle,
            maximum({polygon.isolate, context.board.signal_clearance(signal, context.signal), rules.wire_wire(), w})};
  if (layer == kDimensionLayer)
    return {KeepOutKind::obstacle, maximum({polygon.isolate, rules.copper_dimension(), w})};
  if (is_restrict_layer_of_side(layer, context.side)) return {KeepOutKind::obstacle, maximum({polygon.isolate, w})};
  return {};
}

KeepOut item_clearance(const PourContext& context, const Wire& wire, const std::string& signal, bool mirror) {
  return drawing_clearance(context, drawn_layer(context, wire.layer, mirror), signal);
}

KeepOut item_clearance(const PourContext& context, const Circle& circle, const std::string& signal, bool mirror) {
  return drawing_clearance(context, drawn_layer(context, circle.layer, mirror), signal);
}

KeepOut item_clearance(const PourContext& context, const Rectangle& rectangle, const std::string& signal,
                       bool mirror) {
  // A rectangle can carry a mirror flag of its own; two mirrors cancel, so the flags are compared.
  return drawing_clearance(context, drawn_layer(context, rectangle.layer, mirror != rectangle.rot.mirror), signal);
}

// A hole goes through the board, so the rule reads neither a layer nor the mirror flag and keeps
// the distance set for the dimension layer.
KeepOut item_clearance(const PourContext& context, const Hole& hole, const std::string& signal, bool mirror) {
  if (context.rank <= 0 || signal == context.signal) return {};
  return {KeepOutKind::obstacle,
          maximum({context.board.designrules.copper_dimension(), std::fmax(context.isolate, 0)})};
}

// For a pad of the pour's own signal, pad and polygon must both allow thermals. The mirror flag is
// not needed, since a pad has copper on both sides.
KeepOut item_clearance(const PourContext& context, const Pad& pad, const std::string& signal, bool mirror) {
  if (context.rank <= 0) return {};
  if (signal == context.signal) return thermal_or_none(pad.thermals && context.thermals, context);
  return {KeepOutKind::obstacle, maximum({context.board.signal_clearance(signal, context.signal),
                                          context.board.designrules.wire_pad(), std::fmax(context.isolate, 0)})};
}

KeepOut item_clearance(const PourContext& context, const Smd& smd, const std::string& signal, bool mirror) {
  if (context.rank <= 0) return {};
  const int layer = mirror != smd.rot.mirror ? mirror_layer(smd.layer) : smd.layer;
  if (layer == kNoLayer) return {};
  // An SMD on the far side's copper does not touch this pour: here it gets no thermal, and as
  // another signal's it matches no case of other_signal_drawing.
  if (signal == context.signal)
    return thermal_or_none(layer != copper_layer_of(other_side(context.side)) && smd.thermals && context.thermals,
                           context);
  return other_signal_drawing(context, layer, context.board.signal_clearance(signal, context.signal), true);
}

// A via has no thermals flag; the design rules decide for vias as a whole, and the polygon must
// agree.
KeepOut item_clearance(const PourContext& context, const Via& via, const std::string& signal, bool mirror) {
  if (context.rank <= 0) return {};
  if (signal == context.signal)
    return thermal_or_none(context.board.designrules.thermals_for_vias() && context.thermals, context);
  return {KeepOutKind::obstacle, maximum({context.board.signal_clearance(signal, context.signal),
                                          context.board.designrules.wire_via(), std::fmax(context.isolate, 0)})};
}

void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement,
                  const Polygon& polygon) {
  file_item(context, &polygon, placement, item_clearance(context, polygon, signal, placement.mirror),
            [&](Nested<CircleArc>& set, double d) { append_placed_region(placement, set, polygon.grown_region(d)); },
            kNoCross);
}

void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Wire& wire) {
  file_item(context, &wire, placement, item_clearance(context, wire, signal, placement.mirror),
            [&](Nested<CircleArc>& set, double d) { append_contour(placement, set, wire_outline(wire, d).view()); },
            kNoCross);
}

void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Circle& circle) {
  file_item(context, &circle, placement, item_clearance(context, circle, signal, placement.mirror),
            [&](Nested<CircleArc>& set, double d) { circle_arcs(placement, set, circle, d); }, kNoCross);
}

void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement,
                  const Rectangle& rectangle) {
  file_item(context, &rectangle, placement, item_clearance(context, rectangle, signal, placement.mirror),
            [&](Nested<CircleArc>& set, double d) { rectangle_obstacle(placement, set, rectangle, d); }, kNoCross);
}

void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Hole& hole) {
  file_item(context, &hole, placement, item_clearance(context, hole, signal, placement.mirror),
            [&](Nested<CircleArc>& set, double d) {
              // The growth is per side and the drill a diameter: a drill of 1.0 grown by 0.3
              // becomes 1.6.
              append_contour(placement, set, drill_circle(hole.x, hole.y, hole.drill + 2 * d).view());
            },
            kNoCross);
}

void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Pad& pad) {
  const DesignRules& rules = context.board.designrules;
  file_item(
      context, &pad, placement, item_clearance(context, pad, signal, placement.mirror),
      [&](Nested<CircleArc>& set, double d) {
        append_contour(placement, set, pad_arcs(pad, rules, context.side, d).view());
      },
      [&] {
        // A placement maps arcs, so the centre goes through it as an arc without bulge, of which
        // only the point is used.
        const Placement cross = cross_placement(placement, placement(CircleArc(pad.position(), 0)).x, pad.rot);
        return thermal_cross(context, cross, pad.thermal_reach(rules, context.side == kBottomSide),
                             2 * pad.drill_radius());
      });
}

void add_obstacle(PourContext& context, const std::string& signal, const Placement& placement, const Smd& smd) {
  file_item(
      context, &smd, placement, item_clearance(context, smd, signal, placement.mirror),
      [&](Nested<CircleArc>& set, double d) {
        append_contour(placement, set, smd_arcs(smd, placement.mirror, context.side, d).view());
      },
      [&] {
        const double gap = context.board.designrules.thermal_isolate();
        const Placement cross = cross_placement(placement, placement(CircleArc(smd.x, smd.y, 0)).x, smd.rot);
        // thermal_cross adds the half width to this reach. With dx 2, a gap of 0.3 and a half
        // width of 0.1 the bar ends at 1.4, while the grown pad ends at 1.39999, so the bar cuts
        // right through the pad's edge.
        const double rx = smd.dx / 2 + gap, ry = smd.dy / 2 + gap;
        return thermal_cross(context, cross, {rx, ry, rx, ry}, std::fmin(smd.dx, smd.dy));
      });
}

void add_obstacle(PourContext& context, const std::string& signal, const Via& via) {
  const DesignRules& rules = context.board.designrules;
  file_item(
      context, &via, Placement(), item_clearance(context, via, signal, false),
      [&](Nested<CircleArc>& set, double d) { set.append(via_arcs(via, rules, d).view()); },
      [&] {
        Placement cross;
        cross.x = via.x;
        cross.y = via.y;
        const double reach = rules.thermal_isolate() + via_restring(via, rules) / 2;
        return thermal_cross(context, cross, {reach, reach, reach, reach}, 2 * via.drill_radius());
      });
}

Nested<CircleArc> thermal_cross(PourContext& context, const Placement& cross, const std::array<double, 4>& reach,
                                double size) {
  const double h = context.half_width;
  // The spoke's copper width is half the item's size, held between one and two stroke widths. With
  // h 0.1, a size of 1.0 gives 0.4, 0.6 gives 0.3 and 0.3 gives 0.2.
  const double c = 2 * h >= size / 2 ? 2 * h : 4 * h <= size / 2 ? 4 * h : size / 2;
  // A stroke of half width h run along a bar of half width e leaves copper 2e + 2h = c wide: c 0.4
  // and h 0.1 give e 0.1. For the narrowest spoke e would be 0 and the bar would have no area to
  // cut, hence the floor of 0.01. The negated test sends NaN there too.
  double e = c / 2 - h;
  if (!(e > 0.01)) e = 0.01;
  const double px = reach[0] + h, py = reach[1] + h, mx = reach[2] + h, my = reach[3] + h;
  Nested<CircleArc> bars;
  // Both bars run counter-clockwise in the cross's own frame, so that one reversal in file_item
  // turns them both into cuts.
  const CircleArc along_x[] = {{px, -e, 0}, {px, e, 0}, {-mx, e, 0}, {-mx, -e, 0}};
  const CircleArc along_y[] = {{e, py, 0}, {-e, py, 0}, {-e, -my, 0}, {e, -my, 0}};
  append_contour(cross, bars, {along_x, 4});
  append_contour(cross, bars, {along_y, 4});
  const geode::Vec2 ends[] = {{px, 0}, {0, py}, {-mx, 0}, {0, -my}};
  for (const geode::Vec2& end : ends) {
    const CircleArc spoke[] = {{end, 0}, {geode::Vec2(0, 0), 0}};
    append_contour(cross, context.spokes, {spoke, 2}, true);
    context.spoke_widths.push_back(c);
  }
  return bars;
}

void contact_obstacles(const Board& board, PourContext& context, const std::string& signal, const ContactRef& ref) {
  const Contact contact = resolve_contact(board, ref);
  if (contact.pad) add_obstacle(context, signal, contact.placement, *contact.pad);
  if (contact.smd) add_obstacle(context, signal, contact.placement, *contact.smd);
}

// A signal's own drawings are in board coordinates, hence the identity placement; its contacts
// bring the placement that resolve_contact finds. For the pour's own signal, pads, SMDs and vias
// can become thermals, while polygons and wires file nothing.
void signal_obstacles(const Board& board, PourContext& context, const Signal& signal) {
  const Placement identity;
  for (const ContactRef& ref : signal.contactrefs) contact_obstacles(board, context, signal.name, ref);
  for (const Polygon& polygon : signal.polygons) add_obstacle(context, signal.name, identity, polygon);
  for (const Wire& wire : signal.wires) add_obstacle(context, signal.name, identity, wire);
  for (const Via& via : signal.vias) add_obstacle(context, signal.name, via);
}

namespace {

// Visits the items of a plain set in the one order that gathering and
// extents share.
template<class Visit>
void for_each_item(const Plain& items, Visit visit) {
  // pour_extents pushes its plain boxes in this order and pour_obstacles counts through them in
  // the same order, so a change of order has to stay in this one place.
  for (const Polygon& polygon : items.polygons) visit(polygon);
  for (const Wire& wire : items.wires) visit(wire);
  for (const Circle& circle : items.circles) visit(circle);
  for (const Rectangle& rectangle : items.rectangles) visit(rectangle);
  for (const Hole& hole : items.holes) visit(hole);
}

void plain_obstacles(PourContext& context, const Placement& placement, const Plain& items) {
  for_each_item(items, [&](const auto& item) { add_obstacle(context, "", placement, item); });
}

// The box of some items' copper on a side (see pour_extents): their shapes
// at no clearance, and their centres and ends, where a shape too small to
// draw may still grow to one.
class Extent {
 public:
  Extent(const Board& board, int side) : rules_(board.designrules), side_(side) {}

  void add(const Placement& placement, const Polygon& polygon) {
    const Nested<CircleArc>& region = polygon.region();
    for (int i = 0; i < region.size(); ++i) add_shape(placement, region[i], {});
    // The largest sum serves the whole box: polygons with half width and isolate of 0.1 + 0.3 and
    // 0.2 + 0.1 give 0.4.
    grow_ = std::fmax(grow_, std::fmax(0.0, polygon.width / 2) + std::fmax(0.0, polygon.isolate));
  }
  void add(const Placement& placement, const Wire& wire) {
    add_shape(placement, wire_outline(wire, 0).view(), {geode::Vec2(wire.x1, wire.y1), geode::Vec2(wire.x2, wire.y2)});
  }
  void add(const Placement& placement, const Circle& circle) {
    Nested<CircleArc> set;
    circle_arcs(placement, set, circle, 0);
    add_placed(set);
  }
  void add(const Placement& placement, const Rectangle& rectangle) {
    Nested<CircleArc> set;
    rectangle_obstacle(placement, set, rectangle, 0);
    add_placed(set);
  }
  void add(const Placement& placement, const Hole& hole) {
    add_shape(placement, drill_circle(hole.x, hole.y, hole.drill).view(), {geode::Vec2(hole.x, hole.y)});
  }
  void add(const Placement& placement, const Pad& pad) {
    add_shape(placement, pad_arcs(pad, rules_, side_, 0).view(), {pad.position()});
  }
  void add(const Placement& placement, const Smd& smd) {
    add_shape(placement, smd_arcs(smd, placement.mirror, side_, 0).view(), {geode::Vec2(smd.x, smd.y)});
  }
  void add(const Via& via) { add_shape(Placement(), via_arcs(via, rules_, 0).view(), {geode::Vec2(via.x, via.y)}); }

  geode::Box2 box() const {
    // A full box passes the reach test, so the item still gets to add_obstacle and is noted as
    // left out instead of being skipped silently.
    if (!finite_) return geode::Box2::full_box();
    geode::Box2 box = box_;
    // An empty box stays empty, as growing it would make a box out of nothing. Otherwise the
    // corners move outwards: 0 to 10 with a growth of 0.5 becomes -0.5 to 10.5.
    if (!box.empty()) {
      box.enlarge(box.min - geode::Vec2(grow_, grow_));
      box.enlarge(box.max + geode::Vec2(grow_, grow_));
    }
    return box;
  }

 private:
  void add_shape(const Placement& placement, geode::RawArray<const CircleArc> contour,
                 std::initializer_list<geode::Vec2> points) {
    Nested<CircleArc> set;
    append_contour(placement, set, contour);
    // The points go into a contour of their own, so that they widen the box without becoming part
    // of the outline.
    set.append_empty();
    for (const geode::Vec2& p : points) set.append_to_back(placement(CircleArc(p, 0)));
    add_placed(set);
  }
  void add_placed(const Nested<CircleArc>& set) {
    finite_ = finite_ && set_is_finite(set);
    if (finite_) box_.enlarge(geode::bounding_box(set));
  }

  const DesignRules& rules_;
  const int side_;
  geode::Box2 box_ = geode::Box2::empty_box();
  double grow_ = 0;
  bool finite_ = true;
};

}  // namespace

void element_obstacles(const Board& board, PourContext& context, const Element& element) {
  const Package* package = board.element_package(element);
  if (!package) return;
  const Placement placement = Placement::of(element);
  plain_obstacles(context, placement, package->items);
  // Pads and SMDs with a signal are filed by signal_obstacles under that signal's name. Filing
  // them here as well, with an empty name, would make them obstacles to their own signal's pour.
  for (const auto& pad : package->pads)
    if (!board.pad_has_signal(element.name, pad.first)) add_obstacle(context, "", placement, pad.second);
  for (const auto& smd : package->smds)
    if (!board.pad_has_signal(element.name, smd.first)) add_obstacle(context, "", placement, smd.second);
}

void pour_obstacles(const Board& board, PourContext& context, const PourReach* reach) {
  // Whether the k-th item of a kind is within reach.
  const auto reached = [&](std::vector<geode::Box2> PourExtents::*kind, size_t k) {
    return !reach || (reach->extents.*kind)[k].intersects(reach->box);
  };
  size_t k = 0;
  for_each_item(board.plain, [&](const auto& item) {
    // The counter moves on for skipped items too, which keeps it level with the boxes.
    if (reached(&PourExtents::plain, k++)) add_obstacle(context, "", Placement(), item);
  });
  for (k = 0; k < board.signal_list.size(); ++k) {
    const Signal& signal = board.signal_list[k];
    // The pour's own signal is gathered whole, however far away it lies, and other signals by
    // their box.
    if (signal.name == context.signal || reached(&PourExtents::signal_list, k))
      signal_obstacles(board, context, signal);
  }
  k = 0;
  // Elements are visited in the order of the map, by name, as in pour_extents.
  for (const auto& element : board.elements)
    if (reached(&PourExtents::elements, k++)) element_obstacles(board, context, element.second);
}

PourExtents pour_extents(const Board& board, int side) {
  PourExtents extents;
  const Placement identity;
  for_each_item(board.plain, [&](const auto& item) {
    Extent extent(board, side);
    extent.add(identity, item);
    extents.plain.push_back(extent.box());
  });
  for (const Signal& signal : board.signal_list) {
    Extent extent(board, side);
    for (const ContactRef& ref : signal.contactrefs) {
      const Contact contact = resolve_contact(board, ref);
      if (contact.pad) extent.add(contact.placement, *contact.pad);
      if (contact.smd) extent.add(contact.placement, *contact.smd);
    }
    for (const Polygon& polygon : signal.polygons) extent.add(identity, polygon);
    for (const Wire& wire : signal.wires) extent.add(identity, wire);
    for (const Via& via : signal.vias) extent.add(via);
    extents.signal_list.push_back(extent.box());
  }
  // The element's pads with a signal too: its copper either way.
  for (const auto& element : board.elements) {
    Extent extent(board, side);
    // An element without a package still gets a box, an empty one, so the boxes after it keep
    // their positions.
    if (const Package* package = board.element_package(element.second)) {
      const Placement placement = Placement::of(element.second);
      for_each_item(package->items, [&](const auto& item) { extent.add(placement, item); });
      for (const auto& pad : package->pads) extent.add(placement, pad.second);
      for (const auto& smd : package->smds) extent.add(placement, smd.second);
    }
    extents.elements.push_back(extent.box());
  }
  return extents;
}

}  // namespace eagle
}  // namespace qvd
