// Value gadgets through which QML reads and writes the CAM core's records.
// Each gadget derives from the record it mirrors and adds no data, so both
// share one layout; the record's type name is registered as an alias of the
// gadget's meta-type, and a variant holding the record is read in QML
// through the gadget's properties.
#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QObject>

#include "geode/shapes/box.h"
#include "geode/math/frame.h"
#include "geode/math/vector.h"
#include "motion/machining_properties.h"

namespace OGadget {

// Registers the gadget's meta-type and the core record's name as an alias of
// it, so both names give one type id. A second call returns the same id.
template<class Gadget> int registerAlias(const char* coreName) {
  const int id = qRegisterMetaType<Gadget>();
  QMetaType::registerNormalizedTypedef(QMetaObject::normalizedType(coreName), id);
  return id;
}

// Writes store only on a change: the value differs or either is NaN.
bool differs(double stored, double value);
bool differs(const geode::Vec3& stored, const geode::Vec3& value);

struct Vec2 : geode::Vec2 {
  Q_GADGET
  Q_PROPERTY(double x READ getX WRITE setX)
  Q_PROPERTY(double y READ getY WRITE setY)
 public:
  double getX() const { return x; }
  double getY() const { return y; }
  void setX(double value);
  void setY(double value);
};

struct Vec3 : geode::Vec3 {
  Q_GADGET
  Q_PROPERTY(double x READ getX WRITE setX)
  Q_PROPERTY(double y READ getY WRITE setY)
  Q_PROPERTY(double z READ getZ WRITE setZ)
 public:
  double getX() const { return x; }
  double getY() const { return y; }
  double getZ() const { return z; }
  void setX(double value);
  void setY(double value);
  void setZ(double value);
};

// A JSON object whose "x", "y" and "z" are the coordinates printed with
// exactly three decimals, independent of the locale.
QJsonValue vec3ToJson(const Vec3& v);

}  // namespace OGadget

Q_DECLARE_METATYPE(OGadget::Vec2)
Q_DECLARE_METATYPE(OGadget::Vec3)

// The core record's id is the gadget's id (by its alias), so a property or
// variant of the record is a gadget to QML.
#define O_DECLARE_GADGET_ALIAS(CoreType, GadgetType, CoreName)              \
  template<> struct QMetaTypeId<CoreType> {                                  \
    enum { Defined = 1 };                                                    \
    static int qt_metatype_id() {                                            \
      static QBasicAtomicInt id = Q_BASIC_ATOMIC_INITIALIZER(0);             \
      if (const int known = id.loadAcquire()) return known;                  \
      const int registered = OGadget::registerAlias<GadgetType>(CoreName);   \
      id.storeRelease(registered);                                           \
      return registered;                                                     \
    }                                                                        \
  };

#ifdef Q_MOC_RUN
// moc registers the argument types of signals only for types it has seen
// declared; it cannot see through the macro above.
Q_DECLARE_METATYPE(geode::Vec2)
Q_DECLARE_METATYPE(geode::Vec3)
Q_DECLARE_METATYPE(geode::Frame3)
Q_DECLARE_METATYPE(geode::Box3)
Q_DECLARE_METATYPE(qvd::MachiningProperties)
#else
O_DECLARE_GADGET_ALIAS(geode::Vec2, OGadget::Vec2, "geode::Vec2")
O_DECLARE_GADGET_ALIAS(geode::Vec3, OGadget::Vec3, "geode::Vec3")
#endif

namespace OGadget {

struct Frame3 : geode::Frame3 {
  Q_GADGET
  Q_PROPERTY(geode::Vec3 t READ getT WRITE setT)
 public:
  geode::Vec3 getT() const { return t; }
  void setT(const geode::Vec3& value);
};

struct Box3 : geode::Box3 {
  Q_GADGET
  Q_PROPERTY(geode::Vec3 min READ getMin WRITE setMin)
  Q_PROPERTY(geode::Vec3 max READ getMax WRITE setMax)
 public:
  geode::Vec3 getMin() const { return min; }
  geode::Vec3 getMax() const { return max; }
  void setMin(const geode::Vec3& value);
  void setMax(const geode::Vec3& value);
};

// The tool number and the two unnamed doubles stay hidden.
struct MachiningProperties : qvd::MachiningProperties {
  Q_GADGET
  Q_PROPERTY(double xy_feed_rate READ getXyFeedRate WRITE setXyFeedRate)
  Q_PROPERTY(double z_feed_rate READ getZFeedRate WRITE setZFeedRate)
  Q_PROPERTY(double spindle_speed READ getSpindleSpeed WRITE setSpindleSpeed)
  Q_PROPERTY(double stepover READ getStepover WRITE setStepover)
  Q_PROPERTY(double pass_depth READ getPassDepth WRITE setPassDepth)
  Q_PROPERTY(double ramp_angle READ getRampAngle WRITE setRampAngle)
 public:
  double getXyFeedRate() const { return xy_feed_rate; }
  double getZFeedRate() const { return z_feed_rate; }
  double getSpindleSpeed() const { return spindle_speed; }
  double getStepover() const { return stepover; }
  double getPassDepth() const { return pass_depth; }
  double getRampAngle() const { return ramp_angle; }
  void setXyFeedRate(double value);
  void setZFeedRate(double value);
  // The record holds whole revolutions: the value is cut toward zero.
  void setSpindleSpeed(double value);
  void setStepover(double value);
  void setPassDepth(double value);
  void setRampAngle(double value);
};

}  // namespace OGadget

Q_DECLARE_METATYPE(OGadget::Frame3)
Q_DECLARE_METATYPE(OGadget::Box3)
Q_DECLARE_METATYPE(OGadget::MachiningProperties)

#ifndef Q_MOC_RUN
O_DECLARE_GADGET_ALIAS(geode::Frame3, OGadget::Frame3, "geode::Frame3")
O_DECLARE_GADGET_ALIAS(geode::Box3, OGadget::Box3, "geode::Box3")
O_DECLARE_GADGET_ALIAS(qvd::MachiningProperties, OGadget::MachiningProperties,
                       "qvd::MachiningProperties")
#endif

static_assert(sizeof(OGadget::Vec2) == sizeof(geode::Vec2));
static_assert(sizeof(OGadget::Vec3) == sizeof(geode::Vec3));
static_assert(sizeof(OGadget::Frame3) == sizeof(geode::Frame3));
static_assert(sizeof(OGadget::Box3) == sizeof(geode::Box3));
static_assert(sizeof(OGadget::MachiningProperties) == sizeof(qvd::MachiningProperties));

// Builds vectors for QML, which cannot construct gadgets itself. A QML
// singleton of module "Zentraloq"; the engine owns each instance.
class OGadgetFactory : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 public slots:
  geode::Vec2 newVec2(double newX, double newY) const { return geode::Vec2(newX, newY); }
  geode::Vec3 newVec3(double newX, double newY, double newZ) const {
    return geode::Vec3(newX, newY, newZ);
  }
};

// Registers the gadgets, their aliases and the Vec3 JSON converter (removed
// again at process exit). Idempotent.
void registerGadgets();
