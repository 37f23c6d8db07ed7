/*
 * Checks the drawable leaves of the display tree: shapes, text and sprites. Properties are set and
 * read by name, changes must mark the tree up to its root, and sprites pick their frame from the
 * loop time passed to tick. Some tests draw a small stage and compare single pixels. The sprite
 * tests share makeSprite, whose sheet gives each column its own colour, so a pixel tells where it
 * was cut from.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "support/RenderFixture.h"

namespace tarvok::engine {
namespace {

TEST(Properties, ColourChannelsAndSizesAreTransitionProperties) {
  test::RenderRig rig(10, 10);
  Rectangle rect(10, 20, 3);
  Circle circle(5);
  Text text(rig.assets, TextStyle{"سلام", "JannaLT-Regular", 20});
  struct Case {
    DisplayObject* obj;
    const char* name;
    double value;
  };
  const Case cases[] = {
      {&rect, "fill.r", 0.25},  {&rect, "fill.a", 0.5}, {&rect, "stroke.g", 0.75},
      {&rect, "width", 30},     {&rect, "height", 40},  {&rect, "radius", 6},
      {&circle, "fill.b", 0.1}, {&circle, "radius", 9}, {&circle, "stroke.a", 1},
      {&text, "fill.g", 0.3},   {&text, "size", 33},    {&rect, "x", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig.stage.root().clearDirty();
    EXPECT_TRUE(c.obj->setProperty(c.name, c.value));
    // Stops here if the property is absent, since the next line dereferences the result.
    ASSERT_TRUE(c.obj->getProperty(c.name));
    EXPECT_DOUBLE_EQ(*c.obj->getProperty(c.name), c.value);
  }
  // Width follows the radius of 9 set in the table, which is also why setting a circle's width is
  // refused below.
  EXPECT_EQ(circle.width(), 18);
  // Green and blue were not set and keep their starting value of 1.
  EXPECT_EQ(rect.fill(), (Color{0.25, 1, 1, 0.5}));
  EXPECT_FALSE(rect.setProperty("fill.q", 1));
  EXPECT_FALSE(rect.getProperty("size"));
  EXPECT_FALSE(circle.setProperty("width", 3));
  EXPECT_DOUBLE_EQ(*rect.getProperty("fill.b"), 1.0);
}

TEST(Properties, ChangingAShapeMarksItsTreeDirty) {
  Stage stage(10, 10);
  auto r = stage.scenes().add<Rectangle>(4, 4);
  // Adding the shape may itself mark the tree, so the mark is cleared to leave only the property
  // change to be seen.
  stage.root().clearDirty();
  r->setProperty("fill.g", 0.5);
  EXPECT_TRUE(stage.root().isDirty());
}

TEST(Shapes, CircleHitsOnlyInsideItsDisc) {
  Circle c(10);
  EXPECT_TRUE(c.hitsLocal({10, 10}));
  // Local points count from the corner of the bounding square, so the centre is (10, 10). This
  // point is about 9.9 away, just inside; (1, 1) is about 12.7 away.
  EXPECT_TRUE(c.hitsLocal({17, 17}));
  EXPECT_FALSE(c.hitsLocal({1, 1}));  // a corner of the bounding square
}

// A sheet with three frames in a 10 x 10 source, and a sequence over four of them.
std::shared_ptr<Sprite> makeSprite(test::RenderRig& rig, int loops) {
  // Blue is the column times 8; the last column gives 29 * 8 = 232, which still fits the channel.
  rig.picture("sheet.png", 30, 10, [](int x, int) { return 0xff000000u | (x * 8); });
  auto sheet = std::make_shared<ImageSheet>();
  sheet->file = "sheet.png";
  sheet->sourceWidth = 10;
  sheet->sourceHeight = 10;
  // Each frame is an 8 x 9 cut placed 1 to the right within its 10 x 10 source.
  for (int i = 0; i < 3; ++i) sheet->frames.push_back({{10.0 * i, 0, 8, 9}, 1, 0});
  // Frame numbers in a sequence start at 1, the time is for the whole sequence, and 0 loops
  // repeats without end.
  return std::make_shared<Sprite>(
      rig.assets, sheet,
      std::vector<SpriteSequence>{{"walk", {1, 2, 2, 3}, 400, loops}, {"idle", {3}, 100, 0}});
}

TEST(Sprite, FramesFollowTheLoopTime) {
  test::RenderRig rig(10, 10);
  auto s = makeSprite(rig, 0);
  // The width of the untrimmed source, not the 8 of the cut.
  EXPECT_EQ(s->width(), 10);
  ASSERT_TRUE(s->setSequence("walk"));
  s->play();
  struct Case {
    int64_t now;
    int frame, sheetFrame;
  };
  // Started at 1000 (the first tick after play), 100 ms a frame, repeating.
  const Case cases[] = {{1000, 1, 1}, {1099, 1, 1}, {1100, 2, 2}, {1250, 3, 2},
                        {1399, 4, 3}, {1400, 1, 1}, {2950, 4, 3}};
  for (const auto& c : cases) {
    s->tick(c.now);
    // frame is the step in the sequence and sheetFrame the picture it shows: at 1250 step 3 shows
    // picture 2. At 2950, 1950 ms have passed, 350 into the fifth round, so step 4.
    EXPECT_EQ(s->frame(), c.frame) << c.now;
    EXPECT_EQ(s->sheetFrame(), c.sheetFrame) << c.now;
  }
}

TEST(Sprite, ALimitedLoopStopsOnItsLastFrame) {
  test::RenderRig rig(10, 10);
  auto s = makeSprite(rig, 2);
  s->setSequence("walk");
  s->play();
  // The first tick only sets the starting time.
  s->tick(0);
  s->tick(750);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->frame(), 4);
  // Two rounds of 400 ms end exactly here, and the sprite holds step 4 instead of wrapping to step
  // 1.
  s->tick(800);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->frame(), 4);
  s->tick(5000);
  EXPECT_EQ(s->frame(), 4);
}

TEST(Sprite, PauseKeepsTheFrameAndPlayResumesFromIt) {
  test::RenderRig rig(10, 10);
  auto s = makeSprite(rig, 0);
  s->setSequence("walk");
  s->play();
  s->tick(0);
  s->tick(150);
  s->pause();
  s->tick(1000);
  EXPECT_EQ(s->frame(), 2);
  s->play();
  // The first tick after play sets a new starting time, so the pause itself does not count.
  s->tick(2000);
  EXPECT_EQ(s->frame(), 2);
  s->tick(2100);
  EXPECT_EQ(s->frame(), 3);
  s->setFrame(1);
  s->tick(2110);
  EXPECT_EQ(s->frame(), 1);
  EXPECT_FALSE(s->setSequence("run"));
  // A refused name leaves the current sequence in place.
  EXPECT_EQ(s->sequence(), "walk");
}

TEST(Sprite, AdvanceSpritesTicksEverySpriteInTheTree) {
  test::RenderRig rig(10, 10);
  auto s = makeSprite(rig, 0);
  auto g = rig.stage.scenes().add<Group>();
  // Inside a group, so the walk has to go below the top level to reach it.
  g->insert(s);
  s->setSequence("walk");
  s->play();
  advanceSprites(rig.stage.root(), 0);
  advanceSprites(rig.stage.root(), 350);
  EXPECT_EQ(s->frame(), 4);
}

TEST(Sprite, DrawsTheTrimmedFrameAtItsOffsetInTheSource) {
  test::RenderRig rig(10, 10);
  auto s = makeSprite(rig, 0);
  rig.stage.scenes().insert(s);
  // Puts the source's top left corner at the origin, so source columns and picture columns agree.
  s->setAnchor(0, 0);
  s->setSequence("idle");
  auto img = rig.frame();
  // Frame 3: sheet columns 20..27 drawn at source x 1..8.
  EXPECT_EQ(img.at(0, 5), 0xff000000u);
  EXPECT_EQ(img.at(1, 5), 0xff000000u | (20 * 8));
  // The last column of the cut, 20 + 7; the next pixel is background again.
  EXPECT_EQ(img.at(8, 5), 0xff000000u | (27 * 8));
  EXPECT_EQ(img.at(9, 5), 0xff000000u);
}

TEST(Sprite, AMissingSheetDrawsNothing) {
  test::RenderRig rig(10, 10);
  // Set up before the sheet is used, so a message from loading or drawing is caught.
  LogCapture log;
  auto sheet = std::make_shared<ImageSheet>();
  sheet->file = "gone.png";
  sheet->frames.push_back({{0, 0, 5, 5}});
  sheet->sourceWidth = sheet->sourceHeight = 5;
  auto s = rig.stage.scenes().add<Sprite>(rig.assets, sheet,
                                          std::vector<SpriteSequence>{{"a", {1}, 100, 0}});
  s->setPosition(5, 5);
  EXPECT_EQ(rig.frame().at(5, 5), 0xff000000u);
  EXPECT_NE(log.text().find("gone.png"), std::string::npos);
}

}  // namespace
}  // namespace tarvok::engine
