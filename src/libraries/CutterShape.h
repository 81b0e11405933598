#pragma once

class OMillTool;

// What the toolpath preview draws a cut with.
struct CutterShape {
  enum Kind { FlatEnd = 0, BallEnd = 1, Tapered = 2, Other = 3 };

  int kind = Other;
  double radius = 0;
  double tipRadius = 0;
  double slope = 0;  // rise per unit of radius of a tapered cutter
};

// Equal kinds and numbers; a NaN makes two shapes differ, so the preview
// replaces a shape holding one.
bool operator==(const CutterShape& a, const CutterShape& b);
bool operator!=(const CutterShape& a, const CutterShape& b);

// The shape of the tool's group: ball and flat ends, tapered engraving bits
// (slope capped at 1000000), Other for probes and unknown tools.
CutterShape cutterShapeOf(const OMillTool& tool);
