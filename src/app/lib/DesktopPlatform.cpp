/*
 * Steers the desktop's platform services from the driver and passes them to the game. A "platform"
 * command enters through command(), which picks a handler by its service text. The handlers that
 * take several settings read them into optionals first, so a refused field leaves the services as
 * they were, and then apply the ones that were given. Answers are mostly read back from the
 * service after the change, so a test sees what it now holds. The closures made here keep
 * references to the engine and to this object, so both must outlive whatever holds those closures.
 */
#include "app/lib/DesktopPlatform.h"

#include <optional>

#include "engine/Engine.h"
#include "engine/backend/headless/Driver.h"
#include "engine/display/Stage.h"
#include "engine/system/System.h"
#include "game/config/comm_device.h"

namespace tarvok::app {

namespace {

// Runs while the members are still being built, so the engine must already have its device profile
// when a DesktopPlatform is made.
bool iosProfile(const engine::Engine& engine) {
  return game::CommDevice::isiOSModel(engine.device().model);
}

}  // namespace

// Members are built in the order the header declares them, which this list follows; a new service
// belongs at the same place in both. Sharing and game services each ask for the iOS profile once,
// here, so the answer is fixed for the life of the object.
DesktopPlatform::DesktopPlatform(engine::Engine& engine, std::vector<std::string> installed,
                                 bool adsOn)
    : crashReporting(engine.eventLog()),
      analytics(engine.eventLog()),
      systemshare(
          engine.storage(), engine.clock(), engine.eventLog(), iosProfile(engine),
          std::move(installed),
          [&system = engine.system()](const std::string& address) { system.openURL(address); }),
      localNotifications(engine.clock(), engine.eventLog()),
      push(engine.loop(), engine.eventLog()),
      gameServices(engine.timers(), engine.eventLog(), iosProfile(engine)),
      storeReview(engine.eventLog()),
      store(engine.timers(), engine.storage(), engine.eventLog()),
      ads(engine.timers(), engine.eventLog(), adsOn),
      remoteConfig(engine.timers(), engine.clock(), engine.storage()),
      // Headless, only the driver chooses photos; the window asks the desktop's file dialog.
      photoPicker(engine.loop(), engine.eventLog(),
                  engine.config().headless
                      ? platform::DesktopPhotoPicker::Dialog{}
                      : platform::DesktopPhotoPicker::Dialog{platform::desktopFileDialog}) {
  // Attached in the body, when all the members exist. The closure reads the device and stage each
  // time it is called, so the inset follows the values of that moment instead of those at start.
  ads.attachScreen(engine.stage(), engine.assets(), [&engine] {
    const auto& p = engine.device();
    // Turns the bottom safe area from device pixels into content units: 100 pixels on a screen
    // 1000 pixels wide with content 320 wide give 100 * 320 / 1000 = 32. A width of zero gives 0
    // instead of a division by zero.
    return p.pixelWidth > 0 ? p.safeArea.bottom * engine.stage().contentWidth() / p.pixelWidth
                            : 0.0;
  });
}

// The ads object fills three fields, so one service answers for ads, consent and offerwalls, and
// the driver's "ads" command steers what stands behind all three. The fields are filled from this
// object's own members, which is why runMain builds it before the App and destroys it after.
game::PlatformServices DesktopPlatform::services() {
  return {.crashReporting = crashReporting,
          .analytics = analytics,
          .systemshare = systemshare,
          .localNotifications = localNotifications,
          .push = push,
          .gameServices = gameServices,
          .storeReview = storeReview,
          .store = store,
          .ads = ads,
          .consent = ads,
          .offerwalls = ads,
          .remoteConfig = remoteConfig,
          .photoPicker = photoPicker};
}

// Keys are assigned, not merged, so one already in state under the same name is replaced. runMain
// calls this after describeGame on the same object; a key added here must differ from those used
// there.
void DesktopPlatform::describeState(nlohmann::json& state) const {
  state["installed"] = systemshare.installed();
  state["push"] = {{"started", push.started()},
                   {"registered", push.registered()},
                   {"inAppMessages", push.inAppMessagesShown()},
                   {"tags", push.tags()}};
  state["ads"] = ads.state();
  state["remoteConfig"] = remoteConfig.state();
  state["store"] = store.state();
}

// The command keeps this object's address, so the object must stay in place while the driver can
// run. In runMain the driver is declared later and is therefore destroyed first.
void DesktopPlatform::addDriverCommands(engine::Driver& driver) {
  driver.addCommand("platform", [this](const nlohmann::json& c) { return command(c); });
}

// Matches the service text exactly and hands the whole command on, so each handler reads its own
// fields from the same object. A new service needs a line here besides its handler; without one it
// ends in the failure that repeats its name.
engine::DriverReply DesktopPlatform::command(const nlohmann::json& c) {
  auto service = engine::DriverFields::text(c, "service");
  if (!service) return engine::DriverReply::fail("platform needs a service");
  if (*service == "installed") return installedCommand(c);
  if (*service == "gameServices") return gameServicesCommand(c);
  if (*service == "push") return pushCommand(c);
  if (*service == "pushToken") return pushTokenCommand(c);
  if (*service == "ads") return adsCommand(c);
  if (*service == "remoteConfig") return remoteConfigCommand(c);
  if (*service == "photo") return photoCommand(c);
  if (*service == "store") return storeCommand(c);
  return engine::DriverReply::fail("unknown platform service: " + *service);
}

// The names are gathered in a local list and handed over in one call, so ["a", 5] fails at 5 and
// the earlier list stays, without "a". An empty array passes the checks and sets an empty list.
engine::DriverReply DesktopPlatform::installedCommand(const nlohmann::json& c) {
  // The social apps the device has from now on, replacing the --installed list.
  auto it = c.find("apps");
  // "list" is looked up just when "apps" is absent. If both are given, "apps" counts, even when it
  // is not an array and the command fails for it.
  if (it == c.end()) it = c.find("list");
  if (it == c.end() || !it->is_array()) {
    return engine::DriverReply::fail("platform installed needs apps: a list of app names");
  }
  std::vector<std::string> apps;
  for (const auto& app : *it) {
    if (!app.is_string()) {
      return engine::DriverReply::fail("platform installed: every app name must be a text");
    }
    apps.push_back(app.get<std::string>());
  }
  systemshare.setInstalled(apps);
  return engine::DriverReply::with({{"installed", systemshare.installed()}});
}

engine::DriverReply DesktopPlatform::gameServicesCommand(const nlohmann::json& c) {
  using Services = platform::DesktopGameServices;
  // Everything is checked before anything changes.
  std::optional<Services::SignIn> mode;
  // An absent signIn leaves mode empty and passes, while one that is present but not a known text
  // also leaves it empty and fails. That is why the test for an empty mode sits inside this block.
  if (auto it = c.find("signIn"); it != c.end()) {
    if (it->is_string()) mode = Services::signInNamed(it->get<std::string>());
    if (!mode) {
      return engine::DriverReply::fail(
          "platform gameServices: signIn must be accept, cancel, fail or unavailable");
    }
  }
  std::optional<std::string> board;
  if (auto it = c.find("score"); it != c.end()) {
    if (!it->is_string()) {
      return engine::DriverReply::fail("platform gameServices: score must name a leaderboard");
    }
    board = it->get<std::string>();
  }
  std::optional<int64_t> value;
  if (auto it = c.find("value"); it != c.end()) {
    // A value needs a board, but a board alone is a query: {"score":"b"} reports b's score, and
    // {"score":"b","value":7} sets 7 before reporting. A number written as 7.0 is refused, since
    // JSON parsing makes it a floating value.
    if (!board || !it->is_number_integer()) {
      return engine::DriverReply::fail(
          "platform gameServices: value must be a whole number, with score naming its board");
    }
    value = it->get<int64_t>();
  }
  if (mode) gameServices.setSignIn(*mode);
  if (board && value) gameServices.setScore(*board, *value);
  nlohmann::json out = {{"signIn", Services::nameOf(gameServices.signIn())},
                        {"signedIn", gameServices.isConnected()},
                        {"achievements", gameServices.achievements()}};
  if (board) {
    // Read after setScore, so the answer includes a value set by this command. A board without a
    // score gives null for both fields; the rank is not looked up but is 1 whenever there is a
    // score.
    auto score = gameServices.score(*board);
    out["leaderboard"] = *board;
    out["score"] = score ? nlohmann::json(*score) : nlohmann::json();
    out["rank"] = score ? nlohmann::json(1) : nlohmann::json();
  }
  return engine::DriverReply::with(std::move(out));
}

engine::DriverReply DesktopPlatform::pushCommand(const nlohmann::json& c) {
  // A message from the push service, reaching the game on the next turn.
  platform::PushMessage m;
  // A null message counts as absent, so the text keeps its initial value. A message of another
  // type fails before anything is delivered.
  if (auto it = c.find("message"); it != c.end() && !it->is_null()) {
    if (!it->is_string()) return engine::DriverReply::fail("platform push: message must be a text");
    m.text = it->get<std::string>();
  }
  // Taken as it comes, whatever its JSON type, so a test can send an odd payload and see how the
  // game copes.
  if (auto it = c.find("custom"); it != c.end()) m.custom = *it;
  if (auto it = c.find("active"); it != c.end()) {
    if (!it->is_boolean()) {
      return engine::DriverReply::fail("platform push: active must be true or false");
    }
    m.appInFront = it->get<bool>();
  }
  // The message is moved into the service here, after the checks, so a refused command queues
  // nothing.
  return engine::DriverReply::with({{"queued", push.deliver(std::move(m))}});
}

engine::DriverReply DesktopPlatform::pushTokenCommand(const nlohmann::json& c) {
  // The token the device registers with; a registration waiting for one gets it next turn.
  auto it = c.find("token");
  // The field must be present even to clear the token: null means no token, while a missing field
  // is taken for a mistake and changes nothing.
  if (it == c.end() || !(it->is_string() || it->is_null())) {
    return engine::DriverReply::fail("platform pushToken needs token: a text or null");
  }
  std::optional<std::string> token;
  if (it->is_string()) token = it->get<std::string>();
  return engine::DriverReply::with({{"answered", push.setToken(std::move(token))}});
}

engine::DriverReply DesktopPlatform::adsCommand(const nlohmann::json& c) {
  // {"service":"ads", "ad":"interstitial"|"rewardedVideo"|"banner", "unit":…, "next":…} sets
  // what the next requests of that kind (and unit; none: every unit) meet; "on": false fails
  // every request; "start": "normal"|"slow"|"never" before the SDK starts; "close": true closes
  // the ad on screen now; "consentRequired" sets the consent platform's answer. Every field is
  // checked before any is applied.
  using Reply = engine::DriverReply;
  std::optional<bool> on, required;
  if (auto it = c.find("on"); it != c.end()) {
    if (!it->is_boolean()) return Reply::fail("platform ads: on must be true or false");
    on = it->get<bool>();
  }
  std::optional<platform::DesktopAdNetwork::Start> start;
  // contains() separates an absent field, which leaves the start mode alone, from one that is
  // present but unknown, which fails.
  if (c.contains("start")) {
    auto name = engine::DriverFields::text(c, "start");
    start = name ? platform::DesktopAdNetwork::startNamed(*name) : std::nullopt;
    if (!start) return Reply::fail("platform ads: start is normal, slow or never");
  }
  if (auto it = c.find("consentRequired"); it != c.end()) {
    if (!it->is_boolean())
      return Reply::fail("platform ads: consentRequired must be true or false");
    required = it->get<bool>();
  }
  std::optional<platform::DesktopAdNetwork::Outcome> outcome;
  std::optional<platform::AdKind> kind;
  // "ad" is required and checked just when "next" is given. {"ad":"banner"} alone therefore
  // changes nothing and still succeeds, while {"next":"fill"} alone fails for want of a kind.
  if (c.contains("next")) {
    auto name = engine::DriverFields::text(c, "next");
    outcome = name ? platform::DesktopAdNetwork::outcomeNamed(*name) : std::nullopt;
    if (!outcome) {
      return Reply::fail(
          "platform ads: next is fill, noFill, failLoad, failShow, closeEarly, watchEnd or "
          "neverClose");
    }
    auto kindName = engine::DriverFields::text(c, "ad");
    kind = kindName ? platform::adKindNamed(*kindName) : std::nullopt;
    if (!kind) return Reply::fail("platform ads: ad is interstitial, rewardedVideo or banner");
  }
  // Checked here though it is read further down, because c.value() throws when the field is there
  // but is not a boolean.
  if (auto it = c.find("close"); it != c.end() && !it->is_boolean())
    return Reply::fail("platform ads: close must be true or false");

  if (on) ads.setAdsOn(*on);
  if (start) ads.setStart(*start);
  if (required) ads.setConsentRequired(*required);
  // kind holds a value whenever outcome does, since the check above returns otherwise; the
  // dereference depends on that.
  if (outcome) ads.setOutcome(*kind, engine::DriverFields::text(c, "unit").value_or(""), *outcome);
  bool closed = false;
  // Closing comes last, so the other settings of the same command are already in force when the ad
  // closes. The state below is read after it and shows the result.
  if (c.value("close", false)) closed = ads.closeShowing();
  nlohmann::json out = {{"ads", ads.state()}};
  // Reported whenever the field was sent, so {"close":false} answers closed as false, while a
  // command without it has no such field.
  if (c.contains("close")) out["closed"] = closed;
  return Reply::with(out);
}

engine::DriverReply DesktopPlatform::remoteConfigCommand(const nlohmann::json& c) {
  // {"service":"remoteConfig", "set": {key: text or null}, "online": bool}: the service's side
  // of the remote configuration (texts as the makers type them; null removes a key) and
  // whether fetches reach it. Everything is checked before anything changes.
  using Reply = engine::DriverReply;
  std::optional<bool> online;
  if (auto it = c.find("online"); it != c.end()) {
    if (!it->is_boolean())
      return Reply::fail("platform remoteConfig: online must be true or false");
    online = it->get<bool>();
  }
  // Points into the command itself and owns nothing; it is used just within this call, while c is
  // alive.
  const nlohmann::json* set = nullptr;
  if (auto it = c.find("set"); it != c.end()) {
    if (!it->is_object()) return Reply::fail("platform remoteConfig: set must be an object");
    // This first pass only checks, and the second one below writes. With a single pass,
    // {"a":"1","b":2} would set a before failing at b.
    for (const auto& [key, v] : it->items()) {
      if (key.empty() || !(v.is_string() || v.is_null())) {
        return Reply::fail("platform remoteConfig: set holds a text or null for each key");
      }
    }
    set = &*it;
  }
  // The online setting is applied before the values, and both are in place when the state is read
  // for the answer.
  if (online) remoteConfig.setOnline(*online);
  if (set) {
    for (const auto& [key, v] : set->items()) {
      remoteConfig.setServerValue(
          key, v.is_null() ? std::nullopt : std::optional<std::string>(v.get<std::string>()));
    }
  }
  return Reply::with({{"remoteConfig", remoteConfig.state()}});
}

engine::DriverReply DesktopPlatform::photoCommand(const nlohmann::json& c) {
  // The file every following pick answers with; a null path makes them cancels.
  auto it = c.find("path");
  if (it == c.end() || !(it->is_string() || it->is_null())) {
    return engine::DriverReply::fail("platform photo needs path: a file, or null for a cancel");
  }
  if (it->is_null()) {
    photoPicker.setNext(std::nullopt);
    return engine::DriverReply::with({{"photo", nullptr}});
  }
  const std::string path = it->get<std::string>();
  // An empty text is refused instead of being taken for a cancel, so a cancel has to be asked for
  // with null.
  if (path.empty()) return engine::DriverReply::fail("platform photo: the path is empty");
  photoPicker.setNext(std::filesystem::path(path));
  return engine::DriverReply::with({{"photo", path}});
}

engine::DriverReply DesktopPlatform::storeCommand(const nlohmann::json& c) {
  // {"service":"store", "next":"succeed"|"cancel"|"fail"|"pending", "restore":[product ids],
  // "prices":{product id: price text}|null, "available":bool, "deliverAgain":true|"<id>"}.
  // Every field is checked before any is applied.
  using Reply = engine::DriverReply;
  using Store = platform::DesktopStore;
  std::optional<Store::Next> next;
  if (c.contains("next")) {
    auto name = engine::DriverFields::text(c, "next");
    next = name ? Store::nextNamed(*name) : std::nullopt;
    if (!next) return Reply::fail("platform store: next is succeed, cancel, fail or pending");
  }
  // Absent leaves the present list alone, while an empty array is a value of its own and replaces
  // the list with nothing to restore.
  std::optional<std::vector<std::string>> restorable;
  if (auto it = c.find("restore"); it != c.end()) {
    if (!it->is_array()) return Reply::fail("platform store: restore is a list of product ids");
    restorable.emplace();
    for (const auto& id : *it) {
      if (!id.is_string()) return Reply::fail("platform store: every product id must be a text");
      restorable->push_back(id.get<std::string>());
    }
  }
  // The outer optional says whether the field was sent, the inner one whether it held prices.
  // Absent calls nothing, null calls setPrices with no map, and {} calls it with an empty map.
  std::optional<std::optional<std::map<std::string, std::string>>> prices;
  if (auto it = c.find("prices"); it != c.end()) {
    if (it->is_null()) {
      // Builds an empty inner optional inside a filled outer one. Assigning nullopt would empty
      // the outer one, and null would then look like an absent field.
      prices.emplace(std::nullopt);
    } else if (it->is_object()) {
      std::map<std::string, std::string> m;
      for (const auto& [id, text] : it->items()) {
        if (!text.is_string())
          return Reply::fail("platform store: every price is a text, as the store shows it");
        m[id] = text.get<std::string>();
      }
      prices.emplace(std::move(m));
    } else {
      return Reply::fail("platform store: prices is an object of price texts, or null");
    }
  }
  std::optional<bool> available;
  if (auto it = c.find("available"); it != c.end()) {
    if (!it->is_boolean()) return Reply::fail("platform store: available must be true or false");
    available = it->get<bool>();
  }
  // Nested like prices: true gives a filled outer optional with no id inside, and a text gives one
  // holding that id. False is refused, as leaving the field out already says it.
  std::optional<std::optional<std::string>> again;
  if (auto it = c.find("deliverAgain"); it != c.end()) {
    if (it->is_string()) {
      again.emplace(it->get<std::string>());
    } else if (it->is_boolean() && it->get<bool>()) {
      again.emplace(std::nullopt);
    } else {
      return Reply::fail("platform store: deliverAgain is true or a transaction id");
    }
  }

  nlohmann::json out = {{"store", nlohmann::json()}};
  if (again) {
    // First, as it alone may fail: nothing else changes then.
    if (!store.deliverAgain(*again))
      return Reply::fail("platform store: deliverAgain found no such transaction");
    out["queued"] = true;
  }
  if (next) store.setNext(*next);
  if (restorable) store.setRestorable(*restorable);
  if (prices) store.setPrices(*prices);
  if (available) store.setAvailable(*available);
  // Read after the setters, replacing the null put in at the start, so the answer shows the store
  // as this command leaves it. "queued" is there just when deliverAgain was given and succeeded.
  out["store"] = store.state();
  return Reply::with(out);
}

}  // namespace tarvok::app
