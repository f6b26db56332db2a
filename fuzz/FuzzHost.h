// A host for fuzzing: keeps the messages and progress, and checks what a host may rely on.
#pragma once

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
    std::string where = std::to_string(static_cast<int>(place.Kind)) + " " + std::to_string(place.Line) + " " +
                        std::to_string(place.Record) + " " + std::to_string(place.Offset) + " " +
                        std::string(reinterpret_cast<const char*>(place.Bytes), place.Bytes ? place.ByteCount : 0);
    if (place.Entry != nullptr)
      where += " " + std::to_string(place.Entry->StartColumn) + "-" + std::to_string(place.Entry->EndColumn);
    Calls.back() += " @ " + where;
  }
  void SetProgress(int position) override {
    if (position < 0 || position > 100) std::abort();
    Progress.push_back(position);
    Calls.push_back(std::to_string(position));
  }
  std::vector<std::string> Messages;
  std::vector<int> Progress;
  std::vector<std::string> Calls;  // messages and progress, in the order made
};

}  // namespace qorv::fuzz
