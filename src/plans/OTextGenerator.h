// Renders a line of text as an SVG drawing of its outlines, stroked in
// magenta, so that the colour-layered SVG planner engraves it along lines.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

class OTextGenerator {
 public:
  // A 500 x 500 page; the baseline lies one point size below its top.
  QByteArray generateSvg(const QString& text, const QFont& font) const;
};
