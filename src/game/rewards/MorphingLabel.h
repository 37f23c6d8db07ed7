#pragma once
// A text label whose changes are shown as a morph: the old text fades out while stretching to
// the new width, and the new text fades in from the old width.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/Text.h"

namespace tarvok::engine {
class Assets;
class Transitions;
}  // namespace tarvok::engine

namespace tarvok::game {

class MorphingLabel {
 public:
  static constexpr double kDefaultSize = 22;
  static constexpr int64_t kDefaultMs = 300;

  // A label in `parent` with the text options (a size of 0 takes the default, 22).
  static std::unique_ptr<MorphingLabel> newLabel(engine::Assets& assets,
                                                 engine::Transitions& transitions,
                                                 engine::Group& parent, engine::TextStyle style);
  ~MorphingLabel();
  MorphingLabel(const MorphingLabel&) = delete;
  MorphingLabel& operator=(const MorphingLabel&) = delete;

  // Changes the text with the morph; the same text does nothing.
  void morphText(const std::string& text, int64_t timeMs = kDefaultMs);
  // Changes the text at once, without a morph.
  void setText(const std::string& text);

  engine::Text& label() { return *label_; }
  const std::string& text() const { return label_->text(); }
  // The fading copy of the old text while a morph runs.
  engine::Text* fading() const { return copy_.lock().get(); }

 private:
  MorphingLabel(engine::Assets& assets, engine::Transitions& transitions, engine::Group& parent,
                engine::TextStyle style);

  engine::Assets& assets_;
  engine::Transitions& transitions_;
  std::weak_ptr<engine::Group> parent_;
  std::shared_ptr<engine::Text> label_;
  std::weak_ptr<engine::Text> copy_;
};

}  // namespace tarvok::game
