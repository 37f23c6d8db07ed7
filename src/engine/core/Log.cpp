/*
 * Sends log lines to the thread's current capture, or to standard error when there is none.
 * Captures nest: each remembers the one before it and puts it back when destroyed, so they must
 * end in reverse order.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace tarvok::engine {
namespace {
thread_local LogCapture* t_capture = nullptr;
}

void logLine(std::string_view tag, std::string_view message) {
  if (t_capture != nullptr) {
    LogCapture* c = t_capture;
    t_capture = nullptr;  // a sink that logs must not recurse into itself
    // Puts the capture back even if the sink throws; until then, nested lines go to standard
    // error.
    struct Restore {
      LogCapture* c;
      ~Restore() { t_capture = c; }
    } restore{c};
    c->sink_(tag, message);
    return;
  }
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(tag.size()), tag.data(),
               static_cast<int>(message.size()), message.data());
}

LogCapture::LogCapture(Sink sink) : sink_(std::move(sink)), previous_(t_capture) {
  t_capture = this;
}

LogCapture::LogCapture() : previous_(t_capture) {
  sink_ = [this](std::string_view tag, std::string_view message) {
    text_.append("[").append(tag).append("] ").append(message).append("\n");
  };
  t_capture = this;
}

LogCapture::~LogCapture() {
  t_capture = previous_;
}

}  // namespace tarvok::engine
