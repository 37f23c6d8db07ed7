#pragma once
// The cards the level scene celebrates with, and the question the player asks friends about.
// A card is a dialog over the darkened scene with a row of share icons; picking a network
// captures the card (with the maker's tag on it) into "sharefile.png" in the documents folder
// and, a moment later, hands the picture and the card's text to that network's app. The
// general card (combo, topic, level milestone, game completed) and the progress card of every
// ten levels, whose first share of each new progress earns a pin. Sharing the question
// captures the whole screen instead, picked from the share dialog.
//
// Cards and question shares are their caller's to keep: each is owned by the scene it is
// drawn in and takes its view, its timers and its hold on the back key with it when dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "game/common/sceneNavigation.h"

namespace tarvok::engine {
class Engine;
class Image;
class Rectangle;
class Text;
}  // namespace tarvok::engine

namespace tarvok::platform {
class Systemshare;
}

namespace tarvok::game {

class Aches;
class AppConfiguration;
class AppSettings;
class CoinsManager;
class ImageUtil;
class CommDevice;
class NetworkClock;
class ShareDialog;
class Sounds;
class Utils;
struct ShareDialogServices;

struct ShareCardServices {
  engine::Engine& engine;
  Utils& utils;
  ImageUtil& imageUtil;
  Sounds& sounds;
  const AppConfiguration& configuration;
  AppSettings& settings;
  CoinsManager& coinsManager;
  const NetworkClock& networkClock;
  platform::Systemshare& systemshare;
  SceneNavigation& sceneNavigation;
  Aches& aches;
  const ShareDialogServices& shareDialog;
  const CommDevice& commDevice;  // the top safe-area inset, clear of which the maker tag stands
};

// Arabic counting of levels: "مراحل" for 3 to 10 (taken modulo 100), "مرحلة" otherwise.
const char* levelsWord(int64_t n);

class ShareCard {
 public:
  enum class Kind { Achievement, Progress };

  static constexpr const char* kTopPicture = "res/ui/dialog_congrats_topb.png";
  static constexpr const char* kTag = "res/ui/tag_quorvel.png";
  static constexpr const char* kSmallLogo = "res/ui/small_logo.png";
  static constexpr const char* kCaptureFile = "sharefile.png";
  static constexpr double kOverlayOpacity = 0.6;
  static constexpr int64_t kOverlayDelayMs = 200;
  static constexpr int64_t kShowupDelayMs = 200;
  static constexpr int64_t kShowupMs = 500;
  static constexpr int64_t kIconsDelayMs = 2200;
  static constexpr int64_t kCloseMs = 250;
  static constexpr double kTagFromLeft = 85;  // the tag's centre, right of the card's left edge

  ShareCard(const ShareCardServices& services, engine::Group& parent, Kind kind, double height,
            std::string shareText, int64_t shareDelayMs);
  ~ShareCard();
  ShareCard(const ShareCard&) = delete;
  ShareCard& operator=(const ShareCard&) = delete;

  // What an icon of the row does: the capture, then the post after the card's delay. The
  // progress card pays its reward here.
  void shareTo(const std::string& network);
  // The close button and the back key: the card shrinks away and goes.
  void close();

  Kind kind() const { return kind_; }
  bool isOpen() const { return open_; }
  double height() const { return h_; }
  const std::string& shareText() const { return shareText_; }
  // The card as it is captured; its frame holds it in place on the screen.
  engine::Group& card() const { return *card_; }
  engine::Group& frame() const { return *frame_; }
  engine::Rectangle& overlay() const { return *overlay_; }
  engine::Group* icons() const { return icons_.get(); }
  // The last capture's full path; empty before the first share or when it failed.
  const std::string& capturePath() const { return capturePath_; }
  // The width of the card's frame picture.
  double width() const { return width_; }
  // What the card's own motions and timers belong to: they end with it.
  engine::Owner owner() const { return scope_.owner(); }

  // Called by the factories once the card's own content is in place.
  void finish();
  // The card's decorations for the capture: the tag's height above the centre and, for the
  // general card, the small logo's.
  std::optional<double> logoAbove;
  double tagAbove = 0;
  // Runs when a network is picked, before the capture (the progress card's reward).
  std::function<void(const std::string& network)> onPicked;
  // Runs just before the capture (true) and right after it (false).
  std::function<void(bool capturing)> onCapture;
  // Runs once the card has shown (the house banner under the game-completed card).
  std::function<void(ShareCard&)> onShown;

 private:
  void build(engine::Group& parent);
  bool capture();
  void removeNow();

  const ShareCardServices& services_;
  Kind kind_;
  double h_;
  std::string shareText_;
  int64_t shareDelayMs_;
  bool open_ = true;
  double width_ = 0;
  std::string capturePath_;
  std::shared_ptr<engine::Rectangle> overlay_;
  std::shared_ptr<engine::Group> frame_, card_, icons_;
  std::shared_ptr<engine::DisplayObject> closeIcon_, closeArea_;
  BackSlot::Lease back_;
  engine::Scope scope_;
};

// Share-the-question: the share dialog, then a capture of the whole screen and the post.
class QuestionShare {
 public:
  static constexpr const char* kTitle = "شارك السؤال";
  static constexpr const char* kTitle2 = "وإسال اصدقاءك ليساعدوك";
  static constexpr const char* kLead = "ساعدني في ايجاد الحل!\nمن #لعبة #طرفوك ";
  static constexpr int64_t kShareDelayMs = 1200;
  static constexpr int64_t kAskFriendMs = 7000;

  // headerBottom: the lower edge of the scene's header, which the maker tag keeps below.
  QuestionShare(const ShareCardServices& services, engine::Group& parent, double headerBottom = 0);
  ~QuestionShare();
  QuestionShare(const QuestionShare&) = delete;
  QuestionShare& operator=(const QuestionShare&) = delete;

  // The network picked in the dialog.
  void shareTo(const std::string& network);
  bool isOpen() const;
  ShareDialog* dialog() const { return dialog_.get(); }
  const std::string& capturePath() const { return capturePath_; }
  // The post's text for a network.
  static std::string text(const std::string& network, const AppConfiguration& configuration);

 private:
  const ShareCardServices& services_;
  engine::Group& parent_;
  double headerBottom_ = 0;
  std::shared_ptr<ShareDialog> dialog_;
  std::string capturePath_;
};

// The App's share-card maker: the cards keep a reference to its services.
class ShareCards {
 public:
  static constexpr const char* kWellDone = "أحســــــنت";
  static constexpr const char* kPassed = "قمت بـإجتياز";
  static constexpr const char* kCompletedPicture = "res/ui/aches_done.png";
  static constexpr const char* kCompletedTitle = " مبــــروك";
  static constexpr const char* kCompletedText = "ختمت لعبة أخرى من العاب قورفيل";
  static constexpr double kAchHeight = 660;
  static constexpr double kProgressHeight = 600;
  static constexpr int64_t kAchShareDelayMs = 1260;
  static constexpr int64_t kProgressShareDelayMs = 800;

  explicit ShareCards(const ShareCardServices& services) : services_(services) {}
  ShareCards(const ShareCards&) = delete;
  ShareCards& operator=(const ShareCards&) = delete;

  // The general card with its picture, title and text.
  std::unique_ptr<ShareCard> shareAch(engine::Group& parent, const std::string& picture,
                                      const std::string& title, const std::string& text);
  // The game-completed card for the levels solved.
  std::unique_ptr<ShareCard> shareCompleted(engine::Group& parent, int64_t solvedLevels);
  // The progress card, when a new multiple of ten levels has been passed and the network
  // clock is synchronised (its step is then marked as shown); otherwise nothing.
  std::unique_ptr<ShareCard> showStarCong(engine::Group& parent);
  std::unique_ptr<QuestionShare> shareQuestion(engine::Group& parent, double headerBottom = 0);

  // The first share of a new progress earns one pin, paid once for that progress (kept
  // across runs in `hintForProgShare`). True when it paid.
  bool payProgressShare(int64_t level);

  static std::string achShareText(const std::string& text, const AppConfiguration& configuration);
  static std::string progressShareText(int64_t level, const AppConfiguration& configuration);

 private:
  void buildBadge(ShareCard& card, int64_t level);

  ShareCardServices services_;
};

}  // namespace tarvok::game
