#pragma once
// The level scene's bars and question area: each builds its own display objects into the
// scene's view and answers where it leaves room for the picture. The scene wires them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.h"
#include "game/ui/screenFit.h"

namespace tarvok::engine {
class Assets;
class Image;
class Rectangle;
class Text;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::game {

class ProgressView;
class Utils;
struct MarkerServices;

// The screen the level scene lays itself out on (content units).
struct LevelLayout {
  static constexpr double kDesignWidth = 800;

  double width = 800, height = 1422;
  double topInset = 0, bottomInset = 0;
  bool tall = false;  // height at least twice the width
  // Scales the bars' artwork on narrow screens.
  double scaleRatio() const;
};

// The scale that keeps a dialog or panel `width` wide the margin away from the screen's edges.
double fitToScreen(double width, const LevelLayout& layout);

// The bar at the top: the home button, the level's title and the share button.
class LevelHeader {
 public:
  static constexpr double kHeight = 92;
  static constexpr const char* kColor = "#1a5e68";
  static constexpr const char* kHome = "res/ui/button_home.png";
  static constexpr const char* kShare = "res/ui/button_share.png";
  static constexpr const char* kTitlePrefix = "مرحلة ";

  LevelHeader(engine::Group& parent, const LevelLayout& layout, engine::Assets& assets,
              Utils& utils, std::function<void()> onHome, std::function<void()> onShare);

  // The level's title; none for the blank title after the last level, where the share button
  // goes too (there is no question to ask friends about).
  void setLevel(std::optional<int> level);
  engine::Group& group() const { return *group_; }
  engine::Text& title() const { return *title_; }

 private:
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Text> title_;
  engine::DisplayPtr share_;
};

// The question: a plate with the question's text, above the picture. It grows in with each
// question, and slides away while a zoomed picture needs its room.
class QuestionArea {
 public:
  static constexpr const char* kTallPlate = "res/ui/question_area2.png";
  static constexpr const char* kPlate = "res/ui/question_area2a.png";
  static constexpr double kY = 200;
  static constexpr double kTextWidth = 0.92;
  static constexpr double kTextSize = 32, kTallTextSize = 30;
  static constexpr const char* kTextFont = "DroidArabicKufi-Bold";  // the questionText default
  static constexpr int64_t kInDelayMs = 500;
  static constexpr int64_t kInMs = 1000;
  static constexpr double kInFrom = 0.1;
  static constexpr int64_t kSlideMs = 600;
  static constexpr int64_t kHideDelayMs = 100;

  QuestionArea(engine::Group& parent, const LevelLayout& layout, engine::Assets& assets,
               engine::Transitions& transitions, const std::string& font,
               const std::string& question);
  ~QuestionArea();

  // Lower edge of the plate: the picture area starts there.
  double imageTop() const { return imageTop_; }
  // Grows in from 0.1 and fades in; onDone when it has.
  void animateIn(std::function<void()> onDone);
  // Out of the way of a zoomed picture, and back.
  void hide();
  void show();
  bool hidden() const { return hidden_; }

  engine::Group& group() const { return *group_; }
  engine::Text& text() const { return *text_; }

 private:
  engine::Transitions& transitions_;
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Text> text_;
  double plateHeight_ = 0;
  double imageTop_ = 0;
  double homeY_ = kY;
  bool hidden_ = false;
};

// The bar at the bottom: from right to left the add-pins button, the seconds left of the pin
// being built, the regeneration filler and the pins count; the hint buttons go at its left.
class BottomBar {
 public:
  static constexpr double kHeight = 136;
  // The strip behind the bar, so that its counts read over a zoomed picture.
  static constexpr double kBackingAlpha = 0.35;
  // How far right of its place the pins count may reach, clear of the filler's icon.
  static constexpr double kPinsRight = 36;
  static constexpr const char* kAddPin = "res/ui/button_add_pin.png";

  // bannerSpace: the room kept free below the bar for a banner; margin: adbannerMarging.
  BottomBar(engine::Group& parent, const LevelLayout& layout, const MarkerServices& markers,
            Utils& utils, const std::string& numFont, double bannerSpace, double margin,
            std::function<void()> onAddPins);

  // Upper edge of the bar: the picture area ends there.
  double imageBottom() const { return imageBottom_; }
  // The banner's room below the bar changed (the ads were bought away): the bar and its count
  // slide to their new place in `ms`, and the picture area of the next question ends there.
  void setBannerSpace(double bannerSpace, engine::Transitions& transitions, int64_t ms);
  void setPins(int64_t pins);
  // The regeneration tick: seconds left ("12s", hidden at 0) and the filler.
  void setRemain(int64_t remain, int64_t buildTime);

  engine::Group& group() const { return *group_; }
  // The pins count, its filler and the seconds of the pin being built: a layer of their own
  // over the bar, so that they can stand in front of the avatar speaking at the lower right.
  engine::Group& count() const { return *count_; }
  // The bar, then its count, in front of everything else of the scene.
  void toFront();
  engine::Text& pinsCount() const { return *pins_; }
  engine::Text& timer() const { return *timer_; }
  ProgressView& filler() const { return *filler_; }

 private:
  std::shared_ptr<engine::Group> group_, count_;
  std::shared_ptr<engine::Text> pins_, timer_;
  double pinsX_ = 0, pinsRight_ = 0;
  std::shared_ptr<ProgressView> filler_;
  double imageBottom_ = 0;
  double bottom_ = 0;  // where the bar's lower edge would be with no banner below it
  double half_ = 0;
};

}  // namespace tarvok::game
