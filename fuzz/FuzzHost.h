// SPDX-License-Identifier: Apache-2.0
// A host for fuzzing: keeps the messages and progress, and checks what a host may rely on.
#pragma once

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Engine.h"

namespace qorv::fuzz {

class TFuzzHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view text) override {
    if (text.empty()) std::abort();
    if (!Keep) return;
    Messages.emplace_back(text);
    Calls.emplace_back(text);
  }
  // A place must describe what it names: a field's bytes are its range's, a tail is shorter than
  // a record; the place joins the call, so every route must give the same places.
  void ShowPlacedMessage(std::string_view text, const TMessagePlace& place) override {
    ShowRunMessage(text);
    if (place.Kind == TPlaceKind::Field &&
        (place.Entry == nullptr || place.Bytes == nullptr || place.Record < 1 ||
         place.ByteCount != static_cast<std::size_t>(place.Entry->EndColumn - place.Entry->StartColumn + 1)))
      std::abort();
    if (place.Kind == TPlaceKind::Tail && (place.ByteCount == 0 || place.Bytes == nullptr)) std::abort();
    if (!Keep) return;
    // Appended to the call in place: one growth of its text, no temporary strings.
    std::string& call = Calls.back();
    const std::size_t bytes = place.Bytes ? place.ByteCount : 0;
    call.reserve(call.size() + 4 * 24 + bytes + 2 * 12);
    call += " @ ";
    AppendNumber(call, static_cast<long long>(place.Kind), ' ');
    AppendNumber(call, place.Line, ' ');
    AppendNumber(call, place.Record, ' ');
    AppendNumber(call, place.Offset, ' ');
    call.append(reinterpret_cast<const char*>(place.Bytes), bytes);
    if (place.Entry != nullptr) {
      call += ' ';
      AppendNumber(call, place.Entry->StartColumn, '-');
      AppendNumber(call, place.Entry->EndColumn, '\0');
    }
  }
  void SetProgress(int position) override {
    if (position < 0 || position > 100) std::abort();
    if (!Keep) return;
    Progress.push_back(position);
    Calls.push_back(std::to_string(position));
  }
  // False: each call is checked, none kept (a target that reads none of them runs faster).
  bool Keep = true;
  std::vector<std::string> Messages;
  std::vector<int> Progress;
  std::vector<std::string> Calls;  // messages and progress, in the order made

 private:
  static void AppendNumber(std::string& text, long long number, char after) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
    if (after != '\0') text += after;
  }
};

}  // namespace qorv::fuzz
