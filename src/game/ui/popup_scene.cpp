#include "game/ui/popup_scene.h"

#include <algorithm>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Transitions.h"
#include "game/common/sceneNavigation.h"
#include "game/ui/screenFit.h"
#include "game/ui/utils.h"

namespace tarvok::game {

double PopupScene::autoHeight(double textHeight, bool buttonsInside) {
  return textHeight + 2 * Popup::kMarginY + (buttonsInside ? Popup::kInsideExtra : 0);
}

double PopupScene::buttonX(int column, int count, double buttonWidth, double dialogWidth) {
  // Equal gaps on both sides and between the buttons, inside the frame's rim.
  const double w = dialogWidth - 42;
  const double b = buttonWidth;
  return b * (column - 0.5) + column * (w - count * b) / (count + 1) - w / 2;
}

void PopupScene::create(engine::Group& view, const nlohmann::json&) {
  Utils& utils = popup_.utils();
  engine::Stage& stage = utils.stage();
  engine::Assets& assets = utils.assets();
  const PopupOptions& o = options_;

  utils.createBgOverlay(view, Popup::kBackdropOpacity);

  dialog_ = view.add<engine::Group>();
  dialog_->setName("popup.dialog");
  dialog_->setPosition(stage.contentWidth() / 2, stage.contentHeight() * 0.4);

  auto textStyle = [&](const std::string& text, double size) {
    engine::TextStyle s;
    s.text = text;
    s.font = utils.mainFont();
    s.size = size;
    s.align = engine::TextAlign::Center;
    s.color = {1, 1, 1, 1};
    return s;
  };

  // The buttons' pictures first: stacked ones take room inside the frame.
  const int count = (o.negativeText ? 1 : 0) + (o.positiveText ? 1 : 0);
  const double buttonH = [&] {
    engine::Image probe(assets, Utils::kButtonYes);
    return probe.height();
  }();
  const double stackH = o.stackedButtons && count > 0
                            ? count * buttonH + (count - 1) * Popup::kStackGap + Popup::kStackBottom
                            : 0;
  const double contentH = o.content ? o.content->contentBounds().h : 0;

  double height = 0;
  if (o.height) {
    height = *o.height;
  } else {
    engine::TextStyle probe = textStyle(o.text, o.textFontSize);
    probe.wrapWidth = o.widthPx ? 0.9 * *o.widthPx : Popup::kMessageWidth;
    const double textH = o.text.empty() ? 0 : assets.measureText(probe).h;
    const double gap = textH > 0 && contentH > 0 ? Popup::kContentGap : 0;
    height = autoHeight(textH + gap + contentH, o.buttonsInside) + stackH;
  }

  if (o.stackedButtons || o.content) {
    // A height given too small for the title, the message, the content and the stacked
    // buttons grows to hold them: nothing overlaps.
    engine::TextStyle probe = textStyle(o.text, o.textFontSize);
    probe.wrapWidth = 0.9 * (o.widthPx ? *o.widthPx : Popup::kMessageWidth);
    const double textH = o.text.empty() ? 0 : assets.measureText(probe).h;
    const double titleH = o.title ? assets.measureText(textStyle(*o.title, o.titleSize)).h : 0;
    const double gap = textH > 0 && contentH > 0 ? Popup::kContentGap : 0;
    const double below = stackH > 0                     ? stackH + Popup::kStackGap
                         : o.buttonsInside && count > 0 ? 4 + 1.25 * buttonH + Popup::kStackGap
                                                        : Popup::kMarginY;
    const double above = std::max(Popup::kMarginY, titleH + 15);
    height = std::max(height, above + textH + gap + contentH + below + 10);
  } else if (!o.buttonsInside && !o.text.empty()) {
    // The message stands centred: a given height too small for it (a long news text in a
    // frame of 400) grows until the message clears the title above it and the buttons
    // straddling the lower edge below it.
    // The message wraps at 0.9 of the frame's width, which is its top slice's.
    const engine::Image top(assets, "res/ui/dialog_" + utils.dialogStyle(o.width) + "_top.png");
    engine::TextStyle probe = textStyle(o.text, o.textFontSize);
    probe.wrapWidth = 0.9 * (o.widthPx && *o.widthPx > 0 ? *o.widthPx : top.width());
    const double textH = assets.measureText(probe).h;
    const double titleH = o.title ? assets.measureText(textStyle(*o.title, o.titleSize)).h : 0;
    const double above = o.title ? titleH + 10 : 0;
    const double below = count > 0 ? buttonH / 2 + 9 : 0;
    height = std::max(height, textH + 2 * std::max(above, below));
  }

  DialogBg bg = utils.buildDialogBg(*dialog_, o.width, height, o.hasCancel,
                                    [this](engine::Group&) { shrinkAndHide(); });
  if (o.widthPx && *o.widthPx > 0) {
    // The slices stretched across; the close icon follows the right edge.
    for (const auto& slice : {bg.top, bg.mid, bg.bot}) slice->setSize(*o.widthPx, slice->height());
    if (bg.closeIcon) bg.closeIcon->setX(*o.widthPx / 2 - 10 - bg.closeIcon->width() / 2);
    bg.width = *o.widthPx;
  }
  const double width = bg.width;
  // Narrow screens take a wide frame scaled down; it grows in to that size.
  dialog_->setScale(fitToScreen(width, stage.contentWidth()));

  for (const auto& element : o.elements) {
    if (element) dialog_->insert(element);
  }

  double titleBottom = -height / 2;
  if (o.title) {
    auto title = dialog_->add<engine::Text>(assets, textStyle(*o.title, o.titleSize));
    title->setName("popup.title");
    title->setY(-height / 2 + title->height() / 2 + 5);
    titleBottom = -height / 2 + title->height() + 5;
  }

  engine::TextStyle messageStyle = textStyle(o.text, o.textFontSize);
  messageStyle.wrapWidth = 0.9 * width;
  auto message = dialog_->add<engine::Text>(assets, messageStyle);
  message->setName("popup.text");
  const double textH = o.text.empty() ? 0 : message->height();
  if (o.stackedButtons || o.content) {
    // The message and the content stand together, centred in the room the title and the
    // stacked buttons leave.
    const double gap = textH > 0 && contentH > 0 ? Popup::kContentGap : 0;
    const double roomTop = std::max(-height / 2 + Popup::kMarginY, titleBottom + 10);
    // Above the stack, or above a button inside the frame, or the margin.
    double roomBottom = height / 2 - Popup::kMarginY;
    if (stackH > 0) {
      roomBottom = height / 2 - stackH - Popup::kStackGap;
    } else if (o.buttonsInside && count > 0) {
      roomBottom = std::min(roomBottom, height / 2 - 4 - 1.25 * buttonH - Popup::kStackGap);
    }
    const double top = (roomTop + roomBottom) / 2 - (textH + gap + contentH) / 2;
    message->setY(top + textH / 2);
    if (o.content) {
      dialog_->insert(o.content);
      o.content->setPosition(0, top + textH + gap + contentH / 2);
    }
  }

  struct ButtonSpec {
    const char* id;
    std::string label;
    const char* image;
  };
  std::vector<ButtonSpec> specs;
  // The negative button is made first, so with two it stands on the left; stacked, the
  // positive one is on top.
  if (o.negativeText) specs.push_back({Popup::kNegative, *o.negativeText, Utils::kButtonNo});
  if (o.positiveText) {
    specs.push_back(
        {Popup::kPositive, *o.positiveText, count == 1 ? Utils::kButtonNext : Utils::kButtonYes});
  }
  int column = 0;
  for (const ButtonSpec& spec : specs) {
    ++column;
    auto button = dialog_->add<engine::Group>();
    button->setName(std::string("popup.") + spec.id);
    auto image = button->add<engine::Image>(assets, spec.image);
    if (o.buttonWidth && *o.buttonWidth > 0) image->setSize(*o.buttonWidth, image->height());
    button->add<engine::Text>(
        assets, textStyle(spec.label, o.buttonTextSize.value_or(Popup::kButtonFontSize)));
    utils.addTouchEffects(*button);
    double y = height / 2 - 4;
    if (o.stackedButtons) {
      // From the bottom up: the last made (the positive one) on top.
      const double bottomY = height / 2 - Popup::kStackBottom - buttonH / 2;
      button->setPosition(0, bottomY - (column - 1) * (buttonH + Popup::kStackGap));
    } else if (o.buttonsInside) {
      y -= 0.75 * image->height();
      if (std::string(spec.id) == Popup::kPositive && !o.content)
        message->setY(-0.35 * image->height());
    }
    if (!o.stackedButtons) button->setPosition(buttonX(column, count, image->width(), width), y);
    const std::string id = spec.id;
    engine::DisplayWeak weak = button;
    button->addTapListener([this, id, weak](const engine::TapEvent& tap) {
      if (auto b = weak.lock()) onButton(id, *b, tap);
      return true;
    });
  }

  engine::TransitionOptions grow;
  grow.time = Popup::kGrowMs;
  grow.easingFn = &Utils::overShoot;
  utils.transitions().from(*dialog_, {{"xScale", Popup::kGrowFrom}, {"yScale", Popup::kGrowFrom}},
                           std::move(grow));
}

void PopupScene::show(engine::Phase phase, const nlohmann::json&) {
  if (phase == engine::Phase::Will) {
    if (options_.sound && !options_.sound->empty()) popup_.utils().sounds().play(*options_.sound);
    return;
  }
  back_ = popup_.navigation().overlayOnBack.set([this] { return onBackKey(); });
}

void PopupScene::hide(engine::Phase phase) {
  if (phase == engine::Phase::Will) back_.release();
}

void PopupScene::destroy() {
  back_.release();
}

bool PopupScene::onBackKey() {
  // Always consumed: a popup that cannot be closed swallows the key while it is shown.
  if (closing_ || !options_.closeable) return true;
  closing_ = true;
  manager().hideOverlay(Popup::kBackFadeMs);
  return true;
}

void PopupScene::onButton(const std::string& id, engine::DisplayObject& button,
                          const engine::TapEvent& tap) {
  // One answer per popup: a second tap during the shrink would call back twice.
  if (closing_) return;
  popup_.utils().transitions().cancelObject(button);  // the press effect's spring-back
  button.setScale(0.95);
  shrinkAndHide();
  popup_.completeLater(options_.onComplete, id, tap);
}

void PopupScene::shrinkAndHide() {
  if (closing_ || !dialog_) return;
  closing_ = true;
  engine::SceneManager* scenes = &manager();
  popup_.utils().addDismissTransition(*dialog_, {.delay = 0, .onComplete = [scenes] {
                                                   scenes->hideOverlay(Popup::kTapHideFadeMs);
                                                 }});
}

}  // namespace tarvok::game
