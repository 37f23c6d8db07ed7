// What follows a solve and the cards a player shares: at most one follow-up after Next, the
// first that applies (combo card, topic card, the question whether the game is liked, the
// level milestone card, the progress card), each one displaced by a higher one coming after a
// later level; the progress card's pin paid on the first share of each new progress only,
// across restarts too; and the question shared from the header with a capture of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "LevelGame.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "game/achievements/Aches.h"
#include "game/config/app_configuration.h"
#include "game/level/scene/SolvedDialog.h"
#include "game/level/scene/SolvedFollowUp.h"
#include "game/persistence/app_settings.h"
#include "game/persistence/comm_datasaver.h"
#include "game/social/shareCards.h"
#include "game/social/shareDialog.h"
#include "game/ui/popup.h"
#include "support/Golden.h"
#include "support/LoopbackServer.h"

namespace tarvok::game::leveltest {
namespace {

using nlohmann::json;

constexpr int kMazeType = 14;
constexpr int64_t kNextReadyMs = SolvedDialog::kNextDelayMs + SolvedDialog::kNextInMs;
// The card has grown in and its share icons have come in after it.
constexpr int64_t kCardReadyMs =
    ShareCard::kIconsDelayMs + Utils::kShareGrowMs + 4 * Utils::kShareStepMs + 100;

// ---- which follow-up

struct OrderCase {
  const char* name;
  FollowUpFacts facts;
  FollowUpKind want;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class FollowUpOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FollowUpOrder, TheFirstThatAppliesIsShown) {
  EXPECT_EQ(pickFollowUp(GetParam().facts), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowUpOrder,
    ::testing::Values(OrderCase{"everything", {30, 1, "maze", 8, 2}, FollowUpKind::Combo},
                      OrderCase{"topicOverRating", {30, {}, "maze", 8, 2}, FollowUpKind::Topic},
                      OrderCase{"ratingOverMilestone", {30, {}, {}, 8, 2}, FollowUpKind::AppRating},
                      OrderCase{"milestone", {30, {}, {}, 23, 2}, FollowUpKind::Milestone},
                      OrderCase{"nothingElse", {31, {}, {}, 23, {}}, FollowUpKind::Progress},
                      OrderCase{"beforeLevel8", {7, {}, {}, 0, {}}, FollowUpKind::Progress},
                      OrderCase{"level8", {8, {}, {}, 0, {}}, FollowUpKind::AppRating},
                      OrderCase{"askedAt8", {22, {}, {}, 8, {}}, FollowUpKind::Progress},
                      OrderCase{"level23", {23, {}, {}, 8, {}}, FollowUpKind::AppRating},
                      OrderCase{"pastLevel38", {41, {}, {}, 24, {}}, FollowUpKind::AppRating},
                      OrderCase{"askedPast38", {60, {}, {}, 41, {}}, FollowUpKind::Progress}),
    [](const auto& c) { return std::string(c.param.name); });

// ---- counting the first hits and the levels the Arabic way

struct CountCase {
  int64_t n;
  const char* combo;
  const char* word;
};
void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.n;
}

class CardCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(CardCounting, PluralFromThreeToTenModuloAHundred) {
  const CountCase& c = GetParam();
  EXPECT_EQ(comboCardText(c.n), std::to_string(c.n) + c.combo);
  EXPECT_STREQ(levelsWord(c.n), c.word);
}

constexpr const char* kMany = " إجابات صحيحية من أول ضربة!";
constexpr const char* kOne = " جواب صحيح من أول ضربة!";
INSTANTIATE_TEST_SUITE_P(
    Counts, CardCounting,
    ::testing::Values(CountCase{1, kOne, "مرحلة"}, CountCase{2, kOne, "مرحلة"},
                      CountCase{3, kMany, "مراحل"}, CountCase{10, kMany, "مراحل"},
                      CountCase{11, kOne, "مرحلة"}, CountCase{100, kOne, "مرحلة"},
                      CountCase{103, kMany, "مراحل"}, CountCase{111, kOne, "مرحلة"}));

// ---- the game

// A time source for the network clock on loopback.
struct TimeServer {
  TimeServer() {
    server.server().Get("/time", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Date", "Tue, 22 Dec 2026 10:00:00 GMT");
      res.set_content("", "text/plain");
    });
  }
  test::LoopbackServer server;
};

struct CardGame : LevelGame {
  explicit CardGame(int levels, std::function<int(int)> typeOf = {})
      : LevelGame("desktop", levels, std::move(typeOf)) {}

  engine::DisplayPtr find(const std::string& name) {
    return firstNamed(engine().stage().root(), name);
  }
  std::string text(const std::string& name) {
    auto o = find(name);
    return o ? o->describeText() : "<none>";
  }
  std::string image(const std::string& name) {
    auto o = find(name);
    return o ? o->describeImage() : "<none>";
  }
  // The level's answer, after a wrong pin first when asked.
  void solve(bool firstHit) {
    ASSERT_TRUE(scene()->puzzle());
    const PicturePoint at = answerOf(scene()->puzzle()->id);
    if (!firstHit) {
      placePin({at.x - 200, at.y + 220});
      advance(SceneLevel::kWrongFeedbackMs + 100);
    }
    placePin(at);
    advance(SceneLevel::kCorrectFeedbackMs);
    ASSERT_NE(scene()->solvedDialog(), nullptr);
    advance(kNextReadyMs);
    auto next = find("solvedNext");
    ASSERT_TRUE(next);
    tap(*next);
    advance(kCardReadyMs);
  }
  ShareCard* card() {
    ShareCard* c = scene() ? scene()->shareCard() : nullptr;
    return c && c->isOpen() ? c : nullptr;
  }
  void closeCard() {
    auto close = find("shareCard.close");
    ASSERT_TRUE(close);
    tap(*close);
    advance(ShareCard::kCloseMs + 100);
    EXPECT_EQ(card(), nullptr);
  }
  void tapNamed(const std::string& name) {
    auto o = find(name);
    ASSERT_TRUE(o) << name;
    tap(*o);
  }
  std::vector<json> shares() {
    std::vector<json> out;
    for (const json& e : events())
      if (e.value("kind", "") == "share") out.push_back(e);
    return out;
  }
  AppSettings& settings() { return app().appSettings(); }
};

int mazeAt30And32(int id) {
  return id == 30 || id == 32 ? kMazeType : kGenType;
}

TEST(SolvedFollowUp, EachFollowUpDisplacedByAHigherOneShowsAfterALaterLevel) {
  CardGame g(36, mazeAt30And32);
  g.setSolved(29);
  g.settings().set(AppSettings::appRatingAskedOn, 8);
  {
    // A first-hit run of four and nine first-hit maze solves so far.
    CommDatasaver aches(g.app().ioUtils(), Aches::kFileName);
    aches.set(Aches::currCombo, 4);
    aches.set(Aches::maxCombo, 4);
    aches.set(Aches::achIdToIncAgg, json{{"maze", 9}});
  }
  g.restart();
  g.openLevel();

  // Level 30 (maze, first hit) earns everything at once: the combo card alone shows.
  g.solve(true);
  ASSERT_NE(g.card(), nullptr);
  EXPECT_EQ(g.image("shareCard.picture"), "res/ui/aches_combo1.png");
  EXPECT_EQ(g.text("shareCard.title"), ShareCards::kWellDone);
  EXPECT_EQ(g.text("shareCard.text"), "5 إجابات صحيحية من أول ضربة!");
  EXPECT_EQ(g.overlay(), "");
  EXPECT_EQ(g.settings().getInt(AppSettings::appRatingAskedOn), 8);
  EXPECT_EQ(g.settings().getInt(AppSettings::achCardShared), 1);
  EXPECT_EQ(g.settings().get(AppSettings::achPuzzTypeCards), json::array());
  g.closeCard();

  // Level 31: the question whether the game is liked, which the player declines.
  g.solve(false);
  EXPECT_EQ(g.card(), nullptr);
  ASSERT_EQ(g.overlay(), Popup::kScene);
  EXPECT_EQ(g.settings().getInt(AppSettings::appRatingAskedOn), 31);
  auto no = g.find("popup.negative");
  ASSERT_TRUE(no);
  g.tap(*no);
  g.advance(1000);
  ASSERT_EQ(g.overlay(), "");

  // Level 32, the next maze: the topic card, once.
  g.solve(false);
  ASSERT_NE(g.card(), nullptr);
  EXPECT_EQ(g.image("shareCard.picture"), "res/ui/aches_topic_maze.png");
  EXPECT_EQ(g.text("shareCard.title"), "حلال العقد");
  EXPECT_EQ(g.text("shareCard.text"), "قمت بإجتياز 10 أسئلة متاهات من أول ضربة!");
  EXPECT_EQ(g.settings().get(AppSettings::achPuzzTypeCards), json::array({"maze"}));
  g.closeCard();

  // Level 33: the milestone of 30 levels, counted at the level it shows.
  g.solve(true);
  ASSERT_NE(g.card(), nullptr);
  EXPECT_EQ(g.image("shareCard.picture"), "res/ui/aches_p2.png");
  EXPECT_EQ(g.text("shareCard.title"), "تستاهل دراجة");
  EXPECT_EQ(g.text("shareCard.text"), "قمت بإجتياز 33 مرحلة !");
  EXPECT_EQ(g.settings().getInt(AppSettings::achCardShared), 33);
  g.closeCard();

  // Level 34: nothing is left to show.
  g.solve(true);
  EXPECT_EQ(g.card(), nullptr);
  EXPECT_EQ(g.overlay(), "");
  EXPECT_EQ(g.scene()->level(), 35);
}

TEST(SolvedFollowUp, ACardIsClosedByTheBackKeyAndSharedAsACapturedPicture) {
  CardGame g(36, mazeAt30And32);
  g.setSolved(29);
  g.settings().set(AppSettings::appRatingAskedOn, 38);
  g.openLevel();
  g.solve(true);  // the milestone card of 30 levels
  ASSERT_NE(g.card(), nullptr);
  EXPECT_EQ(g.scene()->openDialog(), "shareCard");
  g.events();
  auto icon = g.find("shareIcon.facebook");
  ASSERT_TRUE(icon);
  g.tap(*icon);
  // The capture is taken at once, the post a moment later.
  const std::string path = g.card()->capturePath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(g.card()->icons()->isVisible());
  EXPECT_FALSE(g.find("shareCard.tag"));
  g.advance(ShareCards::kAchShareDelayMs - 10);
  EXPECT_TRUE(g.shares().empty());
  g.advance(20);
  const auto posts = g.shares();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["network"], "facebook");
  EXPECT_EQ(posts[0]["picture"], path);
  const AppConfiguration& config = g.app().appConfiguration();
  EXPECT_EQ(posts[0]["text"], "قمت بإجتياز 30 مرحلة ! #لعبة " +
                                  config.getText(AppConfiguration::shareHashTagsShort) +
                                  config.getText(AppConfiguration::socialPostText));
  // The outbox holds a copy of the captured card.
  ASSERT_TRUE(posts[0].contains("outbox")) << posts[0];
  std::ifstream png(std::filesystem::path(g.docs.path()) / posts[0]["outbox"].get<std::string>(),
                    std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  // The back key closes the card and is consumed.
  EXPECT_TRUE(g.back());
  g.advance(ShareCard::kCloseMs + 100);
  EXPECT_EQ(g.card(), nullptr);
  EXPECT_EQ(g.scene()->openDialog(), std::nullopt);
  EXPECT_EQ(g.sceneName(), SceneLevel::kName);
}

// The posted picture shows the card's words whole: the title's hamza lies on the ribbon, not on
// the see-through sky above it (white on nothing, lost on a white page), and the maker's tag,
// added for the capture alone, leaves the dots under the text's line uncovered.
TEST(SolvedFollowUp, TheCapturedCardKeepsEveryMarkOfItsTitleAndText) {
  for (const char* device : {"desktop", "iphonex"}) {
    SCOPED_TRACE(device);
    CardGame g(36, mazeAt30And32);
    g.device = device;
    g.setSolved(29);
    g.settings().set(AppSettings::appRatingAskedOn, 8);
    {
      CommDatasaver aches(g.app().ioUtils(), Aches::kFileName);
      aches.set(Aches::currCombo, 4);
      aches.set(Aches::maxCombo, 4);
    }
    g.restart();
    g.openLevel();
    g.solve(true);  // the combo card: "أحســــــنت" on the ribbon, "... من أول ضربة!" under it
    ASSERT_NE(g.card(), nullptr);
    g.tapNamed("shareIcon.facebook");
    auto shared = engine::readPng(g.card()->capturePath());
    ASSERT_TRUE(shared);
    // The same card without the tag and the logo (its icons are far below the texts).
    engine::Engine& e = g.engine();
    auto plain = e.renderer().captureImage(g.card()->card(), 1);
    ASSERT_TRUE(plain);
    ASSERT_EQ(shared->width, plain->width);
    const engine::Rect card = g.card()->card().contentBounds();
    auto inkOf = [&](const char* name) {
      auto t = std::dynamic_pointer_cast<engine::Text>(g.find(name));
      EXPECT_TRUE(t) << name;
      if (!t) return engine::Rect{};
      engine::Rect ink = t->worldTransform().map(t->inkBounds());
      ink.x -= card.x;
      ink.y -= card.y;
      return ink;
    };
    auto cut = [](const engine::PixelImage& p, const engine::Rect& r) {
      engine::PixelImage out;
      const int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
      out.width = std::min(p.width - x0, static_cast<int>(std::ceil(r.w)));
      out.height = std::min(p.height - y0, static_cast<int>(std::ceil(r.h)));
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.argb.push_back(p.at(x0 + x, y0 + y));
      return out;
    };
    const engine::Rect text = inkOf("shareCard.text");
    ASSERT_FALSE(text.empty());
    EXPECT_LT(test::differingFraction(cut(*shared, text), cut(*plain, text), 24), 0.002)
        << "the maker tag covers the card's text";
    const engine::Rect title = inkOf("shareCard.title");
    ASSERT_FALSE(title.empty());
    const engine::PixelImage letters = cut(*shared, title);
    int thin = 0;
    for (uint32_t px : letters.argb)
      if (engine::PixelImage::green(px) > 200 && engine::PixelImage::alpha(px) < 250) ++thin;
    EXPECT_EQ(thin, 0) << "letters of the title drawn off the ribbon, over nothing";
  }
}

// A milestone's title stands on the ribbon's flat face with room to spare at either end: the
// ribbon's face reaches 220 of the artwork's 640 from its middle each way (its folds and tails
// lie beyond), and the 100 levels' "تستاهل دراجة نارية" at its full size ran over both ends.
// A title that fits keeps its full size.
TEST(SolvedFollowUp, AMilestoneTitleStaysInsideTheRibbon) {
  struct Case {
    int solved;  // the milestone card comes after the next level
    const char* title;
  };
  for (const char* device : {"desktop", "iphonex", "android-small"}) {
    for (const Case& c : {Case{29, "تستاهل دراجة"}, Case{101, "تستاهل دراجة نارية"}}) {
      SCOPED_TRACE(std::string(device) + " " + c.title);
      CardGame g(c.solved + 4);
      g.device = device;
      g.setSolved(c.solved);
      g.settings().set(AppSettings::appRatingAskedOn, 200);
      g.restart();
      g.openLevel();
      g.solve(true);
      ASSERT_NE(g.card(), nullptr);
      auto title = std::dynamic_pointer_cast<engine::Text>(g.find("shareCard.title"));
      ASSERT_TRUE(title);
      EXPECT_EQ(title->describeText(), c.title);
      const double w = g.card()->width();
      ASSERT_GT(w, 0);
      // In the card's own units, its middle at 0.
      const engine::Rect ink = title->localTransform().map(title->inkBounds());
      const double face = 220.0 / 640 * w, margin = 12;
      EXPECT_GT(ink.x, -face + margin) << "the title runs over the ribbon's left end";
      EXPECT_LT(ink.x + ink.w, face - margin) << "the title runs over the ribbon's right end";
      if (std::string(c.title) == "تستاهل دراجة") {
        EXPECT_GT(ink.w, 0.5 * face) << "a title that fits was shrunk";
      }
    }
  }
}

TEST(ProgressCard, ItsPinIsPaidOnceForEachNewProgressEvenAcrossARestart) {
  TimeServer time;
  CardGame g(25);
  g.settings().set(AppSettings::appRatingAskedOn, 38);
  g.setSolved(9);
  g.openLevel();
  // Without a synchronised clock level 10 shows no card; the step stays ahead.
  g.solve(true);
  EXPECT_EQ(g.card(), nullptr);
  EXPECT_EQ(g.settings().getInt(AppSettings::progressShared), 0);

  g.timeSource = time.server.url("/time");
  g.restart();
  g.openLevel();
  g.solve(true);  // level 11: the card of the first ten levels comes now
  ASSERT_NE(g.card(), nullptr);
  EXPECT_EQ(g.card()->kind(), ShareCard::Kind::Progress);
  EXPECT_EQ(g.settings().getInt(AppSettings::progressShared), 1);
  EXPECT_EQ(g.text("badge.number"), "11");
  EXPECT_EQ(g.text("badge.word"), "مرحلة");

  const int64_t before = g.pins();
  g.events();
  g.tapNamed("shareIcon.facebook");
  EXPECT_EQ(g.pins(), before + 1);
  EXPECT_EQ(g.settings().getInt(AppSettings::hintForProgShare), 11);
  g.advance(ShareCards::kProgressShareDelayMs);
  auto posts = g.shares();
  ASSERT_EQ(posts.size(), 1u);
  const AppConfiguration& config = g.app().appConfiguration();
  // No space before the hashtag, as the post has always been written.
  EXPECT_EQ(posts[0]["text"], "قمت بإجتياز 11 مرحلة#لعبة " +
                                  config.getText(AppConfiguration::shareHashTagsShort) +
                                  config.getText(AppConfiguration::socialPostText));
  EXPECT_EQ(posts[0]["picture"], g.card()->capturePath());
  // A second share of the same progress is posted but earns nothing.
  g.advance(Utils::kShareGuardMs);
  g.tapNamed("shareIcon.facebook");
  g.advance(ShareCards::kProgressShareDelayMs);
  EXPECT_EQ(g.shares().size(), 2u);
  EXPECT_EQ(g.pins(), before + 1);

  // After a restart the same progress pays nothing and its card does not come back.
  g.restart();
  EXPECT_EQ(g.pins(), before + 1);
  EXPECT_FALSE(g.app().shareCards().payProgressShare(11));
  EXPECT_EQ(g.pins(), before + 1);
  g.openLevel();
  g.solve(true);
  EXPECT_EQ(g.card(), nullptr);
  // The next ten: its own card and its own pin.
  g.setSolved(19);
  g.restart();
  g.openLevel();
  g.solve(true);
  ASSERT_NE(g.card(), nullptr);
  EXPECT_EQ(g.text("badge.number"), "20");
  EXPECT_EQ(g.text("badge.word"), "مرحلة");
  g.tapNamed("shareIcon.facebook");
  EXPECT_EQ(g.pins(), before + 2);
  EXPECT_EQ(g.settings().getInt(AppSettings::hintForProgShare), 20);
}

TEST(QuestionShare, TheHeaderShareButtonPostsACaptureOfTheScreenAndEarnsAskFriend) {
  CardGame g(6);
  g.run->platform.systemshare.setInstalled({"instagram"});
  g.setSolved(1);
  g.openLevel();
  g.events();
  g.tapNamed("shareButton");
  ASSERT_NE(g.scene()->questionShare(), nullptr);
  EXPECT_EQ(g.scene()->openDialog(), "shareQuestion");
  EXPECT_TRUE(LevelGame::heard(g.sounds(), Sounds::dialogAppear));
  g.advance(1000);
  ASSERT_TRUE(g.find("shareIcon.instagram"));
  g.tapNamed("shareIcon.instagram");
  const std::string path = g.scene()->questionShare()->capturePath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(g.find("questionShare.tag"));
  EXPECT_TRUE(g.scene()->questionShare()->dialog()->view()->isVisible());
  g.advance(QuestionShare::kShareDelayMs);
  auto posts = g.shares();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["network"], "instagram");
  EXPECT_EQ(posts[0]["picture"], path);
  // Instagram shows no links: the text without one.
  EXPECT_EQ(posts[0]["text"],
            std::string(QuestionShare::kLead) +
                g.app().appConfiguration().getText(AppConfiguration::socialTextNoLink));
  const auto askFriend = Aches::platformId("askFriend", false);
  ASSERT_TRUE(askFriend);
  EXPECT_FALSE(g.app().aches().queue().contains(*askFriend));
  g.advance(QuestionShare::kAskFriendMs - QuestionShare::kShareDelayMs);
  EXPECT_TRUE(g.app().aches().queue().contains(*askFriend));
}

// The maker tag goes into the shared picture below the header, never over it: on a notched
// phone a tenth of the screen from its very top is where the header's home button is, and on a
// short one a tenth of the screen still reaches into the header.
TEST(QuestionShare, TheMakerTagInTheCaptureLeavesTheHeaderUncovered) {
  for (const char* device : {"desktop", "iphonex", "iphone4"}) {
    SCOPED_TRACE(device);
    CardGame g(6);
    g.device = device;
    g.restart();
    g.run->platform.systemshare.setInstalled({"twitter"});
    g.setSolved(1);
    g.openLevel();
    auto home = g.find("homeButton");
    ASSERT_TRUE(home);
    const engine::Rect at = home->contentBounds();
    g.tapNamed("shareButton");
    g.advance(1000);
    g.tapNamed("shareIcon.twitter");
    const std::string shared = g.scene()->questionShare()->capturePath();
    ASSERT_FALSE(shared.empty());
    // The same screen without the tag and the dialog, to hold the capture against.
    g.tapNamed("shareDialog.closeButton");
    g.advance(1000);
    ASSERT_FALSE(g.scene()->questionShare()->isOpen());
    const auto plain = std::filesystem::path(g.docs.path()) / "plain.png";
    engine::Engine& e = g.engine();
    ASSERT_TRUE(e.renderer().captureStage(e.stage(), 1, plain));
    auto withTag = engine::readPng(shared), without = engine::readPng(plain);
    ASSERT_TRUE(withTag && without);
    ASSERT_EQ(withTag->width, without->width);
    // The home button's square, cut from both pictures.
    auto cut = [&](const engine::PixelImage& p) {
      engine::PixelImage out;
      out.width = static_cast<int>(at.w);
      out.height = static_cast<int>(at.h);
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
          out.argb.push_back(p.at(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y));
      return out;
    };
    EXPECT_LT(test::differingFraction(cut(*withTag), cut(*without), 24), 0.01)
        << "the maker tag covers the home button";
  }
}

}  // namespace
}  // namespace tarvok::game::leveltest
