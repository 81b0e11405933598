/*
 * Reads a laminate from JSON and derives its depths from the layers. The layers stay a plain
 * variant list, and updateDepths() condenses them into a fixed depth, a count of float layers and
 * a natural depth. The standard sizes go into the list model, which the size lookup and
 * thickness() then read.
 */
#include "libraries/OLaminate.h"

#include <QJsonArray>

#include "libraries/LibraryJsonKeys.h"

namespace {

// Keys of the materials file beyond those it shares with the tool files.
constexpr QLatin1String kLayers = latin1("layers");
constexpr QLatin1String kSizes = latin1("sizes");
constexpr QLatin1String kWidth = latin1("width");
constexpr QLatin1String kHeight = latin1("height");
constexpr QLatin1String kDepth = latin1("depth");
constexpr QLatin1String kFixed = latin1("fixed");
constexpr QLatin1String kFloat = latin1("float");

// Stores before emitting, so a slot that reads the property back sees the new value. An equal
// value emits nothing, which also stops setters bound to each other from looping.
template <class T, class Signal>
void updateValue(T& field, T value, OLaminate* laminate, Signal signal) {
  if (field == value)
    return;
  field = value;
  emit(laminate->*signal)(value);
}

}  // namespace

OLaminate::OLaminate(QObject* parent) : QObject(parent), m_defaultSizes(this) {}

// Matches all three numbers exactly; the first of equal sizes wins, and -1 means no standard size.
int OLaminate::defaultSizeIndex(const geode::Vec3& size) const {
  const QList<ODefaultSize*>& sizes = m_defaultSizes.items();
  for (int i = 0; i < sizes.size(); ++i) {
    const geode::Vec3 candidate = sizes[i]->size();
    if (candidate.x == size.x && candidate.y == size.y && candidate.z == size.z)
      return i;
  }
  return -1;
}

bool OLaminate::fromJson(const QJsonObject& json) {
  using namespace LibraryJsonKey;
  // Checked before any field is written, so a missing key leaves the laminate unchanged. Only
  // presence is tested: a value of the wrong type reads as empty.
  for (QLatin1String key : {kUuid, kName, kGroup, kLayers, kSizes})
    if (!json.contains(key))
      return false;

  m_uuid = QUuid(json.value(kUuid).toString());
  m_name = json.value(kName).toString();
  m_group = json.value(kGroup).toString();
  m_layers = json.value(kLayers).toArray().toVariantList();
  for (const QJsonValue& element : json.value(kSizes).toArray()) {
    const QJsonObject object = element.toObject();
    // Parented to the laminate, which deletes it.
    auto* size = new ODefaultSize(this);
    size->setName(object.value(kName).toString());
    size->setSize(geode::Vec3(object.value(kWidth).toDouble(), object.value(kHeight).toDouble(),
                              object.value(kDepth).toDouble()));
    m_defaultSizes.append(size);
  }
  updateDepths();
  return true;
}

void OLaminate::setUuid(const QUuid& uuid) { updateValue(m_uuid, uuid, this, &OLaminate::uuidChanged); }

void OLaminate::setName(const QString& name) { updateValue(m_name, name, this, &OLaminate::nameChanged); }

void OLaminate::setGroup(const QString& group) {
  updateValue(m_group, group, this, &OLaminate::groupChanged);
}

// Layers of fixed 0.035, float 1.5 and fixed 0.035 give a fixed depth of 0.07, one float layer and
// a natural depth of 1.57.
void OLaminate::updateDepths() {
  double fixedDepth = 0;
  double floatDepth = 0;
  int floatCount = 0;
  for (const QVariant& layer : qAsConst(m_layers)) {
    const QVariantMap map = layer.toMap();
    fixedDepth += map.value(kFixed).toDouble();
    // Tests for the key, not the value, so a float depth of 0 still counts as a float layer.
    if (map.contains(kFloat)) {
      floatDepth += map.value(kFloat).toDouble();
      ++floatCount;
    }
  }
  // The signals go out one at a time: a slot on fixedDepthChanged still sees the previous float
  // count and natural depth.
  updateValue(m_fixedDepth, fixedDepth, this, &OLaminate::fixedDepthChanged);
  updateValue(m_floatCount, floatCount, this, &OLaminate::floatCountChanged);
  updateValue(m_naturalDepth, fixedDepth + floatDepth, this, &OLaminate::naturalDepthChanged);
}

// The first size in file order decides; the layers count only when there are no sizes.
double OLaminate::thickness() const {
  const QList<ODefaultSize*>& sizes = m_defaultSizes.items();
  return sizes.isEmpty() ? m_naturalDepth : sizes.first()->size().z;
}
