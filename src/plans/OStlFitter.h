// Fits STL plans to the stock when there is no 3D view to do it, by the
// rule the view follows (StlFitRule), each plan from its own model: a
// display setting must not change what is cut. Like the view, it reads a
// plan's model beside the window and applies the stock changes and turns
// that came meanwhile once it is read. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "geode/math/vector.h"
#include "plans/StlFit.h"

class OPlan;

class OStlFitter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~OStlFitter() override;

  // Follows a plan whose file is an STL file: reads its model on a thread
  // of its own while the window keeps drawing and gives the plan its fit;
  // other plans are left alone.
  void follow(OPlan* plan);
  void forget(OPlan* plan);

 private:
  struct Model {
    // The model's own points, unturned and unscaled.
    std::vector<geode::Vec3> vertices;
    // None until the model is read.
    std::optional<StlFitRule> rule;
    // Changes that came while the model was read, in order.
    std::vector<std::function<void()>> waiting;
    QList<QMetaObject::Connection> connections;
  };

  void read(const QPointer<OPlan>& plan);
  // Runs the step once the plan's model is read.
  void whenRead(OPlan* plan, std::function<void(Model&)> step);

  QHash<OPlan*, Model> m_models;
};
