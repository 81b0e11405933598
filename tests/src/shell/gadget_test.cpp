/*
 * Pins down how geometry and machining records behave once Qt's meta-type system and QML handle
 * them: shared type ids, setters, conversion to JSON and creation from QML. Some tests call the
 * gadget setters directly; others put records into a GadgetHolder and read them back through
 * propertiesToJson or QML expressions. The rest compile small QML documents against the Zentraloq
 * module and check the resulting objects or error texts.
 */
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

#include "frame/JsonProperties.h"
#include "frame/ValueMetaTypes.h"
#include "shell/QmlTypes.h"
#include "shell_test_objects.h"
#include "support/not_a_number.h"

namespace {
using test_support::kNaN;

class GadgetTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, which is enough because type registration is
  // process-wide. The lookups by name and the QML imports depend on it.
  static void SetUpTestSuite() { registerQmlTypes(); }
};
}  // namespace

TEST_F(GadgetTest, CoreNamesAndGadgetsShareOneTypeId) {
  // With equal ids, a QVariant filled under one name can be read under the other without a
  // conversion.
  EXPECT_EQ(qMetaTypeId<geode::Vec3>(), qMetaTypeId<OGadget::Vec3>());
  EXPECT_EQ(QMetaType::type("geode::Vec3"), qMetaTypeId<OGadget::Vec3>());
  EXPECT_EQ(QMetaType::type("geode::Box3"), qMetaTypeId<OGadget::Box3>());
  EXPECT_EQ(QMetaType::type("qvd::MachiningProperties"),
            qMetaTypeId<OGadget::MachiningProperties>());
  // QML reaches a value type's fields through its meta-object, so a null here would leave them out
  // of reach.
  EXPECT_NE(QMetaType::metaObjectForType(qMetaTypeId<geode::Frame3>()), nullptr);
}

TEST_F(GadgetTest, DoubleWritesStoreOnlyRealChanges) {
  struct Case {
    double stored;
    double written;
    bool negativeZeroAfter;
    bool nanAfter;
  };
  // The setter compares by value. As -0.0 == 0.0, the first two writes are skipped and the old
  // sign stays; NaN differs from everything, so it must be stored and must also be replaceable.
  const Case kCases[] = {
      {-0.0, 0.0, true, false},  // equal: the stored sign stays
      {0.0, -0.0, false, false},
      {1.0, kNaN, false, true},
      {kNaN, 2.0, false, false},
      {kNaN, kNaN, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.stored << " <- " << c.written);
    OGadget::Vec3 v;
    // Set directly, so that the starting value does not depend on the setter under test.
    v.x = c.stored;
    v.setX(c.written);
    EXPECT_EQ(std::isnan(v.x), c.nanAfter);
    // NaN equals nothing, itself included, so EXPECT_EQ would fail on it. The sign needs its own
    // check because EXPECT_EQ takes 0.0 and -0.0 as equal.
    if (!c.nanAfter) {
      EXPECT_EQ(v.x, c.written);
      EXPECT_EQ(std::signbit(v.x), c.negativeZeroAfter);
    }
    EXPECT_EQ(v.y, 0.0);
    EXPECT_EQ(v.z, 0.0);
  }
}

TEST_F(GadgetTest, CornerWritesReplaceTheWholeVector) {
  OGadget::Box3 box;
  box.min = geode::Vec3(-0.0, 1, 2);
  box.setMin(geode::Vec3(0.0, 1, 2));  // no component differs
  EXPECT_TRUE(std::signbit(box.min.x));
  // Only z differs, yet the sign of x changes too: one differing component makes the setter assign
  // all three.
  box.setMin(geode::Vec3(0.0, 1, kNaN));
  EXPECT_FALSE(std::signbit(box.min.x));
  EXPECT_TRUE(std::isnan(box.min.z));
}

TEST_F(GadgetTest, SpindleSpeedIsTruncatedToWholeRevolutions) {
  struct Case {
    double written;
    int32_t stored;
  };
  // Truncation goes toward zero, so -7.9 gives -7 where rounding down would give -8. NaN and 1e12
  // do not fit an int32_t and leave the earlier 500 in place.
  const Case kCases[] = {{1200.9, 1200}, {-7.9, -7}, {0.4, 0}, {kNaN, 500}, {1e12, 500}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.written);
    OGadget::MachiningProperties props;
    props.spindle_speed = 500;
    props.setSpindleSpeed(c.written);
    EXPECT_EQ(props.spindle_speed, c.stored);
  }
}

TEST_F(GadgetTest, Vec3ConvertsToJsonWithThreeDecimals) {
  struct Case {
    geode::Vec3 v;
    const char *x, *y, *z;
  };
  // -0.0004 rounds to zero but keeps its minus sign, while 0.0005 rounds up to 0.001.
  const Case kCases[] = {
      {{1, 2.5, -3}, "1.000", "2.500", "-3.000"},
      {{-0.0004, 0.0005, 1234.56789}, "-0.000", "0.001", "1234.568"},
  };
  for (const Case& c : kCases) {
    // This needs a registered converter; without one, value() returns a default QJsonValue, which
    // is not an object.
    const QJsonValue json = QVariant::fromValue(c.v).value<QJsonValue>();
    ASSERT_TRUE(json.isObject());
    const QJsonObject object = json.toObject();
    EXPECT_EQ(object.value("x").toString(), c.x);
    EXPECT_EQ(object.value("y").toString(), c.y);
    EXPECT_EQ(object.value("z").toString(), c.z);
  }
}

TEST_F(GadgetTest, PropertiesToJsonWritesVectorsAsFixedTexts) {
  GadgetHolder holder;
  holder.setOffset(geode::Vec3(0.5, -0.0004, 12));
  const QJsonObject json = propertiesToJson(&holder, {"properties", "posLimits"});
  EXPECT_EQ(json.value("offset").toObject(),
            (QJsonObject{{"x", "0.500"}, {"y", "-0.000"}, {"z", "12.000"}}));
}

TEST_F(GadgetTest, QmlReadsAndWritesCoreRecordsThroughGadgets) {
  QQmlEngine engine;
  GadgetHolder holder;
  holder.setPosLimits(geode::Box3(geode::Vec3(-5, -6, -7), geode::Vec3(50, 60, 70)));
  engine.rootContext()->setContextProperty("holder", &holder);
  auto eval = [&](const char* code) {
    QQmlExpression expression(engine.rootContext(), nullptr, QString::fromLatin1(code));
    const QVariant result = expression.evaluate();
    EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
    return result;
  };
  EXPECT_EQ(eval("holder.posLimits.min.x").toDouble(), -5.0);
  EXPECT_EQ(eval("holder.posLimits.max.z").toDouble(), 70.0);

  // QML changes a copy of the record and writes it back through the holder's property; the
  // fraction is dropped on the way, as with a direct setter call.
  eval("holder.properties.spindle_speed = 1200.9");
  EXPECT_EQ(holder.properties().spindle_speed, 1200);
  EXPECT_EQ(eval("holder.properties.spindle_speed").toDouble(), 1200.0);
  eval("holder.properties.stepover = 0.4");
  EXPECT_EQ(holder.properties().stepover, 0.4);
  // Writing stepover sends the whole record back, so the speed stored earlier must survive it.
  EXPECT_EQ(holder.properties().spindle_speed, 1200);

}

TEST_F(GadgetTest, FactoryBuildsVectorsForQml) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQml 2.2\nimport Zentraloq 1.0\n"
                    "QtObject { property real y: OGadgetFactory.newVec3(1, 2, 3).y;"
                    " property real x: OGadgetFactory.newVec2(4, 5).x }\n",
                    QUrl("factory.qml"));
  // The caller owns what create() returns; it is null if the document failed to compile, and
  // errorString() then tells why.
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  EXPECT_EQ(object->property("y").toDouble(), 2.0);
  EXPECT_EQ(object->property("x").toDouble(), 4.0);
}

TEST_F(GadgetTest, UncreatableTypesExplainWhy) {
  struct Case {
    const char* type;
    const char* message;
  };
  const Case kCases[] = {
      {"OLocatableOrigin", "OLocatableOrigin has pure virtual methods"},
      {"OBracket", "Cannot create OBracket from QML"},
      {"OLPVGeometry", "Cannot create OLPVGeometry from QML"},
      {"OBracketGeometry", "OBracketGeometry only provides enums"},
      {"OToolFilterModel", "You don't need to create this from QML"},
  };
  QQmlEngine engine;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    QQmlComponent component(&engine);
    // The type is the document's root element, so a refusal to create it already shows as a
    // compile error, before any create().
    component.setData(QByteArray("import Zentraloq 1.0\n") + c.type + " {}\n", QUrl("test.qml"));
    ASSERT_TRUE(component.isError());
    EXPECT_TRUE(component.errorString().contains(c.message)) << component.errorString().toStdString();
  }
}

// The probing and setup pages declare runs and probe cycles themselves.
TEST_F(GadgetTest, RunsAndProbeCyclesAreDeclaredInQml) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  // Inside the cycle, "setup" resolves to the root object's property, so both must end up holding
  // the same object.
  component.setData("import QtQml 2.2\nimport Zentraloq 1.0\n"
                    "QtObject {\n"
                    "  property ORunGCode setup: ORunGCode { gcode: \"G0 X1\"; suffix: \"\" }\n"
                    "  property OProbeCycle cycle: OProbeCycle {\n"
                    "    axis: OProbeCycle.Z; probeDistance: -5; setupGCode: setup }\n"
                    "  property real speed: cycle.probeSpeed\n"
                    "  property real contactZ: cycle.coordinates.z\n"
                    "}\n",
                    QUrl("probe.qml"));
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  QObject* cycle = object->property("cycle").value<QObject*>();
  ASSERT_TRUE(cycle);
  EXPECT_EQ(cycle->property("axis").toInt(), 3);
  EXPECT_EQ(cycle->property("probeDistance").toDouble(), -5.0);
  EXPECT_EQ(cycle->property("setupGCode").value<QObject*>(), object->property("setup").value<QObject*>());
  // The document sets neither probeSpeed nor coordinates, so 300 and 0 are the values a new cycle
  // starts with.
  EXPECT_EQ(object->property("speed").toDouble(), 300.0);
  EXPECT_EQ(object->property("contactZ").toDouble(), 0.0);
}
