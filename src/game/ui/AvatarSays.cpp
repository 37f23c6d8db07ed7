/*
 * Hands out a set of lines taken from a stored file and refreshed by download. getAvatarSays reads
 * the stored set once, returns it if its version is new enough, and otherwise asks for a download
 * while still returning the older set. The answer arrives in downloaded, which puts the new text
 * through the same parse as the stored one, writes it to Documents and only then replaces record_.
 * The flag downloading_ keeps two downloads from sharing the temporary file.
 */
#include "game/ui/AvatarSays.h"

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/storage/Storage.h"
#include "game/config/app_configuration.h"
#include "game/config/scrambledText.h"
#include "game/services/comm_analytics.h"

namespace tarvok::game {

namespace {

// Returns false so that a check can give its reason and leave in one statement; why may be null.
bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// Eight lists of texts, each with at least one line and none over the line cap.
bool readInfo(const nlohmann::json& info, AvatarLines& out, std::string* why) {
  if (!info.is_array() || info.size() != AvatarSays::kTemplates)
    return fail(why, "info is not a list of eight lists");
  for (size_t t = 0; t < info.size(); ++t) {
    const nlohmann::json& list = info[t];
    const std::string where = "info[" + std::to_string(t) + "]";
    if (!list.is_array() || list.empty() || list.size() > AvatarSays::kMaxLinesPerTemplate)
      return fail(why, where + " is not a list of 1 to " +
                           std::to_string(AvatarSays::kMaxLinesPerTemplate) + " lines");
    std::vector<std::string> lines;
    for (const nlohmann::json& line : list) {
      if (!line.is_string()) return fail(why, where + " holds a line that is not a text");
      const auto& text = line.get_ref<const std::string&>();
      if (text.size() > AvatarSays::kMaxLineBytes)
        return fail(why, where + " holds a line of " + std::to_string(text.size()) + " bytes");
      lines.push_back(text);
    }
    // A later list may still fail and leave out partly filled; parse then drops the whole record.
    out.info.push_back(std::move(lines));
  }
  return true;
}

bool readExps(const nlohmann::json& exps, AvatarLines& out, std::string* why) {
  if (!exps.is_array() || exps.size() != AvatarSays::kTemplates)
    return fail(why, "exps is not a list of eight lists");
  for (size_t t = 0; t < exps.size(); ++t) {
    const nlohmann::json& list = exps[t];
    const std::string where = "exps[" + std::to_string(t) + "]";
    if (!list.is_array() || list.empty() || list.size() > 10)
      return fail(why, where + " is not a list of 1 to 10 expressions");
    std::vector<int> numbers;
    for (const nlohmann::json& e : list) {
      // The range is tested on 64 bits before narrowing, since 4294967297 would typically become 1
      // as an int. A value written 3.0 is refused too, because the library holds it as a float.
      if (!e.is_number_integer() || e.get<int64_t>() < 1 || e.get<int64_t>() > 10)
        return fail(why, where + " holds an unknown expression " + e.dump());
      numbers.push_back(e.get<int>());
    }
    out.exps.push_back(std::move(numbers));
  }
  return true;
}

}  // namespace

std::optional<AvatarSaysRecord> AvatarSays::parse(std::string_view scrambled, std::string* why) {
  std::optional<nlohmann::json> doc = ScrambledText::readJson(scrambled, kCap, why);
  if (!doc) return std::nullopt;
  AvatarSaysRecord r;
  // find gives end() when the document is not an object, so a bare list or number is refused here.
  const auto version = doc->find("version");
  if (version == doc->end() || !version->is_number()) {
    fail(why, "version is not a number");
    return std::nullopt;
  }
  r.version = version->get<double>();
  const auto info = doc->find("info");
  if (info == doc->end()) {
    fail(why, "info is missing");
    return std::nullopt;
  }
  if (!readInfo(*info, r.lines, why)) return std::nullopt;
  // Without exps the record is still valid and its expressions stay empty.
  if (const auto exps = doc->find("exps"); exps != doc->end()) {
    if (!readExps(*exps, r.lines, why)) return std::nullopt;
  }
  return r;
}

bool AvatarSays::current(const AvatarSaysRecord& r) const {
  // With 3 configured, versions 3 and 4 are current and version 2 is due for a download.
  return r.version >= services_.appConfiguration.getNumber(AppConfiguration::avatarSaysVer);
}

void AvatarSays::readStored() {
  // Set before reading, so a missing or unusable file is not tried again by the next call.
  read_ = true;
  auto text = services_.storage.read(engine::Folder::Documents, kFile);
  if (!text) return;
  std::string why;
  record_ = parse(*text, &why);
  if (!record_) engine::logLine(kTag, "the stored lines are unusable: " + why);
}

std::optional<std::string> AvatarSays::link() const {
  const AppConfiguration& config = services_.appConfiguration;
  std::string link = config.getText(AppConfiguration::avatarSaysLink);
  if (link == kNoLink || link.empty()) return std::nullopt;
  if (!services_.useBuiltInAddress) {
    // Unless the built-in address is allowed, a link that still equals the default counts as no
    // link.
    const nlohmann::json builtIn = config.defaultOf(AppConfiguration::avatarSaysLink);
    if (builtIn.is_string() && builtIn.get<std::string>() == link) return std::nullopt;
  }
  return link;
}

std::optional<AvatarLines> AvatarSays::getAvatarSays() {
  // This test must come first: download dereferences link() without checking it.
  if (!link()) return std::nullopt;
  if (!read_) readStored();
  if (record_ && current(*record_)) return record_->lines;
  download();
  // The older set serves in the meantime; if the download fails, the next call starts another.
  if (record_) return record_->lines;
  return std::nullopt;
}

void AvatarSays::download() {
  if (downloading_) return;
  auto target = services_.storage.path(engine::Folder::Temporary, kDownloadFile);
  if (!target) {
    engine::logLine(kTag, "no place for the downloaded lines");
    return;
  }
  // Set only once there is a target, so the early return above leaves later calls free to try
  // again.
  downloading_ = true;
  services_.analytics.report(kCategory, kAction, "start");
  engine::HttpRequest req;
  req.url = *link();
  req.toFile = *target;
  req.maxBytes = kCap;
  services_.http.request(
      std::move(req),
      [this](const engine::HttpResponse& res) {
        downloaded(res.success(), res.ok ? "status " + std::to_string(res.status) : res.error);
      },
      scope_.owner());
}

void AvatarSays::downloaded(bool ok, const std::string& error) {
  downloading_ = false;
  engine::Storage& storage = services_.storage;
  if (!ok) {
    engine::logLine(kTag, "the lines did not download: " + error);
    services_.analytics.report(kCategory, kAction, "erorr");
    storage.remove(engine::Folder::Temporary, kDownloadFile);
    return;
  }
  services_.analytics.report(kCategory, kAction, "success");
  auto text = storage.read(engine::Folder::Temporary, kDownloadFile);
  storage.remove(engine::Folder::Temporary, kDownloadFile);
  std::string why = "the file is gone";
  std::optional<AvatarSaysRecord> r = text ? parse(*text, &why) : std::nullopt;
  if (!r) {
    // Never half-applied: the stored set and the lines in use stay as they were.
    engine::logLine(kTag, "the downloaded lines are ignored: " + why);
    services_.analytics.report(kCategory, kAction, "erorr-readFile");
    return;
  }
  // Storing comes before the swap: if the write fails, record_ keeps the old set. The text is
  // written as received, still scrambled, because readStored passes it through parse again.
  if (!storage.write(engine::Folder::Documents, kFile, *text)) {
    engine::logLine(kTag, "the downloaded lines could not be stored");
    return;
  }
  record_ = std::move(r);
}

}  // namespace tarvok::game
