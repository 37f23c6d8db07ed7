#pragma once
// The headless driver: one JSON object per line in, exactly one JSON answer per line out, in
// order. A bad line is answered with ok:false and the driver goes on; end of input ends it.
// The driver knows nothing of the game: it talks to a DriverHost, and the game adds its own
// state fields and commands.
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvok::engine {

// What a command handler answers: fields merged into {"ok": true}, or an error (with any
// fields merged beside it).
struct DriverReply {
  bool ok = true;
  std::string error;
  nlohmann::json fields = nlohmann::json::object();

  static DriverReply fail(std::string why) { return {false, std::move(why), {}}; }
  static DriverReply with(nlohmann::json f) { return {true, {}, std::move(f)}; }
};

class Driver {
 public:
  using Handler = std::function<DriverReply(const nlohmann::json& command)>;

  // A command name answered by `handler`. A later registration of the same name replaces it.
  void addCommand(const std::string& name, Handler handler);
  bool hasCommand(const std::string& name) const { return commands_.count(name) > 0; }

  // Answers one line (without its newline).
  nlohmann::json handleLine(const std::string& line);
  // Reads lines until end of input or quit. Returns the exit status.
  int run(std::istream& in, std::ostream& out);
  bool quitRequested() const { return quit_; }
  void requestQuit() { quit_ = true; }

 private:
  std::map<std::string, Handler> commands_;
  bool quit_ = false;
};

// Field readers for handlers; each fails with a message naming the field.
struct DriverFields {
  static std::optional<double> number(const nlohmann::json& c, const char* name);
  static std::optional<std::string> text(const nlohmann::json& c, const char* name);
  static std::optional<std::pair<double, double>> point(const nlohmann::json& c, const char* name);
};

}  // namespace tarvok::engine
