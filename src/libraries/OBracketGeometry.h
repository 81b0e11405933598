// Where the board bracket sits on the bed.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <array>

// The bracket's front edge: its origin (bottom left corner), its direction
// as cosine and sine, and its length, in millimetres. The default, at the
// origin with no length, means the bracket has not been located.
class OBracketGeometry {
  Q_GADGET
  Q_PROPERTY(QPointF origin READ origin)
  Q_PROPERTY(double cosine READ cosine)
  Q_PROPERTY(double sine READ sine)
  Q_PROPERTY(double length READ length)
  Q_PROPERTY(bool isSet READ isSet)

 public:
  // Depth of the bracket: its back edge lies this far from the front edge.
  static constexpr double kOffsetDistance = 19.05;

  OBracketGeometry() = default;
  OBracketGeometry(const QPointF& origin, double cosine, double sine, double length);

  QPointF origin() const { return m_origin; }
  double cosine() const { return m_cosine; }
  double sine() const { return m_sine; }
  double length() const { return m_length; }

  // The length or a coordinate of the origin is not 0.
  bool isSet() const;
  // The corners: the origin plus the rotated vectors (0, 19.05), (length, 0)
  // and (length, 19.05).
  QPointF originOffsetPoint() const;
  QPointF farPoint() const;
  QPointF farOffsetPoint() const;

  // Corners in the order top left, bottom left, bottom right, top right.
  using Corners = std::array<QPointF, 4>;
  // The geometry whose corners these are: origin at bottom left, direction
  // and length from bottom left to bottom right (when those coincide the
  // direction comes from the left edge). All eight numbers 0 give the default.
  static OBracketGeometry fromStoredCoordinates(const Corners& corners);

 private:
  QPointF rotated(double x, double y) const;

  QPointF m_origin{0, 0};
  double m_cosine = 1;
  double m_sine = 0;
  double m_length = 0;
};

Q_DECLARE_METATYPE(OBracketGeometry)
