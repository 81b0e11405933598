// Regions and tools that the cut-geometry and determinism tests share:
// convex, concave, with islands, with arcs, and two tools in turn.
#pragma once

#include <string>
#include <vector>

#include "operations/pocket_operation.h"
#include "operations/profile_operation.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {

enum class CutKind { kPocket, kInside, kOutside };

struct OperationCase {
  std::string name;
  Nested<CircleArc> region;
  geode::Array<MachiningProperties> tools;
};

inline std::vector<OperationCase> operation_cases() {
  // A counter-clockwise contour with a concave arc bite in its top edge and a
  // convex arc for its right side.
  const Nested<CircleArc> arcs = nested({Array<CircleArc>{
      CircleArc(0, 0, 0), CircleArc(14, 0, 0.6), CircleArc(14, 10, 0), CircleArc(10, 10, -0.5),
      CircleArc(4, 10, 0), CircleArc(0, 10, 0)}});
  return {
      {"convex square", nested({square(0, 0, 20, 20)}), {make_tool(1, 1)}},
      {"disc", nested({disc(Vec2(0, 0), 8)}), {make_tool(0.75, 2, 0.3, 0.4)}},
      {"concave L", nested({path({{0, 0}, {12, 0}, {12, 4}, {4, 4}, {4, 12}, {0, 12}})}), {make_tool(1, 3)}},
      {"cross with narrow arms",
       nested({path({{4, 0}, {6, 0}, {6, 4}, {10, 4}, {10, 6.5}, {6, 6.5}, {6, 10}, {4, 10}, {4, 6.5},
                     {0, 6.5}, {0, 4}, {4, 4}})}),
       {make_tool(0.5, 4)}},
      {"islands", nested({square(0, 0, 30, 24), reversed(square(6, 6, 12, 12)), reversed(disc(Vec2(21, 14), 3))}),
       {make_tool(1, 5)}},
      {"arcs", arcs, {make_tool(0.8, 6)}},
      {"two tools around an island", nested({square(0, 0, 20, 16), reversed(square(8, 6, 12, 10))}),
       {make_tool(2, 7, 0.5), make_tool(0.5, 8, 0.25)}},
  };
}

inline const char* kind_name(CutKind kind) {
  return kind == CutKind::kPocket ? "pocket" : kind == CutKind::kInside ? "inside profile" : "outside profile";
}

inline const CutKind kCutKinds[] = {CutKind::kPocket, CutKind::kInside, CutKind::kOutside};

// The operation of that kind on the case, depth -0.6.
inline Ref<MillingOperation> make_case_operation(const OperationCase& c, CutKind kind) {
  Ref<MillingOperation> op = kind == CutKind::kPocket ? Ref<MillingOperation>(make_operation<PocketOperation>())
                                                      : Ref<MillingOperation>(make_operation<ProfileOperation>());
  if (kind != CutKind::kPocket)
    static_cast<ProfileOperation&>(*op).exterior->set(kind == CutKind::kOutside);
  op->depth->set(-0.6);
  op->tools->set(c.tools);
  op->geometry->set(c.region);
  return op;
}

}  // namespace qvd::testing
