/*
 * Checks the conversion of a QObject's properties to JSON and back, and the reading of JSON files.
 * Part declares one property for each kind of value the conversion has to tell apart, such as
 * plain values, an enumeration, object pointers, an unstored and a read-only property. Tests write
 * a Part to JSON, apply JSON to a Part, or do both in turn, then compare members and the warnings
 * logged under "json". The suite setup must register the enumeration and the Tag converter before
 * any of these conversions run.
 */
#include "frame/JsonProperties.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

// A value type whose only way into JSON is a registered converter.
struct Tag {
  QString text;
  // The setter that moc generates for a MEMBER property compares the old and new value with !=, so
  // the type needs this operator.
  bool operator!=(const Tag& other) const { return text != other.text; }
};

}  // namespace

// Placed between the two unnamed namespaces because the macro specializes a Qt template, which has
// to happen at global scope.
Q_DECLARE_METATYPE(Tag)

namespace {

// Properties are bound straight to public members, so tests can set and read values without going
// through the property system under test.
class Part : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name MEMBER m_name)
  Q_PROPERTY(int count MEMBER m_count)
  Q_PROPERTY(double depth MEMBER m_depth)
  Q_PROPERTY(bool visible MEMBER m_visible)
  Q_PROPERTY(QStringList layers MEMBER m_layers)
  Q_PROPERTY(QUrl source MEMBER m_source)
  Q_PROPERTY(Mode mode MEMBER m_mode)
  Q_PROPERTY(Tag tag MEMBER m_tag)
  Q_PROPERTY(Part* child MEMBER m_child)
  Q_PROPERTY(QObject* owner MEMBER m_owner)
  Q_PROPERTY(int cached MEMBER m_cached STORED false)
  Q_PROPERTY(int serial READ serial)

 public:
  enum Mode { Rough, Finish, Engrave };
  Q_ENUM(Mode)

  int serial() const { return 7; }

  QString m_name;
  int m_count = 0;
  double m_depth = 0;
  bool m_visible = false;
  QStringList m_layers;
  QUrl m_source;
  Mode m_mode = Rough;
  Tag m_tag;
  Part* m_child = nullptr;
  QObject* m_owner = nullptr;
  int m_cached = 0;
};

class JsonPropertiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registered enumerations are written as key names, as the plans' are.
    qRegisterMetaType<Part::Mode>();
    // An empty text becomes a null JSON value, which is how a test gets a property that has no
    // JSON form.
    QMetaType::registerConverter<Tag, QJsonValue>([](const Tag& tag) {
      return tag.text.isEmpty() ? QJsonValue() : QJsonValue(tag.text);
    });
  }

  static QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
  }
  // Keeps warnings of the "json" category only, so other messages cannot disturb the counts.
  std::vector<LogCapture::Message> jsonWarnings() const {
    std::vector<LogCapture::Message> warnings;
    for (const LogCapture::Message& m : log.inCategory("json"))
      if (m.type == QtWarningMsg)
        warnings.push_back(m);
    return warnings;
  }

  LogCapture log;
};

TEST_F(JsonPropertiesTest, StoredPropertiesBecomeMembersAndObjectsNest) {
  Part part;
  part.setObjectName("ignored");
  part.m_name = "board";
  part.m_count = 3;
  part.m_depth = 0.25;
  part.m_visible = true;
  part.m_layers = QStringList{"top", "bottom"};
  part.m_source = QUrl("file:///tmp/board.brd");
  part.m_mode = Part::Engrave;
  part.m_tag = Tag{"red"};
  Part child;
  child.m_name = "inner";
  part.m_child = &child;

  const QJsonObject json = propertiesToJson(&part);
  // QJsonObject lists its keys sorted. Of the declared properties, "cached" is missing because it
  // is not stored and "owner" because it is null; "serial" is written although it is read-only.
  // The inherited objectName stays out even when set.
  EXPECT_EQ(json.keys(), QStringList({"child", "count", "depth", "layers", "mode", "name",
                                      "serial", "source", "tag", "visible"}));
  EXPECT_EQ(json["name"].toString(), "board");
  EXPECT_EQ(json["count"].toDouble(), 3);
  EXPECT_EQ(json["depth"].toDouble(), 0.25);
  EXPECT_EQ(json["layers"].toArray(), QJsonArray({"top", "bottom"}));
  EXPECT_EQ(json["source"].toString(), "file:///tmp/board.brd");
  EXPECT_EQ(json["mode"].toString(), "Engrave");
  EXPECT_EQ(json["tag"].toString(), "red");
  EXPECT_EQ(json["child"].toObject()["name"].toString(), "inner");
  EXPECT_FALSE(json["child"].toObject().contains("child"));  // null pointer left out
}

TEST_F(JsonPropertiesTest, ExcludedNamesAndValuesWithoutJsonAreLeftOut) {
  Part part;  // empty tag converts to null, pointers are null
  const QJsonObject json = propertiesToJson(&part, {"name", "serial"});
  // Six of the twelve declared properties remain: two are excluded by name, the tag and both
  // pointers have no value, and "cached" is not stored.
  EXPECT_EQ(json.keys(),
            QStringList({"count", "depth", "layers", "mode", "source", "visible"}));
}

TEST_F(JsonPropertiesTest, ObjectReferringBackToAnAncestorIsLeftOut) {
  Part parent;
  Part child;
  parent.m_child = &child;
  // The child refers to its parent and to itself. Following either reference would recurse without
  // end, so each is dropped with a warning of its own, which makes two.
  child.m_owner = &parent;
  child.m_child = &child;
  const QJsonObject json = propertiesToJson(&parent);
  const QJsonObject nested = json["child"].toObject();
  EXPECT_TRUE(nested.contains("name"));
  EXPECT_FALSE(nested.contains("owner"));
  EXPECT_FALSE(nested.contains("child"));
  EXPECT_EQ(jsonWarnings().size(), 2u);
}

TEST_F(JsonPropertiesTest, RoundTripRestoresEveryWritableValue) {
  Part source;
  source.m_name = "svg";
  source.m_count = 12;
  source.m_depth = -1.5;
  source.m_visible = true;
  source.m_layers = QStringList{"outline"};
  source.m_source = QUrl("file:///home/u/a b.svg");
  source.m_mode = Part::Finish;
  Part child;
  source.m_child = &child;

  Part copy;
  // The written object also holds "serial" and "child", which cannot be applied. They are skipped
  // and the result is still true.
  ASSERT_TRUE(applyJsonToProperties(&copy, propertiesToJson(&source)));
  EXPECT_EQ(copy.m_name, source.m_name);
  EXPECT_EQ(copy.m_count, source.m_count);
  EXPECT_EQ(copy.m_depth, source.m_depth);
  EXPECT_EQ(copy.m_visible, source.m_visible);
  EXPECT_EQ(copy.m_layers, source.m_layers);
  EXPECT_EQ(copy.m_source, source.m_source);
  EXPECT_EQ(copy.m_mode, source.m_mode);
  EXPECT_EQ(copy.m_child, nullptr);  // the nested object is refused, not an error
}

TEST_F(JsonPropertiesTest, MembersThatNameNoAcceptedPropertyAreSkipped) {
  Part owner;
  struct Case {
    const char* json;
  };
  // Each case pairs a member to be skipped with a valid "name". Members are applied in key order,
  // so "a", "cached" and "child" come before the name and show that a skip does not end the run.
  const Case kCases[] = {
      {R"({"a": 1, "name": "kept"})"},                   // no such property
      {R"({"child": {"name": "x"}, "name": "kept"})"},   // QObject-derived pointer
      {R"({"name": "kept", "owner": null})"},            // QObject pointer, even null
      {R"({"cached": 5, "name": "kept"})"},              // not stored
      {R"({"name": "kept", "serial": 9})"},              // read-only
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    Part part;
    // A non-null start value makes it visible if the JSON null were written to the pointer.
    part.m_owner = &owner;
    // The log collects over the whole test, so it is emptied to count one warning per case.
    log.clear();
    EXPECT_TRUE(applyJsonToProperties(&part, parse(c.json)));
    EXPECT_EQ(part.m_name, "kept");
    EXPECT_EQ(part.m_child, nullptr);
    EXPECT_EQ(part.m_owner, &owner);
    EXPECT_EQ(part.m_cached, 0);
    EXPECT_EQ(jsonWarnings().size(), 1u);
  }
  log.clear();
  Part part;
  applyJsonToProperties(&part, parse(R"({"a": 1})"));
  ASSERT_EQ(jsonWarnings().size(), 1u);
  EXPECT_EQ(jsonWarnings().front().text, "Missing property \"a\"");
}

TEST_F(JsonPropertiesTest, EnumerationTakesANumberOrAKeyName) {
  struct Case {
    const char* json;
    bool accepted;
    Part::Mode expected;
  };
  // Numbers follow the declaration, so 2 is Engrave, and key names must match in case. For true,
  // the returned false is what counts: converted to 1 it would also give Finish, the start value.
  const Case kCases[] = {
      {R"({"mode": 2})", true, Part::Engrave},
      {R"({"mode": "Finish"})", true, Part::Finish},
      {R"({"mode": "Engrave"})", true, Part::Engrave},
      {R"({"mode": "Drill"})", false, Part::Finish},
      {R"({"mode": "finish"})", false, Part::Finish},
      {R"({"mode": true})", false, Part::Finish},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    Part part;
    // Starting from Finish rather than the default shows that a refused value leaves the property
    // alone instead of resetting it.
    part.m_mode = Part::Finish;
    EXPECT_EQ(applyJsonToProperties(&part, parse(c.json)), c.accepted);
    EXPECT_EQ(part.m_mode, c.expected);
  }
}

TEST_F(JsonPropertiesTest, FailedWriteStopsBeforeTheLaterMembers) {
  Part part;
  // Applied in key order: count, then depth (fails), then name.
  EXPECT_FALSE(applyJsonToProperties(
      &part, parse(R"({"name": "late", "depth": "deep", "count": 4})")));
  // What was applied before the failure stays; there is no rollback, so after a false result the
  // object may be partly updated.
  EXPECT_EQ(part.m_count, 4);
  EXPECT_EQ(part.m_depth, 0.0);
  EXPECT_EQ(part.m_name, "");
  ASSERT_EQ(jsonWarnings().size(), 1u);
  EXPECT_EQ(jsonWarnings().front().text,
            "Could not set property \"depth\" to QVariant(QString, \"deep\")");
}

TEST(ReadJsonFileTest, ReportsWhyAFileGaveNoDocument) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file closes when the lambda returns, so its content is complete before it is read.
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  struct Case {
    const char* what;
    QString path;
    QJsonParseError::ParseError error;
    int offset;  // -1: wherever the parser stopped, but not 0
  };
  // A file that cannot be read is reported as MissingObject at offset 0, whereas a syntax error
  // keeps the parser's own code and a position above 0.
  const Case kCases[] = {
      {"missing file", dir.filePath("none.json"), QJsonParseError::MissingObject, 0},
      {"folder", dir.path(), QJsonParseError::MissingObject, 0},
      {"broken JSON", write("broken.json", "{\"a\": [1, 2}"), QJsonParseError::UnterminatedArray, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QJsonParseError error;
    error.error = QJsonParseError::NoError;
    // Values that no case expects, so a record left untouched by the call would fail the checks.
    error.offset = 99;
    EXPECT_TRUE(readJsonFile(c.path, &error).isEmpty());
    EXPECT_EQ(error.error, c.error);
    if (c.offset >= 0)
      EXPECT_EQ(error.offset, c.offset);
    else
      EXPECT_GT(error.offset, 0);
  }

  QJsonParseError error;
  const QJsonDocument document = readJsonFile(write("ok.json", "[{\"uuid\": 1}]"), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError);
  EXPECT_EQ(document.array().first().toObject()["uuid"].toInt(), 1);
  // The error argument is optional, and a failure without it must still give an empty document.
  EXPECT_TRUE(readJsonFile(dir.filePath("none.json")).isEmpty());  // no error record
}

}  // namespace

#include "json_properties_test.moc"
