/*
 * Checks a six-axis coordinate in which NaN marks an axis as unset, mostly by running tables of
 * cases through one method each. Two comparisons are kept apart: one rounds both values to
 * thousandths, the other looks at the distance between them. The text form leaves unset axes out,
 * so later tests compare that text to check set and unset axes in one go; if its own test fails,
 * look there first.
 */
#include "link/OTinyGCoord.h"
#include "support/not_a_number.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace {

using test_support::kNaN;

TEST(TinyGCoordTest, SameOnGridRoundsThousandthsWithTiesToEven) {
  struct Case {
    double a;
    double b;
    bool same;
  };
  // Being close is not enough: 10.0004 and 10.0006 differ by 0.0002 but round to 10.000 and
  // 10.001. Two NaNs count as the same here, unlike with ==, so that unset matches unset.
  const Case kCases[] = {
      {10.0004, 10.0001, true},
      {10.0004, 10.0006, false},
      {kNaN, kNaN, true},
      {kNaN, 0.0, false},
      {0.0, kNaN, false},
      // Exact halves: 0.0025 / 0.001 is 2.5 and goes to 2, 0.0015 to 2, 0.0035 to 4.
      {0.0025, 0.002, true},
      {0.0025, 0.003, false},
      {0.0015, 0.002, true},
      {0.0015, 0.001, false},
      {0.0035, 0.004, true},
      {-0.0025, -0.002, true},
      {10.0005, 10.0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(OTinyGCoord::sameOnGrid(c.a, c.b), c.same);
  }
}

TEST(TinyGCoordTest, NearlyEqualAllowsOneReportedThousandth) {
  struct Case {
    double a;
    double b;
    bool nearly;
  };
  // Distance decides, not the grid: 2.0 and 2.0009 pass although they round to 2.000 and 2.001.
  // NaN is near nothing, not even NaN. The pair at 100000 needs double precision: as floats both
  // would become 100000.0078125 and wrongly match.
  const Case kCases[] = {
      {10.0004, 10.0001, true},
      {1.0, 1.002, false},
      {2.0, 2.0009, true},
      // Neighbouring thousandths, which single precision puts a hair more
      // than 0.001 apart: a controller's rounding of the same setting.
      {1.0, 1.001, true},
      {28.897, 28.898, true},
      {-35.123, -35.124, true},
      {10.0, 10.0016, false},
      {-5.0, -5.0004, true},
      {100000.004, 100000.008, false},
      {kNaN, kNaN, false},
      {kNaN, 1.0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(OTinyGCoord::nearlyEqual(c.a, c.b), c.nearly);
  }
}

TEST(TinyGCoordTest, TextFormShowsSetAxesWithThreeDecimals) {
  struct Case {
    OTinyGCoord coord;
    const char* text;
  };
  // A large value must print in full, not as an exponent.
  const Case kCases[] = {
      {OTinyGCoord(), "{}"},
      {OTinyGCoord(1, kNaN, -2.5, kNaN, kNaN, kNaN), "{X 1.000 Z -2.500}"},
      {OTinyGCoord(1, 2, kNaN), "{X 1.000 Y 2.000}"},
      {OTinyGCoord(0.25, 1e6, 3, 4, 5, -6), "{X 0.250 Y 1000000.000 Z 3.000 A 4.000 B 5.000 C -6.000}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.coord.toString(), QString(c.text));
    std::ostringstream out;
    out << c.coord;
    EXPECT_EQ(out.str(), c.text);
  }
}

TEST(TinyGCoordTest, EqualityComparesEveryAxisOnTheGrid) {
  EXPECT_EQ(OTinyGCoord(1, 2, 3), OTinyGCoord(1.0004, 2, 3));
  EXPECT_NE(OTinyGCoord(1, 2, 3), OTinyGCoord(1, 2, 3.0006));
  EXPECT_NE(OTinyGCoord(1, 2, 3), OTinyGCoord(1, 2, 3, 0, 0, 0));  // unset never equals set
  // Holds only because unset matches unset; a plain == on NaN would make two empty coordinates
  // differ.
  EXPECT_EQ(OTinyGCoord(), OTinyGCoord());
}

TEST(TinyGCoordTest, ConstructorsSetOrUnsetTheRotaryAxes) {
  // Three numbers leave A, B and C unset, while a vector sets them to 0, so the two forms compare
  // unequal for the same X, Y and Z.
  const OTinyGCoord unsetRotary(1, 2, 3);
  EXPECT_TRUE(unsetRotary.hasXyz());
  EXPECT_FALSE(unsetRotary.hasA() || unsetRotary.hasB() || unsetRotary.hasC());
  EXPECT_TRUE(unsetRotary.hasAnyUnset());
  const OTinyGCoord zeroRotary(geode::Vec3(1, 2, 3));
  EXPECT_TRUE(zeroRotary.isComplete());
  EXPECT_EQ(zeroRotary.a(), 0.0);
  EXPECT_TRUE(OTinyGCoord().isEmpty());
  EXPECT_FALSE(unsetRotary.isEmpty());
}

TEST(TinyGCoordTest, SubtractionIsUnsetWhereEitherSideIsUnset) {
  // A is unset on the right and B on the left, so both drop out. C is 1 - 1 = 0, which is a set
  // value and still prints.
  const OTinyGCoord difference =
      OTinyGCoord(10, 20, 5, 90, kNaN, 1) - OTinyGCoord(1, 2, 3, kNaN, 7, 1);
  EXPECT_EQ(difference.toString(), "{X 9.000 Y 18.000 Z 2.000 C 0.000}");
}

TEST(TinyGCoordTest, FillAndClearRotaryKeepTheOtherAxes) {
  OTinyGCoord coord(1, 2, 3, 4, 5, 6);
  // Set axes of the argument overwrite, even where a value was present: Y goes from 2 to 20. Its
  // NaN axes leave the old value.
  coord.fill(OTinyGCoord(kNaN, 20, kNaN, 40, kNaN, kNaN));
  EXPECT_EQ(coord.toString(), "{X 1.000 Y 20.000 Z 3.000 A 40.000 B 5.000 C 6.000}");
  coord.clearRotaryAxes();
  EXPECT_EQ(coord.toString(), "{X 1.000 Y 20.000 Z 3.000}");
}

TEST(TinyGCoordTest, MergeTakesOnlyNumbers) {
  struct Case {
    const char* json;
    const char* merged;
  };
  const Case kCases[] = {
      {R"({"x":5,"y":null,"z":"7","a":true})", "{X 5.000 Y 2.000}"},
      {R"({})", "{X 1.000 Y 2.000}"},
      {R"([1,2,3])", "{X 1.000 Y 2.000}"},
      {R"({"c":-1.25,"q":9})", "{X 1.000 Y 2.000 C -1.250}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    // Z starts unset, so a "7" wrongly converted from text would show up as a new axis.
    OTinyGCoord coord(1, 2, kNaN);
    const QJsonDocument document = QJsonDocument::fromJson(c.json);
    // An array is passed on as it is, to check that merge ignores a value that is not an object.
    coord.merge(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    EXPECT_EQ(coord.toString(), QString(c.merged));
  }
}

}  // namespace
