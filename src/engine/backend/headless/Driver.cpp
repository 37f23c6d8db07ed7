#include "engine/backend/headless/Driver.h"

#include <iostream>

#include "engine/core/BoundedJson.h"

namespace tarvok::engine {

void Driver::addCommand(const std::string& name, Handler handler) {
  commands_[name] = std::move(handler);
}

nlohmann::json Driver::handleLine(const std::string& line) {
  auto fail = [](const std::string& why) { return nlohmann::json{{"ok", false}, {"error", why}}; };
  // A command line is outside input like any other: its depth is capped as it is read, so
  // handing a field on (to a stand-in, into a reply) never recurses without end.
  std::string why;
  auto parsed = bounded_json::parse(line, {64u << 20, bounded_json::kMaxDepth}, &why);
  if (!parsed) {
    return fail(why.rfind("not JSON", 0) == 0 ? "malformed line: not JSON"
                                              : "malformed line: " + why);
  }
  nlohmann::json cmd = std::move(*parsed);
  if (!cmd.is_object()) return fail("malformed line: not a JSON object");
  auto it = cmd.find("cmd");
  if (it == cmd.end() || !it->is_string()) return fail("missing field: cmd");
  const std::string name = it->get<std::string>();
  auto h = commands_.find(name);
  if (h == commands_.end()) return fail("unknown command: " + name);

  DriverReply reply;
  try {
    reply = h->second(cmd);
  } catch (const std::exception& e) {
    // A handler must not end the driver: a type mismatch in a field is the caller's error.
    reply = DriverReply::fail(std::string("bad field: ") + e.what());
  }
  // A failure may say how far it got (an advance that stopped short answers the time reached).
  nlohmann::json out = reply.ok ? nlohmann::json{{"ok", true}} : fail(reply.error);
  if (reply.fields.is_object()) {
    for (auto& [k, v] : reply.fields.items()) out[k] = v;
  }
  return out;
}

int Driver::run(std::istream& in, std::ostream& out) {
  std::string line;
  while (!quit_ && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    out << handleLine(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
  }
  return 0;
}

std::optional<double> DriverFields::number(const nlohmann::json& c, const char* name) {
  auto it = c.find(name);
  if (it == c.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<std::string> DriverFields::text(const nlohmann::json& c, const char* name) {
  auto it = c.find(name);
  if (it == c.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::pair<double, double>> DriverFields::point(const nlohmann::json& c,
                                                             const char* name) {
  auto it = c.find(name);
  if (it == c.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() ||
      !(*it)[1].is_number()) {
    return std::nullopt;
  }
  return std::make_pair((*it)[0].get<double>(), (*it)[1].get<double>());
}

}  // namespace tarvok::engine
