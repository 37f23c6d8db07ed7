/*
 * Turns manifest text into a checked list of resources and answers queries on it. Loading reads
 * the whole file and hands the text to the parser, which goes line by line, splits each into words
 * and stops at the first bad one with a message. Entries keep the order of the text, and the
 * picture and sound lists are filtered copies in that same order.
 */
#include "Manifest.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace tarvok::tools {
namespace {

// Accepts only a whole word that is a positive int: "12px", "0", "-5" and values too large for int
// all fail.
bool toInt(const std::string& s, int& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && out > 0;
}

std::vector<ResEntry> filter(const std::vector<ResEntry>& all, bool wantSound) {
  std::vector<ResEntry> out;
  for (const auto& e : all)
    if ((e.kind == ResKind::Mp3) == wantSound) out.push_back(e);
  return out;
}

}  // namespace

std::vector<ResEntry> Manifest::pictures() const {
  return filter(entries, false);
}
std::vector<ResEntry> Manifest::sounds() const {
  return filter(entries, true);
}

// The pointer refers into entries, so adding to or destroying the manifest can invalidate it.
const ResEntry* Manifest::find(const std::string& path) const {
  for (const auto& e : entries)
    if (e.path == path) return &e;
  return nullptr;
}

std::optional<Manifest> parseManifest(const std::string& text, std::string& error) {
  Manifest m;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Captures lineNo by reference, so the message names the line being read at the time of the
  // failure.
  auto fail = [&](const std::string& why) {
    error = "manifest line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' starts a comment anywhere in a line, so a path cannot contain one.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> tok;
    for (std::string w; words >> w;) tok.push_back(w);
    if (tok.empty()) continue;

    ResEntry e;
    e.line = lineNo;
    size_t numbers = 0;
    if (tok[0] == "png" || tok[0] == "jpg") {
      e.kind = tok[0] == "png" ? ResKind::Png : ResKind::Jpeg;
      numbers = 2;
    } else if (tok[0] == "mp3") {
      e.kind = ResKind::Mp3;
      numbers = 1;
    } else {
      return fail("unknown kind '" + tok[0] + "'");
    }
    // Besides the kind and the numbers there must be at least one path word. This keeps the
    // subtractions below from wrapping and the path from being empty, which front() relies on.
    if (tok.size() < numbers + 2) return fail("too few fields");
    // The path may hold spaces ("Quiz Correct.mp3"): it is everything between
    // the kind and the trailing numbers.
    for (size_t i = 1; i < tok.size() - numbers; ++i) e.path += (i > 1 ? " " : "") + tok[i];
    // Index of the first trailing number: "mp3 Quiz Correct.mp3 1200" has 4 words and 1 number, so
    // n0 is 3 and words 1 and 2 form the path.
    const size_t n0 = tok.size() - numbers;
    if (e.kind == ResKind::Mp3) {
      if (!toInt(tok[n0], e.durationMs)) return fail("bad duration '" + tok[n0] + "'");
    } else if (!toInt(tok[n0], e.width) || !toInt(tok[n0 + 1], e.height)) {
      return fail("bad size for " + e.path);
    }
    // Refuses ".." anywhere, even inside a name such as "a..b.png".
    if (e.path.find("..") != std::string::npos || e.path.front() == '/')
      return fail("path leaves the resource folder: " + e.path);
    if (m.find(e.path)) return fail("duplicate entry " + e.path);
    m.entries.push_back(std::move(e));
  }
  if (m.entries.empty()) {
    error = "manifest is empty";
    return std::nullopt;
  }
  return m;
}

std::optional<Manifest> loadManifest(const std::string& file, std::string& error) {
  // Binary mode leaves carriage returns in the text; the parser drops them as white space when it
  // splits words.
  std::ifstream f(file, std::ios::binary);
  if (!f) {
    error = "cannot read manifest " + file;
    return std::nullopt;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return parseManifest(ss.str(), error);
}

}  // namespace tarvok::tools
