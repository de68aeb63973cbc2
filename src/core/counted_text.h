#pragma once
// A length-counted text of at most N 8-bit characters; longer texts are cut.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <size_t N>
struct CountedText {
  uint8_t length = 0;
  char chars[N] = {};

  std::string_view View() const { return {chars, length}; }
  void Assign(std::string_view text) {
    length = static_cast<uint8_t>(text.size() < N ? text.size() : N);
    std::memcpy(chars, text.data(), length);
  }
};
