#pragma once
// The offers through which the player earns more pins or hint credits at once: watch a
// rewarded video, rate the game, share it, follow the maker's account, install an app from an
// offer wall, or buy. Each offer knows its look, its award, when it may be offered and what a
// tap does; the get-hints dialog lists every possible one, the out-of-pins panel the best.
//
// Rating and following pay once in the life of an installation, a few seconds after the tap
// (time to leave for the store or the social app). The award is written down as due when the
// tap counts it, so a game closed before it was paid pays it at the next start, and once paid
// it is never paid again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"

namespace tarvok::engine {
class Engine;
}

namespace tarvok::game {

class AppConfiguration;
class AppSettings;
class Browser;
class CoinsManager;
class CommFollow;
class NetworkClock;
class OfferwallFace;
class RewardedVideoFace;
class Utils;
struct Change;

struct HintUtilsServices {
  engine::Engine& engine;
  Utils& utils;
  const AppConfiguration& appConfiguration;
  AppSettings& appSettings;
  CoinsManager& coinsManager;
  const NetworkClock& networkClock;
  CommFollow& commFollow;
  Browser& browser;
  // Empty: no video is ever ready, no wall configured.
  RewardedVideoFace* video = nullptr;
  OfferwallFace* offerwalls = nullptr;
};

class HintUtils {
 public:
  static constexpr const char* kTag = "HintUtils";
  static constexpr const char* kWatch = "watch";
  static constexpr const char* kRate = "rate";
  static constexpr const char* kShare = "share";
  static constexpr const char* kFollow = "follow";
  static constexpr const char* kDownload = "download";
  static constexpr const char* kBuy = "buy";

  struct Look {
    const char* offer;
    const char* label;
    const char* color;  // of the icon's disc
    const char* icon;
  };
  static constexpr Look kLooks[] = {
      {kWatch, "شاهد إعلان", "#f33f3f", "res/ui/getpins_vid_icon.png"},
      {kRate, "قيّم اللعبة", "#08c7d8", "res/ui/getpins_rate_icon.png"},
      {kShare, "أنشر اللعبة", "#df47c8", "res/ui/getpins_share_icon.png"},
      {kFollow, "تابعـــنا", "#1da0d0", "res/ui/getpins_follow_icon.png"},
      {kDownload, "حمّل تطبيق", "#fe973c", "res/ui/getpins_DLapp_icon.png"},
      {kBuy, "شراء مساعدات", "#f6ca43", "res/ui/getpins_buy_icon.png"},
  };
  // The best single offer is the first possible of these; the full list keeps its own order.
  static constexpr const char* kBestOrder[] = {kRate, kFollow, kShare, kWatch, kDownload, kBuy};
  static constexpr const char* kListOrder[] = {kRate, kWatch, kShare, kFollow, kDownload, kBuy};
  // The resources an offer can be for.
  static constexpr const char* kKinds[] = {"pins", "hintRadar", "hintCompass", "hintThree"};

  static constexpr const char* kBar = "res/ui/getpins_button_gen.png";
  static constexpr const char* kDisc = "res/ui/getpins_icon_bg.png";
  static constexpr int64_t kRateAwardMs = 6000;
  static constexpr int64_t kFollowAwardMs = 10000;
  static constexpr int64_t kTurnMs = 300;
  static constexpr int64_t kSocialFallback = 3;
  // The award's gap from the kind's icon, and the room it keeps from the bar's rounded end.
  static constexpr double kAwardGap = 4;
  static constexpr double kBarEnd = 14;

  // What a tap hands the caller: the offer's name and, for "share", its award.
  using Action = std::function<void(const std::string& offer, const Change* award)>;

  explicit HintUtils(HintUtilsServices services);
  HintUtils(const HintUtils&) = delete;
  HintUtils& operator=(const HintUtils&) = delete;

  static bool isKind(const std::string& kind);
  static const Look* lookOf(const std::string& offer);
  // The picture of the resource an offer gives.
  static const char* kindIcon(const std::string& kind);
  // "++" for an open-ended award, "+" for 1, else "+" and the number.
  static std::string awardLabel(std::optional<int64_t> award);
  // One field, the kind, set to the amount.
  static Change changeOf(const std::string& kind, int64_t amount);
  // The configured video award of a resource (pins, spins or a hint kind): its entry in the
  // award table, 1 when it has none. A table that is not a record of known resources with
  // whole numbers from 0 up is not used: its default holds, with a log line.
  static int64_t videoAwardOf(const AppConfiguration& configuration, const std::string& resource);

  // The award of an offer for a kind; nothing for the open-ended ones (download, buy).
  std::optional<int64_t> award(const std::string& offer, const std::string& kind) const;
  // Whether an offer may be made now; the full list allows one more share than the best offer.
  bool isPossible(const std::string& offer, bool fullList) const;
  std::string nextOffer() const;
  std::vector<std::string> allOffers() const;

  // One offer's button for the kind, centred at (0, y) of the parent.
  engine::DisplayPtr buildHintButton(engine::Group& parent, const std::string& kind,
                                     const std::string& offer, Action action, double y);
  // The best offer's button; there always is one (buying is always possible).
  engine::DisplayPtr getNextHintButton(engine::Group& parent, const std::string& kind,
                                       Action action, double y);
  struct ButtonList {
    std::vector<engine::DisplayPtr> buttons;
    double end = 0;  // y + count x step - step / 3
  };
  // Every possible offer, the first at y and each next one a step lower.
  ButtonList getAllHintButtons(engine::Group& parent, const std::string& kind, Action action,
                               double y, double step);

  // What a tap on the offer's button does (the icon's turn aside).
  void take(const std::string& offer, const std::string& kind, const Action& action);
  // A rate or follow award a closed game left unpaid is paid now.
  void payDueAwards();

 private:
  // Counts the offer taken; the first time, its award falls due after the delay.
  void countAndPayLater(const char* offer, const char* counter, const std::string& kind,
                        int64_t delayMs);
  void payDue(const std::string& offer);

  HintUtilsServices s_;
  engine::Scope scope_;
};

}  // namespace tarvok::game
