/*
 * Implements the gadgets' setters and the registration that makes the core records usable from
 * QML. The setters write straight into the fields inherited from the record, going through one
 * compare-then-store helper except for the integer spindle speed. Registration ties each record to
 * its gadget's type id and adds the JSON conversion for vectors.
 */
#include "frame/OGadget.h"

#include <QJsonObject>
#include <cmath>

namespace OGadget {

bool differs(double stored, double value) {
  return stored != value || std::isnan(stored) || std::isnan(value);
}

bool differs(const geode::Vec3& stored, const geode::Vec3& value) {
  return differs(stored.x, value.x) || differs(stored.y, value.y) || differs(stored.z, value.z);
}

namespace {
// The overload of differs follows the field's type; a vector is replaced whole when one coordinate
// differs. Zero and negative zero compare equal, so the stored sign stays.
template<class T> void store(T& field, const T& value) {
  if (differs(field, value)) field = value;
}

// The coordinates reach JSON as strings, which keeps trailing zeros: 2.5 becomes "2.500".
QString fixed3(double v) { return QString::number(v, 'f', 3); }
}  // namespace

void Vec2::setX(double value) { store(x, value); }
void Vec2::setY(double value) { store(y, value); }
void Vec3::setX(double value) { store(x, value); }
void Vec3::setY(double value) { store(y, value); }
void Vec3::setZ(double value) { store(z, value); }

QJsonValue vec3ToJson(const Vec3& v) {
  return QJsonObject{{"x", fixed3(v.x)}, {"y", fixed3(v.y)}, {"z", fixed3(v.z)}};
}

void Frame3::setT(const geode::Vec3& value) { store(t, value); }
void Box3::setMin(const geode::Vec3& value) { store(min, value); }
void Box3::setMax(const geode::Vec3& value) { store(max, value); }

void MachiningProperties::setXyFeedRate(double value) { store(xy_feed_rate, value); }
void MachiningProperties::setZFeedRate(double value) { store(z_feed_rate, value); }
void MachiningProperties::setStepover(double value) { store(stepover, value); }
void MachiningProperties::setPassDepth(double value) { store(pass_depth, value); }
void MachiningProperties::setRampAngle(double value) { store(ramp_angle, value); }

// The field is an integer, so the value is compared before it is cut: 1200.7 over 1200 differs,
// yet stores 1200 again. The limit itself is refused on both sides, so -2147483648 is not stored.
void MachiningProperties::setSpindleSpeed(double value) {
  // NaN and values beyond the integer's range have no whole number to store.
  if (!(std::fabs(value) < 2147483648.0)) return;
  if (double(spindle_speed) != value) spindle_speed = int32_t(std::trunc(value));
}

}  // namespace OGadget

void registerGadgets() {
  qMetaTypeId<geode::Vec2>();
  qMetaTypeId<geode::Vec3>();
  qMetaTypeId<geode::Frame3>();
  // Qt refuses a second converter for the same pair of types with a warning, so repeated calls
  // must skip it.
  if (!QMetaType::hasRegisteredConverterFunction<OGadget::Vec3, QJsonValue>())
    QMetaType::registerConverter<OGadget::Vec3, QJsonValue>(&OGadget::vec3ToJson);
  qMetaTypeId<geode::Box3>();
  qMetaTypeId<qvd::MachiningProperties>();
}
