#pragma once
// The pin gauge: a pin-shaped picture that fills from its tip up. Three layers from back to
// front: the fill picture tinted with the empty colour, the same picture tinted with the fill
// colour and shown only under a mask, and the border. Lowering the mask empties the pin.
// Used by the placed pins, the pin-regeneration filler of the level's bottom bar, the
// out-of-pins panel and the solved dialog.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/tween/Transitions.h"
#include "game/level/widgets/MarkerServices.h"

namespace tarvok::engine {
class Image;
}

namespace tarvok::game {

enum class GaugeStyle { Default, Icon, NoPins };

struct GaugePictures {
  std::string fill, border, mask;
};
const GaugePictures& gaugePictures(GaugeStyle style);

struct ProgressViewOptions {
  engine::Group* parent = nullptr;  // the new gauge is inserted on top of it, when given
  double progress = 0;
  bool isIcon = false;  // the bottom bar's filler
  bool noPins = false;  // the out-of-pins panel's pin
  std::string fillColor = "#f33f3f";
  std::string emptyColor = "#791f1f";
};

struct ProgressOptions {
  int64_t time = 500;
  int64_t delay = 0;
  // The filled layer turns from the fill colour to this, and the empty layer from white to a
  // pale version of it.
  std::optional<std::string> endColor;
};

class ProgressView : public engine::Group {
 public:
  // Builds a gauge and moves it to its starting progress (with the usual animation, so even
  // progress 0 slides the mask up from below the pin).
  static std::shared_ptr<ProgressView> create(const MarkerServices& services,
                                              ProgressViewOptions options);

  // Moves the mask to show p (0..1) of the pin over options.time after options.delay.
  void setProgress(double p, ProgressOptions options = {});

  GaugeStyle style() const { return style_; }
  // The last progress asked for.
  double progress() const { return progress_; }
  // Mask offsets below the fill's centre: the empty-pin start, and the one for a progress.
  double startOffset() const { return base_ + fillHeight_; }
  double offsetFor(double p) const;
  double maskOffset() const;
  double fillHeight() const { return fillHeight_; }

  engine::Image& emptyLayer() const { return *empty_; }
  engine::Image& fillLayer() const { return *filled_; }
  engine::Image& borderLayer() const { return *border_; }
  const std::string& fillColor() const { return fillColor_; }

  ProgressView(const MarkerServices& services, GaugeStyle style, std::string fillColor);

 private:
  engine::Transitions& transitions_;
  GaugeStyle style_;
  std::string fillColor_;
  std::shared_ptr<engine::Image> empty_, filled_, border_;
  double fillHeight_ = 0, base_ = 0, range_ = 0;
  double progress_ = 0;
  engine::TransitionHandle maskTween_, fillTween_, emptyTween_;
};

}  // namespace tarvok::game
