#pragma once
// Console lines with a module tag: "[tag] message" on standard error.
// Tests that provoke an expected error silence it with a LogCapture.
#include <functional>
#include <string>
#include <string_view>

namespace tarvok::engine {

void logLine(std::string_view tag, std::string_view message);

// While alive, lines logged on this thread go to the sink instead of stderr.
class LogCapture {
 public:
  using Sink = std::function<void(std::string_view tag, std::string_view message)>;
  explicit LogCapture(Sink sink);
  LogCapture();  // swallows everything
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines captured by the default sink, "[tag] message".
  const std::string& text() const { return text_; }

 private:
  friend void logLine(std::string_view, std::string_view);
  Sink sink_;
  LogCapture* previous_;
  std::string text_;
};

}  // namespace tarvok::engine
