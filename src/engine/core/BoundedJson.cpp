/*
 * Turns JSON text or a file into a value under a byte limit and a nesting limit. readFile gets the
 * bytes through readText and hands them to parse, which checks the size first and lets the builder
 * stop the parser at the first container too deep. A failure comes back as an empty optional, with
 * the reason in why when the caller passed one.
 */
#include "engine/core/BoundedJson.h"

#include <fstream>

namespace tarvok::engine::bounded_json {

namespace {

using Json = nlohmann::json;

// The library's own tree builder, stopped at the first container that goes deeper than the
// limit: returning false from an event ends the parse there.
class DepthCappedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  DepthCappedBuilder(Json& into, int maxDepth)
      : json_sax_dom_parser<Json>(into, /*allow_exceptions=*/false), maxDepth_(maxDepth) {}

  // The check comes before the base class creates the container: with a limit of 64 the 64th
  // nested level is built and the 65th ends the parse. Siblings do not add up, since each end
  // event takes its level off again.
  bool start_object(std::size_t n) {
    if (++depth_ > maxDepth_) return tooDeep_ = true, false;
    return json_sax_dom_parser<Json>::start_object(n);
  }
  bool start_array(std::size_t n) {
    if (++depth_ > maxDepth_) return tooDeep_ = true, false;
    return json_sax_dom_parser<Json>::start_array(n);
  }
  bool end_object() {
    --depth_;
    return json_sax_dom_parser<Json>::end_object();
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser<Json>::end_array();
  }
  bool parse_error(std::size_t at, const std::string& token,
                   const nlohmann::detail::exception& ex) {
    // Kept here for the message in parse; the base, with exceptions off, only marks the result as
    // errored.
    failedAt_ = at;
    json_sax_dom_parser<Json>::parse_error(at, token, ex);
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  std::size_t failedAt() const { return failedAt_; }

 private:
  int maxDepth_;
  int depth_ = 0;
  bool tooDeep_ = false;
  std::size_t failedAt_ = 0;
};

void say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

}  // namespace

std::optional<Json> parse(std::string_view text, Limits limits, std::string* why) {
  if (text.size() > limits.maxBytes) {
    say(why, "larger than " + std::to_string(limits.maxBytes) + " bytes");
    return std::nullopt;
  }
  Json root;
  DepthCappedBuilder builder(root, limits.maxDepth);
  const bool ok = Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true);
  // Asked before ok, because a refused container also makes sax_parse return false and would be
  // reported as "not JSON" at byte 0.
  if (builder.tooDeep()) {
    say(why, "nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    return std::nullopt;
  }
  if (!ok || builder.is_errored()) {
    say(why, "not JSON (at byte " + std::to_string(builder.failedAt()) + ")");
    return std::nullopt;
  }
  return root;
}

std::optional<std::string> readText(const std::filesystem::path& path, size_t maxBytes,
                                    std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    say(why, "cannot read it");
    return std::nullopt;
  }
  // One byte past the limit tells a file at the limit from a larger one without reading the
  // rest of a huge file.
  std::string text;
  char buf[65536];
  // With a limit of 1 MiB, sixteen full chunks reach it exactly, and a seventeenth read shows
  // whether more follows.
  while (in && text.size() <= maxBytes) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<size_t>(in.gcount()));
  }
  // Reaching the end of the file sets eofbit and failbit, so only badbit tells a read error.
  if (in.bad()) {
    say(why, "cannot be read");
    return std::nullopt;
  }
  if (text.size() > maxBytes) {
    say(why, "larger than " + std::to_string(maxBytes) + " bytes");
    return std::nullopt;
  }
  return text;
}

std::optional<Json> readFile(const std::filesystem::path& path, Limits limits, std::string* why) {
  auto text = readText(path, limits.maxBytes, why);
  if (!text) return std::nullopt;
  return parse(*text, limits, why);
}

}  // namespace tarvok::engine::bounded_json
