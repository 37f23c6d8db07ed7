// The share dialog as a player meets it: the networks whose apps are on the device, the pick
// and its guard, closing by the close icon or the back key; and the post that follows a pick.
#include "game/social/shareDialog.h"

#include <gtest/gtest.h>

#include "engine/core/EventLog.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "game/config/app_configuration.h"
#include "game/rewards/RewardsRig.h"
#include "game/social/gameShare.h"
#include "game/social/shareText.h"

namespace tarvok::game {
namespace {

using rewardstest::Rig;

// The folder is declared before the rig because members are built in this order and destroyed in
// reverse: the rig takes the folder and must not outlive it.
struct Share : ::testing::Test {
  test::TempFolder docs;
  Rig rig{docs};
  std::vector<std::string> picks;
  int cancelled = 0;

  // The installed apps are set before the dialog is made, so that its rows can follow them. A
  // title given by the caller is kept, but both callbacks are replaced by the fixture's counters.
  // The caller must hold on to the returned pointer: letting go of the last one takes the dialog
  // off the screen.
  std::shared_ptr<ShareDialog> open(std::vector<std::string> installed, ShareDialogOptions o = {}) {
    rig.platform->systemshare.setInstalled(installed);
    o.title = o.title.value_or("أنشر اللعبة");
    o.onComplete = [this](ShareDialog&, const std::string& n) { picks.push_back(n); };
    o.onCancelled = [this](ShareDialog&) { ++cancelled; };
    auto d = ShareDialog::newDialog(rig.app->shareDialogServices(), std::move(o));
    rig.advance(600);
    return d;
  }
  // Reads the offer from the screen instead of asking the dialog. The names are tried in the
  // dialog's own order, so the result can be compared directly with offered().
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const char* n : {"facebook", "twitter", "instagram", "whatsapp"})
      if (rig.visible(std::string("shareTarget.") + n)) out.push_back(n);
    return out;
  }
};

TEST_F(Share, OnlyInstalledNetworksAreOfferedFacebookAlways) {
  struct Case {
    std::vector<std::string> installed;
    std::vector<std::string> offered;
  };
  // The third case installs the apps in another order than they are offered, which shows that the
  // dialog sets the order. In the last one "snapchat" is installed but gets no row.
  const Case cases[] = {
      {{"whatsapp"}, {"facebook", "whatsapp"}},
      {{}, {"facebook"}},
      {{"whatsapp", "instagram", "twitter"}, {"facebook", "twitter", "instagram", "whatsapp"}},
      {{"snapchat", "twitter"}, {"facebook", "twitter"}},
  };
  for (const Case& c : cases) {
    auto d = open(c.installed);
    EXPECT_EQ(d->offered(), c.offered);
    EXPECT_EQ(rows(), c.offered);
    // The old dialog has to be gone before the next round, or rows() could still find its
    // networks.
    d->removeDialog();
    rig.advance(500);
  }
  // Each row: its list icon and its Arabic name.
  auto d = open({"whatsapp"});
  auto row = std::dynamic_pointer_cast<engine::Group>(rig.named("shareTarget.whatsapp"));
  ASSERT_TRUE(row);
  bool icon = false, name = false;
  // The icon and the name are separate children, so each flag gathers its answer over the whole
  // row, in whatever order the children come.
  for (const auto& ch : row->children()) {
    icon |= ch->describeImage() == "res/ui/share_whatsapp.png";
    name |= ch->describeText() == "واتساب";
  }
  EXPECT_TRUE(icon);
  EXPECT_TRUE(name);
}

TEST_F(Share, TheListsIconsStandInOneColumnWithTheirNamesEndingBesideThem) {
  auto d = open({"twitter", "instagram", "whatsapp"});
  ASSERT_EQ(d->offered().size(), 4u);
  double iconX = 0, nameRight = 0;
  bool first = true;
  // The first row sets the reference for the icon's centre and the name's right end. The rows
  // after it may differ from it by half a unit at most.
  for (const std::string& n : d->offered()) {
    SCOPED_TRACE(n);
    auto row = std::dynamic_pointer_cast<engine::Group>(rig.named("shareTarget." + n));
    ASSERT_TRUE(row);
    std::shared_ptr<engine::DisplayObject> icon, name;
    for (const auto& ch : row->children()) {
      if (ch->describeImage() == "res/ui/share_" + n + ".png") icon = ch;
      if (dynamic_cast<const engine::Text*>(ch.get())) name = ch;
    }
    ASSERT_TRUE(icon && name);
    const engine::Rect i = icon->contentBounds(), t = name->contentBounds();
    if (first) {
      iconX = i.x + i.w / 2;
      nameRight = t.x + t.w;
      first = false;
    }
    EXPECT_NEAR(i.x + i.w / 2, iconX, 0.5) << "the icons do not line up in a column";
    EXPECT_NEAR(t.x + t.w, nameRight, 0.5) << "the names do not end in one line";
    // The name stands to the left of its icon and ends within 40 units of it. With an icon
    // starting at x = 300, the name must end after 260 and before 300.
    EXPECT_LT(t.x + t.w, i.x) << "the name runs under its icon";
    EXPECT_GT(t.x + t.w, i.x - 40) << "the name stands far from its icon";
  }
}

TEST_F(Share, APickIsReportedOnceIn3SecondsAndTheDialogStays) {
  auto d = open({"twitter"});
  rig.tap("shareTarget.twitter");
  rig.advance(1000);
  rig.tap("shareTarget.facebook");  // within 3 s of the first pick
  EXPECT_EQ(picks, std::vector<std::string>{"twitter"});
  // This makes 3100 ms since the first pick but only 2100 ms since the refused one. The next tap
  // is accepted, so a refused tap does not start the 3 seconds anew.
  rig.advance(2100);
  rig.tap("shareTarget.facebook");
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(picks, (std::vector<std::string>{"twitter", "facebook"}));
  EXPECT_TRUE(d->isOpen());
  EXPECT_TRUE(rig.visible("shareDialog"));
}

TEST_F(Share, TheCloseIconCancelsTheBackKeyOnlyCloses) {
  auto d = open({});
  EXPECT_TRUE(rig.back());
  rig.advance(400);
  EXPECT_FALSE(d->isOpen());
  // The count must still be 0 here, so that the 1 expected further down can come from the close
  // icon alone.
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(rig.visible("shareDialog"));
  EXPECT_FALSE(rig.app->sceneNavigation().onBack) << "the back key is let go with the dialog";

  auto again = open({});
  EXPECT_TRUE(rig.app->sceneNavigation().onBack);
  ASSERT_TRUE(rig.named("shareDialog.close"));
  // The tap goes to the icon's touch area, an object with its own name next to
  // "shareDialog.close".
  rig.tap("shareDialog.closeButton");
  rig.advance(400);
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(again->isOpen());
  EXPECT_FALSE(rig.visible("shareDialog"));
}

TEST_F(Share, TitlesAndTheRowForm) {
  auto one = open({});
  EXPECT_TRUE(rig.named("shareDialog.title"));
  EXPECT_FALSE(rig.named("shareDialog.title2")) << "no second line without title2";
  // The list's place follows from the title's height: a title 60 high puts the list at y = 80. A
  // title that wraps to more lines therefore pushes the icons down.
  auto title = rig.named("shareDialog.title");
  // The icons start right below the title.
  EXPECT_DOUBLE_EQ(rig.named("shareDialog.list")->y(), title->height() + 20);
  one.reset();  // let go of: gone at once
  EXPECT_FALSE(rig.named("shareDialog"));

  ShareDialogOptions o;
  o.title2 = "ولا تبخل على أحبابك";
  // In the row form the networks are named "shareIcon." and not "shareTarget.", so rows() would
  // find none of them. The installed apps still decide what is offered.
  o.inRow = true;
  auto row = open({"instagram"}, o);
  EXPECT_TRUE(rig.visible("shareDialog.title2"));
  EXPECT_TRUE(rig.visible("shareIcon.facebook"));
  EXPECT_TRUE(rig.visible("shareIcon.instagram"));
  EXPECT_FALSE(rig.named("shareIcon.twitter"));
  rig.tap("shareIcon.instagram");
  EXPECT_EQ(picks, std::vector<std::string>{"instagram"});
}

// The expected texts are put together from the configuration, so a changed wording there does not
// break the test. Twitter has its own lead, and Instagram gets the text without a link.
TEST_F(Share, SharingTheGameToATargetPostsItsInvitation) {
  const AppConfiguration& config = rig.app->appConfiguration();
  const std::string tags = config.getText(AppConfiguration::shareHashTags);
  struct Case {
    const char* network;
    std::string text;
  };
  const Case cases[] = {
      {"twitter",
       ShareText::kTwitterLead + tags + config.getText(AppConfiguration::socialPostText)},
      {"instagram", ShareText::kLead + tags + config.getText(AppConfiguration::socialTextNoLink)},
      {"whatsapp", ShareText::kLead + tags + config.getText(AppConfiguration::socialPostText)},
  };
  auto d = open({"twitter", "instagram", "whatsapp"});
  rig.advance(4000);  // past the home screen's entrance and its sounds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.network);
    // Emptying the log first makes the counts below cover this post alone.
    rig.engine->eventLog().take();
    rig.app->gameShare().shareTo(c.network);
    rig.advance(400);
    EXPECT_TRUE(rig.engine->eventLog().take().empty()) << "the post goes 500 ms later";
    // Now 600 ms have passed since shareTo, so the post due at 500 ms must be there; at 400 ms it
    // was not.
    rig.advance(200);
    const auto events = rig.engine->eventLog().take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["kind"], "share");
    EXPECT_EQ(events[0]["network"], c.network);
    EXPECT_EQ(events[0]["text"], c.text);
    // Only the file's name is looked for, which leaves the folder in front of it open.
    const std::string picture = events[0]["picture"];
    EXPECT_NE(picture.find("share_icon.png"), std::string::npos);
  }
  // No time is advanced before the log is read: the panel opens within the call, unlike the
  // delayed posts above.
  rig.app->gameShare().sharePanel();
  const auto events = rig.engine->eventLog().take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["kind"], "sharePanel");
  // The panel's invitation: the short hashtags, then the links (not the share dialog's longer
  // invitation with the maker's hashtag).
  EXPECT_EQ(events[0]["text"],
            std::string("لا تفوتك هذه اللعبة #لعبة #طرفوك") +
                rig.app->appConfiguration().getText(AppConfiguration::socialPostText));
  EXPECT_NE(events[0]["text"].get<std::string>().find("https://"), std::string::npos);
}

}  // namespace
}  // namespace tarvok::game
