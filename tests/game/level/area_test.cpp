#include "game/level/geometry/Area.h"

#include <gtest/gtest.h>

#include "game/level/geometry/Covers.h"

namespace tarvok::game {
namespace {

TEST(Area, CircleAtAndAroundTheMargin) {
  const std::vector<Area> areas{Area::circle(81, {0, -85})};
  struct Case {
    double x, y;
    double distance;
    bool correct;
  };
  const Case cases[] = {
      {0, -4, 0, true},   // on the edge: 81 <= 81
      {0, 4, 0, true},    // 8 outside, within fixMargin 8
      {0, 5, 9, false},   // 9 outside
      {0, -85, 0, true},  // the centre
      {100, -85, 19, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    auto j = judgePin(c.x, c.y, areas, 8);
    EXPECT_DOUBLE_EQ(j.distance, c.distance);
    EXPECT_EQ(j.correct(), c.correct);
    EXPECT_EQ(j.closest, 0u);
  }
  EXPECT_TRUE(areas[0].isPointIn(0, -4));
  EXPECT_FALSE(areas[0].isPointIn(0, 4));
  EXPECT_DOUBLE_EQ(areas[0].pointDistance(0, 4), 8);
}

TEST(Area, PolygonEvenOddRuleOnEdgesAndVertices) {
  // A square from (0,0) to (10,10).
  Area sq = Area::polygon({0, 0, 10, 0, 10, 10, 0, 10}, {5, 5});
  struct Case {
    double x, y;
    bool inside;
  };
  const Case cases[] = {
      {5, 5, true},
      {-1, 5, false},
      {11, 5, false},
      {5, -1, false},
      {5, 11, false},
      {0, 5, false},  // left edge: the edge's x is not strictly less than the
                      // point's
      {10, 5, true},  // right edge
      {5, 10, true},  // bottom edge (y = 10 lies in (0, 10])
      {5, 0, false},  // top edge
      {0, 0, false},
      {10, 10, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sq.isPointIn(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(Area, PolygonDistanceIsToTheNearestSegmentNotItsLine) {
  Area sq = Area::polygon({0, 0, 10, 0, 10, 10, 0, 10}, {5, 5});
  EXPECT_DOUBLE_EQ(sq.pointDistance(5, -3), 3);   // above the top edge
  EXPECT_DOUBLE_EQ(sq.pointDistance(13, 14), 5);  // beyond a corner: to the vertex
  EXPECT_DOUBLE_EQ(sq.pointDistance(-6, 5), 6);   // the closing edge counts
  EXPECT_DOUBLE_EQ(sq.pointDistance(5, 5), 0);
  // A thin wedge: the point lies beyond the end of the long edge, not beside it.
  Area wedge = Area::polygon({0, 0, 100, 0, 100, 1}, {50, 0.5});
  EXPECT_DOUBLE_EQ(wedge.pointDistance(110, 0), 10);
}

TEST(Area, ZeroLengthEdgeCountsAsItsEndPoint) {
  Area p = Area::polygon({0, 0, 0, 0, 10, 0, 10, 10}, {5, 5});
  EXPECT_NEAR(p.pointDistance(-3, -4), 5, 1e-9);
}

TEST(Area, JudgingAgainstSeveralAreas) {
  const std::vector<Area> areas{Area::circle(10, {0, 0}), Area::circle(10, {100, 0})};
  auto mid = judgePin(50, 0, areas, 8);  // 40 from both: the first wins a tie
  EXPECT_DOUBLE_EQ(mid.distance, 40);
  EXPECT_EQ(mid.closest, 0u);
  auto near2 = judgePin(85, 0, areas, 8);
  EXPECT_EQ(near2.closest, 1u);
  EXPECT_TRUE(near2.correct());
  auto none = judgePin(0, 0, {}, 8);
  EXPECT_FALSE(none.correct());
  EXPECT_FALSE(none.closest);
}

TEST(Area, FromRecordBuildsEveryAreaInRecordOrder) {
  PuzzleRecord r;
  r.polys = {{0, 0, 10, 0, 10, 10}, {20, 0, 30, 0, 30, 10}};
  r.centers = {{6, 3}, {26, 3}};
  auto areas = Area::fromRecord(r);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[1].type, Area::Type::Poly);
  EXPECT_DOUBLE_EQ(areas[1].xCenter, 26);
  PuzzleRecord c;
  c.r = 5;
  c.center = {1, 2};
  auto one = Area::fromRecord(c);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].type, Area::Type::Circle);
}

TEST(Covers, APinOpensEveryCoverItLandsOnOnce) {
  Covers covers({{40, 0, 0}, {30, 20, 0}, {10, 200, 200}});
  EXPECT_TRUE(covers.pinPlaced(500, 500).empty());  // outside all: nothing changes
  EXPECT_FALSE(covers.isOpen(0));
  auto both = covers.pinPlaced(25, 0);  // the overlap of the first two
  EXPECT_EQ(both, (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(covers.pinPlaced(25, 0).empty());                     // already open: stays open
  EXPECT_EQ(covers.pinPlaced(200, 210), (std::vector<size_t>{2}));  // on the rim
}

}  // namespace
}  // namespace tarvok::game
