// Finding, sharing and registering props by name and type.
#include "geode/values/prop.h"

#include <gtest/gtest.h>

#include <string>

namespace geode {
namespace {

TEST(PropManagerTest, OwnersOnOneManagerShareAPropOfEqualNameAndType) {
  const auto manager = new_<PropManager>();
  const auto first = manager->get_or_add<double>("depth", -0.1);
  // The prop exists already, so -0.5 is ignored and the same object comes back.
  const auto second = manager->get_or_add<double>("depth", -0.5);
  EXPECT_EQ(first.get(), second.get());
  // The first owner's default wins.
  EXPECT_EQ(second->pull(), -0.1);
  // Both handles point to one prop, so a change through either is seen through the other.
  second->set(-0.3);
  EXPECT_EQ(first->pull(), -0.3);
}

TEST(PropManagerTest, PropsOfEqualNameAndDifferentTypeAreSeparate) {
  const auto manager = new_<PropManager>();
  const auto as_double = manager->get_or_add<double>("radius", 20.0);
  const auto as_bool = manager->get_or_add<bool>("radius", true);
  // The two pointer types are unrelated, so they are compared through their common base.
  EXPECT_NE(static_cast<ValueBase*>(as_double.get()), static_cast<ValueBase*>(as_bool.get()));
  EXPECT_EQ(manager->get_ptr("radius", typeid(double)).get(), as_double.get());
  EXPECT_EQ(manager->get_ptr("radius", typeid(bool)).get(), as_bool.get());
  // The type must match exactly: a double prop is not found as a float, nor a bool as an int.
  EXPECT_FALSE(manager->get_ptr("radius", typeid(float)));
  EXPECT_FALSE(manager->get_ptr<int>("radius"));
}

TEST(PropManagerTest, GetPtrFindsOnlyRegisteredProps) {
  const auto manager = new_<PropManager>();
  EXPECT_FALSE(manager->get_ptr<double>("depth"));
  // add() hands back the prop it registered, so it can be created and kept in one expression.
  const auto depth = manager->add(new_<Prop<double>>("depth", -0.1));
  EXPECT_EQ(manager->get_ptr<double>("depth").get(), depth.get());
}

TEST(PropManagerTest, ManagerKeepsItsPropsAndTheirValues) {
  const auto manager = new_<PropManager>();
  // The handle returned here is gone at the end of the statement. The value -2 survives only
  // because the manager holds the prop, and the default in the next call does not replace it.
  manager->get_or_add<double>("depth", -0.1)->set(-2);
  EXPECT_EQ(manager->get_or_add<double>("depth", -0.1)->pull(), -2);
}

TEST(PropManagerTest, TextPropIsAddedWithItsDefaultOnlyWhenAbsent) {
  const auto manager = new_<PropManager>();
  // A text literal as the default makes a std::string prop, which is the type it is looked up
  // under at the end of the test.
  const auto file = manager->get_or_add("wrappedGCodeOutputFile", "wrapped.gcode");
  EXPECT_EQ(file->pull(), "wrapped.gcode");
  file->set("other.gcode");
  EXPECT_EQ(manager->get_or_add("wrappedGCodeOutputFile", "wrapped.gcode")->pull(), "other.gcode");
  EXPECT_EQ(manager->get_ptr<std::string>("wrappedGCodeOutputFile").get(), file.get());
}

TEST(PropManagerTest, AddingASecondPropOfEqualNameAndTypeIsRefused) {
  const auto manager = new_<PropManager>();
  const auto first = manager->add(new_<Prop<double>>("depth", -0.1));
  // The refused prop must not displace the first one, which stays registered under the name.
  EXPECT_THROW(manager->add(new_<Prop<double>>("depth", -0.2)), ValueError);
  EXPECT_EQ(manager->get_ptr<double>("depth").get(), first.get());
}

TEST(PropManagerTest, FreeStandingPropsHaveNoManager) {
  const auto manager = new_<PropManager>();
  const auto free_standing = new_<Prop<double>>("spindle_start_dwell_time", 1.5);
  // Giving a prop a name does not register it; only the manager's own calls do.
  EXPECT_FALSE(manager->get_ptr<double>("spindle_start_dwell_time"));
  // Nothing was registered under this name, so a new prop is made, and the change to 3 below does
  // not touch it.
  const auto registered = manager->get_or_add<double>("spindle_start_dwell_time", 1.5);
  EXPECT_NE(registered.get(), free_standing.get());
  free_standing->set(3);
  EXPECT_EQ(registered->pull(), 1.5);

  // Two free-standing props of equal name are as independent as two objects.
  const auto other = new_<Prop<double>>("spindle_start_dwell_time", 1.5);
  // An equal name links nothing without a manager, so `free_standing` keeps its 3.
  other->set(4);
  EXPECT_EQ(free_standing->pull(), 3);
}

TEST(PropManagerTest, BoundSetByALaterOwnerAppliesToEveryHandle) {
  const auto manager = new_<PropManager>();
  const auto earlier = manager->get_or_add<double>("trace_clearance", 0.6);
  // The bound goes in through a second handle and stays with the shared prop, so setting -1
  // through `earlier` is raised to 0.
  manager->get_or_add<double>("trace_clearance", 0.6)->set_min(0);
  earlier->set(-1);
  EXPECT_EQ(earlier->pull(), 0);
}

}  // namespace
}  // namespace geode
