// SPDX-License-Identifier: Apache-2.0
// What a copybook run tells its user: errors refuse the copybook, warnings and notes do not. Each
// message carries the copybook line it is about, or 0 when it is about no one line.
#pragma once

#include <string>
#include <vector>

namespace qorv::copybook {

enum class TSeverity { Note, Warning, Error };

struct TDiagnostic {
  TSeverity Severity;
  int Line;
  std::string Text;
};

class TDiagnostics {
 public:
  void Error(int line, std::string text) { Add(TSeverity::Error, line, std::move(text)); }
  void Warning(int line, std::string text) { Add(TSeverity::Warning, line, std::move(text)); }
  void Note(int line, std::string text) { Add(TSeverity::Note, line, std::move(text)); }
  bool HasErrors() const { return ErrorCount > 0; }
  const std::vector<TDiagnostic>& Items() const { return List; }

  // Each message as the line the user sees: "12行目: ..." or the text alone.
  std::vector<std::string> Lines() const;

 private:
  void Add(TSeverity severity, int line, std::string text) {
    if (severity == TSeverity::Error) ++ErrorCount;
    List.push_back({severity, line, std::move(text)});
  }
  std::vector<TDiagnostic> List;
  int ErrorCount = 0;
};

}  // namespace qorv::copybook
