/*
 * Checks a list model of tool slots from outside, as a view and its owner would use it. Tests fill
 * the model with setKeys, may change mappings by key, then read the result back by row through
 * data() or by key through toolForKey. Signal spies are created after the first setKeys, so their
 * counts cover only the change under test.
 */
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "libraries/OMillTool.h"
#include "libraries/OToolListModel.h"
#include "support/log_capture.h"

namespace {

using Entry = OToolListModel::Entry;

// Reads through ToolRole, as a view does, so it checks the row's data and not the key lookup. An
// empty variant converts to a null pointer.
OMillTool* toolAt(const OToolListModel& model, int row) {
  return model.data(model.index(row), OToolListModel::ToolRole).value<OMillTool*>();
}

// Keys 0, 1 and 2; only slot 0 is required.
QList<Entry> threeSlots() {
  return {{0, "Main", nullptr, false}, {1, "Second", nullptr, true}, {2, "Third", nullptr, true}};
}

class ToolListModelTest : public ::testing::Test {
 protected:
  // Declared before the model, so they are destroyed after it and none dies while the model may
  // still refer to it.
  OMillTool mill, drill, probe;
  OToolListModel model;
};

}  // namespace

TEST_F(ToolListModelTest, PassesTheModelTesterThroughEveryChange) {
  LogCapture log;
  {
    // In Warning mode the tester logs a broken model rule instead of aborting; the loop below
    // turns each logged warning into a failure.
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setKeys(threeSlots());
    model.addEntry({7, QVariant(), &mill, false});
    model.setMapping(1, &drill);
    model.applyMappings({&probe});
    auto* doomed = new OMillTool;
    model.setMapping(2, doomed);
    delete doomed;
    model.setKeys({});
    model.clear();
  }
  for (const LogCapture::Message& message : log.all())
    EXPECT_NE(message.type, QtWarningMsg)
        << message.category.toStdString() << ": " << message.text.toStdString();
}

TEST_F(ToolListModelTest, MappingTheRequiredSlotClearsUnknownToolsOnce) {
  model.setKeys(threeSlots());
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_TRUE(model.hasUnknownTools());

  QSignalSpy unknown(&model, &OToolListModel::hasUnknownToolsChanged);
  QSignalSpy mapped(&model, &OToolListModel::mapped);
  QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
  EXPECT_TRUE(model.setMapping(0, &mill));
  EXPECT_FALSE(model.hasUnknownTools());
  ASSERT_EQ(unknown.count(), 1);
  EXPECT_EQ(unknown.at(0).at(0), false);
  ASSERT_EQ(mapped.count(), 1);
  EXPECT_EQ(mapped.at(0).at(0).value<QVariant>(), QVariant(0));
  ASSERT_EQ(dataChanged.count(), 1);
  EXPECT_EQ(dataChanged.at(0).at(0).toModelIndex().row(), 0);
  EXPECT_EQ(dataChanged.at(0).at(1).toModelIndex().row(), 0);
  // Exactly one role may be announced, pinned here as a number: 256 is the value of Qt::UserRole.
  EXPECT_EQ(dataChanged.at(0).at(2).value<QVector<int>>(), QVector<int>{256});
  EXPECT_EQ(toolAt(model, 0), &mill);

  // The same tool again changes nothing.
  EXPECT_FALSE(model.setMapping(0, &mill));
  EXPECT_EQ(mapped.count(), 1);
  EXPECT_EQ(dataChanged.count(), 1);

  // Emptying the only required slot makes the list incomplete again, so the flag flips back and
  // signals a second time.
  EXPECT_TRUE(model.setMapping(0, nullptr));
  EXPECT_TRUE(model.hasUnknownTools());
  EXPECT_EQ(unknown.count(), 2);
  EXPECT_FALSE(model.setMapping(5, &mill));  // no such key
}

TEST_F(ToolListModelTest, AnEmptyListHasNoUnknownTools) {
  model.setKeys(threeSlots());
  // The single signal counted is the flip to false when the required slot disappears.
  QSignalSpy unknown(&model, &OToolListModel::hasUnknownToolsChanged);
  model.setKeys({});
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.hasUnknownTools());
  EXPECT_EQ(unknown.count(), 1);
}

TEST_F(ToolListModelTest, RowsKeepTheGivenOrderWhileMappingsGoByKey) {
  // Row and key differ in every entry, so code that mixes them up fails here.
  model.setKeys({{2, "Two", nullptr, true}, {0, "Zero", &mill, true}, {1, "One", &drill, true}});
  EXPECT_EQ(model.data(model.index(0), OToolListModel::KeyRole), QVariant(2));
  EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole), QVariant("Zero"));
  EXPECT_EQ(model.data(model.index(2), OToolListModel::OptionalRole), QVariant(true));

  QList<QVariant> keys;
  for (const Entry& entry : model.entries())
    keys.append(entry.key);
  EXPECT_EQ(keys, (QList<QVariant>{0, 1, 2}));
  // Key 2 has no tool and is left out; the others come in key order.
  EXPECT_EQ(model.mappedTools(), (QList<OMillTool*>{&mill, &drill}));

  // Tools are dealt out by ascending key: probe to key 0, which is row 1, and mill to key 1.
  model.applyMappings({&probe, &mill});
  EXPECT_EQ(model.toolForKey(0), &probe);
  EXPECT_EQ(model.toolForKey(1), &mill);
  EXPECT_EQ(model.toolForKey(2), nullptr);  // beyond the list: unmapped
  EXPECT_EQ(toolAt(model, 1), &probe);
}

TEST_F(ToolListModelTest, SurplusToolsAreIgnored) {
  model.setKeys(threeSlots());
  model.applyMappings({&mill, &drill, &probe, &mill});
  EXPECT_EQ(model.mappedTools(), (QList<OMillTool*>{&mill, &drill, &probe}));
}

TEST_F(ToolListModelTest, LookupsOfAbsentKeysAndToolsFindNothing) {
  model.setKeys(threeSlots());
  model.setMapping(1, &mill);
  EXPECT_EQ(model.keyForTool(&mill), QVariant(1));
  EXPECT_FALSE(model.keyForTool(&drill).isValid());
  EXPECT_EQ(model.toolForKey(9), nullptr);
  // Row 3 is one past the end, so index() gives an invalid index.
  EXPECT_FALSE(model.data(model.index(3), Qt::DisplayRole).isValid());
  EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());
  EXPECT_EQ(model.rowCount(model.index(0)), 0);
}

TEST_F(ToolListModelTest, ADeletedToolIsUnmappedInsteadOfLeftDangling) {
  model.setKeys(threeSlots());
  auto* custom = new OMillTool;
  model.setMapping(0, custom);
  // One tool may fill several slots; its deletion must empty both, with one mapped signal for
  // each.
  model.setMapping(2, custom);
  ASSERT_FALSE(model.hasUnknownTools());
  QSignalSpy mapped(&model, &OToolListModel::mapped);

  delete custom;
  EXPECT_EQ(model.toolForKey(0), nullptr);
  EXPECT_EQ(model.toolForKey(2), nullptr);
  EXPECT_EQ(toolAt(model, 0), nullptr);
  EXPECT_TRUE(model.mappedTools().isEmpty());
  EXPECT_TRUE(model.hasUnknownTools());
  EXPECT_EQ(mapped.count(), 2);
}
