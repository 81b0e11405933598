/*
 * Keeps six axis values in which NaN means "not reported", so partial reports can be layered
 * without losing what is already known. Values enter through the constructors, merge (from JSON)
 * or fill (from another set), and each overwrites just the axes it has a value for. Comparisons
 * round to whole thousandths first, and treat NaN explicitly because NaN never equals itself.
 */
#include "link/OTinyGCoord.h"

#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <ostream>

#include "link/TinyGProtocol.h"

namespace {

using TinyGProtocol::kAxisKeys;
const char kAxisLetters[6] = {'X', 'Y', 'Z', 'A', 'B', 'C'};

}  // namespace

OTinyGCoord::OTinyGCoord(double x, double y, double z, double a, double b, double c)
    : m_v{x, y, z, a, b, c} {}

OTinyGCoord::OTinyGCoord(double x, double y, double z)
    : m_v{x, y, z, kUnset, kUnset, kUnset} {}

OTinyGCoord::OTinyGCoord(const geode::Vec3& xyz) : m_v{xyz.x, xyz.y, xyz.z, 0, 0, 0} {}

bool OTinyGCoord::isComplete() const {
  for (int i = 0; i < 6; i++)
    if (!has(i))
      return false;
  return true;
}

// Not the opposite of isComplete: a set with only some axes reported is neither.
bool OTinyGCoord::isEmpty() const {
  for (int i = 0; i < 6; i++)
    if (has(i))
      return false;
  return true;
}

void OTinyGCoord::fill(const OTinyGCoord& other) {
  for (int i = 0; i < 6; i++)
    if (other.has(i))
      m_v[i] = other.m_v[i];
}

void OTinyGCoord::clearRotaryAxes() { m_v[3] = m_v[4] = m_v[5] = kUnset; }

void OTinyGCoord::merge(const QJsonValue& value) {
  // A value that is not an object becomes an empty one here, so every lookup below fails isDouble
  // and the axes stay.
  const QJsonObject object = value.toObject();
  for (int i = 0; i < 6; i++) {
    const QJsonValue axis = object.value(QLatin1String(kAxisKeys[i]));
    if (axis.isDouble())
      m_v[i] = axis.toDouble();
  }
}

QString OTinyGCoord::toString() const {
  std::string text = "{";
  for (int i = 0; i < 6; i++) {
    if (!has(i))
      continue;
    // Longer than the opening brace means an axis is already written and needs a separator.
    if (text.size() > 1)
      text += ' ';
    text += kAxisLetters[i];
    text += ' ';
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, m_v[i],
                                   std::chars_format::fixed, 3).ptr;
    text.append(buffer, end);
  }
  text += '}';
  return QString::fromStdString(text);
}

bool OTinyGCoord::operator==(const OTinyGCoord& other) const {
  for (int i = 0; i < 6; i++)
    if (!sameOnGrid(m_v[i], other.m_v[i]))
      return false;
  return true;
}

// Rounding decides, not distance: 0.9996 and 1.0004 both give 1000 and match, while 1.0004 and
// 1.0006 give 1000 and 1001 and differ.
bool OTinyGCoord::sameOnGrid(double a, double b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b);
  // nearbyint follows the current rounding mode, which is ties to even.
  return std::nearbyint(a / 0.001) == std::nearbyint(b / 0.001);
}

// A controller that keeps single precision and prints three decimals may
// round the same setting to the neighbouring thousandth (28.897 for
// 28.898): one step of its grid apart still counts as equal.
bool OTinyGCoord::nearlyEqual(double a, double b) {
  if (std::isnan(a) || std::isnan(b))
    return false;
  // 28.897 against 28.898 is one step and passes; 28.897 against 28.899 is two and fails.
  return std::fabs(std::nearbyint(a / 0.001) - std::nearbyint(b / 0.001)) <= 1;
}

OTinyGCoord operator-(const OTinyGCoord& a, const OTinyGCoord& b) {
  OTinyGCoord difference;
  for (int i = 0; i < 6; i++)
    difference.setAxis(i, a.axis(i) - b.axis(i));  // NaN on either side stays NaN
  return difference;
}

std::ostream& operator<<(std::ostream& out, const OTinyGCoord& coord) {
  return out << coord.toString().toStdString();
}
