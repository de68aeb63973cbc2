#pragma once
// A length-counted text of at most N 8-bit characters; longer texts are cut.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

template <size_t N>
struct CountedText {
  std::conditional_t<(N <= 255), uint8_t, uint16_t> length = 0;
  char chars[N] = {};

  std::string_view View() const { return {chars, length}; }
  void Assign(std::string_view text) {
    length = static_cast<decltype(length)>(text.size() < N ? text.size() : N);
    std::memcpy(chars, text.data(), length);
  }
};
