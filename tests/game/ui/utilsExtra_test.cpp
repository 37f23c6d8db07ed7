// The toolkit's share-icon row and small utilities on the running game: which icons the row
// shows and where, its double-tap guard, the store-review window around its date, the file
// copy and the two ways of asking for a rating.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/display/Image.h"
#include "engine/storage/Storage.h"
#include "engine/time/Dates.h"
#include "game/config/app_configuration.h"
#include "game/ui/UiHarness.h"
#include "game/ui/shareTargets.h"
#include "game/ui/utils.h"
#include "platform/storeReview.h"

namespace tarvok::game {
namespace {

// A little more than one frame. Added to a motion's length, it makes sure that the frame which
// sets the end values has run.
constexpr int64_t kFrame = engine::Engine::kFrameMs + 1;

using Rigged = uitest::Game;

// ---------------------------------------------------------------- share-icon row

std::vector<std::shared_ptr<engine::Image>> iconsOf(engine::Group& row) {
  std::vector<std::shared_ptr<engine::Image>> out;
  for (const auto& c : row.children()) {
    // Keeps the row's own order and passes over children that are not pictures; the tests rely on
    // that order for places and names.
    if (auto img = std::dynamic_pointer_cast<engine::Image>(c)) out.push_back(img);
  }
  return out;
}

// The gap widens as icons get fewer: 6.55 (5 % of an icon's 131) times 4, 2 and 1 for one, three
// and four icons. Facebook shows here even with nothing listed as installed; the pair without it,
// with a gap of three times 6.55, has its own test.
TEST(ShareIcons, OneIconPerInstalledTargetSpreadAndCentred) {
  struct Case {
    const char* name;
    std::vector<std::string> installed;
    std::vector<std::string> icons;
    double gap;
  } cases[] = {
      {"only facebook", {}, {"facebook"}, 0.05 * 131 * 4},
      {"whatsapp and twitter",
       {"whatsapp", "twitter"},
       {"facebook", "twitter", "whatsapp"},
       0.05 * 131 * 2},
      {"all",
       {"instagram", "whatsapp", "twitter"},
       {"facebook", "twitter", "instagram", "whatsapp"},
       0.05 * 131},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigged g("desktop", c.installed);
    auto dialog = g.engine.stage().scenes().add<engine::Group>();
    dialog->setPosition(400, 500);
    auto row = g.app.utils().getShareIcons(*dialog, 120, 600, 0, {});
    ASSERT_EQ(row->parent(), dialog.get());
    EXPECT_DOUBLE_EQ(row->y(), 120);
    auto icons = iconsOf(*row);
    ASSERT_EQ(icons.size(), c.icons.size());
    const double m = static_cast<double>(icons.size());
    const double total = m * 131 + (m - 1) * c.gap;
    for (size_t i = 0; i < icons.size(); ++i) {
      EXPECT_EQ(icons[i]->file(), "res/ui/button_circle_" + c.icons[i] + ".png");
      EXPECT_TRUE(icons[i]->loaded());
      // Worked for three icons: the gap is 13.1 and the total 3 * 131 + 2 * 13.1 = 419.2, so the
      // first centre is at -209.6 + 65.5 = -144.1, and the others follow at 0 and 144.1.
      EXPECT_NEAR(icons[i]->x(), -total / 2 + 65.5 + static_cast<double>(i) * (131 + c.gap), 1e-9);
      EXPECT_TRUE(g.app.utils().hasTouchEffects(*icons[i])) << "pressed like every button";
    }
    EXPECT_NEAR(icons.front()->x(), -icons.back()->x(), 1e-9) << "centred";
  }
}

// Targets installed by a fixed list, Facebook included only when listed.
class ListedTargets final : public ShareTargets {
 public:
  explicit ListedTargets(std::set<std::string> installed) : installed_(std::move(installed)) {}
  // Gives a target for every name asked for, installed or not; leaving out those that are not
  // installed is the row's own work, which is what the tests look at.
  std::unique_ptr<ShareTarget> make(const std::string& name, const std::string&) const override {
    struct Target final : ShareTarget {
      std::string n;
      bool on;
      const std::string& name() const override { return n; }
      const std::string& getArabicName() const override { return n; }
      bool isInstalled() const override { return on; }
      std::string getIcon() const override { return "res/ui/share_" + n + ".png"; }
      std::string getCircleIcon() const override { return "res/ui/button_circle_" + n + ".png"; }
    };
    auto t = std::make_unique<Target>();
    t->n = name;
    t->on = installed_.count(name) > 0;
    return t;
  }

 private:
  std::set<std::string> installed_;
};

TEST(ShareIcons, WithOnlyWhatsappAndTwitterTwoIconsStandCentredWithAWiderGap) {
  Rigged g("desktop", {});
  ListedTargets targets({"whatsapp", "twitter"});
  // Connects again, with the list in place of the game's own targets. Fields left out fall back to
  // their defaults, so the timers are passed again next to the list.
  g.app.utils().connect({.timers = &g.engine.timers(), .shareTargets = &targets});
  auto dialog = g.engine.stage().scenes().add<engine::Group>();
  auto icons = iconsOf(*g.app.utils().getShareIcons(*dialog, 0, 0, 0, {}));
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0]->file(), "res/ui/button_circle_twitter.png");
  EXPECT_EQ(icons[1]->file(), "res/ui/button_circle_whatsapp.png");
  // Two icons take three times 6.55 = 19.65 as their gap, so the centres are 150.65 apart, at
  // -75.325 and 75.325.
  EXPECT_NEAR(icons[1]->x() - icons[0]->x(), 131 + 19.65, 1e-9);
  EXPECT_NEAR(icons[0]->x(), -icons[1]->x(), 1e-9);
}

TEST(ShareIcons, NoInstalledTargetGivesAnEmptyRow) {
  Rigged g("desktop", {});
  ListedTargets none({});
  g.app.utils().connect({.timers = &g.engine.timers(), .shareTargets = &none});
  auto dialog = g.engine.stage().scenes().add<engine::Group>();
  // The row is dereferenced with no check, so it must exist even when it is empty.
  EXPECT_EQ(g.app.utils().getShareIcons(*dialog, 0, 0, 0, {})->numChildren(), 0u);
}

TEST(ShareIcons, GrowInOneAfterAnotherCountingEveryTarget) {
  // Twitter is not installed, so Instagram keeps its third place in the order of coming in.
  Rigged g("desktop", {"instagram"});
  auto dialog = g.engine.stage().scenes().add<engine::Group>();
  auto row = g.app.utils().getShareIcons(*dialog, 0, 0, 200, {});
  auto icons = iconsOf(*row);
  ASSERT_EQ(icons.size(), 2u);
  // Before any time passes the first icon is already in the row, hidden and squeezed to a tenth of
  // its width.
  EXPECT_DOUBLE_EQ(icons[0]->alpha(), 0);
  EXPECT_DOUBLE_EQ(icons[0]->xScale(), 0.1);
  EXPECT_DOUBLE_EQ(icons[0]->yScale(), 1) << "grows across only";
  g.engine.advance(200 + 250);
  EXPECT_GT(icons[0]->alpha(), 0.3) << "facebook starts at the delay";
  EXPECT_DOUBLE_EQ(icons[1]->alpha(), 0) << "instagram waits 300 ms more";
  g.engine.advance(600 + kFrame);
  EXPECT_DOUBLE_EQ(icons[0]->alpha(), 1);
  EXPECT_GT(icons[1]->alpha(), 0);
  g.engine.advance(500);
  EXPECT_DOUBLE_EQ(icons[1]->alpha(), 1);
  EXPECT_DOUBLE_EQ(icons[1]->xScale(), 1);
}

// The guard covers the whole row and not a single icon: after Twitter, a tap on Facebook is
// ignored as well. Ignored taps do not start the 3 s again, since the one at 2999 ms leaves the
// next at 3000 free to count.
TEST(ShareIcons, ATapNamesTheTargetAndASecondWithin3sIsIgnored) {
  Rigged g("desktop", {"twitter"});
  auto dialog = g.engine.stage().scenes().add<engine::Group>();
  dialog->setPosition(400, 700);
  std::vector<std::string> picked;
  auto row =
      g.app.utils().getShareIcons(*dialog, 0, 0, 0, [&](engine::Group& d, const std::string& name) {
        // The callback receives the dialog the row was built in, not the row.
        EXPECT_EQ(&d, dialog.get());
        picked.push_back(name);
      });
  g.engine.advance(500 + kFrame);
  auto icons = iconsOf(*row);
  // A press and release at the icon's centre, with no time between, so the clock moves only where
  // the test advances it.
  auto tap = [&](const engine::Image& icon) {
    const engine::Rect b = icon.contentBounds();
    const engine::Point p{b.x + b.w / 2, b.y + b.h / 2};
    g.engine.touch(engine::TouchPhase::Began, 0, p);
    g.engine.touch(engine::TouchPhase::Ended, 0, p);
  };
  tap(*icons[1]);
  EXPECT_EQ(picked, std::vector<std::string>{"twitter"});
  g.engine.advance(1000);
  tap(*icons[0]);
  EXPECT_EQ(picked.size(), 1u) << "1 s later: ignored";
  g.engine.advance(1999);
  tap(*icons[0]);
  EXPECT_EQ(picked.size(), 1u) << "still within 3 s";
  g.engine.advance(1);
  tap(*icons[0]);
  EXPECT_EQ(picked, (std::vector<std::string>{"twitter", "facebook"})) << "3 s later: taken";
}

// ---------------------------------------------------------------- review window

TEST(ReviewWindow, OpenUntilItsDateOnIosOnly) {
  // 10 Dec 2030 12:05:00 in Riyadh (UTC+3) is 09:05:00 UTC.
  const int64_t end1 =
      *engine::dates::toEpochUtc({.year = 2030, .month = 12, .day = 10, .hour = 9, .minute = 5});
  // 20:59 in Riyadh is 17:59 UTC. This date lies more than a day after the first, so a time
  // between the two shows which key was read.
  const int64_t end2 =
      *engine::dates::toEpochUtc({.year = 2030, .month = 12, .day = 11, .hour = 17, .minute = 59});
  const nlohmann::json dates = {{AppConfiguration::adsFsReviewDate3, "10 Dec 2030 12:05:00"},
                                {AppConfiguration::adsFsReviewDate4, "11 Dec 2030 20:59:00"}};
  // The number in which picks the date: 1 reads the first key, 2 and 7 the second. The window
  // closes at the very second of the date, and a date that is empty, "xxx" or unreadable means
  // closed.
  struct Case {
    const char* name;
    const char* device;
    nlohmann::json config;
    int which;
    int64_t nowSeconds;
    bool open;
  } cases[] = {
      {"a second before the first date", "iphonex", dates, 1, end1 - 1, true},
      {"at the first date", "iphonex", dates, 1, end1, false},
      {"a second after", "iphonex", dates, 1, end1 + 1, false},
      {"the second date is read for 2", "iphonex", dates, 2, end1 + 1, true},
      {"and for any other number", "iphonex", dates, 7, end2 - 1, true},
      {"at the second date", "iphonex", dates, 2, end2, false},
      {"an iPad too", "ipad", dates, 1, end1 - 1, true},
      {"never on Android", "android", dates, 1, end1 - 86400, false},
      {"never on the desktop (an Android stand-in)", "desktop", dates, 2, end1 - 86400, false},
      {"xxx switches it off",
       "iphonex",
       {{AppConfiguration::adsFsReviewDate3, "xxx"}},
       1,
       end1 - 86400,
       false},
      {"so does an empty date",
       "iphonex",
       {{AppConfiguration::adsFsReviewDate4, ""}},
       2,
       end1 - 86400,
       false},
      {"an unreadable date too",
       "iphonex",
       {{AppConfiguration::adsFsReviewDate3, "soon"}},
       1,
       end1 - 86400,
       false},
      {"the built-in dates are long past", "iphonex", nlohmann::json::object(), 1, end1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigged g(c.device, {}, c.config);
    // The dates carry no zone, so the zone has to be fixed before asking; the wall clock then
    // takes milliseconds, hence the factor 1000.
    g.engine.virtualClock()->setTimeZone("Asia/Riyadh");
    g.engine.virtualClock()->setWallMs(c.nowSeconds * 1000);
    EXPECT_EQ(g.app.utils().withReviewGuy(c.which), c.open);
  }
}

TEST(ReviewWindow, TheDateIsReadInTheDevicesZone) {
  const nlohmann::json dates = {{AppConfiguration::adsFsReviewDate3, "10 Dec 2030 12:05:00"}};
  // The instant is 12:04 UTC. The date of 12:05 is then a minute ahead in UTC, nearly three hours
  // past in Riyadh (09:05 UTC) and five hours ahead in New York (17:05 UTC).
  const int64_t noonUtc =
      *engine::dates::toEpochUtc({.year = 2030, .month = 12, .day = 10, .hour = 12, .minute = 4});
  struct Case {
    const char* zone;
    bool open;
  } cases[] = {{"UTC", true}, {"Asia/Riyadh", false}, {"America/New_York", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    Rigged g("iphonex", {}, dates);
    g.engine.virtualClock()->setTimeZone(c.zone);
    g.engine.virtualClock()->setWallMs(noonUtc * 1000);
    EXPECT_EQ(g.app.utils().withReviewGuy(1), c.open);
  }
}

// ---------------------------------------------------------------- copyFile

TEST(CopyFile, CopiesWholeAndFailsCleanly) {
  using engine::Folder;
  // A from left empty selects the resources. A destinationAfter left empty means either that
  // nothing may be written or, for the copied resource, that the source itself is the measure.
  struct Case {
    const char* name;
    std::string source;
    std::optional<Folder> from;
    std::string destination;
    bool destinationExists;
    bool overwrite;
    CopyResult result;
    const char* logged;
    std::optional<std::string> destinationAfter;
  } cases[] = {
      {"into a new file", "note.bin", Folder::Temporary, "copy.bin", false, false,
       CopyResult::Copied, "", "a\0b\xff"},
      {"over a file when asked", "note.bin", Folder::Temporary, "copy.bin", true, true,
       CopyResult::Copied, "", "a\0b\xff"},
      {"an existing file kept", "note.bin", Folder::Temporary, "copy.bin", true, false,
       CopyResult::KeptExisting, "", "old"},
      {"a missing source", "nothing.bin", Folder::Temporary, "copy.bin", false, true,
       CopyResult::NoSource, "File does not exist: nothing.bin", std::nullopt},
      {"a source outside its folder", "../note.bin", Folder::Temporary, "copy.bin", false, true,
       CopyResult::NoSource, "File does not exist: ../note.bin", std::nullopt},
      {"a destination outside its folder", "note.bin", Folder::Temporary, "../copy.bin", false,
       true, CopyResult::Failed, "writeFileName open error!", std::nullopt},
      {"from the resources by default", "res/ui/hint_number_tag.png", std::nullopt, "copy.bin",
       false, false, CopyResult::Copied, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigged g("desktop", {});
    engine::Storage& storage = g.engine.storage();
    // The zero byte and the 0xff would expose a copy that stops at a terminator or treats the
    // content as text; the length 4 is given because the literal alone would end at the zero.
    ASSERT_TRUE(storage.write(Folder::Temporary, "note.bin", std::string("a\0b\xff", 4)));
    if (c.destinationExists) {
      ASSERT_TRUE(storage.write(Folder::Documents, c.destination, "old"));
    }
    // Started after the set-up, so the log holds only what copyFile writes; rows with no expected
    // message require it to stay empty.
    engine::LogCapture log;
    EXPECT_EQ(
        g.app.utils().copyFile(c.source, c.from, c.destination, Folder::Documents, c.overwrite),
        c.result);
    if (*c.logged) {
      EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    } else {
      EXPECT_EQ(log.text(), "");
    }
    const std::optional<std::string> after = storage.read(Folder::Documents, "copy.bin");
    if (c.destinationAfter) {
      // The table's value, built from a plain literal, holds only "a", so the four bytes are
      // spelled out again with their length.
      const std::string want = *c.destinationAfter == "old" ? "old" : std::string("a\0b\xff", 4);
      EXPECT_EQ(after, want);
    } else if (c.result == CopyResult::Copied) {
      EXPECT_EQ(after, storage.read(Folder::Resource, c.source)) << "byte for byte";
    } else {
      EXPECT_FALSE(after.has_value()) << "nothing written";
    }
  }
}

// ---------------------------------------------------------------- rating request

TEST(ShowRater, AsksThePlatformWhereItCanElseOpensTheRatingPage) {
  // The request inside the app needs iOS 10.3 or later, judged by major and minor number. The
  // 9.3.5 row guards the comparison: as text, "9.3" would sort after "10.3". The Android rows
  // carry 14.4 to show that the version does not count there.
  struct Case {
    const char* name;
    const char* device;
    std::string systemVersion;
    nlohmann::json config;
    bool inApp;
    std::string opened;  // empty: nothing opened
  } cases[] = {
      {"iOS 14.4: the platform's own request", "iphonex", "14.4", {}, true, ""},
      {"iOS 10.3.1 reads 10.3", "iphonex", "10.3.1", {}, true, ""},
      {"iOS 10.2: the page",
       "iphonex",
       "10.2",
       {{AppConfiguration::appRatingPageKey, "https://example.org/rate"}},
       false,
       "https://example.org/rate"},
      {"iOS 9.3.5 reads 9.3",
       "iphonex",
       "9.3.5",
       {{AppConfiguration::appRatingPageKey, "https://example.org/rate"}},
       false,
       "https://example.org/rate"},
      {"Android: the store page by default",
       "android",
       "14.4",
       {},
       false,
       "https://play.google.com/store/apps/details?id=com.qorvil.tarvok"},
      {"Android: the configured page",
       "android",
       "14.4",
       {{AppConfiguration::appRatingPageKey, "market://details?id=x"}},
       false,
       "market://details?id=x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows with {} hold a null json, which is turned into an empty object here so that the
    // defaults apply.
    Rigged g(c.device, {}, c.config.is_null() ? nlohmann::json::object() : c.config);
    g.platform.storeReview.setSystemVersion(c.systemVersion);
    g.app.utils().showRater();
    // Taken once into a list, since taking empties the log and both kinds of event are counted
    // from it.
    const auto all = g.engine.eventLog().take();
    size_t asked = 0;
    std::vector<std::string> opened;
    for (const auto& e : all) {
      if (e.value("kind", "") == platform::DesktopStoreReview::kEvent) ++asked;
      if (e.value("kind", "") == "openURL") opened.push_back(e.value("address", ""));
    }
    EXPECT_EQ(asked, c.inApp ? 1u : 0u);
    // Comparing whole lists also catches a page opened twice, or opened next to the platform's
    // request.
    EXPECT_EQ(opened,
              c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
  }
}

}  // namespace
}  // namespace tarvok::game
