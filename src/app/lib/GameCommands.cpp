/*
 * Lets the driver look into the running game and act on it. For "state", describeGame copies
 * values from the App's modules and from the scenes it finds by name, leaving out the fields of
 * scenes that are not there. Its commands check their input first and then act through the same
 * touch, scene and App calls the program offers, with tapPicture and scene running one engine turn
 * before they answer. The registered closures hold references to the engine or the App, so these
 * must outlive the driver.
 */
#include "app/lib/GameCommands.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/headless/Driver.h"
#include "engine/display/Stage.h"
#include "engine/scene/SceneManager.h"
#include "game/config/app_configuration.h"
#include "game/level/scene/SceneLevel.h"
#include "game/menu/CouponForm.h"
#include "game/menu/ProgressRestore.h"
#include "game/menu/QuestionForm.h"
#include "game/menu/SceneMainMenu.h"
#include "game/persistence/ioUtils.h"
#include "game/rewards/scene_wheel.h"
#include "game/shell/App.h"
#include "game/store/AddCoins.h"
#include "game/store/iap.h"
#include "game/time/NetworkClock.h"
#include "game/ui/AvatarShow.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::app {

using game::pictureToContent;

// The provider is asked anew for each command, so the tap goes to the picture shown at that moment
// and none is remembered between commands. Whether the tap arrived is judged by the serial of the
// picture's last tap, read before and after.
void addTapPictureCommand(engine::Driver& driver, engine::Engine& engine,
                          game::PictureProvider provider) {
  driver.addCommand("tapPicture", [&engine,
                                   provider = std::move(provider)](const nlohmann::json& c) {
    auto x = engine::DriverFields::number(c, "x"), y = engine::DriverFields::number(c, "y");
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) {
      return engine::DriverReply::fail("tapPicture needs x and y in the picture's frame");
    }
    // A missing provider is treated like one that has no picture. The group is tested for null
    // before it is asked whether it was removed or is hidden, so the order of these tests matters.
    auto view = provider ? provider() : std::nullopt;
    if (!view || !view->group || view->group->isRemoved() || !view->group->isEffectivelyVisible()) {
      return engine::DriverReply::fail("no picture on screen");
    }
    const engine::Point p = pictureToContent(*view->group, view->fitScale, {*x, *y});
    const auto& stage = engine.stage();
    // NaN compares false with everything and would slip through the range tests, hence the finite
    // test first. The edges count as on screen: with content 320 wide, x = 320 passes and 320.5 is
    // refused.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.y < 0 ||
        p.x > stage.contentWidth() || p.y > stage.contentHeight()) {
      return engine::DriverReply::fail("picture point is off screen at [" + std::to_string(p.x) +
                                       ", " + std::to_string(p.y) + "]");
    }
    // Taken before the touches, since the serial is the evidence that a new tap arrived. A picture
    // without lastTap gives 0 here and skips the checks below, so its tap is reported as done.
    const uint64_t before = view->lastTap ? view->lastTap().serial : 0;
    engine.touch(engine::TouchPhase::Began, 0, p);
    engine.touch(engine::TouchPhase::Ended, 0, p);
    // One turn runs before the serial is read again, so a tap handled during that turn is counted.
    engine.turn();
    if (view->lastTap) {
      // With 4 before, another 4 means the picture saw nothing, and the failure says something
      // covers it. A changed serial with a reason in refused fails with that reason; with no
      // reason the tap succeeded.
      const game::PictureTap after = view->lastTap();
      if (after.serial == before) {
        return engine::DriverReply::fail("the tap at [" + std::to_string(p.x) + ", " +
                                         std::to_string(p.y) +
                                         "] did not reach the picture: something lies over it");
      }
      if (!after.refused.empty()) return engine::DriverReply::fail(after.refused);
    }
    return engine::DriverReply::with({{"screen", {p.x, p.y}}});
  });
}

void describeGame(engine::Engine& engine, game::App& app, nlohmann::json& state) {
  nlohmann::json files = nlohmann::json::object();
  // Read from storage on each call, not from the game's memory, so a test can compare what was
  // saved with live values such as the wallet below.
  for (const char* name : kStoreFiles) files[name] = app.ioUtils().readObjFromFile(name);
  state["files"] = std::move(files);
  state["wallet"] = app.coinsManager().resources().toJson();
  state["clockSynced"] = app.networkClock().isSynced();
  state["catalogue"] = {{"records", app.catalogue().size()}};
  const game::Iap& iap = app.iap();
  state["purchases"] = {
      {"available", iap.isAvailable()},
      {"waiting", iap.waiting()},
      {"prices", iap.localizedPrices() ? nlohmann::json(*iap.localizedPrices()) : nlohmann::json()},
      {"buyDialog", app.addCoins().buyDialogOpen()},
      {"shareDialog", app.addCoins().shareOpen()}};
  // The last three fields are null while the avatar is not shown, so a test does not mistake an
  // old line for one on screen.
  const game::AvatarShow& avatar = app.avatarShow();
  state["avatar"] = {{"shown", avatar.shown()},
                     {"leaving", avatar.leaving()},
                     {"expression", avatar.shown() ? nlohmann::json(avatar.expression()) : nullptr},
                     {"line", avatar.shown() ? nlohmann::json(avatar.line()) : nullptr},
                     {"quoteSize", avatar.shown() ? nlohmann::json(avatar.quoteSize()) : nullptr}};
  // The level scene tells its own.
  state["tutorial"] = nullptr;
  // find() gives null or a scene of another type fails the cast, and then "wheel" is left out
  // altogether. The wheel inside the scene may itself be missing, which counts as not spinning.
  if (const auto* wheel =
          dynamic_cast<const game::SceneWheel*>(engine.scenes().find(game::SceneWheel::kName))) {
    state["wheel"] = {{"lastSlot", wheel->lastSlot()},
                      {"spinning", wheel->wheel() && wheel->wheel()->spinning()}};
  }
  if (const auto* menu = dynamic_cast<const game::SceneMainMenu*>(
          engine.scenes().find(game::SceneMainMenu::kName))) {
    nlohmann::json m = {{"panel", menu->openPanel()},
                        {"wheelActive", menu->wheelActive()},
                        {"signInPending", menu->restoreRef().signInPending()}};
    // The form is present just while the menu has one, so the absence of "coupon" tells a test
    // there is no such form; "question" works the same way.
    if (const game::CouponForm* form = menu->couponForm()) {
      m["coupon"] = {{"code", form->code()},
                     {"status", form->statusText()},
                     {"checking", form->checking()},
                     {"focused", form->focused()}};
    }
    if (const game::QuestionForm* form = menu->questionForm()) {
      m["question"] = {{"text", form->text()},      {"hint", form->hintText()},
                       {"photo", form->hasPhoto()}, {"uploading", form->uploading()},
                       {"stage", form->stage()},    {"focused", form->focused()}};
    }
    state["menu"] = std::move(m);
  }
  if (const auto* level =
          dynamic_cast<const game::SceneLevel*>(engine.scenes().find(game::SceneLevel::kName))) {
    state["level"] = level->level();
    // Gets the whole state, not just a part, and comes after "tutorial" was set to null above, so
    // that a value written there stands.
    level->describe(state);
    // A level scene may have no puzzle; "puzzle" and "record" are then left out while "level" is
    // still given.
    if (level->puzzle()) {
      state["puzzle"] = level->puzzle()->id;
      state["record"] = level->puzzle()->source;
    }
  }
}

// Existing is not enough: the level scene must also be the current one. Otherwise the empty result
// makes tapPicture answer that there is no picture on screen.
std::optional<game::PictureView> levelPicture(engine::Engine& engine) {
  const auto* level =
      dynamic_cast<const game::SceneLevel*>(engine.scenes().find(game::SceneLevel::kName));
  if (!level || engine.scenes().currentSceneName() != game::SceneLevel::kName) return std::nullopt;
  return level->pictureView();
}

void addGameCommands(engine::Driver& driver, engine::Engine& engine) {
  addTapPictureCommand(driver, engine, [&engine] { return levelPicture(engine); });
  // Opens a registered scene by name, as the screen that leads there would, with a slide
  // to the left of `ms` (0: at once).
  driver.addCommand("scene", [&engine](const nlohmann::json& c) {
    auto name = c.find("name");
    if (name == c.end() || !name->is_string() ||
        !engine.scenes().isRegistered(name->get<std::string>()))
      return engine::DriverReply::fail("scene needs the name of a registered scene");
    engine::SceneOptions o;
    // Both bounds are exclusive and fractions are cut off: 250.9 slides for 250 ms. A value
    // outside them, such as -5 or 60000, is not an error but keeps the default options.
    if (auto ms = engine::DriverFields::number(c, "ms"); ms && *ms > 0 && *ms < 60000) {
      o.effect = engine::SceneEffect::SlideLeft;
      o.time = static_cast<int64_t>(*ms);
    }
    if (auto p = c.find("params"); p != c.end() && p->is_object()) o.params = *p;
    engine.scenes().gotoScene(name->get<std::string>(), o);
    // Runs a single turn and does not wait for the slide's time to pass; a test that needs the
    // scene settled must advance time itself.
    engine.turn();
    return engine::DriverReply::with({{"scene", *name}});
  });
}

// Sets the step on a running game, while the crashAt option in runMain sets it before the start.
// Any text that is not empty is handed to the App as given.
void addCrashCommand(engine::Driver& driver, game::App& app) {
  driver.addCommand("crashAt", [&app](const nlohmann::json& c) {
    auto step = engine::DriverFields::text(c, "step");
    if (!step || step->empty()) return engine::DriverReply::fail("crashAt needs a step");
    app.crashAt(*step);
    return engine::DriverReply::with({{"step", *step}});
  });
}

void addConfigCommand(engine::Driver& driver, game::App& app) {
  // {"cmd":"config","keys":[…]}: what the game reads for each key now, from the active source
  // or the default (null for a key with neither).
  driver.addCommand("config", [&app](const nlohmann::json& c) {
    auto it = c.find("keys");
    if (it == c.end() || !it->is_array()) {
      return engine::DriverReply::fail("config needs keys: a list of key names");
    }
    // Results are keyed by name, so a key asked for twice appears once and an empty list gives an
    // empty object. A key that is not a text fails the whole command, but nothing has been changed
    // by then.
    nlohmann::json values = nlohmann::json::object();
    for (const auto& key : *it) {
      if (!key.is_string()) return engine::DriverReply::fail("config: every key must be a text");
      values[key.get<std::string>()] = app.appConfiguration().get(key.get<std::string>());
    }
    return engine::DriverReply::with({{"values", values}});
  });
}

}  // namespace tarvok::app
