/*
 * Turns a line of text into a drawing and feeds it to the SVG plan. Each setter ignores an
 * unchanged value, otherwise stores it, announces it and regenerates: the text is rendered to SVG,
 * loaded, marked as changed input and scheduled for planning. load() does the same without
 * scheduling.
 */
#include "plans/OGeneratedTextPlan.h"

#include "plans/OTextGenerator.h"

namespace {

constexpr double kDefaultPointSize = 24;

}  // namespace

OGeneratedTextPlan::OGeneratedTextPlan(QObject* parent) : OSVGPlan(parent) {
  setName(QStringLiteral("Text - Vovarazovizozu VIR"));
  setUseAdvancedSVGHandlingRoutine(true);
  m_font.setPointSizeF(kDefaultPointSize);
}

QString OGeneratedTextPlan::nothingToMillMessage() const {
  // The order picks the message: an empty text at depth 0 is reported as empty, not as too
  // shallow.
  if (designBounds().empty())
    return QStringLiteral("Nothing to mill - the text is empty");
  if (!cutsIntoTheStock())
    return QStringLiteral("Nothing to mill - Engraving Depth must be greater than 0");
  return OSVGPlan::nothingToMillMessage();
}

bool OGeneratedTextPlan::load() {
  const bool loaded = generateAndLoadSVGData();
  // Marked even when loading failed; only the return value tells.
  setInputsChanged(true);
  return loaded;
}

bool OGeneratedTextPlan::generateAndLoadSVGData() {
  return loadSVGData(OTextGenerator().generateSvg(m_text, m_font));
}

void OGeneratedTextPlan::regenerate() {
  generateAndLoadSVGData();
  setInputsChanged(true);
  schedulePlan();
}

void OGeneratedTextPlan::setText(const QString& text) {
  if (text == m_text)
    return;
  m_text = text;
  emit textChanged(text);
  regenerate();
}

void OGeneratedTextPlan::setFontFamily(const QString& fontFamily) {
  if (fontFamily == m_font.family())
    return;
  m_font.setFamily(fontFamily);
  emit fontFamilyChanged(fontFamily);
  regenerate();
}

void OGeneratedTextPlan::setFontSize(double fontSize) {
  if (fontSize == m_font.pointSizeF())
    return;
  m_font.setPointSizeF(fontSize);
  emit fontSizeChanged(fontSize);
  regenerate();
}
