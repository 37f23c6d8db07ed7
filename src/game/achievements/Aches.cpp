/*
 * Turns solved levels and a few other deeds into achievement progress for the platform's game
 * service. A solve goes through levelSolvedAt to levelSolved, which updates the stored counts and
 * calls unlock; unlock maps the key to a platform identifier and merges in anything queued, and
 * report sends the result or queues it. The counts and the queue live in one store, so they
 * outlast the session. submit empties the queue and needs a connected game service to do so.
 */
#include "game/achievements/Aches.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "game/achievements/comm_GGGameCenter.h"
#include "game/persistence/JsonValue.h"
#include "game/persistence/app_settings.h"
#include "game/time/NetworkClock.h"

namespace tarvok::game {

using nlohmann::json;

namespace {

// The position gives the achievement key: the first entry belongs to combo1, the fifth to combo5.
// Reordering or inserting values would shift which achievement a run earns.
constexpr std::array<int64_t, 5> kComboLevels = {5, 10, 20, 30, 50};

// The key serves both as the achievement key and as the name under which the topic's count is
// stored, so renaming one loses the saved count.
struct Topic {
  const char* key;
  int64_t target;
  const char* title;
  const char* name;
};

constexpr std::array<Topic, 13> kTopics = {{
    {"gen", 60, "مثقف", "معلومات عامة"},
    {"part", 20, "بش مهندس", "تقدير مسافات"},
    {"islam", 30, "فقيه", "دينية"},
    {"find", 30, "محقق", "ايجاد أشياء"},
    {"quiz", 15, "ذكي", "حل الغاز"},
    {"ball", 15, "كرويدو", "إيجاد الكرة"},
    {"sport", 20, "رياضي", "رياضية"},
    {"map", 30, "مستكشف", "خرائط وبلدان"},
    {"logo", 20, "علامة تجارية", "ماركات ولوجو"},
    {"diff", 20, "عيون الصقر", "إيجاد الاختلاف"},
    {"flag", 15, "بلادي بلادي", "أعلام ودول"},
    {"tech", 20, "خبير تقني", "تكنولوجيا وعلوم"},
    {"maze", 10, "حلال العقد", "متاهات"},
}};

// The Google Play identifiers of the achievements, as the game's listing there has them.
struct AndroidId {
  const char* key;
  const char* id;
};

// Also serves as the list of known keys on iOS. A topic or combo key missing here would still be
// counted locally, but unlock would drop its report without a word.
constexpr std::array<AndroidId, 28> kAndroidIds = {{
    {"combo1", "CgkIqorvilTarvokEAIQAw"},    {"combo2", "CgkIqorvilTarvokEAIQBA"},
    {"combo3", "CgkIqorvilTarvokEAIQBQ"},    {"combo4", "CgkIqorvilTarvokEAIQBg"},
    {"combo5", "CgkIqorvilTarvokEAIQBw"},    {"gen", "CgkIqorvilTarvokEAIQCA"},
    {"part", "CgkIqorvilTarvokEAIQCQ"},      {"islam", "CgkIqorvilTarvokEAIQCg"},
    {"find", "CgkIqorvilTarvokEAIQCw"},      {"quiz", "CgkIqorvilTarvokEAIQDA"},
    {"ball", "CgkIqorvilTarvokEAIQDQ"},      {"sport", "CgkIqorvilTarvokEAIQDg"},
    {"map", "CgkIqorvilTarvokEAIQDw"},       {"logo", "CgkIqorvilTarvokEAIQEA"},
    {"diff", "CgkIqorvilTarvokEAIQEQ"},      {"flag", "CgkIqorvilTarvokEAIQEg"},
    {"tech", "CgkIqorvilTarvokEAIQEw"},      {"maze", "CgkIqorvilTarvokEAIQFA"},
    {"farm5", "CgkIqorvilTarvokEAIQFQ"},     {"farm10", "CgkIqorvilTarvokEAIQFg"},
    {"lost", "CgkIqorvilTarvokEAIQFw"},      {"unlucky", "CgkIqorvilTarvokEAIQGA"},
    {"askFriend", "CgkIqorvilTarvokEAIQGQ"}, {"coupon", "CgkIqorvilTarvokEAIQGg"},
    {"lucky", "CgkIqorvilTarvokEAIQGw"},     {"follower", "CgkIqorvilTarvokEAIQHA"},
    {"addicted", "CgkIqorvilTarvokEAIQHQ"},  {"share", "CgkIqorvilTarvokEAIQHg"},
}};

// Compares text, not pointers, and returns an entry of the constant table, so the pointer stays
// valid for the whole run of the program.
const Topic* topicNamed(std::string_view key) {
  for (const auto& t : kTopics) {
    if (key == t.key) return &t;
  }
  return nullptr;
}

}  // namespace

// The game center and the clock are kept as references and must outlive this object.
Aches::Aches(CommGGGameCenter& gameCenter, IoUtils& io, const NetworkClock& clock, bool ios)
    : gameCenter_(gameCenter), clock_(clock), ios_(ios), store_(io, kFileName) {}

std::optional<std::string> Aches::platformId(std::string_view key, bool ios) {
  if (ios) {
    // Game Center's identifiers are the keys under the game's prefix; a key that is no
    // achievement has none.
    for (const auto& a : kAndroidIds) {
      // On iOS "gen" becomes "tarvok_gen"; the Android identifier in the entry is not used.
      if (key == a.key) return "tarvok_" + std::string(key);
    }
    return std::nullopt;
  }
  for (const auto& a : kAndroidIds) {
    if (key == a.key) return std::string(a.id);
  }
  return std::nullopt;
}

int64_t Aches::readInt(const char* key) const {
  // A hand-edited or damaged store answers with the default: the counts kept here (runs,
  // taps) never pass the level cap.
  return json_value::integerIn(store_.get(key), 0, AppSettings::kLevelCap).value_or(0);
}

// A missing or damaged entry becomes an empty object, so callers can search and index without
// checking the type. They get a copy, and a change lasts only once it is written back with set.
json Aches::readMap(const char* key) const {
  json v = store_.get(key);
  return v.is_object() ? v : json::object();
}

int64_t Aches::getCurrCombo() const {
  return readInt(currCombo);
}
int64_t Aches::getMaxCombo() const {
  return readInt(maxCombo);
}
json Aches::queue() const {
  return readMap(achIdToInc);
}

int64_t Aches::topicCount(const std::string& topic) const {
  json agg = readMap(achIdToIncAgg);
  auto it = agg.find(topic);
  if (it == agg.end()) return 0;
  return json_value::integerIn(*it, 0, AppSettings::kLevelCap).value_or(0);
}

std::optional<int64_t> Aches::getComboLevels(int index) {
  if (index < 1 || index > static_cast<int>(kComboLevels.size())) return std::nullopt;
  // Callers count from 1 and the array from 0: index 3 gives 20.
  return kComboLevels[static_cast<size_t>(index - 1)];
}

std::optional<int64_t> Aches::topicTarget(std::string_view topic) {
  const Topic* t = topicNamed(topic);
  if (!t) return std::nullopt;
  return t->target;
}

bool Aches::isFilledPuzzType(const std::string& topic) const {
  const Topic* t = topicNamed(topic);
  // Counting goes on past the target, hence the comparison with >=. For "map", 29 solves are not
  // enough and 30 or more are.
  return t && topicCount(topic) >= t->target;
}

std::optional<Aches::PuzzTypeInfo> Aches::getPuzzTypeInfo(const std::string& topic) const {
  const Topic* t = topicNamed(topic);
  if (!t) return std::nullopt;
  return PuzzTypeInfo{topicCount(topic), t->title, t->name};
}

// The value is expected to include what was queued for this identifier, as unlock arranges; here
// it replaces the queued entry or, when connected, is sent and the entry removed.
void Aches::report(const std::string& id, const json& value) {
  json q = queue();
  if (gameCenter_.isConnected()) {
    // A number goes out as progress; true goes out with no value, which stands for completion.
    gameCenter_.unlockAchievement(
        id, value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt);
    // The store is written only if an entry was really removed, which spares a write on the usual
    // signed-in report.
    if (q.erase(id) > 0) store_.set(achIdToInc, q);
    return;
  }
  q[id] = value;
  store_.set(achIdToInc, q);
}

void Aches::unlock(const std::string& key, std::optional<double> progress) {
  auto id = platformId(key, ios_);
  if (!id) return;
  // No progress means a one-off, and its true replaces any number still queued under the same
  // identifier.
  if (!progress) {
    report(*id, true);
    return;
  }
  json q = queue();
  auto it = q.find(*id);
  // A completed one-off stays completed.
  if (it != q.end() && it->is_boolean()) {
    report(*id, true);
    return;
  }
  // With 3 queued and a step of 1, Android reports 4. On iOS 40 queued and 45 reached give 45,
  // since adding percentages would overstate the progress.
  const double queued = it != q.end() && it->is_number() ? it->get<double>() : 0.0;
  // Android adds steps; Game Center keeps a percentage of completion, so the highest wins.
  report(*id, ios_ ? std::max(queued, *progress) : queued + *progress);
}

void Aches::submit() {
  json q = queue();
  if (q.empty()) return;
  if (!gameCenter_.isConnected()) {
    // Sending now would lose the reports; they wait for the next sign-in.
    engine::logLine(kTag, "not signed in; " + std::to_string(q.size()) + " reports stay queued");
    return;
  }
  for (const auto& [id, value] : q.items()) {
    if (value.is_boolean()) {
      gameCenter_.unlockAchievement(id);
    } else if (value.is_number()) {
      gameCenter_.unlockAchievement(id, value.get<double>());
    } else {
      engine::logLine(kTag, "dropping the unreadable queued report of " + id);
    }
  }
  // Unreadable entries are cleared along with the sent ones, so they are not logged again at the
  // next submit.
  store_.set(achIdToInc, json::object());
}

std::optional<int> Aches::levelSolved(const std::optional<std::string>& topic, bool firstHit) {
  // A solve without the first hit ends the run but leaves the best run and the topic counts as
  // they are.
  if (!firstHit) {
    store_.set(currCombo, 0);
    return std::nullopt;
  }
  if (topic) {
    // A missing or unknown topic skips this block alone; the solve still extends the run below.
    if (const Topic* t = topicNamed(*topic)) {
      json agg = readMap(achIdToIncAgg);
      // Taken from topicCount and not from agg, so a damaged or out-of-range entry counts as zero
      // and is overwritten with 1.
      const int64_t count = topicCount(*topic) + 1;
      agg[*topic] = count;
      store_.set(achIdToIncAgg, agg);
      // One step on Android; on iOS the share of the target reached so far.
      const double progress =
          ios_
              ? std::min(100.0, static_cast<double>(count) * 100.0 / static_cast<double>(t->target))
              : 1.0;
      // For "flag", with a target of 15, the sixth solve reports 40 on iOS and one step on
      // Android. Past the target iOS stays at 100.
      unlock(*topic, progress);
    }
  }
  const int64_t run = getCurrCombo() + 1;
  store_.set(currCombo, run);
  // Only a new best can earn a combo, so a level already passed is not reported again. With a best
  // of 12, a fresh run earns nothing at 5 or 10, but at 20 it returns 3.
  if (run <= getMaxCombo()) return std::nullopt;
  store_.set(maxCombo, run);
  for (size_t i = 0; i < kComboLevels.size(); ++i) {
    // Equality is enough because the run grows by one per solve and cannot jump over a level.
    if (kComboLevels[i] == run) {
      const int index = static_cast<int>(i) + 1;
      unlock("combo" + std::to_string(index));
      return index;
    }
  }
  return std::nullopt;
}

std::optional<int> Aches::levelSolvedAt(int64_t level, const std::optional<std::string>& topic,
                                        bool firstHit) {
  // Level 10 is still ignored and 11 is the first that counts. Returning before levelSolved also
  // means a miss on an early level does not end the current run.
  if (level <= kCountedAbove) return std::nullopt;
  return levelSolved(topic, firstHit);
}

void Aches::aggregateOpens(int64_t days) {
  // No local mark is kept, so each call with seven days or more reports it again; while queued it
  // stays a single entry.
  if (days >= kAddictedDays) unlock("addicted");
}

void Aches::logoTapped() {
  // Taps count only with the network's time, as every other earned mark does.
  if (!clock_.isSynced()) return;
  int64_t taps = readInt(logoTappedCount);
  // The first two taps are just counted, the third to fifth each report the achievement, and from
  // then on a tap neither writes nor reports.
  if (taps >= kLogoTapsKept) return;
  ++taps;
  store_.set(logoTappedCount, taps);
  if (taps >= kFollowerTaps) unlock("follower");
}

}  // namespace tarvok::game
