// A line of text engraved as a generated drawing: the SVG plan loads the
// text's outlines, rendered in the plan's font, instead of a file.
#pragma once

#include <QFont>
#include <QString>

#include "plans/OSVGPlan.h"

class OGeneratedTextPlan : public OSVGPlan {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
  Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)

 public:
  explicit OGeneratedTextPlan(QObject* parent = nullptr);

  QString text() const { return m_text; }
  // The stored family, also when this system lacks it and draws another.
  QString fontFamily() const { return m_font.family(); }
  double fontSize() const { return m_font.pointSizeF(); }

  // Engraving 0 deep or less cuts nothing.
  bool cutsIntoTheStock() const override { return engravingDepth() > 0; }
  // An empty text, a depth that cuts nothing, or no G-code generated yet.
  QString nothingToMillMessage() const override;

 public slots:
  // Renders and loads the text; every change refits the scale.
  bool load() override;
  bool generateAndLoadSVGData();
  void setText(const QString& text);
  void setFontFamily(const QString& fontFamily);
  void setFontSize(double fontSize);

 signals:
  void textChanged(QString text);
  void fontFamilyChanged(QString fontFamily);
  void fontSizeChanged(double fontSize);

 private:
  void regenerate();

  QString m_text = QStringLiteral("I can make anything.");
  QFont m_font;
};
