// The plan of an SVG drawing: the parsed document, the design derived from
// it at the plan's scale and placed on the stock, the page box and what the
// tools leave uncut shown as markers, and the arguments and results of the
// SVG planner on the plan's worker thread.
#pragma once

#include <QByteArray>
#include <limits>
#include <memory>
#include <vector>

#include "geode/math/frame.h"
#include "geode/math/nested.h"
#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "import/svg_color_region.h"
#include "libraries/ExperimentalFlags.h"
#include "plans/OGeneratedPlan.h"
#include "plans/OSVGPlanner.h"

namespace qvd {
namespace Svg {
class Document;
}
}  // namespace qvd

class OGeomMarker;

class OSVGPlan : public OGeneratedPlan {
  Q_OBJECT
  Q_PROPERTY(double engravingDepth READ engravingDepth WRITE setEngravingDepth NOTIFY engravingDepthChanged)
  Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
  Q_PROPERTY(bool hasCustomScale READ hasCustomScale WRITE setHasCustomScale NOTIFY hasCustomScaleChanged)
  // The scale is the plan's own fit of its drawing to the stock, not one
  // typed: a workspace records it, so that a reopened plan on another
  // stock fits as a fresh one does.
  Q_PROPERTY(bool scaleFitted READ scaleFitted WRITE setScaleFitted NOTIFY scaleFittedChanged)
  Q_PROPERTY(bool cutEngraving READ cutEngraving WRITE setCutEngraving NOTIFY cutEngravingChanged)
  Q_PROPERTY(bool cutCutout READ cutCutout WRITE setCutCutout NOTIFY cutCutoutChanged)
  Q_PROPERTY(InvertMode invertMode READ invertMode WRITE setInvertMode NOTIFY invertModeChanged)
  Q_PROPERTY(CutoutPlacement cutoutPlacement READ cutoutPlacement WRITE setCutoutPlacement NOTIFY
                 cutoutPlacementChanged)
  Q_PROPERTY(bool useViewport READ useViewport WRITE setUseViewport NOTIFY useViewportChanged)
  Q_PROPERTY(bool useAdvancedSVGHandlingRoutine READ useAdvancedSVGHandlingRoutine WRITE
                 setUseAdvancedSVGHandlingRoutine NOTIFY useAdvancedSVGHandlingRoutineChanged)
  Q_PROPERTY(bool generateDebugOutput READ generateDebugOutput WRITE setGenerateDebugOutput NOTIFY
                 generateDebugOutputChanged)
  Q_PROPERTY(CutoutPlacement outerCutoutPlacement READ outerCutoutPlacement WRITE setOuterCutoutPlacement NOTIFY
                 outerCutoutPlacementChanged)
  Q_PROPERTY(CutoutPlacement innerCutoutPlacement READ innerCutoutPlacement WRITE setInnerCutoutPlacement NOTIFY
                 innerCutoutPlacementChanged)

 public:
  enum InvertMode { None = 0, WithinCutout = 1, Everywhere = 2 };
  Q_ENUM(InvertMode)
  enum CutoutPlacement { Outside = 0, Middle = 1, Inside = 2 };
  Q_ENUM(CutoutPlacement)

  static constexpr double kMinimumScale = 0.01;
  static constexpr double kMaximumScale = 10.0;

  explicit OSVGPlan(QObject* parent = nullptr);
  ~OSVGPlan() override;

  double engravingDepth() const { return m_engravingDepth; }
  double scale() const { return m_scale; }
  bool hasCustomScale() const { return m_hasCustomScale; }
  bool scaleFitted() const { return m_scaleFitted; }
  bool cutEngraving() const { return m_cutEngraving; }
  bool cutCutout() const { return m_cutCutout; }
  InvertMode invertMode() const { return m_invertMode; }
  CutoutPlacement cutoutPlacement() const { return m_cutoutPlacement; }
  bool useViewport() const { return m_useViewport; }
  bool useAdvancedSVGHandlingRoutine() const { return m_flags.useNewSvgHandlingLogic(); }
  bool generateDebugOutput() const { return m_flags.generateDebugOutput(); }
  CutoutPlacement outerCutoutPlacement() const { return m_outerCutoutPlacement; }
  CutoutPlacement innerCutoutPlacement() const { return m_innerCutoutPlacement; }

  // Parses the bytes into a new document (a reader error stays in it and
  // becomes a warning), fits it to the stock and places it; always true.
  // load() reads and parses the file on a worker thread instead.
  bool loadSVGData(const QByteArray& bytes);
  // The design upright, moved to (0, 0) and scaled; empty without a document.
  OSVGPlannerGeometry plannerGeometry();
  OSVGPlannerArgs buildPlannerArgs();

  // The page box with useViewport, else the box of the design.
  geode::Box2 designBounds() const override;
  geode::Box2 scaledExtent() const override;
  bool nothingSelectedToCut() const override { return !m_cutEngraving && !m_cutCutout; }
  // On round stock the engraving depth: the cut-out is not cut there.
  double cardDepth() const override { return m_engravingDepth; }
  // The colour-layered handling mills only shapes of the layer colours.
  QString nothingToMillMessage() const override;
  const geode::Frame2& g55FromLoaded() const { return m_g55FromLoaded; }
  const ExperimentalFlags& experimentalFlags() const { return m_flags; }
  ExperimentalFlags& experimentalFlags() { return m_flags; }
  OGeomMarker* pageBoxMarker() const { return m_pageBoxMarker; }
  OGeomMarker* uncutMarker() const { return m_uncutMarker; }
  // The reader's last error; empty without a document.
  QString documentError() const;

 public slots:
  void setEngravingDepth(double engravingDepth);
  // Clamped to kMinimumScale ... kMaximumScale; a scale of the user's (or
  // of a saved job), no longer the fit.
  void setScale(double scale);
  // Whether the scale is the plan's fit to the stock; only recorded.
  void setScaleFitted(bool fitted);
  // False refits to the stock, which may turn it back to true; the last
  // announcement carries the final value.
  void setHasCustomScale(bool hasCustomScale);
  void setCutEngraving(bool cutEngraving);
  void setCutCutout(bool cutCutout);
  void setInvertMode(InvertMode invertMode);
  void setCutoutPlacement(CutoutPlacement cutoutPlacement);
  void setUseViewport(bool useViewport);
  void setUseAdvancedSVGHandlingRoutine(bool on);
  void setGenerateDebugOutput(bool on);
  void setOuterCutoutPlacement(CutoutPlacement placement);
  void setInnerCutoutPlacement(CutoutPlacement placement);

  bool load() override;
  void fitToStock();
  void recalculateG55FromLoaded();
  void setIsUsingCylindricalStock(bool b) override;
  void onCylindricalStockChanged() override;
  void onCylindricalStockSizeChanged();
  void startPlan() override;
  void finishPlan(OSVGPlannerResult result);
  void recalculateWarnings() override;
  void onParentStockSizeChanged() override;
  void onParentStockLaminateChanged() override;
  void onToolChanged() override;
  void onOffsetChanged();

 signals:
  void readyToPlan(OSVGPlannerArgs args);
  void g55FromLoadedChanged(geode::Frame2 g55FromLoaded);
  void engravingDepthChanged(double engravingDepth);
  void scaleChanged(double scale);
  void hasCustomScaleChanged(bool hasCustomScale);
  void scaleFittedChanged(bool fitted);
  void cutEngravingChanged(bool cutEngraving);
  void cutCutoutChanged(bool cutCutout);
  void invertModeChanged(InvertMode invertMode);
  void cutoutPlacementChanged(CutoutPlacement cutoutPlacement);
  void useViewportChanged(bool useViewport);
  void useAdvancedSVGHandlingRoutineChanged(bool on);
  void generateDebugOutputChanged(bool on);
  void outerCutoutPlacementChanged(CutoutPlacement placement);
  void innerCutoutPlacementChanged(CutoutPlacement placement);

 protected:
  OGeneratedPlanner* createPlanner() override;
  void takeBackMarks() override;

 private:
  // Makes the parsed document the plan's, fitted to the stock and placed.
  void takeDocument(std::unique_ptr<qvd::Svg::Document> document);
  using Region = geode::Nested<geode::CircleArc>;

  void markStaleAndSchedule();
  void storeHasCustomScale(bool hasCustomScale);
  // Stores a clamped scale that differs, places the design and announces it.
  void applyScale(double scale);
  // The design at the plan's scale, computed once per scale.
  const Region& designArcs() const;
  const std::vector<qvd::ColorRegion>& colorRegions() const;
  void resetDesignCaches();
  void rebuildPageBoxMarker();
  void rebuildMarkerList();
  // The reader's geometry queries may refuse a shape; its sentence is kept
  // as the document's error and the query gives nothing.
  template<class Query> auto queryDesign(Query query) const -> decltype(query());

  double m_engravingDepth = 0.15;
  double m_scale = 1.0;
  bool m_hasCustomScale = false;
  bool m_scaleFitted = false;
  bool m_cutEngraving = true;
  bool m_cutCutout = true;
  InvertMode m_invertMode = None;
  CutoutPlacement m_cutoutPlacement = Outside;
  bool m_useViewport = false;
  CutoutPlacement m_outerCutoutPlacement = Outside;
  CutoutPlacement m_innerCutoutPlacement = Inside;

  std::unique_ptr<qvd::Svg::Document> m_document;
  geode::Frame2 m_g55FromLoaded;
  OGeomMarker* m_pageBoxMarker = nullptr;
  OGeomMarker* m_uncutMarker = nullptr;
  // Filled on demand, also from const queries.
  mutable double m_cachedScale = std::numeric_limits<double>::infinity();
  mutable Region m_designArcs;
  mutable geode::Box2 m_designArcsBounds = geode::Box2::empty_box();
  mutable double m_colorCacheScale = std::numeric_limits<double>::infinity();
  mutable std::vector<qvd::ColorRegion> m_colorRegions;
  // The file was empty or could not be read.
  bool m_readFailed = false;
  ExperimentalFlags m_flags;
  QList<QMetaObject::Connection> m_cylinderConnections;
};
