// Popups as the player meets them: they come in with their motion and sound, show their
// texts, their buttons answer after the dialog has gone, the back key closes them (or is
// swallowed), and a second popup takes the place of the first.
#include "game/ui/popup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/system/System.h"
#include "game/ads/Ads.h"
#include "game/common/sceneNavigation.h"
#include "game/menu/ProgressRestore.h"
#include "game/news/logoPromotion.h"
#include "game/rewards/coupons.h"
#include "game/rewards/scene_wheel.h"
#include "game/social/appRater.h"
#include "game/ui/Sounds.h"
#include "game/ui/UiHarness.h"
#include "game/ui/popup_scene.h"
#include "game/ui/utils.h"

namespace tarvok::game {
namespace {

using uitest::Game;

constexpr const char* kAppear = "res/sounds/popup2.mp3";
constexpr const char* kTap = "res/sounds/placePin.mp3";
const std::string kTitle = "تنبيه";
const std::string kText = "هل تريد المتابعة؟";
const std::string kYes = "نعم";
const std::string kNo = "لا";
constexpr const char* kLongNews =
    "أهلاً بكم في الموسم الجديد من طرفوك! أضفنا مئة سؤال جديد عن المدن والأعلام والرياضة، "
    "وجوائز يومية في العجلة، فهل أنت مستعد للتحدي الكبير مع أصدقائك هذا الأسبوع؟";

// What onComplete reported. Counting the calls lets a test tell a second answer from the first,
// and atMs stays -1 until one arrives, so a missing answer cannot pass for a time on the loop
// clock.
struct Answer {
  std::string id;
  int calls = 0;
  int64_t atMs = -1;
};

// Builds a two-button popup of style "a" that writes its reply into the answer. The callback holds
// both arguments by reference and runs only after the popup has closed, so a test must keep them
// alive until then.
PopupOptions question(Game& g, Answer& answer) {
  PopupOptions o;
  o.width = "a";
  // Built in place: assigning into the optionals trips a false -Wrestrict in g++ 12.
  o.title.emplace(kTitle);
  o.text = kText;
  o.positiveText.emplace(kYes);
  o.negativeText.emplace(kNo);
  o.onComplete = [&g, &answer](const std::string& id, const engine::TapEvent&) {
    answer.id = id;
    ++answer.calls;
    answer.atMs = g.engine.clock().loopMs();
  };
  return o;
}

// Samples the entrance at 0, 200, 300 and 700 ms. The overlay's fade (150 ms) ends before the
// dialog's growth, which is why the checks at 200 ms find full opacity and a size still above 1.
TEST(Popup, ComesInFadingAndGrowingWithItsSoundAndTexts) {
  Game g;
  Answer answer;
  g.app.popup().show(question(g, answer));
  // An advance of 0 keeps the clock still, so the start values are read before any motion.
  g.advance(0);
  EXPECT_EQ(g.overlay(), Popup::kScene);
  auto dialog = g.named("popup.dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NEAR(dialog->xScale(), Popup::kGrowFrom, 1e-9) << "the dialog starts at 2 %";
  // sounds() hands out what was played since its last call; other tests call it once just to drop
  // the entrance sound.
  EXPECT_EQ(g.sounds(), (std::vector<std::string>{kAppear}));
  EXPECT_EQ(g.named("overlay:popup_scene")->alpha(), 0) << "the overlay fades in";

  g.advance(200);
  EXPECT_EQ(g.named("overlay:popup_scene")->alpha(), 1) << "faded in over 150 ms";
  EXPECT_GT(dialog->xScale(), 1.0) << "the overShoot curve passes full size before landing";
  g.advance(100);
  EXPECT_DOUBLE_EQ(dialog->xScale(), 1.0);
  EXPECT_NEAR(dialog->x(), g.stage().contentWidth() / 2, 1e-9);
  EXPECT_NEAR(dialog->y(), g.stage().contentHeight() * 0.4, 1e-9);
  for (const auto& t : {kTitle, kText, kYes, kNo}) EXPECT_TRUE(g.shows(t)) << t;
  g.advance(400);
  EXPECT_NEAR(g.named("backdrop")->alpha(), Popup::kBackdropOpacity, 1e-9);
}

// The messages of the popups of a fixed height the game shows (the coupon form's "no
// connection" among them) stand clear of the title above them and of the buttons below them,
// on a wide screen and on a narrow one where the dialog is scaled down.
TEST(Popup, AMessageOfSeveralLinesLeavesTheTitleAndTheButtonsClear) {
  // One popup of the game each. A titleSize of 0 leaves the option unset, so the popup's own size
  // applies.
  struct Case {
    const char* width;
    double height;
    const char* title;
    double titleSize;
    const char* text;
    bool twoButtons;
  };
  const Case cases[] = {
      {"b", 400, Coupons::kNoClockTitle, 0, Coupons::kNoClockText, false},
      {"b", 400, AppRater::kTitle, 45, AppRater::kText, true},
      {"b", 450, ProgressRestore::kWelcomeTitle, 0, ProgressRestore::kWelcomeText, true},
      {"b", 400, ProgressRestore::kRefusedTitle, 0, ProgressRestore::kRefusedText, false},
      {"b", 400, ProgressRestore::kNoNetTitle, 0, ProgressRestore::kNoNetText, false},
      {"a", 400, SceneWheel::kHelpTitle, 0, SceneWheel::kNoClockText, false},
      {"a", 400, SceneWheel::kNoVideoTitle, 0, SceneWheel::kNoVideoText, false},
      // The maker's news is configuration: a long one grows the frame of 400.
      {"c", 400, LogoPromotion::kNewsTitle, 45, kLongNews, true},
      {"c", 400, LogoPromotion::kNewsTitle, 45, kLongNews, false},
  };
  for (const char* device : {"desktop", "iphonex"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(device);
      SCOPED_TRACE(c.text);
      Game g(device);
      PopupOptions o;
      o.width.assign(c.width);
      o.height = c.height;
      o.title.emplace(c.title);
      if (c.titleSize > 0) o.titleSize = c.titleSize;
      o.text.assign(c.text);
      o.positiveText.emplace(kYes);
      if (c.twoButtons) o.negativeText.emplace(kNo);
      g.app.popup().show(std::move(o));
      g.advance(1000);
      // Measures the drawn glyphs rather than the text box, mapped to world coordinates so that a
      // dialog scaled down on a narrow screen compares correctly with the button. A missing text
      // is recorded by EXPECT and gives an empty rectangle, because ASSERT cannot leave a lambda
      // that returns a value.
      auto ink = [&](const char* name) {
        auto t = std::dynamic_pointer_cast<engine::Text>(g.named(name));
        EXPECT_TRUE(t) << name;
        return t ? t->worldTransform().map(t->inkBounds()) : engine::Rect{};
      };
      const engine::Rect title = ink("popup.title"), message = ink("popup.text");
      auto button = g.named("popup.positive");
      ASSERT_TRUE(button);
      const engine::Rect below = button->contentBounds();
      EXPECT_GT(message.y - (title.y + title.h), 8) << "the message touches the title";
      EXPECT_GT(below.y - (message.y + message.h), 8) << "the message runs into the buttons";
    }
  }
}

// A tap sets off a sequence: the dialog shrinks for 250 ms, the overlay fades for 100 ms, and at
// 400 ms the answer is given. By 350 ms the overlay is gone, so the callback runs with no popup on
// screen.
TEST(Popup, ButtonsAnswerWithTheirId400msAfterTheTapOnceThePopupIsGone) {
  struct Case {
    const char* button;
    const char* id;
  } cases[] = {{"popup.positive", "positive"}, {"popup.negative", "negative"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Game g;
    Answer answer;
    g.app.popup().show(question(g, answer));
    // By 500 ms the entrance is over; the sounds() call after it drops the entrance sound, leaving
    // the click alone to be compared.
    g.advance(500);
    g.sounds();
    auto button = g.named(c.button);
    ASSERT_NE(button, nullptr);
    // Read before the tap, since the 400 ms are counted from the touch and not from the end of the
    // closing motion.
    const int64_t tappedAt = g.engine.clock().loopMs();
    g.tap(*button);
    EXPECT_EQ(g.sounds(), (std::vector<std::string>{kTap})) << "a pressed button clicks";
    EXPECT_DOUBLE_EQ(button->xScale(), 0.95) << "the tapped button is held at 95 %";
    // 399 ms and then 1 more pin the answer to the exact millisecond: none before, one at 400.
    g.advance(399);
    EXPECT_EQ(answer.calls, 0);
    EXPECT_EQ(g.overlay(), "") << "shrunk in 250 ms, then hidden in a 100 ms fade";
    g.advance(1);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.id, c.id);
    EXPECT_EQ(answer.atMs, tappedAt + Popup::kCallbackMs);
    EXPECT_FALSE(g.shows(kText));
    EXPECT_EQ(g.app.sceneNavigation().overlayOnBack, nullptr) << "the back hook left with it";
  }
}

// The second tap falls 100 ms into the 250 ms shrink and on the other button, so an accepted one
// would show either as a second call or as the id "negative".
TEST(Popup, ASecondTapWhileItShrinksDoesNotAnswerAgain) {
  Game g;
  Answer answer;
  g.app.popup().show(question(g, answer));
  g.advance(500);
  auto yes = g.named("popup.positive");
  auto no = g.named("popup.negative");
  g.tap(*yes);
  g.advance(100);
  g.tap(*no);
  g.advance(1000);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.id, "positive");
}

// Both rows press the same key; only the closeable option differs. A consumed key must not reach
// the scene below, whose own reaction is to exit, so exitRequested tells whether it got through.
TEST(Popup, BackKeyClosesADefaultPopupWithoutAnsweringAndIsSwallowedByAFixedOne) {
  struct Case {
    const char* name;
    bool closeable;
    bool closes;
  } cases[] = {{"closeable", true, true}, {"not closeable", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    Answer answer;
    PopupOptions o = question(g, answer);
    o.closeable = c.closeable;
    g.app.popup().show(std::move(o));
    // The popup takes the back key only once it is fully shown, after its 150 ms fade; pressed
    // earlier, the key would go to the scene.
    g.advance(300);
    EXPECT_TRUE(g.back()) << "the key is consumed either way";
    // Halfway through the 200 ms fade the overlay still exists in both rows; the alpha below 1 is
    // what sets the closing one apart.
    g.advance(100);
    EXPECT_EQ(g.overlay(), "popup_scene") << "a closing popup fades for 200 ms";
    EXPECT_DOUBLE_EQ(g.named("popup.dialog")->xScale(), 1.0) << "it fades without shrinking";
    if (c.closes) {
      EXPECT_LT(g.named("overlay:popup_scene")->alpha(), 1.0);
    }
    g.advance(1000);
    EXPECT_EQ(g.overlay(), c.closes ? "" : "popup_scene");
    EXPECT_EQ(answer.calls, 0);
    EXPECT_FALSE(g.engine.system().exitRequested()) << "the key never reached the scene";
    if (c.closes) {
      g.back();  // with the popup gone, the start screen takes the key: it exits
      EXPECT_TRUE(g.engine.system().exitRequested());
    }
  }
}

TEST(Popup, BackKeyBeforeThePopupHasFadedInIsTheScenes) {
  Game g;
  Answer answer;
  g.app.popup().show(question(g, answer));
  g.advance(0);
  EXPECT_EQ(g.app.sceneNavigation().overlayOnBack, nullptr) << "installed once fully shown";
  g.advance(200);
  EXPECT_NE(g.app.sceneNavigation().overlayOnBack, nullptr);
}

TEST(Popup, TheCloseIconShrinksAndHidesWithoutAnswering) {
  Game g;
  Answer answer;
  PopupOptions o = question(g, answer);
  o.hasCancel = true;
  g.app.popup().show(std::move(o));
  g.advance(500);
  g.sounds();
  auto close = g.named("dialogBg.close");
  ASSERT_NE(close, nullptr);
  auto dialog = g.named("popup.dialog");
  g.tap(*close);
  EXPECT_EQ(g.sounds(), (std::vector<std::string>{kTap}));
  // The 10 ms over kDismissMs let the motion reach its end values before they are compared.
  g.advance(Utils::kDismissMs + 10);
  EXPECT_DOUBLE_EQ(dialog->xScale(), 0.2) << "shrunk to 20 %";
  EXPECT_DOUBLE_EQ(dialog->alpha(), 0);
  g.advance(900);
  EXPECT_EQ(g.overlay(), "");
  EXPECT_EQ(answer.calls, 0);
}

// The first popup is fully shown when the second arrives. It must vanish with its texts and never
// answer, even though the button tapped later has the same name in both popups.
TEST(Popup, ASecondPopupReplacesTheFirst) {
  Game g;
  Answer first, second;
  g.app.popup().show(question(g, first));
  g.advance(300);
  PopupOptions o;
  o.width = "b";
  o.text = "جاري التحميل";
  o.positiveText = "حسناً";
  o.onComplete = [&second](const std::string& id, const engine::TapEvent&) {
    second.id = id, ++second.calls;
  };
  g.app.popup().show(std::move(o));
  g.advance(300);
  EXPECT_FALSE(g.shows(kText));
  EXPECT_FALSE(g.shows(kTitle));
  EXPECT_TRUE(g.shows("جاري التحميل"));
  // A leftover first dialog would make this 2, and named() could then find the wrong button for
  // the tap.
  EXPECT_EQ(g.all([](const engine::DisplayObject& d) { return d.name() == "popup.dialog"; }).size(),
            1u);
  g.tap(*g.named("popup.positive"));
  g.advance(500);
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(g.overlay(), "");
}

// The sound option decides which file is played and nullopt means none; the player's switch
// overrides both, for the entrance and for the click.
TEST(Popup, ItsSoundFollowsTheOptionAndTheSoundSwitch) {
  struct Case {
    const char* name;
    std::optional<std::string> sound;
    bool switchOn;
    std::vector<std::string> heard;
  } cases[] = {
      {"default", std::string(Sounds::dialogAppear), true, {kAppear}},
      {"silent", std::nullopt, true, {}},
      {"another sound", std::string(Sounds::spinAward), true, {"res/sounds/Quiz Correct.mp3"}},
      {"default, switch off", std::string(Sounds::dialogAppear), false, {}},
      {"another sound, switch off", std::string(Sounds::spinAward), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.soundSwitch(c.switchOn);
    Answer answer;
    PopupOptions o = question(g, answer);
    o.sound = c.sound;
    g.app.popup().show(std::move(o));
    g.advance(500);
    // This read empties the record, so the count after the tap holds the click alone: 1 with the
    // switch on, 0 with it off.
    EXPECT_EQ(g.sounds(), c.heard);
    g.tap(*g.named("popup.positive"));
    EXPECT_EQ(g.sounds().size(), c.switchOn ? 1u : 0u) << "the button's click obeys the switch too";
  }
}

// A positive button alone carries the "next" picture and changes to the "yes" one when a negative
// button stands beside it; the negative picture is the same in both cases.
TEST(Popup, ButtonsTakeTheirPicturesAndColumns) {
  struct Case {
    const char* name;
    bool positive, negative;
    std::vector<std::pair<std::string, std::string>> buttons;  // name, picture, left to right
  } cases[] = {
      {"positive only", true, false, {{"popup.positive", "res/ui/dialog_button_next.png"}}},
      {"negative only", false, true, {{"popup.negative", "res/ui/dialog_button_no.png"}}},
      {"both",
       true,
       true,
       {{"popup.negative", "res/ui/dialog_button_no.png"},
        {"popup.positive", "res/ui/dialog_button_yes.png"}}},
      {"none", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    PopupOptions o;
    o.width = "a";
    o.text = kText;
    if (c.positive) o.positiveText = kYes;
    if (c.negative) o.negativeText = kNo;
    g.app.popup().show(std::move(o));
    g.advance(500);
    std::vector<engine::DisplayPtr> shown;
    for (const char* n : {"popup.negative", "popup.positive"}) {
      if (auto b = g.named(n)) shown.push_back(b);
    }
    ASSERT_EQ(shown.size(), c.buttons.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i]->name(), c.buttons[i].first);
      EXPECT_EQ(g.imagesIn(*shown[i]), (std::vector<std::string>{c.buttons[i].second}));
    }
    if (shown.size() == 1) {
      EXPECT_NEAR(shown[0]->x(), 0, 1e-9) << "a single button is centred";
    }
    if (shown.size() == 2) {
      EXPECT_LT(shown[0]->x(), 0);
      EXPECT_NEAR(shown[0]->x(), -shown[1]->x(), 1e-9) << "two buttons mirror each other";
      // Three equal gaps across the frame's inner width (700 - 42) for two 240-wide buttons.
      const double gap = (700 - 42 - 2 * 240) / 3.0;
      // The gap is 178 / 3 = 59.33. Half of the middle gap lies right of the centre, so the
      // positive button's centre is at 29.67 + 120 = 149.67.
      EXPECT_NEAR(shown[1]->x(), gap / 2 + 120, 1e-9);
    }
  }
}

// Checks the column formula without a running popup. For the first of two, 658 - 480 = 178 is
// shared in three gaps; half a gap is 178 / 6 = 29.67, which gives -(120 + 29.67) = -149.67. A
// single button is at 0 for both frame widths.
TEST(Popup, ButtonColumnsShareTheWidthInEqualGaps) {
  struct Case {
    int column, count;
    double b, w, x;
  } cases[] = {
      {1, 1, 280, 700, 0},
      {1, 2, 240, 700, -(240 / 2.0 + (658 - 480) / 6.0)},
      {2, 2, 240, 700, 240 / 2.0 + (658 - 480) / 6.0},
      {1, 1, 280, 640, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(PopupScene::buttonX(c.column, c.count, c.b, c.w), c.x, 1e-9)
        << c.column << " of " << c.count;
  }
}

// With no height given the frame is the measured message plus a fixed amount, 304 with the buttons
// inside and 190 with them on the edge. A message measuring 150 gives 454 or 340.
TEST(Popup, WithoutAHeightTheMessageSetsIt) {
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "buttons inside" : "buttons on the edge");
    Game g;
    PopupOptions o;
    o.width = "a";
    o.text = "سطر أول\nسطر ثانٍ\nسطر ثالث";
    o.positiveText = kYes;
    o.buttonsInside = inside;
    g.app.popup().show(o);
    g.advance(500);
    // Measured with the font, size and wrap width the popup is expected to use, so the result
    // follows the real font; a change to those defaults has to be repeated here.
    engine::TextStyle probe;
    probe.text = o.text;
    probe.font = "JannaLT-Regular";
    probe.size = 40;
    probe.wrapWidth = 500;
    const double textH = g.engine.assets().measureText(probe).h;
    const double expected = textH + (inside ? 304 : 190);
    // The top slice's centre sits at -h/2 + 90/2 - 21, the bottom's at h/2 - 90/2 + 21.
    auto top = g.named("dialogBg.top");
    auto bot = g.named("dialogBg.bot");
    ASSERT_TRUE(top && bot);
    // The frame's height is not read directly but from the distance of its end slices: for 454 the
    // centres are 454 - 90 + 42 = 406 apart.
    EXPECT_NEAR(bot->y() - top->y(), expected - 90 + 42, 1e-6);
    auto button = g.named("popup.positive");
    const double edge = expected / 2 - 4;
    // For a message of 150 the button sits at 340 / 2 - 4 = 166 on the edge, or at 454 / 2 - 4 -
    // 72 = 151 inside.
    EXPECT_NEAR(button->y(), inside ? edge - 0.75 * 96 : edge, 1e-6);
    EXPECT_NEAR(g.named("popup.text")->y(), inside ? -0.35 * 96 : 0, 1e-6);
  }
}

// Style "c" borrows the pictures of "b" on the tall phone, while "a" keeps its own there, so the
// rule depends on style and screen together.
TEST(Popup, TheWidestStyleDrawsNarrowerOnATallScreen) {
  struct Case {
    const char* device;
    const char* style;
    const char* top;
  } cases[] = {
      {"desktop", "c", "res/ui/dialog_c_top.png"},
      {"iphonex", "c", "res/ui/dialog_b_top.png"},
      {"iphonex", "a", "res/ui/dialog_a_top.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.style);
    Game g(c.device);
    PopupOptions o;
    o.width = c.style;
    o.text = kText;
    o.height = 400;
    g.app.popup().show(std::move(o));
    g.advance(500);
    auto top = g.named("dialogBg.top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->describeImage(), c.top);
  }
}

TEST(Popup, ExtraElementsJoinTheDialog) {
  Game g;
  PopupOptions o;
  o.width = "b";
  o.text = "جاري التحميل";
  auto spinner = std::make_shared<engine::Image>(g.engine.assets(), "res/ui/button_close.png");
  spinner->setName("spinner");
  o.elements.push_back(spinner);
  o.closeable = false;
  g.app.popup().show(std::move(o));
  g.advance(500);
  ASSERT_NE(g.named("spinner"), nullptr);
  // As a child of the dialog the element scales and moves with it.
  EXPECT_EQ(g.named("spinner")->parent(), g.named("popup.dialog").get());
}

// The tracking explanation's look: a width in pixels, the buttons stacked in the frame's lower
// part, the positive one on top, the message between the title and the buttons.
TEST(Popup, StackedButtonsStandOneAboveTheOtherInsideAPixelWidth) {
  for (const char* device : {"desktop", "iphonex"}) {
    SCOPED_TRACE(device);
    Game g(device);
    Answer answer;
    PopupOptions o = question(g, answer);
    // question() has already asked for style "a"; the width in pixels takes precedence, as the
    // three slices show.
    o.widthPx = 650;
    o.height = 580;
    o.stackedButtons = true;
    o.buttonWidth = 420;
    o.buttonTextSize = 46;
    g.app.popup().show(std::move(o));
    g.advance(500);
    for (const char* slice : {"dialogBg.top", "dialogBg.mid", "dialogBg.bot"})
      EXPECT_NEAR(g.named(slice)->width(), 650, 1e-9) << slice;
    auto yes = g.named("popup.positive"), no = g.named("popup.negative");
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(yes->x(), 0);
    EXPECT_EQ(no->x(), 0);
    const engine::Rect top = yes->contentBounds(), bottom = no->contentBounds();
    const engine::Rect dialog = g.named("dialogBg")->contentBounds();
    const engine::Rect text = g.named("popup.text")->contentBounds();
    const engine::Rect title = g.named("popup.title")->contentBounds();
    EXPECT_LT(top.y + top.h, bottom.y) << "the positive one on top, apart";
    EXPECT_NEAR(top.w, bottom.w, 1e-6);
    // The ratio holds where the dialog is scaled down too: 420 / 650 = 0.646, just above the
    // limit.
    EXPECT_GT(top.w, 0.6 * dialog.w) << "stretched to the asked width";
    EXPECT_LT(bottom.y + bottom.h, dialog.y + dialog.h) << "inside the frame";
    EXPECT_GT(text.y, title.y + title.h) << "the message below the title";
    EXPECT_LT(text.y + text.h, top.y) << "and above the buttons";
    EXPECT_GE(dialog.x, 0);
    EXPECT_LE(dialog.x + dialog.w, g.stage().contentWidth());
    // Each answers with its own id.
    g.tap(*no);
    g.advance(600);
    EXPECT_EQ(answer.id, Popup::kNegative);
  }
}

// The own consent notice: its message and privacy link in the popup's content group; the link
// opens the privacy address through the system.
TEST(Popup, TheConsentNoticesPrivacyLinkOpensTheAddress) {
  Game g;
  g.app.ads().consent().showMyConsent();
  g.advance(500);
  auto link = g.named("consent.privacyLink");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(g.shows("سياسة الخصوصية"));
  const engine::Rect message = g.named("consent.message")->contentBounds();
  const engine::Rect line = link->contentBounds();
  const engine::Rect ok = g.named("popup.positive")->contentBounds();
  EXPECT_LE(message.y + message.h, line.y) << "the link under the message";
  EXPECT_LE(line.y + line.h, ok.y) << "and above the button";
  // Empties the log, so only what the tap causes is searched below.
  g.engine.eventLog().take();
  g.tap(*link);
  g.advance(100);
  bool opened = false;
  for (const auto& e : g.engine.eventLog().take()) {
    if (e.value("kind", "") == "openURL")
      opened = e.value("address", "") == "https://qorvil.example/privacy";
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(g.overlay(), Popup::kScene) << "the notice stays until the player agrees";
}

}  // namespace
}  // namespace tarvok::game
