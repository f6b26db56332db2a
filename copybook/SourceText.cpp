// SPDX-License-Identifier: Apache-2.0
// Fixed and free source form: columns, comment lines, continuation of words and literals.

#include "SourceText.h"

#include <algorithm>

#include "CopybookMessages.h"

namespace qorv::copybook {
namespace {

constexpr std::size_t IndicatorColumn = 6;  // column 7, 0-based
constexpr std::size_t CodeColumn = 7;       // column 8
constexpr std::size_t CodeWidth = 65;       // columns 8 to 72
constexpr std::size_t TabWidth = 8;         // tab stops at columns 9, 17, 25, ...

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// A physical line with tabs expanded (fixed form) or turned into a space (free form), and other
// control characters turned into spaces, so that columns count as the compiler counts them (in
// characters of a UTF-8 source, in bytes of a Shift_JIS one).
std::string CleanLine(std::string_view raw, bool freeForm, TSourceEncoding encoding) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  std::string line;
  line.reserve(raw.size());
  std::size_t column = 0;
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t bytes = ColumnBytes(raw, i, encoding);
    const char c = raw[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t' && !freeForm) {
      const std::size_t spaces = TabWidth - column % TabWidth;
      line.append(spaces, ' ');
      column += spaces;
    } else if (byte < 0x20 || byte == 0x7F) {
      line += ' ';
      ++column;
    } else {
      line.append(raw.substr(i, bytes));
      ++column;
    }
    i += bytes;
  }
  return line;
}

class TSourceReader {
 public:
  TSourceReader(bool freeForm, TSourceEncoding encoding, TDiagnostics& diagnostics)
      : FreeForm(freeForm), Encoding(encoding), Diagnostics(diagnostics) {}

  void ReadLine(std::string_view raw, int lineNumber) {
    const std::string line = CleanLine(raw, FreeForm, Encoding);
    if (FreeForm) {
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos || line[first] == '*') return;  // blank or comment line
      StartLine(lineNumber);
      AppendCode(line, lineNumber);
      return;
    }
    const std::size_t indicatorAt = ColumnOffset(line, IndicatorColumn, Encoding);
    const std::size_t codeAt = ColumnOffset(line, CodeColumn, Encoding);
    const std::string_view indicatorText = std::string_view(line).substr(indicatorAt, codeAt - indicatorAt);
    const char indicator = indicatorText.size() == 1 ? indicatorText[0] : indicatorText.empty() ? ' ' : '?';
    const std::string_view code = std::string_view(line).substr(
        codeAt, ColumnOffset(std::string_view(line).substr(codeAt), CodeWidth, Encoding));
    switch (indicator) {
      case ' ':
        StartLine(lineNumber);
        AppendCode(code, lineNumber);
        break;
      case '-':
        Continue(code, lineNumber);
        break;
      case '*': case '/': case 'D': case 'd':  // comment, page eject, debugging line
        break;
      default:
        Diagnostics.Error(lineNumber, MsgBadIndicator(Encoding == TSourceEncoding::ShiftJis
                                                          ? ShiftJisToUtf8(indicatorText)
                                                          : std::string(indicatorText)));
        break;
    }
  }

  TSourceText Finish() {
    CloseOpenLiteral();
    if (Encoding == TSourceEncoding::ShiftJis) ConvertToUtf8();
    return std::move(Result);
  }

 private:
  void CloseOpenLiteral() {
    if (OpenQuote == 0) return;
    Diagnostics.Error(OpenLine, std::string(MsgLiteralNotClosed));
    Result.Text += OpenQuote;
    OpenQuote = 0;
  }

  void MarkLine(int lineNumber) { Result.LineStarts.emplace_back(Result.Text.size(), lineNumber); }

  void StartLine(int lineNumber) {
    CloseOpenLiteral();
    if (!Result.Text.empty()) Result.Text += '\n';
    MarkLine(lineNumber);
    HasCode = true;
  }

  // A continuation line goes on with the literal that the line before left open, from the
  // character after its first quote, or else joins its first word to the last word before it.
  void Continue(std::string_view code, int lineNumber) {
    if (!HasCode) {
      StartLine(lineNumber);
      AppendCode(code, lineNumber);
      return;
    }
    const std::size_t first = code.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    if (OpenQuote != 0) {
      // Without its quote the line still goes on with the literal, so one fault gives one message.
      const bool quoted = IsQuote(code[first]);
      if (!quoted) Diagnostics.Error(lineNumber, std::string(MsgContinuationQuote));
      MarkLine(lineNumber);
      AppendCode(code.substr(quoted ? first + 1 : first), lineNumber);
      return;
    }
    MarkLine(lineNumber);
    AppendCode(code.substr(first), lineNumber);
  }

  // Appends code, tracking quotes so that "*>" inside a literal is no comment. A literal still
  // open at the end of a fixed-form line runs to column 72 and waits for a continuation line.
  void AppendCode(std::string_view code, int lineNumber) {
    std::size_t end = code.size();
    for (std::size_t i = 0; i < code.size(); ++i) {
      const char c = code[i];
      if (OpenQuote != 0) {
        if (c == OpenQuote) OpenQuote = 0;  // a doubled quote closes and reopens: same result
      } else if (IsQuote(c)) {
        OpenQuote = c;
        OpenLine = lineNumber;
      } else if (c == '*' && i + 1 < code.size() && code[i + 1] == '>') {
        end = i;
        break;
      }
    }
    std::string_view kept = code.substr(0, end);
    if (OpenQuote != 0 && !FreeForm) {
      Result.Text.append(kept);
      Result.Text.append(CodeWidth - std::min(CodeWidth, CountColumns(kept, Encoding)), ' ');
      return;
    }
    while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
    Result.Text.append(kept);
    if (FreeForm) CloseOpenLiteral();  // free form has no continuation of literals
  }

  // The text of a Shift_JIS source into UTF-8, piece by piece between the starts of its lines (no
  // character spans them), so every piece keeps its source line.
  void ConvertToUtf8() {
    std::string text;
    for (std::size_t i = 0; i < Result.LineStarts.size(); ++i) {
      const std::size_t begin = Result.LineStarts[i].first;
      const std::size_t end =
          i + 1 < Result.LineStarts.size() ? Result.LineStarts[i + 1].first : Result.Text.size();
      Result.LineStarts[i].first = text.size();
      text += ShiftJisToUtf8(std::string_view(Result.Text).substr(begin, end - begin));
    }
    Result.Text = std::move(text);
  }

  bool FreeForm;
  TSourceEncoding Encoding;
  TDiagnostics& Diagnostics;
  TSourceText Result;
  char OpenQuote = 0;
  int OpenLine = 0;
  bool HasCode = false;
};

}  // namespace

int TSourceText::LineAt(std::size_t offset) const {
  const auto after = std::upper_bound(
      LineStarts.begin(), LineStarts.end(), offset,
      [](std::size_t value, const std::pair<std::size_t, int>& start) { return value < start.first; });
  return after == LineStarts.begin() ? 1 : std::prev(after)->second;
}

TSourceText ReadSourceText(std::string_view source, bool freeForm, TSourceEncoding encoding,
                           TDiagnostics& diagnostics) {
  if (source.substr(0, 3) == "\xEF\xBB\xBF") {  // UTF-8 byte order mark
    source.remove_prefix(3);
    if (encoding == TSourceEncoding::Auto) encoding = TSourceEncoding::Utf8;
  }
  TSourceReader reader(freeForm, ResolveEncoding(source, encoding), diagnostics);
  int lineNumber = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    reader.ReadLine(source.substr(0, end), ++lineNumber);
    if (end == std::string_view::npos) break;
    source.remove_prefix(end + 1);
  }
  return reader.Finish();
}

}  // namespace qorv::copybook
