#pragma once
// The one-line text field's keyboard: whichever field has focus receives what is typed (the
// window's text input, or the driver's "type" command). Nothing has focus by default.
#include <cstdint>
#include <functional>
#include <string>

namespace tarvok::engine {

struct TextEdit {
  std::string insert;  // UTF-8 typed at the end
  int eraseBack = 0;   // characters removed before it (backspace)
};

class TextInput {
 public:
  using Receiver = std::function<void(const TextEdit&)>;

  // Gives the keyboard to a field; returns its token for blur.
  uint64_t focus(Receiver receiver);
  // Takes it back, if that field still has it.
  void blur(uint64_t token);
  bool active() const { return static_cast<bool>(receiver_); }

  // False when no field has focus.
  bool type(const std::string& utf8);
  bool eraseBack(int characters = 1);

 private:
  Receiver receiver_;
  uint64_t token_ = 0, next_ = 1;
};

}  // namespace tarvok::engine
