/*
 * Checks the list model template through a small subclass that supplies the texts and keeps a
 * journal of its hooks. Changes go in through append, insert, remove, clear and the null row's
 * text; tests then compare the rows, the signals and the journal's order. Qt's own model tester
 * watches the same model throughout, and its complaints are collected from the log at the end of
 * each test. The model does not own its items, so the fixture holds them.
 */
#include "frame/OListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "support/log_capture.h"

namespace {

class Pin : public QObject {
  Q_OBJECT
 public:
  explicit Pin(const QString& name) { setObjectName(name); }
};

// A QObject outside the list's item class, used to show that lookups reject it.
class Other : public QObject {
  Q_OBJECT
};

// Records the hooks and the view's removal notices in one journal, so the
// tests can check their order.
class PinList : public OListModel<Pin> {
 public:
  PinList() {
    // Journals the notice a view gets before rows go. Hooks write to the same list, so their order
    // relative to this signal can be compared.
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
              journal << QStringLiteral("rows %1-%2 removed").arg(first).arg(last);
            });
  }
  QString displayValue(int index) const override { return items().at(index)->objectName(); }
  QString toolTipValue(int index) const override { return "tip " + displayValue(index); }
  QString sectionValue(int index) const override { return "section " + displayValue(index); }

  QStringList journal;

 protected:
  void itemAdded(Pin* item) override { journal << "added " + item->objectName(); }
  void itemRemoved(Pin* item) override { journal << "removed " + item->objectName(); }
};

// Every model change runs under QAbstractItemModelTester; its complaints
// arrive as warnings in "qt.modeltest".
class ListModelTest : public ::testing::Test {
 protected:
  // Creates four items but lists none; a test chooses how many to add with fill, which must not be
  // asked for more than four.
  ListModelTest() {
    for (const char* name : {"a", "b", "c", "d"})
      pins.push_back(std::make_unique<Pin>(name));
  }
  ~ListModelTest() override {
    // Runs before any member is destroyed, so the log is still alive. The front message is read
    // only when the check fails, and then the list is not empty.
    EXPECT_TRUE(log.inCategory("qt.modeltest").empty())
        << log.inCategory("qt.modeltest").front().text.toStdString();
  }

  void fill(int n) {
    for (int i = 0; i < n; ++i)
      model.append(pins[i].get());
  }
  QString displayAt(int row) const {
    return model.data(model.index(row), Qt::DisplayRole).toString();
  }

  LogCapture log;
  // Declared before the model, so the items outlive it: members are destroyed in reverse order.
  std::vector<std::unique_ptr<Pin>> pins;
  PinList model;
  // Attached while the model is still empty, so it sees every change a test makes.
  QAbstractItemModelTester tester{&model,
                                  QAbstractItemModelTester::FailureReportingMode::Warning};
};

TEST_F(ListModelTest, RolesAnswerFromTheSubclassTexts) {
  fill(2);
  const QModelIndex row1 = model.index(1);
  EXPECT_EQ(model.data(row1, Qt::DisplayRole).toString(), "b");
  EXPECT_EQ(model.data(row1, Qt::ToolTipRole).toString(), "tip b");
  EXPECT_EQ(model.data(row1, OListModelQt::SectionRole).toString(), "section b");
  EXPECT_EQ(model.data(row1, OListModelQt::ItemRole).value<Pin*>(), pins[1].get());
  EXPECT_FALSE(model.data(row1, Qt::DecorationRole).isValid());
  // 256 is Qt::UserRole, the first number free for a model's own roles. Renaming a role would
  // break views that refer to it by name.
  EXPECT_EQ(model.roleNames().value(256), "item");
  EXPECT_EQ(model.roleNames().value(257), "section");
}

TEST_F(ListModelTest, InsertPlacesItemsAndIgnoresPositionsOutsideTheList) {
  fill(2);
  QSignalSpy counts(&model, &OListModelQt::countChanged);
  QSignalSpy inserted(&model, &OListModelQt::itemsInserted);
  model.insert(1, pins[2].get());
  EXPECT_EQ(QStringList({displayAt(0), displayAt(1), displayAt(2)}), QStringList({"a", "c", "b"}));
  ASSERT_EQ(counts.count(), 1);
  EXPECT_EQ(counts.at(0).at(0).toInt(), 3);
  ASSERT_EQ(inserted.count(), 1);
  // The signal's second argument is the position of the new item; the 3 checked above is the new
  // count.
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
  EXPECT_EQ(model.journal.last(), "added c");

  model.journal.clear();
  // One below the first valid position and one past the last, since inserting at count() itself
  // means appending. Neither may signal or call the hook.
  model.insert(-1, pins[3].get());
  model.insert(model.count() + 1, pins[3].get());
  EXPECT_EQ(model.count(), 3);
  EXPECT_EQ(counts.count(), 1);
  EXPECT_TRUE(model.journal.isEmpty());
}

TEST_F(ListModelTest, RemoveCallsTheHookWhileTheItemIsStillListed) {
  fill(3);
  QSignalSpy counts(&model, &OListModelQt::countChanged);
  model.journal.clear();
  model.remove(1);
  // The hook comes first, so a subclass can still find the item in the list while it reacts.
  EXPECT_EQ(model.journal, QStringList({"removed b", "rows 1-1 removed"}));
  EXPECT_EQ(counts.count(), 1);
  EXPECT_EQ(displayAt(1), "c");

  model.journal.clear();
  // Two items are left after the first removal, so 2 is just past the end.
  model.remove(2);
  model.remove(-1);
  EXPECT_TRUE(model.journal.isEmpty());
  EXPECT_EQ(counts.count(), 1);
}

TEST_F(ListModelTest, ClearCallsEveryHookBeforeOneRemovalAndKeepsTheItems) {
  fill(3);
  QSignalSpy counts(&model, &OListModelQt::countChanged);
  QSignalSpy aboutToGo(&model, &OListModelQt::itemsAboutToBeRemoved);
  model.journal.clear();
  model.clear();
  // All hooks run before a single notice covers rows 0 to 2; removing items one at a time would
  // give three notices.
  EXPECT_EQ(model.journal,
            QStringList({"removed a", "removed b", "removed c", "rows 0-2 removed"}));
  ASSERT_EQ(counts.count(), 1);
  EXPECT_EQ(counts.at(0).at(0).toInt(), 0);
  ASSERT_EQ(aboutToGo.count(), 1);
  EXPECT_EQ(aboutToGo.at(0).at(2).toInt(), 2);
  EXPECT_EQ(pins[0]->objectName(), "a");  // not deleted

  // Clearing an empty list changes nothing and so signals nothing.
  model.clear();
  EXPECT_EQ(counts.count(), 1);
}

TEST_F(ListModelTest, NullRowFollowsTheItemsAndAnswersOnlyTheDisplayRole) {
  model.setNullDisplayString("Custom Size");
  EXPECT_EQ(model.rowCount(), 1);
  // The null row counts as a row but not as an item, so loops over items must use count() and not
  // rowCount().
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(displayAt(0), "Custom Size");
  EXPECT_FALSE(model.data(model.index(0), OListModelQt::ItemRole).isValid());
  EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());

  fill(2);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(QStringList({displayAt(0), displayAt(1), displayAt(2)}),
            QStringList({"a", "b", "Custom Size"}));
  EXPECT_FALSE(model.get(model.count()).isValid());

  model.remove(0);
  // One item remains, so position 1 is the end of the items. The new one goes there, ahead of the
  // null row, which moves to row 2.
  model.insert(1, pins[2].get());
  EXPECT_EQ(displayAt(2), "Custom Size");
  model.clear();
  EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(ListModelTest, NullRowComesAndGoesWithItsTextAsAnnouncedRows) {
  fill(2);
  QSignalSpy texts(&model, &OListModelQt::nullDisplayStringChanged);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy itemsInserted(&model, &OListModelQt::itemsInserted);

  model.setNullDisplayString("Generic");
  // Setting the same text again neither adds a row nor signals.
  model.setNullDisplayString("Generic");
  ASSERT_EQ(inserted.count(), 1);
  // Row 2 lies right behind the two items.
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
  EXPECT_EQ(itemsInserted.count(), 0);  // not an item
  model.setNullDisplayString("Other");
  EXPECT_EQ(displayAt(2), "Other");
  model.setNullDisplayString(QString());
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(model.rowCount(), 2);
  // Signals for "Generic", "Other" and the empty text; the repeated "Generic" adds none.
  EXPECT_EQ(texts.count(), 3);
}

TEST_F(ListModelTest, IndexOfFindsItemsOfTheListsClassOnly) {
  fill(3);
  Other other;
  Pin unlisted("x");
  struct Case {
    const char* what;
    QVariant value;
    int expected;
  };
  // The type stored in the variant does not matter, only the object behind it: a Pin passed as a
  // QObject pointer is found. Values that hold no listed item give -1.
  const Case kCases[] = {
      {"second item", QVariant::fromValue(pins[1].get()), 1},
      {"as QObject pointer", QVariant::fromValue(static_cast<QObject*>(pins[2].get())), 2},
      {"other class", QVariant::fromValue(&other), -1},
      {"unlisted item", QVariant::fromValue(&unlisted), -1},
      {"not an object", QVariant(1), -1},
      {"invalid", QVariant(), -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(model.indexOf(c.value), c.expected);
  }
}

}  // namespace

#include "list_model_test.moc"
