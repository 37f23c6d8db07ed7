// The tests' one walk over a display tree: drawing order, removed objects and everything
// under them left out, and the first and last of a name told apart.
#include "support/FindNamed.h"

#include <gtest/gtest.h>

#include "engine/display/Shapes.h"

namespace tarvok::engine {
namespace {

TEST(FindNamed, DrawingOrderWithoutRemovedObjects) {
  Group root;
  auto back = root.add<Rectangle>(10, 10);
  back->setName("card");
  auto panel = root.add<Group>();
  auto inner = panel->add<Rectangle>(10, 10);
  inner->setName("card");
  auto gone = root.add<Group>();
  auto hidden = gone->add<Rectangle>(10, 10);
  hidden->setName("card");
  auto top = root.add<Rectangle>(10, 10);
  top->setName("card");
  gone->removeSelf();  // takes its child along

  EXPECT_EQ(test::allNamed(root, "card"), (std::vector<DisplayPtr>{back, inner, top}));
  EXPECT_EQ(test::firstNamed(root, "card"), back);
  EXPECT_EQ(test::lastNamed(root, "card"), top);
  EXPECT_EQ(test::firstNamed(root, "none"), nullptr);
  EXPECT_EQ(test::lastNamed(root, "none"), nullptr);
  top->setVisible(false);  // found all the same: visibility is the test's own question
  EXPECT_EQ(test::lastNamed(root, "card"), top);
}

}  // namespace
}  // namespace tarvok::engine
