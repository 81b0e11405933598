/*
 * Loads laminate lists from the program's resources and from files written by the tests, then
 * reads them back as items and as list model rows. Both the library and each laminate's size list
 * show one row more than they have items. Loading goes element by element: an element that cannot
 * be used is skipped while the others are added, and the false result tells that not all were
 * taken. Model testers watch the rows while they change.
 */
#include "libraries/OLaminateLibrary.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "libraries/OMaterialSizes.h"
#include "support/user_folders.h"

namespace {

const QString kBuiltInLaminatesFile = QStringLiteral(":/settings/default-laminates.json");
const QUuid kSingleSided("211D8AAC-F38A-48CA-B692-7004D3222719");
const QUuid kDoubleSided("8D174BD6-C35D-4CCA-9A16-32EE5E9C251D");

// Attaches a model tester to the library before a test loads something, so that row insertions are
// checked as they happen.
class LaminateLibraryTest : public ::testing::Test {
 protected:
  LaminateLibraryTest() { watch(&library); }

  void watch(QAbstractItemModel* model) {
    // In Fatal mode a breach of the model rules ends the program at once, instead of adding a test
    // failure.
    testers.push_back(std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::Fatal));
  }
  QString file(const QByteArray& json) {
    const QString path = folders.path("laminates.json");
    writeFile(path, json);
    return path;
  }

  UserFolders folders;
  OLaminateLibrary library;
  // Declared after the library so that the testers are destroyed before the model they watch.
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(LaminateLibraryTest, BuiltInFileGivesTwoBoardLaminatesAndGenericRow) {
  ASSERT_TRUE(library.loadFromFile(kBuiltInLaminatesFile));
  ASSERT_EQ(library.count(), 2);
  // The extra row is "Generic", which has text but no item behind it.
  ASSERT_EQ(library.rowCount(), 3);
  EXPECT_EQ(library.data(library.index(0)).toString(), "Single-Sided FR-1");
  EXPECT_EQ(library.data(library.index(1)).toString(), "Double-Sided FR-1");
  EXPECT_EQ(library.data(library.index(2)).toString(), "Generic");
  EXPECT_FALSE(library.data(library.index(2), OListModelQt::ItemRole).isValid());

  struct Case {
    QUuid uuid;
    int layerCount;
    double fixedDepth;
    int floatCount;
    double standardDepth;
  };
  // The layers other than the float are fixed: one of 0.1 leaves 1.44 for the float in a depth of
  // 1.54, and two adding up to 0.2 leave the same 1.44 in 1.64.
  const Case kCases[] = {{kSingleSided, 2, 0.1, 1, 1.54}, {kDoubleSided, 3, 0.2, 1, 1.64}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.uuid.toString().toStdString());
    OLaminate* laminate = library.laminateForUuid(c.uuid);
    ASSERT_NE(laminate, nullptr);
    watch(laminate->defaultSizes());
    EXPECT_EQ(laminate->group(), "Circuit Board");
    EXPECT_EQ(laminate->layers().size(), c.layerCount);
    EXPECT_EQ(laminate->layers().first().toMap().value("material").toString(), "copper");
    EXPECT_DOUBLE_EQ(laminate->fixedDepth(), c.fixedDepth);
    EXPECT_EQ(laminate->floatCount(), c.floatCount);
    // The layers add up to the thickness of the standard sheet.
    EXPECT_DOUBLE_EQ(laminate->naturalDepth(), c.standardDepth);
    const ODefaultSizeListModel* sizes = laminate->defaultSizes();
    ASSERT_EQ(sizes->count(), 1);
    EXPECT_EQ(sizes->data(sizes->index(0)).toString(), "Standard");
    // Index 1 lies past count(), as the custom row is not an item.
    EXPECT_EQ(sizes->data(sizes->index(1)).toString(), "Custom Size");
    EXPECT_EQ(sizes->items().first()->size(), geode::Vec3(127, 101.6, c.standardDepth));
  }
  EXPECT_EQ(library.laminateForUuid(QUuid()), nullptr);
  EXPECT_EQ(library.laminateForUuid(QUuid::createUuid()), nullptr);
}

TEST_F(LaminateLibraryTest, LoadingTheSameFileAgainAddsNothing) {
  ASSERT_TRUE(library.loadFromFile(kBuiltInLaminatesFile));
  QSignalSpy inserted(&library, &QAbstractItemModel::rowsInserted);
  // The laminates are already present, so the result is false and no rows are announced.
  EXPECT_FALSE(library.loadFromFile(kBuiltInLaminatesFile));
  EXPECT_EQ(library.count(), 2);
  EXPECT_EQ(inserted.count(), 0);
}

TEST_F(LaminateLibraryTest, FileWithoutLaminatesIsRefused) {
  struct Case {
    const char* name;
    QByteArray json;  // null: no file
  };
  const Case kCases[] = {
      {"missing file", QByteArray()},
      {"empty array", "[]"},
      {"object at the top", R"({"uuid": "211D8AAC-F38A-48CA-B692-7004D3222719"})"},
      {"not JSON", "[{"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Nothing writes none.json, so the path names no file.
    const QString path = c.json.isNull() ? folders.path("none.json") : file(c.json);
    EXPECT_FALSE(library.loadFromFile(path));
    EXPECT_EQ(library.count(), 0);
  }
}

TEST_F(LaminateLibraryTest, BadElementsAreSkippedAndTheOthersAdded) {
  const QByteArray good =
      R"({"uuid": "{6a0d7a1e-1111-4222-8333-944445555666}", "name": "Wax", "group": "Wax",
          "layers": [], "sizes": []})";
  const char* const kMissingKeys[] = {"uuid", "name", "group", "layers", "sizes"};
  for (const char* key : kMissingKeys) {
    SCOPED_TRACE(key);
    OLaminateLibrary fresh;
    QJsonObject incomplete = QJsonDocument::fromJson(good).object();
    // A fresh uuid keeps the broken element from being taken for a duplicate of the good one; the
    // removal comes afterwards, so the "uuid" case really lacks its key.
    incomplete.insert("uuid", QUuid::createUuid().toString());
    incomplete.remove(key);
    // Three elements: one without a key, a bare number, and the good one last, so loading has to
    // go on after both bad ones.
    const QByteArray json = "[" + QJsonDocument(incomplete).toJson() + ", 3, " + good + "]";
    EXPECT_FALSE(fresh.loadFromFile(file(json)));
    ASSERT_EQ(fresh.count(), 1);
    EXPECT_EQ(fresh.items().first()->name(), "Wax");
  }
}

TEST_F(LaminateLibraryTest, SizeElementsFillMissingValuesWithZeroAndEmptyName) {
  // The layers value is an object here, not an array: it reads as no layers and does not fail the
  // load. The text "thick" is no number, so that depth becomes 0 just like the absent one.
  const QString path = file(R"([{"uuid": "{6a0d7a1e-1111-4222-8333-944445555666}",
      "name": "Wax", "group": "Wax", "layers": {}, "sizes": [
        {"name": "Slab", "width": 50, "height": 40},
        {"width": 10, "height": 20, "depth": "thick"}]}])");
  ASSERT_TRUE(library.loadFromFile(path));
  OLaminate* laminate = library.items().first();
  EXPECT_TRUE(laminate->layers().isEmpty());
  const QList<ODefaultSize*>& sizes = laminate->defaultSizes()->items();
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_EQ(sizes[0]->name(), "Slab");
  EXPECT_EQ(sizes[0]->size(), geode::Vec3(50, 40, 0));
  EXPECT_EQ(sizes[1]->name(), "");
  EXPECT_EQ(sizes[1]->size(), geode::Vec3(10, 20, 0));
}

TEST_F(LaminateLibraryTest, DefaultSizeIndexMatchesExactlyOnly) {
  ASSERT_TRUE(library.loadFromFile(kBuiltInLaminatesFile));
  const OLaminate* laminate = library.laminateForUuid(kSingleSided);
  ASSERT_NE(laminate, nullptr);
  struct Case {
    geode::Vec3 size;
    int index;
  };
  // No tolerance applies: a height off by 1e-9 misses, 1.64 is the double-sided depth, and NaN
  // equals nothing, itself included.
  const Case kCases[] = {
      {{127, 101.6, 1.54}, 0},
      {{127, 101.6, 1.64}, -1},
      {{127, 101.6 + 1e-9, 1.54}, -1},
      {{127, NAN, 1.54}, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.size.x << " " << c.size.y << " " << c.size.z);
    EXPECT_EQ(laminate->defaultSizeIndex(c.size), c.index);
  }
}

TEST_F(LaminateLibraryTest, SettersEmitOnlyOnChange) {
  OLaminate laminate;
  QSignalSpy names(&laminate, &OLaminate::nameChanged);
  QSignalSpy uuids(&laminate, &OLaminate::uuidChanged);
  // A new laminate already has an empty name and a null uuid.
  laminate.setName(QString());
  laminate.setUuid(QUuid());
  EXPECT_EQ(names.count() + uuids.count(), 0);
  laminate.setName("Brass");
  laminate.setName("Brass");
  ASSERT_EQ(names.count(), 1);
  EXPECT_EQ(names.first().first().toString(), "Brass");
}

TEST(MaterialSizesTest, ListsOfferTextsOfThreeNumbers) {
  OMaterialSizes sizes;
  struct Case {
    QAbstractItemModel* model;
    int rows;
    const char* first;
    const char* last;
  };
  const Case kCases[] = {
      {sizes.materialListMm(), 7, "150 x 250 x 80", "134 x 80 x 10"},
      {sizes.materialListInches(), 6, "6.0 x 10.0 x 3.0", "6.0 x 5.0 x 1.0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.first);
    QAbstractItemModelTester tester(c.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(c.model->rowCount(), c.rows);
    // The role is found by its name, since its number is up to the model; -1 marks a missing name.
    const int textRole = c.model->roleNames().key("text", -1);
    ASSERT_NE(textRole, -1);
    EXPECT_EQ(c.model->index(0, 0).data(textRole).toString(), c.first);
    EXPECT_EQ(c.model->index(c.rows - 1, 0).data(textRole).toString(), c.last);
    for (int row = 0; row < c.rows; ++row) {
      const QStringList parts = c.model->index(row, 0).data(textRole).toString().split(" x ");
      ASSERT_EQ(parts.size(), 3);
      for (const QString& part : parts) {
        bool isNumber = false;
        EXPECT_GT(part.toDouble(&isNumber), 0);
        EXPECT_TRUE(isNumber);
      }
    }
  }
}

}  // namespace
