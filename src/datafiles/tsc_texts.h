// Texts kept one after another in one buffer, each by its number: a reader that keeps hundreds of
// thousands of names or values of a file (a file at its bound may hold that many) pays their
// characters and a few words each, where texts of their own, and the entries of a map of them,
// cost several times their size and an allocation each.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "datafiles/tsc_parser.h"
#include "platform/common/text.h"

class TSCTexts {
 public:
  // The number of a text added: 0, 1, ... in the order they were added.
  uint32_t Add(const String& text) {
    chars_ += text;
    ends_.push_back(static_cast<uint32_t>(chars_.size()));
    return Count() - 1;
  }
  String At(uint32_t n) const { return chars_.substr(Start(n), ends_[n] - Start(n)); }
  uint32_t Count() const { return static_cast<uint32_t>(ends_.size()); }
  // Whether text `n` is `text`.
  bool Holds(uint32_t n, const String& text) const {
    return ends_[n] - Start(n) == text.size() &&
           std::equal(text.begin(), text.end(), chars_.begin() + Start(n));
  }

 private:
  uint32_t Start(uint32_t n) const { return n == 0 ? 0 : ends_[n - 1]; }
  String chars_;
  std::vector<uint32_t> ends_;
};

// Texts each kept once: a text given again has the number it had.
class TSCNames : public TSCTexts {
 public:
  // The number of `name`, given to it when first seen; `added` tells which.
  uint32_t Number(const String& name, bool* added = nullptr) {
    if ((Count() + 1) * size_t{2} > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t at = Hash(name) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0) {
        slots_[at] = Add(name) + 1;
        if (added) *added = true;
        return slots_[at] - 1;
      }
      if (Holds(slots_[at] - 1, name)) {
        if (added) *added = false;
        return slots_[at] - 1;
      }
    }
  }

 private:
  static size_t Hash(const String& text) {
    return static_cast<size_t>(TSCPath::HashOn(TSCPath().Hash(), text));
  }
  void Grow() {
    std::vector<uint32_t> old(std::max<size_t>(64, slots_.size() * 2), 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (uint32_t n : old) {
      if (n == 0) continue;
      size_t at = Hash(At(n - 1)) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = n;
    }
  }
  std::vector<uint32_t> slots_;  // a name's number + 1; 0 where none
};
