// The plan of one simple operation described by a few numbers instead of a
// design: facing the whole stock, a helical hole, a rectangular pocket or a
// slot. The conversational planner computes it on the plan's worker thread.
#pragma once

#include "geode/shapes/box.h"
#include "operations/facing_operation.h"
#include "plans/OConversationalCAMPlanner.h"
#include "plans/OGeneratedPlan.h"

class OGeomMarker;

Q_DECLARE_METATYPE(qvd::FacingOperation::FacingType)

class OConversationalCAMPlan : public OGeneratedPlan {
  Q_OBJECT
  Q_PROPERTY(ConversationalCAMType conversationalCAMType READ conversationalCAMType NOTIFY
                 conversationalCAMTypeChanged)
  Q_PROPERTY(double facingDepth READ facingDepth WRITE setFacingDepth NOTIFY facingDepthChanged)
  Q_PROPERTY(qvd::FacingOperation::FacingType facingType READ facingType WRITE setFacingType NOTIFY
                 facingTypeChanged)
  Q_PROPERTY(uint facingTypeAsInt READ facingTypeAsInt WRITE setFacingTypeFromInt)
  Q_PROPERTY(double facingLeadIn READ facingLeadIn WRITE setFacingLeadIn NOTIFY facingLeadInChanged)
  Q_PROPERTY(double facingLeadOut READ facingLeadOut WRITE setFacingLeadOut NOTIFY facingLeadOutChanged)
  Q_PROPERTY(double holeRadius READ holeRadius WRITE setHoleRadius NOTIFY holeRadiusChanged)
  Q_PROPERTY(double holeDepth READ holeDepth WRITE setHoleDepth NOTIFY holeDepthChanged)
  Q_PROPERTY(double pocketXDimension READ pocketXDimension WRITE setPocketXDimension NOTIFY
                 pocketXDimensionChanged)
  Q_PROPERTY(double pocketYDimension READ pocketYDimension WRITE setPocketYDimension NOTIFY
                 pocketYDimensionChanged)
  Q_PROPERTY(double pocketDepth READ pocketDepth WRITE setPocketDepth NOTIFY pocketDepthChanged)
  Q_PROPERTY(bool generatePocketUndercuts READ generatePocketUndercuts WRITE setGeneratePocketUndercuts NOTIFY
                 generatePocketUndercutsChanged)
  Q_PROPERTY(double slotThickness READ slotThickness WRITE setSlotThickness NOTIFY slotThicknessChanged)
  Q_PROPERTY(double slotDepth READ slotDepth WRITE setSlotDepth NOTIFY slotDepthChanged)
  Q_PROPERTY(QString stockRefusal READ stockRefusal NOTIFY stockRefusalChanged)

 public:
  enum ConversationalCAMType { FACING = 0, HOLE_USING_HELIXING = 1, RECTANGULAR_POCKET = 2, SLOT = 3, TEXT = 4 };
  Q_ENUM(ConversationalCAMType)

  // The type never changes. A plan made from QML faces the stock.
  explicit OConversationalCAMPlan(ConversationalCAMType type = FACING, QObject* parent = nullptr);
  ~OConversationalCAMPlan() override;

  ConversationalCAMType conversationalCAMType() const { return ConversationalCAMType(m_args.conversationalCAMType); }
  double facingDepth() const { return m_args.facingDepth; }
  qvd::FacingOperation::FacingType facingType() const { return qvd::FacingOperation::FacingType(m_args.facingType); }
  uint facingTypeAsInt() const { return uint(m_args.facingType); }
  double facingLeadIn() const { return m_args.facingLeadIn; }
  double facingLeadOut() const { return m_args.facingLeadOut; }
  double holeRadius() const { return m_args.holeRadius; }
  double holeDepth() const { return m_args.holeDepth; }
  double pocketXDimension() const { return m_args.pocketXDimension; }
  double pocketYDimension() const { return m_args.pocketYDimension; }
  double pocketDepth() const { return m_args.pocketDepth; }
  bool generatePocketUndercuts() const { return m_args.generatePocketUndercuts; }
  double slotThickness() const { return m_args.slotThickness; }
  double slotDepth() const { return m_args.slotDepth; }

  OConversationalCAMPlannerArgs buildPlannerArgs();
  OGeomMarker* uncutMarker() const { return m_uncutMarker; }

  // The fixed design box (0, 0) to (100, 100): the operations have no
  // design of their own.
  geode::Box2 designBounds() const override { return m_designBox; }
  geode::Box2 scaledExtent() const override { return m_designBox; }
  bool nothingSelectedToCut() const override { return false; }
  // A depth of 0 or less cuts nothing (text plans nothing anyway).
  bool cutsIntoTheStock() const override;
  // A depth that cuts nothing, or no G-code generated yet.
  QString nothingToMillMessage() const override;
  // Why the operation cannot be cut on this stock (an operation for flat
  // stock on the rotary axis, a hole as wide as the round stock, a plan
  // reaching into the chuck); null when nothing stops it.
  QString stockRefusal() const;
  QString cutRefusal() const override;
  // Where the operation's outline lies about the plan's origin, in the
  // plane; empty for operations without one.
  geode::Box2 footprint() const override;
  double cardDepth() const override { return typeDepth(); }
  // A hole or a pocket is cut from the top line; facing and the slot are
  // refused there.
  bool cutFromTopLine() const override { return true; }

 public slots:
  void setFacingDepth(double facingDepth);
  void setFacingType(qvd::FacingOperation::FacingType facingType);
  // 0 and 2 as they are, every other value 1.
  void setFacingTypeFromInt(uint facingType);
  void setFacingLeadIn(double facingLeadIn);
  void setFacingLeadOut(double facingLeadOut);
  void setHoleRadius(double holeRadius);
  void setHoleDepth(double holeDepth);
  void setPocketXDimension(double pocketXDimension);
  void setPocketYDimension(double pocketYDimension);
  void setPocketDepth(double pocketDepth);
  void setGeneratePocketUndercuts(bool generatePocketUndercuts);
  void setSlotThickness(double slotThickness);
  void setSlotDepth(double slotDepth);

  bool load() override;
  void startPlan() override;
  void finishPlan(OConversationalCAMPlannerResult result);
  void recalculateWarnings() override;
  void onParentStockSizeChanged() override;
  void onParentStockLaminateChanged() override;
  void onToolChanged() override;
  void updateAaxisMode() override;
  void onCylindricalStockChanged() override;

 signals:
  void readyToPlan(OConversationalCAMPlannerArgs conversationalCAMPlannerArgs);
  void conversationalCAMTypeChanged(ConversationalCAMType conversationalCAMType);
  void facingDepthChanged(double facingDepth);
  void facingTypeChanged(qvd::FacingOperation::FacingType facingType);
  void facingLeadInChanged(double facingLeadIn);
  void facingLeadOutChanged(double facingLeadOut);
  void holeRadiusChanged(double holeRadius);
  void holeDepthChanged(double holeDepth);
  void pocketXDimensionChanged(double pocketXDimension);
  void pocketYDimensionChanged(double pocketYDimension);
  void pocketDepthChanged(double pocketDepth);
  void generatePocketUndercutsChanged(bool generatePocketUndercuts);
  void slotThicknessChanged(double slotThickness);
  void slotDepthChanged(double slotDepth);
  void stockRefusalChanged();

 protected:
  OGeneratedPlanner* createPlanner() override;
  void takeBackMarks() override;

 private:
  // The depth the type cuts to; 0 for text.
  double typeDepth() const;
  // stockRefusal without the reach into the chuck, which the base tells.
  QString operationRefusal() const;
  // Stores a value that differs (a NaN always does), announces it and
  // marks the plan for planning.
  template<class T, class V, class Signal> void change(T& member, V value, Signal signal);
  void rebuildMarkerList();
  // Facing and the slot follow a flat stock's top and sides only.
  bool flatStockOnly() const;
  // Where the planner puts the operation's outline: as it is on flat stock;
  // on the rotary axis ending at the origin, which lies at the stock's free
  // end, and centred on the cylinder's top line.
  geode::Frame2 placementFrame() const;
  // The origin on the cylinder's top line, the outline placed anew when the
  // rotary axis comes or goes; the warnings follow the stock.
  void followCylinder();
  // The plan's messages about where it lies on the stock.
  void addStockMessages();

  // The type and the numbers the user set; the rest of the planner's
  // arguments is filled in for each run.
  OConversationalCAMPlannerArgs m_args;

  const geode::Box2 m_designBox{geode::Vec2(0, 0), geode::Vec2(100, 100)};
  OGeomMarker* m_uncutMarker = nullptr;
  QMetaObject::Connection m_cylinderConnection;
  QString m_stockRefusal;
  // Whether the outline was last placed for round stock.
  bool m_placedOnCylinder = false;
};
