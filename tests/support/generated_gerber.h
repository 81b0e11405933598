// Gerber layers as CAD tools write them, generated for the benchmarks of
// the Gerber reader and for the tests that compare its union with a plain
// one: dense copper with pours, panels, drill drawings, stroked silk text and
// assembly drawings.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geode/core/constants.h"
#include "geode/core/format.h"
#include "geode/math/vector.h"
#include "plan/geode/board_layer.h"

namespace qvd::testing {

using geode::Vec2;

inline std::string coordinate(const Vec2& p) {
  return geode::format("X%lldY%lld", std::llround(p.x * 1e6), std::llround(p.y * 1e6));
}

// The dense board's pads as flashes and its traces as strokes, in
// millimetres with six decimals, and a pour region of 1,600 vertices for
// every 375 shapes (40 for 15,000); `seed` picks the board's pads and traces.
inline std::string dense_copper_gerber(int shapes, unsigned seed = 1) {
  std::string text = "G04 Generated dense copper layer*\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\n";
  std::map<long, int> apertures;  // diameter in 0.01 mm to D code
  const auto aperture = [&](double diameter) {
    const long key = std::lround(diameter * 100);
    auto found = apertures.find(key);
    if (found != apertures.end()) return found->second;
    const int code = 10 + int(apertures.size());
    apertures[key] = code;
    text += geode::format("%%ADD%dC,%.2f*%%\n", code, key / 100.0);
    return code;
  };
  std::string body;
  int current = -1;
  for (const auto& s : geode::corpus::dense_board(shapes, seed)) {
    const bool disc = s.kind == geode::corpus::BoardShape::kDisc;
    const int code = aperture(disc ? 2 * s.size : s.size);
    if (code != current) body += geode::format("D%d*\n", current = code);
    if (disc) body += coordinate(s.a) + "D03*\n";
    else body += coordinate(s.a) + "D02*\n" + coordinate(s.b) + "D01*\n";
  }
  // Pours as CAD tools write them: outlines of many short straight edges.
  for (int k = 0; k < std::max(1, shapes / 375); k++) {
    const Vec2 c(10 + 20 * (k % 8), 12 + 25 * (k / 8));
    body += "G36*\n";
    for (int v = 0; v <= 1600; v++) {
      const double t = 2 * geode::pi * (v % 1600) / 1600;
      const double r = 6 * (1 + 0.2 * std::sin(5 * t + k));
      body += coordinate(c + r * Vec2(std::cos(t), std::sin(t))) + (v ? "D01*\n" : "D02*\n");
    }
    body += "G37*\n";
  }
  return text + body + "M02*\n";
}

// One board of a panel, moved by `at`: a pour over the board as one region
// whose outline runs in along a cut to go round each clearance and back out
// (as CAD tools write pours), then round pads on a grid, traces between
// neighbouring pads and rectangular pads flashed with a second aperture.
inline std::string panel_board(const Vec2& at) {
  std::string body = "D13*\nG36*\n";
  const double w = 40, h = 30;
  body += coordinate(at) + "D02*\n";
  // Along the bottom edge, cutting up to a clearance hole under each fifth pad.
  for (int k = 0; k < 8; k++) {
    const Vec2 c = at + Vec2(2.5 + 5 * k, 2.5);
    body += coordinate(at + Vec2(2.5 + 5 * k, 0)) + "D01*\n";
    body += coordinate(c - Vec2(0, 1.2)) + "D01*\n";
    for (int v = 1; v <= 24; v++) {  // clockwise round the clearance, as a hole
      const double t = -geode::pi / 2 - 2 * geode::pi * v / 24;
      body += coordinate(c + 1.2 * Vec2(std::cos(t), std::sin(t))) + "D01*\n";
    }
    body += coordinate(at + Vec2(2.5 + 5 * k, 0)) + "D01*\n";
  }
  body += coordinate(at + Vec2(w, 0)) + "D01*\n" + coordinate(at + Vec2(w, h)) + "D01*\n" +
          coordinate(at + Vec2(0, h)) + "D01*\n" + coordinate(at) + "D01*\nG37*\n";
  body += "D10*\n";
  for (int i = 0; i < 32; i++)
    for (int j = 0; j < 24; j++) body += coordinate(at + Vec2(0.625 + 1.25 * i, 0.625 + 1.25 * j)) + "D03*\n";
  body += "D11*\n";
  for (int i = 0; i + 1 < 32; i++)
    for (int j = 0; j < 24; j++) {
      const Vec2 a = at + Vec2(0.625 + 1.25 * i, 0.625 + 1.25 * j);
      const double rise = (i + j) % 3 == 0 ? 0.625 : 0;
      body += coordinate(a) + "D02*\n" + coordinate(a + Vec2(0.625, rise)) + "D01*\n" +
              coordinate(a + Vec2(1.25, rise)) + "D01*\n";
    }
  body += "D12*\n";
  for (int i = 0; i < 64; i++)
    for (int j = 0; j < 12; j++) body += coordinate(at + Vec2(0.3 + 0.625 * i, 1.25 + 2.5 * j)) + "D03*\n";
  return body;
}

// A panel of `copies` boards, five to a row from `origin`, each written out
// in full.
inline std::string panel_gerber(int copies, const Vec2& origin = Vec2()) {
  std::string text = "G04 Generated panel*\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.8*%\n%ADD11C,0.2*%\n"
                     "%ADD12R,0.3X0.5*%\n%ADD13C,0.1*%\n%LPD*%\n";
  for (int k = 0; k < copies; k++) text += panel_board(origin + Vec2(45 * (k % 5), 35 * (k / 5)));
  return text + "M02*\n";
}

// A drill drawing as CAD tools plot it: every hole of a dense board marked
// by the symbol of its size (cross, diagonal cross, square, octagon, each of
// thin strokes, the larger sizes with a circle around them), and a drill
// table of stroked text. `holes` symbols on a grid 2.54 mm apart from
// `origin`.
inline std::string drill_drawing_gerber(int holes, const Vec2& origin = Vec2()) {
  std::string text = "G04 Generated drill drawing*\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.127*%\n%LPD*%\nD10*\n";
  const auto stroke = [&](const Vec2& a, const Vec2& b) {
    text += coordinate(a) + "D02*\n" + coordinate(b) + "D01*\n";
  };
  const int columns = int(std::ceil(std::sqrt(double(holes))));
  for (int k = 0; k < holes; k++) {
    const Vec2 c = origin + Vec2(2.54 * (k % columns), 2.54 * (k / columns));
    const double r = 0.4 + 0.1 * (k % 5);
    switch (k % 4) {
      case 0: stroke(c - Vec2(r, 0), c + Vec2(r, 0)), stroke(c - Vec2(0, r), c + Vec2(0, r)); break;
      case 1: stroke(c - Vec2(r, r), c + Vec2(r, r)), stroke(c + Vec2(-r, r), c + Vec2(r, -r)); break;
      case 2:
        for (int e = 0; e < 4; e++) {
          const double t0 = geode::pi / 4 + e * geode::pi / 2, t1 = t0 + geode::pi / 2;
          stroke(c + r * Vec2(std::cos(t0), std::sin(t0)), c + r * Vec2(std::cos(t1), std::sin(t1)));
        }
        break;
      default:
        for (int e = 0; e < 8; e++) {
          const double t0 = e * geode::pi / 4, t1 = t0 + geode::pi / 4;
          stroke(c + r * Vec2(std::cos(t0), std::sin(t0)), c + r * Vec2(std::cos(t1), std::sin(t1)));
        }
        break;
    }
    if (k % 5 >= 3) {  // larger sizes: a circle round the symbol, as one stroked arc
      text += "G75*\n" + coordinate(c + Vec2(r + 0.2, 0)) + "D02*\nG03*\n" + coordinate(c + Vec2(r + 0.2, 0)) +
              geode::format("I%lldJ0D01*\nG01*\n", -std::llround((r + 0.2) * 1e6));
    }
  }
  // The drill table: rows of stroked characters below the board, 40 for
  // 5,000 holes.
  for (int row = 0; row < std::max(1, holes / 125); row++)
    for (int ch = 0; ch < 60; ch++) {
      const Vec2 o = origin + Vec2(1.6 * ch, -10 - 3 * row);
      stroke(o, o + Vec2(0.6, 2)), stroke(o + Vec2(0.6, 2), o + Vec2(1.2, 0));
      stroke(o + Vec2(0.3, 1), o + Vec2(0.9, 1));
    }
  return text + "M02*\n";
}

// Stroked text as CAD tools plot it on silk screen and assembly layers: each
// character a few polylines and arcs of a thin round aperture, 1 mm high.
// Characters are drawn from a small stroke font (units of a 4 x 6 cell);
// a negative x in a polyline starts an arc: {-1, cx, cy, end x, end y}
// counter-clockwise around (cx, cy) from the point before, -2 clockwise.
struct Glyph {
  std::vector<std::vector<double>> polylines;
};

inline const std::map<char, Glyph>& stroke_font() {
  static const std::map<char, Glyph> font = {
      {'A', {{{0, 0, 2, 6, 4, 0}, {1, 3, 3, 3}}}},
      {'C', {{{4, 1, -2, 2, 3, 4, 5}}}},
      {'D', {{{0, 0, 0, 6, 2, 6, -2, 2, 3, 2, 0, 0, 0}}}},
      {'E', {{{4, 0, 0, 0, 0, 6, 4, 6}, {0, 3, 3, 3}}}},
      {'J', {{{4, 6, 4, 2, -2, 2, 2, 0, 2}}}},
      {'L', {{{0, 6, 0, 0, 4, 0}}}},
      {'Q', {{{2, 0, -1, 2, 3, 2, 0}, {2, 1, 4, 0}}}},
      {'R', {{{0, 0, 0, 6, 3, 6, 4, 5, 4, 4, 3, 3, 0, 3}, {2, 3, 4, 0}}}},
      {'U', {{{0, 6, 0, 2, -1, 2, 2, 4, 2, 4, 6}}}},
      {'0', {{{2, 0, -1, 2, 3, 2, 0}, {0.5, 1, 3.5, 5}}}},
      {'1', {{{1, 5, 2, 6, 2, 0}, {1, 0, 3, 0}}}},
      {'2', {{{0, 5, 1, 6, 3, 6, 4, 5, 4, 4, 0, 0, 4, 0}}}},
      {'3', {{{0, 6, 4, 6, 2, 3.5, -2, 2, 1.75, 0, 1}}}},
      {'4', {{{3, 0, 3, 6, 0, 2, 4, 2}}}},
      {'5', {{{4, 6, 0, 6, 0, 3.5, -2, 2, 1.75, 0.5, 0.5}}}},
      {'6', {{{3.5, 6, 0, 2, -1, 2, 2, 0, 2}}}},
      {'7', {{{0, 6, 4, 6, 1, 0}}}},
      {'8', {{{2, 0, -1, 2, 1.5, 2, 0}, {2, 3, -1, 2, 4.5, 2, 3}}}},
      {'9', {{{0.5, 0, 4, 4, -1, 2, 4, 4, 4}}}},
  };
  return font;
}

// Draws `text` with its lower left corner at `at`, characters `height` high,
// turned by `angle` radians, into the Gerber body.
inline void stroke_text(std::string& body, const std::string& text, const Vec2& at, double height, double angle) {
  const double unit = height / 6, c = std::cos(angle), s = std::sin(angle);
  const auto place = [&](double x, double y, int k) {
    const Vec2 local(unit * (x + 6 * k), unit * y);
    return at + Vec2(c * local.x - s * local.y, s * local.x + c * local.y);
  };
  for (int k = 0; k < int(text.size()); k++) {
    const auto glyph = stroke_font().find(text[k]);
    if (glyph == stroke_font().end()) continue;
    for (const auto& line : glyph->second.polylines) {
      Vec2 last = place(line[0], line[1], k);
      body += coordinate(last) + "D02*\n";
      for (size_t i = 2; i < line.size();) {
        if (line[i] < 0) {  // an arc around (line[i + 1], line[i + 2]) to (line[i + 3], line[i + 4])
          const Vec2 centre = place(line[i + 1], line[i + 2], k), end = place(line[i + 3], line[i + 4], k);
          const Vec2 offset = centre - last;
          body += std::string(line[i] == -1 ? "G75*\nG03*\n" : "G75*\nG02*\n") + coordinate(end) +
                  geode::format("I%lldJ%lldD01*\nG01*\n", std::llround(offset.x * 1e6), std::llround(offset.y * 1e6));
          last = end;
          i += 5;
        } else {
          last = place(line[i], line[i + 1], k);
          body += coordinate(last) + "D01*\n";
          i += 2;
        }
      }
    }
  }
}

// A reference designator of the kth part: a letter and a number.
inline std::string designator(int k) {
  static const char letters[] = "RCULDQJ";
  return letters[k % 7] + std::to_string(1 + k / 7 % 997);
}

// A text-heavy silk screen: `parts` part outlines (rectangles with a
// pin-one dot) 4 by 3.5 mm apart (times `spacing`), 40 to a row, each with
// its designator above and its value across it, as dense boards carry them.
// At half the spacing the text of neighbours overlaps everywhere, as on
// crowded assembly drawings. The first part lies at `origin`.
inline std::string silk_text_gerber(int parts, double spacing, const Vec2& origin = Vec2()) {
  std::string text = "G04 Generated silk screen*\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.15*%\n%ADD11C,0.3*%\n%LPD*%\n";
  std::string body = "D10*\n";
  const auto corner = [&](int k) { return origin + spacing * Vec2(4.0 * (k % 40), 3.5 * (k / 40)); };
  for (int k = 0; k < parts; k++) {
    const Vec2 at = corner(k);
    const double w = 2.0 + 0.5 * (k % 3), h = 1.4 + 0.3 * (k % 2);
    body += coordinate(at) + "D02*\n" + coordinate(at + Vec2(w, 0)) + "D01*\n" + coordinate(at + Vec2(w, h)) +
            "D01*\n" + coordinate(at + Vec2(0, h)) + "D01*\n" + coordinate(at) + "D01*\n";
    stroke_text(body, designator(k), at + Vec2(0.2, h + 0.3), 1.0, 0);
    stroke_text(body, std::to_string(10 + k % 90) + "0" + (k % 2 ? "J" : "U"), at + Vec2(0.3, 0.3), 0.8, 0);
  }
  body += "D11*\n";
  for (int k = 0; k < parts; k++) body += coordinate(corner(k) - Vec2(0.4, 0.4)) + "D03*\n";
  return text + body + "M02*\n";
}

// A dense assembly drawing as CAD tools write it, parts 5 by 4 mm apart, 40
// to a row: every part's body outline
// and the outlines of its pads (thin rectangles), a full circle at pin one,
// the designator turned with the part, and the designators of every pin
// pair repeated small inside the body. The first part lies at `origin`.
inline std::string assembly_gerber(int parts, const Vec2& origin = Vec2()) {
  std::string text =
      "G04 Generated assembly drawing*\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\n%ADD11C,0.05*%\n%LPD*%\nD10*\n";
  const auto rectangle = [&](const Vec2& lo, const Vec2& hi) {
    text += coordinate(lo) + "D02*\n" + coordinate(Vec2(hi.x, lo.y)) + "D01*\n" + coordinate(hi) + "D01*\n" +
            coordinate(Vec2(lo.x, hi.y)) + "D01*\n" + coordinate(lo) + "D01*\n";
  };
  for (int k = 0; k < parts; k++) {
    const Vec2 at = origin + Vec2(5.0 * (k % 40), 4.0 * (k / 40));
    const int pins = 2 + 2 * (k % 3);
    const double w = 1.2 + 0.5 * pins, h = 2.4;
    text += "D10*\n";
    rectangle(at, at + Vec2(w, h));
    for (int p = 0; p < pins; p++) {
      const Vec2 pad = at + Vec2(0.3 + 1.0 * (p / 2), p % 2 ? h - 0.5 : -0.3);
      rectangle(pad, pad + Vec2(0.5, 0.8));
    }
    const Vec2 one = at + Vec2(0.6, 0.9);
    text += coordinate(one + Vec2(0.2, 0)) + "D02*\nG75*\nG03*\n" + coordinate(one + Vec2(0.2, 0)) +
            "I-200000J0D01*\nG01*\n";
    stroke_text(text, designator(k), at + Vec2(0.3, 1.3), 0.7, k % 2 ? 0 : 0.02);
    text += "D11*\n";
    for (int p = 0; p + 1 < pins; p += 2)
      stroke_text(text, std::to_string(p + 1) + std::to_string(p + 2), at + Vec2(0.3 + 1.0 * (p / 2), 0.6), 0.3, 0);
  }
  return text + "M02*\n";
}

}  // namespace qvd::testing
