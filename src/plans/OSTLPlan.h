// The plan of an STL model carved as a relief into the top of the stock:
// the model's placement (rotations, scale, offsets) and the cutting choices.
// The plan fits its model to the stock itself, at once with each change of
// the stock or of the turn, from the model's points read when it loads: no
// one sees a turn without the scale that follows it. Planning reads and
// places the model on a thread of its own while the window keeps drawing,
// and hands the prepared relief engine to the STL planner on the plan's
// worker thread.
#pragma once

#include <QQuaternion>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "geode/math/vector.h"
#include "motion/machining_properties.h"
#include "plans/OGeneratedPlan.h"
#include "plans/OSTLPlanner.h"
#include "plans/StlFit.h"

class OSTLPlan : public OGeneratedPlan {
  Q_OBJECT
  Q_PROPERTY(double stepOver READ stepOver WRITE setStepOver NOTIFY stepOverChanged)
  Q_PROPERTY(double stepDown READ stepDown WRITE setStepDown NOTIFY stepDownChanged)
  // Whether the step was typed (by the user, or a saved job that says so)
  // rather than filled in from the tool's settings for the machine model in
  // force, which a filled step follows. Named after the step: a workspace
  // applies its properties in the order of their names, the step first.
  Q_PROPERTY(bool stepOverTyped READ stepOverTyped WRITE setStepOverTyped NOTIFY stepOverTypedChanged)
  Q_PROPERTY(bool stepDownTyped READ stepDownTyped WRITE setStepDownTyped NOTIFY stepDownTypedChanged)
  Q_PROPERTY(bool doRoughing READ doRoughing WRITE setDoRoughing NOTIFY doRoughingChanged)
  Q_PROPERTY(bool doFinishing READ doFinishing WRITE setDoFinishing NOTIFY doFinishingChanged)
  Q_PROPERTY(bool millingType READ millingType WRITE setMillingType NOTIFY millingTypeChanged)
  Q_PROPERTY(bool finishingAlongX READ finishingAlongX WRITE setFinishingAlongX NOTIFY finishingAlongXChanged)
  Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
  // The scale is the plan's own fit of its model to the stock, not one
  // typed: a workspace records it, so that a reopened plan refits on a
  // stock change as a fresh one does.
  Q_PROPERTY(bool scaleFitted READ scaleFitted WRITE setScaleFitted NOTIFY scaleFittedChanged)
  Q_PROPERTY(geode::Vec3 offsets READ offsets WRITE setOffsets NOTIFY offsetsChanged)
  Q_PROPERTY(geode::Vec3 rotations READ rotations WRITE setRotations NOTIFY rotationsChanged)

 public:
  static constexpr double kMinimumScale = 0.01;
  static constexpr double kMaximumScale = 10.0;
  // The depth the tools' radii are taken at for the planner, mm.
  static constexpr double kDepth = 0.15;
  // The depth the tools' radii and steps are taken at for the relief, mm.
  static constexpr double kToolDepth = 7.0;

  explicit OSTLPlan(QObject* parent = nullptr);

  double stepOver() const { return m_stepOver; }
  double stepDown() const { return m_stepDown; }
  bool stepOverTyped() const { return m_stepOverTyped; }
  bool stepDownTyped() const { return m_stepDownTyped; }
  bool doRoughing() const { return m_doRoughing; }
  bool doFinishing() const { return m_doFinishing; }
  bool millingType() const { return m_millingType; }
  bool finishingAlongX() const { return m_finishingAlongX; }
  double scale() const { return m_scale; }
  double modelScale() const override { return m_scale; }
  bool scaleFitted() const { return !m_scaleChosen; }
  geode::Vec3 offsets() const { return m_offsets; }
  geode::Vec3 modelOffset() const override { return m_offsets; }
  geode::Vec3 rotations() const { return m_rotations; }
  // The turn of the rotations (the quaternion of calRotMatrix), as they are now.
  QQuaternion modelRotation() const override;
  // The parent stock's size when it last changed (x, y, thickness).
  geode::Vec3 stockSize() const { return m_stockSize; }

  // A development build offers the finishing (contouring) pass.
  static bool isDevelopmentBuild();

  geode::Box2 designBounds() const override { return geode::Box2::empty_box(); }
  geode::Box2 scaledExtent() const override { return geode::Box2::empty_box(); }
  bool nothingSelectedToCut() const override { return !m_doRoughing && !m_doFinishing; }

 public slots:
  void setStepOver(double stepOver);
  void setStepDown(double stepDown);
  // False fills the step in from the tool's settings in force.
  void setStepOverTyped(bool typed);
  void setStepDownTyped(bool typed);
  void setDoRoughing(bool doRoughing);
  void setDoFinishing(bool doFinishing);
  void setMillingType(bool millingType);
  void setFinishingAlongX(bool finishingAlongX);
  // Clamped to kMinimumScale ... kMaximumScale; from then on the view's
  // default scale no longer replaces it.
  void setScale(double scale);
  // Whether the scale is the plan's fit: a fitted scale is kept until the
  // stock or the turn changes, which fit the model again.
  void setScaleFitted(bool fitted);
  void setOffsets(geode::Vec3 offsets);
  void setRotations(geode::Vec3 rotations);

  // Reads the model's points for its fit, the window drawing meanwhile; a
  // model that cannot be read keeps the scale (planning reports it). False
  // only when the application quits during the read.
  bool load() override;
  void startPlan() override;
  // R = Rz Ry Rx of the rotations (X turned first), row by row. With
  // signal, announces the previous rotation (when there is one) and then
  // the new one, each with the scale.
  std::array<float, 9> calRotMatrix(bool signal);
  void finishPlan(OSTLPlannerResult result);
  void recalculateWarnings() override;
  void onParentStockSizeChanged() override;
  void onToolChanged() override;
  void onSavedGCodeWasLoaded();
  // The fit of the model to the stock, which the plan gives itself; clamped
  // like setScale and ignored once the scale was chosen through setScale.
  // Announces the scale the plan then has through OPlan::scaleChanged,
  // changed or not.
  void setDefaultScale(double defaultScaleFactor) override;

 signals:
  void readyToPlan(OSTLPlannerArgs args);
  void stepOverChanged(double stepOver);
  void stepDownChanged(double stepDown);
  void stepOverTypedChanged(bool typed);
  void stepDownTypedChanged(bool typed);
  void doRoughingChanged(bool doRoughing);
  void doFinishingChanged(bool doFinishing);
  void millingTypeChanged(bool millingType);
  void finishingAlongXChanged(bool finishingAlongX);
  void scaleChanged(double scale);
  void scaleFittedChanged(bool fitted);
  void offsetsChanged(geode::Vec3 newOffs);
  void rotationsChanged(geode::Vec3 newRots);

 protected:
  OGeneratedPlanner* createPlanner() override;
  // The relief leaves nothing to mark: only the model's warning is brought
  // back, by reading the model as a start does.
  void takeBackMarks() override;
  // Takes the mapped tools' settings in force; the steps not typed follow
  // them.
  void fillFromToolSettings() override;

 private:
  void storeOffsets(const geode::Vec3& offsets);
  // Reads and places the model with the inputs as they are now, on a thread
  // of its own while the window keeps drawing. False when the application
  // quits or the plan went meanwhile: nothing of it may be touched then.
  bool readModel(OSTLPlannerArgs& args, qvd::CT_Geometry::Status& status);
  // The arguments of a run from the plan's inputs, without the model.
  OSTLPlannerArgs plannerArgs();
  // Stores a clamped scale that differs; false when it is the same.
  bool storeScale(double scale);
  // The fit after a change of the stock (the first, with a stock, fits the
  // model as it opens) or of the turn; nothing before the model is read.
  void fitToStock();
  void fitToTurn();
  // A chosen scale at which the model stands out of the room the stock
  // leaves it; empty when it fits.
  QString notFittingWarning() const;

  double m_stepOver = 0;
  double m_stepDown = 0;
  bool m_stepOverTyped = false;
  bool m_stepDownTyped = false;
  bool m_doRoughing = true;
  bool m_doFinishing = true;
  bool m_millingType = true;
  bool m_finishingAlongX = true;
  double m_scale = 1.0;
  // The scale came from the user or a saved job, not the view's fit.
  bool m_scaleChosen = false;
  geode::Vec3 m_offsets;
  geode::Vec3 m_rotations;

  geode::Vec3 m_stockSize;
  // The model's own points, unturned and unscaled; empty when it cannot be
  // read or is flat.
  std::vector<geode::Vec3> m_modelPoints;
  // None until the model is read and the plan has a stock.
  std::optional<StlFitRule> m_fit;
  std::array<float, 9> m_rotationMatrix{};
  // Machining properties at kToolDepth; zero until a tool is mapped.
  qvd::MachiningProperties m_contouringProperties;
  qvd::MachiningProperties m_clearingProperties;
  // The rotation that stlRotated hands out, none before the first
  // calRotMatrix; the plan owns it, receivers copy it.
  std::optional<QQuaternion> m_rotation;
  // What the engine warned of while reading the model at the last start.
  QString m_modelWarning;
  // A start is reading the model; a start meanwhile asks it to read again.
  bool m_readingModel = false;
  bool m_startAgain = false;
};
