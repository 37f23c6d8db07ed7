/*
 * Shows the dialog that lists the possible offers for one resource and reacts to the choice.
 * GetHints registers the scene and opens it with the resource as a parameter; PopupGetHints builds
 * its rows through HintUtils and sizes the frame to them. Closing runs through dismiss, which
 * keeps an optional follow-up, plays the closing transition and asks the scene manager to hide the
 * overlay. The follow-up starts only after destroy, so the share or buy dialog opens over the
 * scene below and not over this popup.
 */
#include "game/offers/popup_GetHints.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "game/ads/AdFaces.h"
#include "game/offers/HintUtils.h"
#include "game/persistence/app_settings.h"
#include "game/ui/Sounds.h"
#include "game/ui/screenFit.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"
#include "game/wallet/coinsManager.h"

namespace tarvok::game {

namespace {
constexpr const char* kTag = "popup_GetHints";
}

// The registered factory holds a pointer to this object, so GetHints must stay alive for as long
// as the scene can be created.
GetHints::GetHints(GetHintsServices& services) : services_(services) {
  services_.engine.scenes().registerScene(kScene, [this]() -> std::unique_ptr<engine::Scene> {
    return std::make_unique<PopupGetHints>(*this);
  });
}

void GetHints::show(const std::string& lookfor) {
  std::string kind = lookfor;
  // Only the kinds of HintUtils::kKinds pass; "spins", for one, is turned into pins here although
  // videos can award it.
  if (!HintUtils::isKind(kind)) {
    engine::logLine(kTag, "no resource \"" + lookfor + "\" to get; offering pins");
    kind = "pins";
  }
  engine::OverlayOptions o;
  o.isModal = true;
  o.params = {{"method", "all"}, {"lookfor", kind}};
  services_.engine.scenes().showOverlay(kScene, o);
}

// Without a valid "lookfor" in the parameters, lookfor_ keeps its initial value and VidwatchedFor
// is left as it was.
void PopupGetHints::create(engine::Group& view, const nlohmann::json& params) {
  if (params.is_object()) {
    if (auto it = params.find("lookfor");
        it != params.end() && it->is_string() && HintUtils::isKind(it->get<std::string>())) {
      lookfor_ = it->get<std::string>();
      // A video watched from here pays this resource.
      s_.appSettings.set(AppSettings::VidwatchedFor, lookfor_);
    }
  }
  Utils& utils = s_.utils;
  engine::Stage& stage = s_.engine.stage();
  const double W = stage.contentWidth(), H = stage.contentHeight();

  utils.createBgOverlay(view, GetHints::kBackdropOpacity, GetHints::kBackdropDelayMs);

  group_ = view.add<engine::Group>();
  group_->setName("getHints.dialog");
  // The group's origin is the top of the frame, not its middle: a content height of 1400 puts it
  // at 700 / 3.5 = 200.
  group_->setPosition(W / 2, H / 2 / 3.5);

  // The rows are built before the frame because the frame's height is list.end, which depends on
  // how many offers are possible now.
  HintUtils::ButtonList list = s_.hintUtils.getAllHintButtons(
      *group_, lookfor_,
      [this](const std::string& offer, const Change* award) { onOffer(offer, award); },
      GetHints::kFirstRow, GetHints::kRowStep);

  // The frame as tall as the list, its top at the group's origin, behind the rows.
  DialogBg bg =
      utils.buildDialogBg(*group_, "b", list.end, true, [this](engine::Group&) { dismiss(); });
  bg.group->setName("getHints.frame");
  bg.group->setY(list.end / 2);
  // The frame was added after the rows and would otherwise cover them.
  bg.group->toBack();
  if (bg.closeIcon) bg.closeIcon->setName("getHints.close");

  engine::TextStyle ts = textStyle(GetHints::kTitle, utils.mainFont(), GetHints::kTitleSize);
  ts.align = engine::TextAlign::Center;
  ts.wrapWidth = 0.85 * bg.width;
  auto title = group_->add<engine::Text>(s_.engine.assets(), ts);
  title->setName("getHints.title");
  title->setY(GetHints::kTitleY);

  // A frame wider than a narrow screen is scaled down to fit it.
  const double fit = fitToScreen(bg.width, W);
  group_->setScale(fit);
  utils.addShowupTransition(*group_, {.delay = 0});
}

// The coins subscription starts before the popup appears, the back handler only once it is up.
void PopupGetHints::show(engine::Phase phase, const nlohmann::json&) {
  if (phase == engine::Phase::Will) {
    coins_ = s_.engine.events().subscribe<OnCoinsChanged>([this](const OnCoinsChanged&) {
      // A change of the coins closes the dialog unless another video is ready, in which case it
      // stays open so the player can watch again.
      if (!(s_.video && s_.video->isAvailable())) dismiss();
    });
    s_.sounds.play(Sounds::dialogAppear);
    return;
  }
  back_ = s_.sceneNavigation.overlayOnBack.set([this] {
    dismiss();
    return true;
  });
}

void PopupGetHints::hide(engine::Phase phase) {
  if (phase != engine::Phase::Will) return;
  back_.release();
  coins_.reset();
}

// Releases the same two holds as hide, which covers a popup destroyed without having been hidden.
void PopupGetHints::destroy() {
  back_.release();
  coins_.reset();
  // The row's dialog opens once this one is gone, outside the scene manager's step; not at all
  // when the game is ending.
  if (then_) s_.engine.timers().after(0, std::move(then_), module_.owner());
}

// The first call wins: a second one during the closing transition is ignored together with its
// follow-up, so tapping share and then buy opens only the share dialog.
void PopupGetHints::dismiss(std::function<void()> then) {
  if (closing_ || !group_) return;
  closing_ = true;
  coins_.reset();
  then_ = std::move(then);
  // The completion captures the manager rather than the popup, so it does not depend on the
  // popup's members.
  engine::SceneManager* scenes = &manager();
  s_.utils.addDismissTransition(*group_, {.delay = 0, .onComplete = [scenes] {
                                            scenes->hideOverlay(GetHints::kHideFadeMs);
                                          }});
}

// Only share and buy close the dialog; after watch, rate, follow or download it stays up until the
// player or a change of the coins closes it.
void PopupGetHints::onOffer(const std::string& offer, const Change* award) {
  // The follow-ups run after the popup is destroyed, so they capture the services and not this.
  GetHintsServices* s = &s_;
  if (offer == HintUtils::kShare && award) {
    // Copied because the pointer leads to a local of HintUtils::take, gone by the time the
    // follow-up runs.
    const Change given = *award;
    dismiss([s, given] {
      // Looked up when the follow-up runs, not at the tap, so it is the scene current after the
      // popup has closed; it may be null.
      engine::Scene* below = s->engine.scenes().currentScene();
      if (below && s->showShareDialog) {
        s->showShareDialog(below->view(), given, {});
      } else {
        engine::logLine(kTag, "no share-for-reward dialog to open");
      }
    });
  } else if (offer == HintUtils::kBuy) {
    dismiss([s] {
      engine::Scene* below = s->engine.scenes().currentScene();
      if (below && s->showBuyDialog) {
        s->showBuyDialog(below->view(), {});
      } else {
        engine::logLine(kTag, "no buy dialog to open");
      }
    });
  }
}

}  // namespace tarvok::game
