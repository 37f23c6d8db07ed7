// The home screen as a player meets it: it is the first screen, play and back build it afresh,
// the wheel button follows the wallet, sharing earns its achievement whatever happens next, the
// settings switches outlast a restart, and the progress restore takes the leaderboard's count.
#include <gtest/gtest.h>

#include <map>

#include "engine/display/Text.h"
#include "engine/input/TextInput.h"
#include "game/achievements/Aches.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/config/app_configuration.h"
#include "game/config/comm_device.h"
#include "game/menu/CouponForm.h"
#include "game/menu/ProgressRestore.h"
#include "game/menu/SceneMainMenu.h"
#include "game/menu/SettingsPanel.h"
#include "game/persistence/app_settings.h"
#include "game/rewards/RewardsRig.h"
#include "game/rewards/coupons.h"
#include "game/time/NetworkClock.h"
#include "game/ui/ToggleButton.h"
#include "game/wallet/coinsManager.h"
#include "platform/gameServices.h"

namespace tarvok::game {
namespace {

using rewardstest::Rig;
using rewardstest::RigOptions;

// Plays the home screen, its settings panel, its coupon form and its service buttons through a
// Rig, which runs the app on a temporary folder. Tests tap objects by name, advance the time and
// read the outcome from the app's state or the engine's event log. Taking the log empties it, so a
// test takes it just before an action to count only what follows. A second Rig on the same folder
// stands for a restart. The menu is looked up afresh for each use, since leaving it destroys it;
// the lookup gives null when there is no such scene.
SceneMainMenu* menuOf(Rig& rig) {
  return dynamic_cast<SceneMainMenu*>(rig.engine->scenes().find(SceneMainMenu::kName));
}

// An unlock may still wait in the app's queue or may have reached the platform already, so either
// place counts. The id looked for depends on whether the simulated device is an iOS one.
bool shareUnlocked(Rig& rig) {
  const auto id = Aches::platformId("share", rig.app->commDevice().isiOS);
  EXPECT_TRUE(id);
  return rig.app->aches().queue().contains(*id) ||
         rig.platform->gameServices.achievements().contains(*id);
}

// Each comparison adds 0 or 1. An event without a kind reads as an empty string and so is not
// counted under a real kind.
int kindCount(const std::vector<nlohmann::json>& events, const std::string& kind) {
  int n = 0;
  for (const auto& e : events) n += e.value("kind", "") == kind;
  return n;
}

TEST(HomeScreen, PlayThenBackReturnsToAHomeScreenBuiltAfreshWithItsEntrance) {
  test::TempFolder docs;
  Rig rig(docs);
  ASSERT_EQ(rig.engine->scenes().currentSceneName(), SceneMainMenu::kName);
  EXPECT_FALSE(rig.app->sceneNavigation().returnTo);
  rig.advance(3500);
  // The resting height is kept so that the second entrance can be compared with it exactly.
  const double landed = rig.named("logoPin")->y();
  EXPECT_GT(landed, 0) << "the pin has dropped onto the board";

  rig.tap("playButton");
  rig.advance(SceneMainMenu::kSlideMs + 700);
  ASSERT_EQ(rig.engine->scenes().currentSceneName(), "scene_level");
  EXPECT_EQ(menuOf(rig), nullptr) << "the menu is discarded when left";
  EXPECT_EQ(rig.app->sceneNavigation().returnTo, std::optional<std::string>(SceneMainMenu::kName));

  // Drops what the first entrance and the level have logged, so the sounds counted below come from
  // the second entrance.
  rig.engine->eventLog().take();
  EXPECT_TRUE(rig.back());
  // Long enough for the menu to be the current scene again, yet short enough that the pin has not
  // begun to show, which the check of its negative y needs.
  rig.advance(200);
  ASSERT_EQ(rig.engine->scenes().currentSceneName(), SceneMainMenu::kName);
  EXPECT_FALSE(rig.app->sceneNavigation().returnTo);
  // The entrance runs again: the pin waits above the screen, then drops with its sounds.
  EXPECT_LT(rig.named("logoPin")->y(), 0);
  rig.advance(3500);
  EXPECT_DOUBLE_EQ(rig.named("logoPin")->y(), landed);
  const auto events = rig.engine->eventLog().take();
  std::vector<std::string> sounds;
  // A sound is listed under its name, or under its file when it has no name.
  for (const auto& e : events)
    if (e.value("kind", "") == "sound") sounds.push_back(e.value("name", e.value("file", "")));
  EXPECT_GE(sounds.size(), 4u) << "pin fly, pin fill, crack and flame";
}

TEST(HomeScreen, TheTitlesWordsShowNothingBeforeTheySlideInAndThenStandWholeOnTheScreen) {
  for (const char* device : {"desktop", "iphonex", "iphone4", "ipad"}) {
    SCOPED_TRACE(device);
    test::TempFolder docs;
    Rig rig(docs, RigOptions{.device = device});
    const double W = rig.engine->stage().contentWidth();
    // On the screen: drawn, and some of it inside the content's width.
    auto onScreen = [&](const char* name) {
      auto o = rig.named(name);
      EXPECT_TRUE(o) << name;
      // A missing object has already failed the expectation and is then treated as off the screen.
      // A word that only touches an edge is off too, for both comparisons are strict.
      if (!o || !o->isEffectivelyVisible()) return false;
      const engine::Rect b = o->contentBounds();
      return b.x + b.w > 0 && b.x < W;
    };
    int64_t now = 0;
    // These are times since the start, so each step advances by the difference: 0, 500, 500, 500
    // and then 390 ms.
    for (int64_t at : {0, 500, 1000, 1500, 1890}) {
      rig.advance(at - now);
      now = at;
      SCOPED_TRACE(at);
      EXPECT_FALSE(onScreen("title1"));
      EXPECT_FALSE(onScreen("title2"));
    }
    rig.advance(3000);
    for (const char* name : {"title1", "title2"}) {
      ASSERT_TRUE(onScreen(name)) << name;
      // Being on the screen needs only a part of the word inside the width; here both of its ends
      // must be inside.
      const engine::Rect b = rig.named(name)->contentBounds();
      EXPECT_GE(b.x, 0) << name;
      EXPECT_LE(b.x + b.w, W) << name;
    }
  }
}

TEST(HomeScreen, TheWheelButtonIsGreyWithoutSpinsTurnsWhenTheyArriveAndOpensTheWheel) {
  test::TempFolder docs;
  Rig rig(docs);
  CoinsManager& coins = rig.app->coinsManager();
  // A change is added to the balance, so the negated count brings the spins to exactly 0 whatever
  // the start gave.
  coins.update(Change{.spins = -coins.spins()});
  SceneMainMenu* menu = menuOf(rig);
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->wheelActive());
  auto grey = std::dynamic_pointer_cast<engine::Image>(rig.named("wheelButton"));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->file(), "res/ui/mainmenu_wheel_gray.png");
  // The wait outlasts the entrance, so a grey button that turned at all would show it by now.
  rig.advance(4000);
  EXPECT_DOUBLE_EQ(grey->rotation(), 0) << "grey and still";

  coins.update(Change{.spins = 1});
  EXPECT_TRUE(menu->wheelActive());
  // The button is looked up by name again, so the checks see the object now on the screen and not
  // the grey one held above.
  auto turning = std::dynamic_pointer_cast<engine::Image>(rig.named("wheelButton"));
  ASSERT_TRUE(turning);
  EXPECT_EQ(turning->file(), "res/ui/mainmenu_wheel.png");
  rig.advance(1000);
  EXPECT_LT(turning->rotation(), 0) << "it turns anticlockwise";

  rig.tap("wheelButton");
  rig.advance(SceneMainMenu::kSlideMs + 200);
  EXPECT_EQ(rig.engine->scenes().currentSceneName(), "scene_wheel");
}

TEST(HomeScreen, SharingUnlocksShareEightSecondsLaterWhateverThePlayerDoes) {
  struct Case {
    const char* device;
    nlohmann::json config;
    const char* opens;  // the event of the share panel, or the share dialog
  } cases[] = {
      {"desktop", nlohmann::json::object(), "sharePanel"},
      {"iphonex", {{"shareByPanel", false}}, "shareDialog"},
      {"ipad", nlohmann::json::object(), "shareDialog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    test::TempFolder docs;
    Rig rig(docs, RigOptions{.device = c.device, .config = c.config});
    rig.advance(3500);
    rig.engine->eventLog().take();
    rig.tap("shareButton");
    rig.engine->turn();
    int64_t spent = 0;
    // The two ways of sharing leave different traces: the share panel appears only as a logged
    // event, while the dialog is a panel of the menu and is closed with the back key before play
    // is tapped.
    if (std::string(c.opens) == "sharePanel") {
      EXPECT_EQ(kindCount(rig.engine->eventLog().take(), "sharePanel"), 1);
    } else {
      ASSERT_EQ(menuOf(rig)->openPanel(), "shareDialog");
      rig.advance(600);
      spent = 600;
      EXPECT_TRUE(rig.back()) << "the player cancels the dialog";
      EXPECT_EQ(menuOf(rig)->openPanel(), "");
    }
    // ... and leaves for a level at once.
    rig.tap("playButton");
    // The wait counts from the tap on share, so the 600 ms spent in the dialog are taken off. This
    // check falls 500 ms before the unlock is due, and the next one 100 ms after it.
    rig.advance(SceneMainMenu::kShareAchievementMs - 500 - spent);
    EXPECT_FALSE(shareUnlocked(rig));
    rig.advance(600);
    EXPECT_TRUE(shareUnlocked(rig));
  }
}

TEST(HomeScreen, EachSettingsSwitchActsAtOnceAndOutlastsARestart) {
  test::TempFolder docs;
  // The three blocks below use the same options and folder. Each block destroys its Rig before the
  // next one starts, so only what was saved can carry over.
  const RigOptions o{.config = {{"notiToggle", true}}};
  {
    Rig rig(docs, o);
    rig.tap("settingsButton");
    rig.advance(1000);
    ASSERT_EQ(menuOf(rig)->openPanel(), "settings");
    rig.engine->eventLog().take();
    rig.tap("soundSwitch");
    EXPECT_FALSE(rig.app->appSettings().getBool(AppSettings::soundOn));
    rig.tap("notifySwitch");
    EXPECT_FALSE(rig.app->appSettings().getBool(AppSettings::localNotiOn));
    // The log covers both taps. The sound setting must already be off when the first tap would
    // play its sound, and the second tap must stay silent too.
    const auto events = rig.engine->eventLog().take();
    EXPECT_EQ(kindCount(events, "notificationsCancelled"), 1) << "reminders off cancels them";
    EXPECT_EQ(kindCount(events, "sound"), 0)
        << "switching sound off is silent, and so is all after";
  }
  {
    Rig rig(docs, o);
    // The panel is read before anything opens it, so its switches must take their state from the
    // saved settings when the menu is built.
    SettingsPanel* panel = menuOf(rig)->panel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->soundSwitch()->state());
    ASSERT_TRUE(panel->notifySwitch());
    EXPECT_FALSE(panel->notifySwitch()->state());
    rig.tap("settingsButton");
    rig.advance(1000);
    rig.engine->eventLog().take();
    rig.tap("soundSwitch");
    EXPECT_TRUE(rig.app->appSettings().getBool(AppSettings::soundOn));
    // The setting has to be on before the tap asks for its sound; the other order would give 0.
    EXPECT_EQ(kindCount(rig.engine->eventLog().take(), "sound"), 1) << "switched on: a tap";
  }
  {
    // The first restart proved that off is kept. This one proves that on is kept as well, so a
    // start that simply forced the switch off would fail here.
    Rig rig(docs, o);
    EXPECT_TRUE(menuOf(rig)->panel()->soundSwitch()->state());
  }
}

TEST(HomeScreen, TheSettingsRowsFollowTheProgressAndTheBackKeyClosesThePanel) {
  struct Case {
    int64_t solved;
    nlohmann::json config;
    bool question;
  } cases[] = {
      {49, nlohmann::json::object(), false},
      {50, nlohmann::json::object(), true},
      {50, {{"qUploadLimit", 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.solved);
    test::TempFolder docs;
    {
      // A first run saves the solved count and ends. The menu builds its rows at the start, so the
      // count has to be in the folder before the second Rig is made.
      Rig rig(docs);
      rig.app->appSettings().set(AppSettings::maxSolvedLevelKey, c.solved);
    }
    Rig rig(docs, RigOptions{.config = c.config});
    const auto& rows = menuOf(rig)->panel()->rowNames();
    // Fifty solved levels bring the question row and 49 do not, while a qUploadLimit of 0 keeps it
    // away even at 50. The total is therefore 7 or 6.
    EXPECT_EQ(rows.size(), c.question ? 7u : 6u);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "sendQuestionRow") != rows.end(), c.question);
    rig.tap("settingsButton");
    rig.advance(1000);
    EXPECT_EQ(menuOf(rig)->openPanel(), "settings");
    EXPECT_TRUE(rig.back());
    rig.advance(1000);
    EXPECT_EQ(menuOf(rig)->openPanel(), "");
    EXPECT_EQ(rig.engine->scenes().currentSceneName(), SceneMainMenu::kName);
  }
}

// A notch and a home indicator push the panel's column inward: the title and the rows stand as
// far below the screen's safe top, and the privacy link as far above its safe bottom, as they do
// on a screen without either.
TEST(HomeScreen, TheSettingsPanelKeepsItsTitleRowsAndLinkInsideTheSafeArea) {
  const char* names[] = {"settingsTitle", "shareGameRow", "restoreRow", "privacyLink"};
  std::map<std::string, double> plain;  // desktop: from the top, the link from the bottom
  for (const char* device : {"desktop", "iphonex", "android"}) {
    SCOPED_TRACE(device);
    test::TempFolder docs;
    Rig rig(docs, RigOptions{.device = device});
    rig.advance(3500);
    rig.tap("settingsButton");
    rig.advance(1000);
    ASSERT_EQ(menuOf(rig)->openPanel(), "settings");
    const double top = rig.app->commDevice().safeAreaTop;
    const double bottom =
        rig.engine->stage().contentHeight() - rig.app->commDevice().safeAreaBottom;
    // Without a real inset on this device the comparison with the desktop would prove nothing, so
    // the inset is asserted first.
    if (std::string(device) == "iphonex") {
      ASSERT_GT(top, 0);
    }
    for (const std::string name : names) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(rig.named(name));
      const engine::Rect b = rig.named(name)->contentBounds();
      // The link is measured upward from the safe bottom to its lower edge, the other pieces
      // downward from the safe top to their upper edge.
      const double away = name == "privacyLink" ? bottom - (b.y + b.h) : b.y - top;
      // The first device sets the reference for the others, so the desktop has to stay first in
      // the list. Its own comparison is with itself and cannot fail.
      if (!plain.contains(name)) plain[name] = away;
      EXPECT_NEAR(away, plain[name], 0.5);
    }
    // The privacy link still opens its page from where it now stands.
    rig.engine->eventLog().take();
    rig.tap("privacyLink");
    EXPECT_EQ(kindCount(rig.engine->eventLog().take(), "openURL"), 1);
  }
}

TEST(HomeScreen, TheRestoreTakesTheLeaderboardsCountOnlyWhenItIsAhead) {
  struct Case {
    int64_t local, board;
    int64_t after;
  } cases[] = {{0, 37, 37}, {12, 5, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    test::TempFolder docs;
    Rig rig(docs);
    rig.app->appSettings().set(AppSettings::maxSolvedLevelKey, c.local);
    const std::string board = rig.app->appConfiguration().getText(AppConfiguration::LevelLBId);
    // The score is stored under the board id from the app's own configuration, so that the restore
    // finds it there.
    rig.platform->gameServices.setScore(board, c.board);
    rig.app->gameCenter().login(true);
    // The sign-in needs time to finish, and the restore is started only once the connection is
    // confirmed.
    rig.advance(1000);
    ASSERT_TRUE(rig.app->gameCenter().isConnected());
    menuOf(rig)->restore().startRestore();
    // The restore is looked at twice: after 100 ms it must still be waiting, and 2000 ms later it
    // must have given its result.
    rig.advance(100);
    EXPECT_TRUE(menuOf(rig)->restore().loading()) << "the wait popup's spinner";
    rig.advance(2000);
    EXPECT_EQ(rig.app->appSettings().getInt(AppSettings::maxSolvedLevelKey), c.after);
    EXPECT_EQ(rig.overlay(), "popup_scene") << "the result popup";
  }
}

}  // namespace
}  // namespace tarvok::game

namespace tarvok::game {
namespace {

using rewardstest::GameServer;

TEST(CouponFormField, KeepsArabicAndLatinLettersAndDigitsAndErasesByCharacter) {
  struct Case {
    const char* before;
    const char* insert;
    int erase;
    const char* after;
  } cases[] = {
      {"", "AB12", 0, "AB12"},
      {"", "كوبون", 0, "كوبون"},
      {"AB", "c-d e!?", 0, "ABcde"},  // a paste keeps only what a code can hold
      {"كوبون", "", 1, "كوبو"},       // backspace takes a whole Arabic letter
      {"A", "", 5, ""},               // and stops at the start
      {"", "٣٤٥", 0, "٣٤٥"},          // Arabic-Indic digits
      {"",
       "\xff\xfe"
       "AB",
       0, "AB"},  // malformed bytes are dropped
  };
  for (const Case& c : cases) {
    // Erasing counts characters and not bytes: one step back in the Arabic word removes a letter
    // that takes two bytes in UTF-8. Asking to erase 5 from a single letter leaves an empty
    // string.
    EXPECT_EQ(CouponForm::edit(c.before, c.insert, c.erase, CouponForm::kMaxCharacters), c.after)
        << c.before << " + " << c.insert;
  }
  // With 63 characters present and a limit of 64 there is room for one more, so b is kept and c
  // and d are dropped.
  EXPECT_EQ(CouponForm::edit(std::string(63, 'a'), "bcd", 0, 64), std::string(63, 'a') + "b");
}

// Opens the coupon form against a local server. The Rig is held by pointer because its options
// need the server's addresses, so the coupons are served first and the Rig is made afterwards.
// Members are destroyed in reverse order, so the app ends before its folder and its server do.
struct CouponFormRig {
  GameServer server;
  test::TempFolder docs;
  std::unique_ptr<Rig> rig;

  CouponFormRig() {
    server.serveCoupons(
        {{"coupons", nlohmann::json::array({
                         {{"id", "GIFT2026"}, {"prize", {{"pins", 5}}}},
                         {{"id", "LATE"}, {"e", "2026-12-22 09:00:00"}, {"prize", {{"pins", 50}}}},
                     })}});
    rig = std::make_unique<Rig>(docs, RigOptions{.timeSource = server.timeUrl(),
                                                 .config = {{"couponsLink", server.couponsUrl()}}});
    rig->advance(3500);
    rig->tap("settingsButton");
    rig->advance(1000);
    rig->tap("couponsRow");
    rig->advance(1000);
  }
  // The form is fetched anew on each call and is null once closed. The menu itself must be the
  // live scene, since its pointer is used unchecked.
  CouponForm* form() { return menuOf(*rig)->couponForm(); }
  // Erasing 100 characters clears whatever the previous code left, as the codes used here are
  // shorter than that. The field must have the keyboard, and the wait gives the check time to
  // answer.
  void send(const std::string& code) {
    rig->engine->textInput().eraseBack(100);
    rig->engine->textInput().type(code);
    rig->tap("couponSendButton");
    rig->advance(3000);
  }
};

TEST(CouponFormScreen, RefusesBadCodesWithTheirTextAndPaysAGoodOneOnce) {
  CouponFormRig f;
  ASSERT_TRUE(f.form());
  EXPECT_EQ(menuOf(*f.rig)->openPanel(), "couponForm");
  EXPECT_TRUE(f.form()->focused()) << "the field takes the keyboard at once";
  CoinsManager& coins = f.rig->app->coinsManager();
  const int64_t pins = coins.resources().pins;

  // Two letters: the send button does nothing, no check starts.
  f.send("AB");
  EXPECT_EQ(f.form()->statusText(), "");
  struct Case {
    std::string code;
    const char* text;
  } cases[] = {
      {"NOSUCH", Coupons::kWrongCodeText},
      {"LATE", Coupons::kExpiredText},
      {std::string(65, 'x'), Coupons::kWrongCodeText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    f.send(c.code);
    EXPECT_EQ(f.form()->statusText(), c.text);
    // Compared with the balance from before the first code, so a payment for any refused code
    // would show.
    EXPECT_EQ(coins.resources().pins, pins);
  }
  f.send("GIFT2026");
  EXPECT_EQ(coins.resources().pins, pins + 5);
  // The pins are already paid at this point; the extra second is for the form to close.
  f.rig->advance(1000);
  EXPECT_EQ(f.form(), nullptr) << "the form closes as the prize shows";
  // The keyboard must be released together with the form, or typing would still go to a field that
  // is gone.
  EXPECT_FALSE(f.rig->engine->textInput().active());
  EXPECT_TRUE(f.rig->back()) << "the prize dialog takes the back key";
  f.rig->advance(1000);

  // The same code again pays nothing.
  f.rig->tap("settingsButton");
  f.rig->advance(1000);
  f.rig->tap("couponsRow");
  f.rig->advance(1000);
  ASSERT_TRUE(f.form());
  f.send("GIFT2026");
  EXPECT_EQ(f.form()->statusText(), Coupons::kUsedText);
  // Still 5 above the start and not 10, so the second use changed nothing.
  EXPECT_EQ(coins.resources().pins, pins + 5);
  EXPECT_TRUE(f.rig->back());
  f.rig->advance(1000);
  EXPECT_EQ(f.form(), nullptr) << "the back key closes the form";
  EXPECT_EQ(f.rig->engine->scenes().currentSceneName(), SceneMainMenu::kName);
}

// However long the code, what the field shows stays inside its white box: a long one is set
// smaller, and one too long even so shows the end being typed; the whole code is kept.
TEST(CouponFormScreen, TheGetCouponsLinkOpensByTheBrowsersRule) {
  // An Instagram address goes to the Instagram app on Android, and nowhere without it.
  struct Case {
    const char* device;
    std::vector<std::string> installed;
    bool opens;
  } cases[] = {{"android", {}, false}, {"android", {"instagram"}, true}, {"iphonex", {}, true}};
  const std::string link = "instagram://user?username=tarvok";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.installed.empty() ? "" : " with Instagram"));
    test::TempFolder docs;
    Rig rig(docs, RigOptions{.device = c.device, .config = {{"getCouponLink", link}}});
    // The installed apps are set before the button is tapped, because on Android they decide
    // whether the link opens. The iPhone case has an empty list and opens it all the same.
    rig.platform->systemshare.setInstalled(c.installed);
    rig.advance(3500);
    rig.tap("settingsButton");
    rig.advance(1000);
    rig.tap("couponsRow");
    rig.advance(1000);
    // Emptied only after the form is open, so the count below belongs to the link button alone.
    rig.engine->eventLog().take();
    rig.tap("getCouponsButton");
    rig.advance(500);
    EXPECT_EQ(kindCount(rig.engine->eventLog().take(), "openURL"), c.opens ? 1 : 0);
  }
}

TEST(CouponFormScreen, ALongCodeStaysInsideTheFieldOnEveryScreen) {
  const std::string arabic = "كوبونالهدايا";
  for (const char* device : {"desktop", "iphonex", "iphone4"}) {
    SCOPED_TRACE(device);
    test::TempFolder docs;
    Rig rig(docs, RigOptions{.device = device});
    rig.advance(3500);
    rig.tap("settingsButton");
    rig.advance(1000);
    rig.tap("couponsRow");
    rig.advance(1000);
    CouponForm* form = menuOf(rig)->couponForm();
    ASSERT_TRUE(form);
    // The codes grow from 8 characters to 26 and then to 64 wide letters, so the field is tried
    // with a short text, a mixed Arabic and Latin one and a very wide one.
    for (const std::string& more :
         {std::string("GIFT2026"), arabic + "2026ABCDEFGHIJ", std::string(64, 'W')}) {
      SCOPED_TRACE(more);
      rig.engine->textInput().eraseBack(100);
      rig.engine->textInput().type(more);
      rig.advance(100);
      const engine::Rect box = rig.named("couponField")->contentBounds();
      auto text = std::dynamic_pointer_cast<engine::Text>(rig.named("couponField.text"));
      ASSERT_TRUE(text);
      const engine::Rect t = text->contentBounds();
      // The kept code and the drawn text are checked apart: the code must be whole even when only
      // its end is drawn.
      EXPECT_EQ(form->code(), more);
      EXPECT_GE(t.x, box.x);
      EXPECT_LE(t.x + t.w, box.x + box.w);
      // Every string ends with the empty string, so without this check a blank field would pass
      // the next one.
      EXPECT_FALSE(text->text().empty());
      EXPECT_TRUE(more.ends_with(text->text())) << "the end typed stays in view";
    }
  }
}

}  // namespace
}  // namespace tarvok::game

namespace tarvok::game {
namespace {

// Picks the calls of one operation out of the log and empties the log in doing so. Two operations
// from the same stretch of time cannot be read by two calls, as the second would find nothing.
std::vector<nlohmann::json> gameServiceCalls(Rig& rig, const std::string& operation) {
  std::vector<nlohmann::json> out;
  for (const auto& e : rig.engine->eventLog().take())
    if (e.value("kind", "") == "gameServices" && e.value("operation", "") == operation)
      out.push_back(e);
  return out;
}

TEST(HomeScreenServices, OnIosWithoutTheClockTheButtonsSayToConnectAndTwoTapsSignInOnce) {
  {
    test::TempFolder docs;
    Rig rig(docs, RigOptions{.device = "iphonex"});
    rig.advance(3500);
    // Any popup from the start is closed first, so the one seen after the tap must come from the
    // button.
    rig.dismissPopup();
    rig.tap("achievementsButton");
    rig.advance(500);
    EXPECT_EQ(rig.overlay(), "popup_scene") << "the connection popup";
    EXPECT_TRUE(gameServiceCalls(rig, "showAchievements").empty());
  }
  rewardstest::GameServer server;
  test::TempFolder docs;
  Rig rig(docs, RigOptions{.device = "iphonex", .timeSource = server.timeUrl()});
  // The sign-in is set to be cancelled, so the player stays signed out and the leaderboard must
  // still be asked for afterwards.
  rig.platform->gameServices.setSignIn(platform::DesktopGameServices::SignIn::Cancel);
  rig.advance(3500);
  rig.dismissPopup();
  ASSERT_TRUE(rig.app->networkClock().isSynced());
  ASSERT_FALSE(rig.app->gameCenter().isConnected());
  rig.engine->eventLog().take();
  rig.tap("leaderboardsButton");
  rig.advance(300);
  rig.tap("leaderboardsButton");
  EXPECT_TRUE(menuOf(rig)->restoreRef().signInPending());
  // The second tap came 300 ms after the first, so this reaches 1900 ms from the first tap and the
  // later 200 ms reach 2100. Were the 2 s counted from the second tap, the board would be due at
  // 2300 and the last check would fail.
  rig.advance(1600);
  auto events = rig.engine->eventLog().take();
  int logins = 0, shows = 0;
  // Both operations are counted in one pass, because the log can be taken only once.
  for (const auto& e : events) {
    // Game Center signs in through its start.
    logins += e.value("operation", "") == "init";
    shows += e.value("operation", "") == "showLeaderboards";
  }
  EXPECT_EQ(logins, 1) << "one sign-in for two taps";
  EXPECT_EQ(shows, 0) << "not before 2 s";
  rig.advance(200);
  // Exactly one call, so the second tap did not queue another showing.
  EXPECT_EQ(gameServiceCalls(rig, "showLeaderboards").size(), 1u);
}

TEST(HomeScreenServices, TheLogoTagCountsItsTapsAndReportsThem) {
  test::TempFolder docs;
  Rig rig(docs);
  EXPECT_FALSE(rig.visible("logoTag")) << "it comes after 2 s";
  rig.advance(2100);
  ASSERT_TRUE(rig.visible("logoTag"));
  rig.engine->eventLog().take();
  rig.tap("logoTag");
  int reports = 0;
  // The label is the number of taps before this one, so the first tap reports 0. The terms are
  // joined with a logical and, so an event adds 1 only when all of them match.
  for (const auto& e : rig.engine->eventLog().take())
    reports += e.value("kind", "") == "analytics" && e.value("category", "") == "Logo" &&
               e.value("action", "") == "tapped" && e.value("label", "") == "0";
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace tarvok::game
