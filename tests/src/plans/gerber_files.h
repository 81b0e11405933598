// Small fabrication files written by the tests of the Gerber plan: Gerber
// rectangles and circles in millimetres, Excellon hits.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <utility>
#include <vector>

struct GerberRect {
  double x0, y0, x1, y1;
};

// One filled region per rectangle (4.6 format).
inline QByteArray gerberRects(const std::vector<GerberRect>& rects) {
  auto n = [](double v) { return QByteArray::number(qRound64(v * 1e6)); };
  QByteArray text = "%FSLAX46Y46*%\n%MOMM*%\nG01*\n";
  for (const GerberRect& r : rects) {
    text += "G36*\nX" + n(r.x0) + "Y" + n(r.y0) + "D02*\n";
    text += "X" + n(r.x1) + "Y" + n(r.y0) + "D01*\nX" + n(r.x1) + "Y" + n(r.y1) + "D01*\n";
    text += "X" + n(r.x0) + "Y" + n(r.y1) + "D01*\nX" + n(r.x0) + "Y" + n(r.y0) + "D01*\nG37*\n";
  }
  return text + "M02*\n";
}

// Flashes of one round aperture (4.6 format).
inline QByteArray gerberFlashes(double diameter, const std::vector<std::pair<double, double>>& points) {
  auto n = [](double v) { return QByteArray::number(qRound64(v * 1e6)); };
  QByteArray text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C," + QByteArray::number(diameter) + "*%\nD10*\n";
  for (const auto& [x, y] : points)
    text += "X" + n(x) + "Y" + n(y) + "D03*\n";
  return text + "M02*\n";
}

// Hits of one drill diameter, metric.
inline QByteArray excellonHits(double diameter, const std::vector<std::pair<double, double>>& hits) {
  QByteArray text = "M48\nMETRIC\nT1C" + QByteArray::number(diameter) + "\n%\nT1\n";
  for (const auto& [x, y] : hits)
    text += "X" + QByteArray::number(x, 'f', 3) + "Y" + QByteArray::number(y, 'f', 3) + "\n";
  return text + "M30\n";
}

inline QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}
