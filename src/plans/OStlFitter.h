// Fits STL plans to the stock when there is no 3D view to do it: the view
// fits its preview of the model and gives the plan that scale, and a
// display setting must not change what is cut. Follows the view's triggers
// and rules: the fit when the plan is added, one refit of the model as it
// stands at the first stock change, and a shrink when a turn makes the
// model stand out of the stock. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuaternion>
#include <vector>

#include "geode/math/vector.h"

class OPlan;

class OStlFitter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~OStlFitter() override;

  // Reads the model of a plan whose file is an STL file, on a thread of its
  // own while the window keeps drawing, and gives the plan its fit; other
  // plans are left alone.
  void follow(OPlan* plan);
  void forget(OPlan* plan);

 private:
  // The model as the view holds it: scaled and turned as the plan was.
  struct Model {
    std::vector<geode::Vec3> vertices;
    double scale = 1;
    QList<QMetaObject::Connection> connections;
  };

  void read(const QPointer<OPlan>& plan);
  void onScaleChanged(OPlan* plan, double scale);
  void onMaterialChanged(OPlan* plan);
  void onRotated(OPlan* plan, const QQuaternion& rotation);

  QHash<OPlan*, Model> m_models;
  // The stock changed once and the model was fitted again: from then on
  // only a turn changes the fit, as in the view.
  bool m_refitted = false;
};
