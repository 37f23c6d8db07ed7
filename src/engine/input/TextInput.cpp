/*
 * Routes typed text to the one receiver that has focus; a new focus call replaces the previous
 * one.
 */
#include "engine/input/TextInput.h"

namespace tarvok::engine {

uint64_t TextInput::focus(Receiver receiver) {
  receiver_ = std::move(receiver);
  token_ = next_++;
  return token_;
}

void TextInput::blur(uint64_t token) {
  // A field that already lost focus holds an old token and must not blur its successor.
  if (token != token_) return;
  receiver_ = {};
  token_ = 0;
}

bool TextInput::type(const std::string& utf8) {
  if (!receiver_) return false;
  auto r = receiver_;  // the receiver may blur itself
  r(TextEdit{utf8, 0});
  return true;
}

bool TextInput::eraseBack(int characters) {
  if (!receiver_ || characters <= 0) return false;
  auto r = receiver_;
  r(TextEdit{{}, characters});
  return true;
}

}  // namespace tarvok::engine
