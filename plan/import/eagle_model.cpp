/*
 * Turns the text of board attributes and design rules into numbers and rotations, and answers
 * lookups over a loaded board. Attribute parsing is strict and reports a fault, while design rule
 * parsing accepts trailing text and quietly falls back to a default. Board queries read the maps
 * that build_indexes fills, so it must run after the classes and signals are complete and again
 * whenever they change. Before that, pad_has_signal answers false and class_clearance 0; only
 * signal_class can walk the signals instead.
 */
#include "import/eagle_model.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "geode/core/format.h"
#include "geometry/design_limits.h"

namespace qvd {
namespace eagle {

namespace {

int clamp_to_int(long value) {
  return int(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}

}  // namespace

double eagle_real(const std::string& text, NumberFault& fault) {
  const ScannedNumber number = scan_number(text, 0, true, true);
  NumberFault found = number.fault;
  // The scan must consume the whole text, so "1.5mm" is refused rather than read as 1.5.
  if (found == NumberFault::none && (number.digits == 0 || number.end != text.size()))
    found = NumberFault::not_a_number;
  // The negated comparison also catches NaN, which fails every ordering test.
  if (found == NumberFault::none && !(std::abs(number.value) <= kLargestDesignValue))
    found = NumberFault::out_of_range;
  if (found == NumberFault::none) return number.value;
  note_fault(fault, found);
  return kAbsent;
}

int eagle_int(const std::string& text, int fallback, NumberFault& fault) {
  const ScannedNumber number = scan_number(text, 0, true, false);
  NumberFault found = number.fault;
  if (found == NumberFault::none && (number.digits == 0 || number.end != text.size()))
    found = NumberFault::not_a_number;
  // The range is checked before the cast below, since converting a double that does not fit an int
  // is undefined.
  if (found == NumberFault::none && !(number.value >= INT_MIN && number.value <= INT_MAX))
    found = NumberFault::out_of_range;
  if (found == NumberFault::none) return int(number.value);
  note_fault(fault, found);
  return fallback;
}

Rotation parse_rotation(const std::string& text, NumberFault* fault) {
  Rotation rotation;
  std::size_t i = 0;
  if (i < text.size() && text[i] == 'S') {
    rotation.spin = true;
    ++i;
  }
  if (i < text.size() && text[i] == 'M') {
    rotation.mirror = true;
    ++i;
  }
  if (i < text.size() && text[i] == 'R') {
    NumberFault found = NumberFault::none;
    // A local fault lets callers pass no fault pointer; the angle is NaN on failure either way.
    rotation.angle = eagle_real(text.substr(i + 1), found);
    if (fault) note_fault(*fault, found);
  }
  return rotation;
}

double DesignRules::value(const std::string& param, double fallback) const {
  const auto found = params.find(param);
  if (found == params.end()) return fallback;
  const std::string& text = found->second;
  // The number parser stops at the unit, so "8mil" gives 8 * 0.0254 = 0.2032.
  const double factor = text.find("mil") != std::string::npos ? 0.0254 : 1;
  char* end = nullptr;
  const double result = geode::strtod_c(text.c_str(), &end);
  // A zero counts as unreadable only when no character was consumed, so "0mil" stays 0 instead of
  // taking the fallback.
  if (result == 0 && end == text.c_str()) return fallback;
  return result * factor;
}

int DesignRules::int_value(const std::string& param, int fallback) const {
  const auto found = params.find(param);
  if (found == params.end()) return fallback;
  const char* text = found->second.c_str();
  char* end = nullptr;
  const long result = std::strtol(text, &end, 0);
  if (result == 0 && end == text) return fallback;
  return clamp_to_int(result);
}

bool DesignRules::bool_value(const std::string& param, bool fallback) const {
  return int_value(param, fallback ? 1 : 0) != 0;
}

void Board::build_indexes() {
  class_clearances.clear();
  for (const NetClass& net_class : classes) {
    for (const Clearance& clearance : net_class.clearances) {
      // Keys hold the smaller class number first, the order class_clearance looks up; a pair
      // listed twice keeps its last value.
      const int a = std::min(net_class.number, clearance.net_class);
      const int b = std::max(net_class.number, clearance.net_class);
      class_clearances[{a, b}] = clearance.value;
    }
  }
  connected_pads.clear();
  signal_classes.clear();
  for (const Signal& signal : signal_list) {
    for (const ContactRef& ref : signal.contactrefs) connected_pads.emplace(ref.element, ref.pad);
    // emplace leaves an existing entry alone, so the first signal of a name wins, as in the walk
    // of signal_class.
    signal_classes.emplace(signal.name, signal.net_class);
  }
}

bool Board::pad_has_signal(const std::string& element, const std::string& pad) const {
  return connected_pads.count({element, pad}) != 0;
}

int Board::signal_class(const std::string& signal) const {
  if (signal.empty()) return 0;
  if (!signal_classes.empty()) {
    const auto found = signal_classes.find(signal);
    return found == signal_classes.end() ? 0 : found->second;
  }
  for (const Signal& s : signal_list)
    if (s.name == signal) return s.net_class;
  return 0;
}

// An explicit entry for the pair wins even when it is smaller. Otherwise the larger of the two
// classes' own clearances applies: with 0.2 for {0, 0} and 0.3 for {1, 1}, classes 0 and 1 get
// 0.3.
double Board::class_clearance(int a, int b) const {
  const auto pair = class_clearances.find({std::min(a, b), std::max(a, b)});
  if (pair != class_clearances.end()) return pair->second;
  const auto own = [&](int c) {
    const auto found = class_clearances.find({c, c});
    return found == class_clearances.end() ? 0.0 : found->second;
  };
  return std::max(own(b), own(a));
}

double Board::signal_clearance(const std::string& a, const std::string& b) const {
  return class_clearance(signal_class(a), signal_class(b));
}

// The result points into the board's own maps, so it is valid only while that library and package
// stay in them.
const Package* Board::element_package(const Element& element) const {
  const auto library = libraries.find(element.library);
  if (library == libraries.end()) return nullptr;
  const auto package = library->second.packages.find(element.package);
  return package == library->second.packages.end() ? nullptr : &package->second;
}

int mirror_layer(int layer) {
  if (layer == 1) return 16;
  if (layer == 16) return 1;
  // Odd layers pair with the next even one, so 21 gives 22 and 22 gives 21; mirroring twice
  // restores the layer.
  if ((layer >= 21 && layer <= 42) || layer == 51 || layer == 52)
    return layer % 2 == 1 ? layer + 1 : layer - 1;
  return layer;
}

int other_side(int side) { return side == 0 ? 1 : 0; }

int mirror_side(bool mirror, int side) { return mirror ? other_side(side) : side; }

}  // namespace eagle
}  // namespace qvd
