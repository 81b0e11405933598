// Solids for the probing routines' scenes, as a tool of a given shank radius
// meets them: the tool is a vertical cylinder standing on its tip, so a side
// contact happens one radius before the face and a plunge over a face stops
// on it. All in machine coordinates.
#pragma once

#include <memory>
#include <string_view>

#include "sim_probe_scene.h"

namespace sim {

class Solid {
public:
  virtual ~Solid() = default;
  // Whether a tool with its tip at `tip` overlaps the solid.
  virtual bool touches(const Axes& tip, double shankRadius) const = 0;
};

// A solid from its text form, null when the text is not one:
//   box:X0,Y0,Z0,X1,Y1,Z1                       a block (stock, web)
//   boss:CX,CY,R,ZTOP                           a vertical cylinder standing on the bed
//   bore:X0,Y0,Z0,X1,Y1,Z1,CX,CY,R,ZFLOOR       a block with a round hole down to ZFLOOR
//   pocket:X0,Y0,Z0,X1,Y1,Z1,PX0,PY0,PX1,PY1,ZFLOOR  a block with a rectangular pocket
//   rod:X0,X1,CY,CZ,R                           a horizontal cylinder along X (rotary stock)
//   pin:X0,X1,CY,CZ,R,E,PHASE                   a rod turning with A about (CY, CZ), run-out E
//   jaw:X0,X1,CY,CZ,R0,R1,W,PHASE               a chuck jaw turning with A (sim_probe_jaw.h)
//   prism:X,Y,DEG,Z0,Z1,PX1,PY1,PX2,PY2,…        an upright polygon placed and turned (sim_probe_prism.h)
std::unique_ptr<Solid> parseSolid(std::string_view text);

// Whether a tool with its tip at `tip` overlaps a cylinder along X from x0
// to x1 with its axis at (cy, cz).
bool rodTouches(const Axes& tip, double shankRadius, double x0, double x1, double cy, double cz, double radius);

// A block as a tool meets it (the scene's boxes once the tool has a radius).
std::unique_ptr<Solid> makeBlock(const Box3& box);

}  // namespace sim
