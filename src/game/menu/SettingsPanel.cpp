/*
 * Builds and drives a settings drawer that slides in from the left over a scene: action rows, a
 * sound switch, an optional reminders switch and a privacy link. The constructor lays everything
 * out once, with the drawer unseen. Opening sets a back hook, turns the settings button and starts
 * the slide; closing undoes these in turn. The end of a slide comes back through panelTransDone,
 * which updates shown_ and the darkening. So back_ tells whether the drawer was opened by the
 * button, while shown_ changes only on such a report.
 */
#include "game/menu/SettingsPanel.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"
#include "engine/system/System.h"
#include "engine/tween/Transitions.h"
#include "game/config/app_configuration.h"
#include "game/persistence/app_settings.h"
#include "game/services/comm_analytics.h"
#include "game/services/notifications_handler.h"
#include "game/social/Browser.h"
#include "game/ui/Panel.h"
#include "game/ui/Sounds.h"
#include "game/ui/ToggleButton.h"
#include "game/ui/textStyle.h"
#include "game/ui/utils.h"

namespace tarvok::game {

namespace {

constexpr const char* kTag = "settings";

}  // namespace

// The button must outlive the panel, because turnButton reads and turns it on each opening and
// closing. The rows are moved into rows_ before the body runs, since the tap listeners keep
// pointers to them.
SettingsPanel::SettingsPanel(SettingsPanelServices services, engine::Group& view,
                             engine::Image& settingsButton, std::vector<SettingsRow> rows)
    : s_(services), settingsButton_(settingsButton), rows_(std::move(rows)) {
  engine::Engine& engine = s_.engine;
  engine::Assets& assets = engine.assets();
  const double W = engine.stage().contentWidth();
  const double H = engine.stage().contentHeight();
  const std::string font = s_.utils.mainFont();

  // 1. The darkening of the screen, which closes the panel when tapped while dark.
  sceneDark_ = view.add<engine::Rectangle>(W, H);
  sceneDark_->setName("sceneDark");
  sceneDark_->setFill({0, 0, 0, 1});
  sceneDark_->setAlpha(0);
  sceneDark_->setPosition(W / 2, H / 2);
  // Claims touches only while shown_ is set, so a closed panel's full-screen rectangle leaves them
  // to the scene, even though it stays in the view.
  sceneDark_->addTouchListener([this](const engine::TouchEvent&) { return shown_; });
  sceneDark_->addTapListener([this](const engine::TapEvent&) {
    if (!shown_) return false;
    hideSlidingPanel(false);
    return true;
  });

  PanelSettings ps;
  ps.location = "left";
  ps.onTop = false;
  ps.width = kWidth;
  ps.height = H;
  ps.speed = kSpeedMs;
  ps.parent = &view;
  ps.onComplete = [this](const PanelEvent& e) { panelTransDone(e.completeState); };
  panel_ = Panel::newPanel(engine.stage(), engine.transitions(), ps);
  engine::Group& pv = panel_->view();
  pv.setName("settingsPanel");
  // Closed, it stays unseen: its background's rim reaches past the panel onto the screen.
  pv.setVisible(false);

  // 2. The background starts 23 units off the panel's left edge, so its 23-unit rim lies just
  // past the rows, over the pushed screen.
  auto bg =
      pv.add<engine::Image>(assets, "res/ui/sett_bg.png", engine::Folder::Resource, kBgWidth, H);
  bg->setPosition(-kWidth / 2 - kRim + kBgWidth / 2, 0);
  // 3. Content from the panel's top left corner plus 10, below the screen's unsafe top.
  const double safeTop = s_.safeAreaTop;
  auto content = pv.add<engine::Group>();
  content->setPosition(-kWidth / 2 + 10, -H / 2 + safeTop);
  // 4, 5. Top border and title.
  const double header = 100;
  auto top = content->add<engine::Image>(assets, "res/ui/sett_whiteborder_top.png",
                                         engine::Folder::Resource, kInner, 23);
  top->setPosition(kInner / 2, 1.2 * header);
  auto title = content->add<engine::Text>(assets, textStyle(kTitle, font, 55));
  title->setName("settingsTitle");
  title->setPosition(kInner / 2, 50);
  // 6. The rows.
  const double listTop = 1.2 * header + 23.0 / 2;
  // Rows stack from the top border's lower edge. The border is centred at 120 and 23 high, so
  // listTop is 131.5; if kRowHeight were 100, the first rows would be centred at 181.5 and 281.5.
  double y = listTop;
  size_t i = 0;
  for (const SettingsRow& row : rows_) {
    auto r = content->add<engine::Group>();
    r->setName(row.name);
    rowNames_.push_back(row.name);
    r->setPosition(0, y + kRowHeight / 2);
    auto back = r->add<engine::Rectangle>(kInner, kRowHeight);
    back->setFill({0, 0, 0, 1});
    back->setPosition(kInner / 2, 0);
    auto square = r->add<engine::Image>(assets, "res/ui/sett_white_button.png",
                                        engine::Folder::Resource, 98, kRowHeight);
    square->setPosition(49, 0);
    // The six colours repeat, so a seventh row takes the first one again. Each entry must parse as
    // a hex colour, as the result is dereferenced unchecked.
    square->setTint(*engine::Color::fromHex(kColors[i % 6]));
    auto bar = r->add<engine::Image>(assets, "res/ui/sett_green_button.png",
                                     engine::Folder::Resource, 346, kRowHeight);
    bar->setPosition(98 + 173, 0);
    r->add<engine::Image>(assets, row.icon)->setPosition(49, 0);
    r->add<engine::Text>(assets, textStyle(row.label, font, 46))->setPosition(98 + 173, 0);
    // The listener belongs to the row itself, so capturing the shared pointer would make the row
    // keep itself alive; a weak one avoids that cycle.
    std::weak_ptr<engine::Group> weak = r;
    r->addTouchListener([weak](const engine::TouchEvent& t) {
      auto g = weak.lock();
      if (!g) return false;
      if (t.phase == engine::TouchPhase::Began) {
        g->setAlpha(0.9);
      } else if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Cancelled) {
        g->setAlpha(1);
      }
      return true;
    });
    // Points into rows_, so that vector must not grow, shrink or be replaced once the rows are
    // built.
    const SettingsRow* rowPtr = &row;
    r->addTapListener([this, rowPtr](const engine::TapEvent&) {
      onRow(*rowPtr);
      return true;
    });
    y += kRowHeight;
    ++i;
  }
  // 7. Bottom border, 1 unit over the list's end.
  const double listEnd = listTop + rows_.size() * kRowHeight - 1;
  content
      ->add<engine::Image>(assets, "res/ui/sett_whiteborder_bottom.png", engine::Folder::Resource,
                           kInner, 23)
      ->setPosition(kInner / 2, listEnd + 23.0 / 2);
  const double bottom = listEnd + 23;

  // 8. The sound switch: stored first, then the tap, so switching off is silent.
  sound_ = std::make_unique<ToggleButton>(*content, assets, "res/ui/sett_switch_on.png",
                                          "res/ui/sett_switch_off.png", s_.sounds.isOn());
  const double switchH = sound_->image().height();
  sound_->view().setName("soundSwitch");
  // Both switches are placed from the lower edge of the bottom border. With a switch 60 high, the
  // centres lie 60 and 150 below it, which leaves a gap of 30 above each switch.
  sound_->view().setPosition(111, bottom + switchH);
  content->add<engine::Text>(assets, textStyle(kSoundLabel, font, 48))
      ->setPosition(333, bottom + switchH - 5);
  sound_->view().addTapListener([this](const engine::TapEvent&) {
    const bool on = sound_->toggle();
    s_.appSettings.set(AppSettings::soundOn, on);
    s_.sounds.play(Sounds::tap);
    return true;
  });
  // 9. The reminders switch, where configured.
  if (s_.appConfiguration.getBool(AppConfiguration::notiToggle)) {
    // Where reminders are not configured, notify_ stays null, so other code must test it before
    // use.
    notify_ = std::make_unique<ToggleButton>(*content, assets, "res/ui/sett_switch_on.png",
                                             "res/ui/sett_switch_off.png",
                                             s_.appSettings.getBool(AppSettings::localNotiOn));
    const double ny = bottom + switchH + 1.5 * switchH;
    notify_->view().setName("notifySwitch");
    notify_->view().setPosition(111, ny);
    content->add<engine::Text>(assets, textStyle(kNotifyLabel, font, 48))->setPosition(333, ny - 5);
    notify_->view().addTapListener([this](const engine::TapEvent&) {
      s_.sounds.play(Sounds::tap);
      const bool on = notify_->toggle();
      s_.appSettings.set(AppSettings::localNotiOn, on);
      s_.analytics.report("feature", "Notify", on ? "true" : "false");
      // Off cancels what is scheduled now; on schedules nothing until the wallet next changes.
      if (!on) s_.notifications.cancelNotification();
      return true;
    });
  }
  // 10. The privacy link.
  auto privacy = content->add<engine::Text>(
      assets, textStyle(s_.appConfiguration.getText(AppConfiguration::privacyText), font, 36));
  privacy->setName("privacyLink");
  // The content group already starts safeTop down, so safeTop is taken off again here. With H
  // 1422, safeTop 40 and a bottom inset of 20, y is 1262, which is 1302 on the screen: 100 above
  // the bottom safe area.
  privacy->setPosition(kInner / 2, H - 100 - safeTop - s_.safeAreaBottom);
  privacy->addTapListener([this](const engine::TapEvent&) {
    // The address is read at each tap, whereas the link's text was fixed when the panel was built.
    s_.browser.openURL(s_.appConfiguration.getText(AppConfiguration::privacyUrl));
    return true;
  });
}

// Defined here, where Panel and ToggleButton are complete types, as deleting through a unique_ptr
// requires.
SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::onRow(const SettingsRow& row) {
  // Rows answer only while the panel is open through the button (its back hook is set).
  if (!back_.active()) return;
  s_.sounds.play(Sounds::tap);
  // Closing comes before the action and releases back_, so a second tap during the slide stops at
  // the check above. A row that doesn't close leaves the panel open while its action runs.
  if (row.closes) hideSlidingPanel(true);
  // A row may have no action; calling an empty std::function would throw.
  if (row.action) row.action();
}

void SettingsPanel::turnButton(double by) {
  engine::TransitionOptions o;
  o.time = kTurnMs;
  o.owner = scope_.owner();
  // The target is relative to the button's rotation at this moment: from 0, opening aims at 180,
  // and closing from there aims at 0.
  s_.engine.transitions().to(settingsButton_, {{"rotation", settingsButton_.rotation() + by}}, o);
}

void SettingsPanel::showSlidingPanel() {
  turnButton(180);
  // While this hook is held, going back closes the panel; it also lets the rows answer.
  back_ = s_.sceneNavigation.onBack.set([this] {
    hideSlidingPanel(false);
    return true;
  });
  // Must precede the slide, because the view is invisible from construction and again after each
  // completed close.
  panel_->view().setVisible(true);
  panel_->show();
}

void SettingsPanel::hideSlidingPanel(bool fast) {
  // Released at the start of the slide, not its end, so back presses and row taps stop reaching a
  // panel that is already leaving.
  back_.release();
  turnButton(-180);
  panel_->hide(fast);
}

void SettingsPanel::toggle() {
  if (shown_) {
    hideSlidingPanel(false);
  } else {
    showSlidingPanel();
  }
}

void SettingsPanel::dragBy(double dx) {
  panel_->moveBy(dx);
}

void SettingsPanel::settle() {
  panel_->settle();
}

void SettingsPanel::panelTransDone(const std::string& state) {
  // An empty state reports no finished change, so shown_, visibility and darkening stay as they
  // were.
  if (state.empty()) return;
  shown_ = state == Panel::kShown;
  // Hidden only when the panel itself also says it is fully hidden; in any other state it may
  // still be partly on screen.
  if (!shown_ && panel_->completeState() == Panel::kHidden) panel_->view().setVisible(false);
  // The darkening switches at once when the slide is done; it doesn't fade along with it.
  sceneDark_->setAlpha(shown_ ? kDark : 0);
  engine::logLine(kTag, std::string("panel ") + state);
}

}  // namespace tarvok::game
