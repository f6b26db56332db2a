// SPDX-License-Identifier: Apache-2.0
// Data description entries: level number, data name and clauses, each clause once.

#include "Entries.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "CopybookMessages.h"

namespace qorv::copybook {
namespace {

// Turns the copybook's tokens into a flat list of entries in source order; the nesting by level is
// left to a later stage. TEntryParser moves one position forward through the tokens: Run chooses
// by the first word of a statement, ReadEntry takes level and name, and ReadClause is repeated up
// to the period. A refusal records an error, skips past the next period and drops the entry, so
// one run can report faults in several entries. Clauses that do not change the layout, such as
// VALUE, are checked for form and not kept.
constexpr std::int64_t OccursLimit = 1'000'000'000;

struct TUsageWord {
  std::string_view Word;
  TUsage Usage;
};

// Several spellings lead to one usage, while COMP-5 stays apart from the other binary words. The
// array size must grow with a new row: too many rows do not compile, and a size that is too large
// leaves empty words at the end.
constexpr std::array<TUsageWord, 19> UsageWords = {{
    {"DISPLAY", TUsage::Display},         {"DISPLAY-1", TUsage::Display1},
    {"NATIONAL", TUsage::National},       {"BINARY", TUsage::Binary},
    {"COMP", TUsage::Binary},             {"COMPUTATIONAL", TUsage::Binary},
    {"COMP-4", TUsage::Binary},           {"COMPUTATIONAL-4", TUsage::Binary},
    {"COMP-5", TUsage::NativeBinary},     {"COMPUTATIONAL-5", TUsage::NativeBinary},
    {"COMP-3", TUsage::Packed},           {"COMPUTATIONAL-3", TUsage::Packed},
    {"PACKED-DECIMAL", TUsage::Packed},   {"COMP-1", TUsage::Float4},
    {"COMPUTATIONAL-1", TUsage::Float4},  {"COMP-2", TUsage::Float8},
    {"COMPUTATIONAL-2", TUsage::Float8},  {"INDEX", TUsage::Index},
    {"POINTER", TUsage::Pointer},
}};

// None means "not a usage word", and callers use it as that test. A word added to the table
// therefore also stops being accepted as a data name, through IsClauseWord.
TUsage UsageOf(const std::string& upper) {
  for (const TUsageWord& word : UsageWords)
    if (word.Word == upper) return word.Usage;
  return TUsage::None;
}

// Words that begin a clause, or go on with one, and so can never be a data name.
bool IsClauseWord(const std::string& upper) {
  // This list is what lets an item go without a name: in "05 PIC X(4)." the word PIC is recognised
  // here, so it is read as a clause and the entry stays unnamed.
  static constexpr std::array<std::string_view, 28> Words = {
      "PIC",       "PICTURE",   "USAGE",     "SIGN",      "LEADING",   "TRAILING", "SEPARATE",
      "SYNC",      "SYNCHRONIZED", "OCCURS", "REDEFINES", "VALUE",     "VALUES",   "BLANK",
      "JUST",      "JUSTIFIED", "EXTERNAL",  "GLOBAL",    "ASCENDING", "DESCENDING", "INDEXED",
      "KEY",       "IS",        "ARE",       "TIMES",     "DEPENDING", "BY",       "TO"};
  return UsageOf(upper) != TUsage::None ||
         std::find(Words.begin(), Words.end(), upper) != Words.end();
}

bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsFigurative(const std::string& upper) {
  static constexpr std::array<std::string_view, 13> Words = {
      "ZERO",      "ZEROS",      "ZEROES", "SPACE",  "SPACES", "HIGH-VALUE", "HIGH-VALUES",
      "LOW-VALUE", "LOW-VALUES", "QUOTE",  "QUOTES", "NULL",   "NULLS"};
  return std::find(Words.begin(), Words.end(), upper) != Words.end();
}

bool IsNumericLiteral(const std::string& text) {
  // A sign counts only in first place. After it, at least one digit and at most one point or comma
  // are needed: "-1.5", "1,5" and ".5" pass, "+" and "1.2.3" do not.
  std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digit = true;
    } else if ((text[i] == '.' || text[i] == ',') && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Expects digits only, which the callers check with IsDigits. The value is capped at every step,
// so a number of any length cannot overflow: 99999999999 gives 1000000000. The cap also fits the
// int that ReadEntry casts a level to.
std::int64_t ReadCount(const std::string& digits) {
  std::int64_t value = 0;
  for (const char c : digits) value = std::min(OccursLimit, value * 10 + (c - '0'));
  return value;
}

class TEntryParser {
 public:
  // Keeps references to both arguments, so they must outlive the parser. Run moves the entries out
  // at its end, so a parser serves for one run.
  TEntryParser(const std::vector<TToken>& tokens, TDiagnostics& diagnostics)
      : Tokens(tokens), Diagnostics(diagnostics) {}

  std::vector<TEntry> Run() {
    // Each branch must move Pos forward or the loop would not end. Refuse does so because a period
    // has already been ruled out, leaving at least one token to skip.
    while (Pos < Tokens.size()) {
      const TToken& token = Tokens[Pos];
      if (token.Kind == TTokenKind::Period) {
        ++Pos;
      } else if (token.Kind == TTokenKind::Word && IsDigits(token.Text)) {
        ReadEntry();
      } else if (token.Upper == "COPY") {
        Refuse(token, std::string(MsgCopyRefused));
      } else if (token.Upper == "REPLACE") {
        Refuse(token, std::string(MsgReplaceRefused));
      } else if (token.Upper == "EJECT" || token.Upper == "SKIP1" || token.Upper == "SKIP2" ||
                 token.Upper == "SKIP3") {
        ++Pos;  // listing directives: no period needed
      } else if (token.Upper == "TITLE") {
        // The title's literal is skipped only if present; a period after it is taken by the first
        // branch on the next round.
        ++Pos;
        if (Pos < Tokens.size() && Tokens[Pos].Kind == TTokenKind::Literal) ++Pos;
      } else if (IsHeader()) {
        SkipStatement();
      } else {
        Refuse(token, MsgNotAnEntry(token.Text));
      }
    }
    // A member is not moved by a plain return, so without std::move the whole list would be
    // copied.
    return std::move(Entries);
  }

 private:
  // "... DIVISION.", "... SECTION." and file description entries may stand around the records.
  bool IsHeader() const {
    const TToken& token = Tokens[Pos];
    if (token.Kind != TTokenKind::Word) return false;
    if (token.Upper == "FD" || token.Upper == "SD") return true;
    // Looks one token ahead, because in "WORKING-STORAGE SECTION" only the second word shows that
    // this is a header.
    return Pos + 1 < Tokens.size() &&
           (Tokens[Pos + 1].Upper == "DIVISION" || Tokens[Pos + 1].Upper == "SECTION");
  }

  // The token only supplies the line number. Skipping starts at Pos, which may already be further
  // on.
  void Refuse(const TToken& token, std::string message) {
    Diagnostics.Error(token.Line, std::move(message));
    SkipStatement();
  }

  void SkipStatement() {
    while (Pos < Tokens.size() && Tokens[Pos].Kind != TTokenKind::Period) ++Pos;
    if (Pos < Tokens.size()) ++Pos;
  }

  bool AtWord(std::string_view upper) const {
    // The kind is compared as well, so a quoted literal that happens to read TO or DEPENDING is
    // not taken for a keyword.
    return Pos < Tokens.size() && Tokens[Pos].Kind == TTokenKind::Word && Tokens[Pos].Upper == upper;
  }
  void SkipOptional(std::string_view upper) {
    if (AtWord(upper)) ++Pos;
  }
  const TToken* NextWord() {
    // On null nothing is consumed. A period found here must stay in place, or SkipStatement would
    // run on to the period of the following entry and lose that entry.
    if (Pos >= Tokens.size() || Tokens[Pos].Kind != TTokenKind::Word) return nullptr;
    return &Tokens[Pos++];
  }
  // A data name, not a clause word, a number or a literal.
  bool NextIsName() const {
    return Pos < Tokens.size() && Tokens[Pos].Kind == TTokenKind::Word &&
           !IsClauseWord(Tokens[Pos].Upper) && !IsDigits(Tokens[Pos].Text);
  }
  // A name with its qualifiers: NAME [OF|IN NAME]...
  bool SkipQualifiedName() {
    // Returning false without moving lets ReadOccurs call this repeatedly until the names run out.
    // After OF or IN a missing name is also false, but then Pos has moved.
    if (!NextIsName()) return false;
    ++Pos;
    while ((AtWord("OF") || AtWord("IN")) && Pos + 1 < Tokens.size()) {
      ++Pos;
      if (!NextIsName()) return false;
      ++Pos;
    }
    return true;
  }

  void ReadEntry() {
    const TToken& levelToken = Tokens[Pos++];
    const int level = static_cast<int>(ReadCount(levelToken.Text));
    const bool usable = (level >= 1 && level <= 49) || level == 77;
    // Has to come before the test of usable, which is false for 66 and 88 and would refuse them.
    if (level == 66 || level == 88) {  // RENAMES and condition names: no storage of their own
      SkipStatement();
      return;
    }
    // The length test refuses a level such as "005", whose value of 5 would pass.
    if (!usable || levelToken.Text.size() > 2) {
      Refuse(levelToken, MsgBadLevel(levelToken.Text));
      return;
    }
    TEntry entry;
    entry.Line = levelToken.Line;
    entry.Level = level;
    if (NextIsName()) {
      const TToken& name = Tokens[Pos++];
      // FILLER and a missing name both leave Name empty, so later stages see one kind of unnamed
      // item.
      if (name.Upper != "FILLER") entry.Name = name.Text;
    }
    while (Pos < Tokens.size()) {
      const TToken& token = Tokens[Pos];
      if (token.Kind == TTokenKind::Period) {
        ++Pos;
        break;
      }
      // A number that belongs to a clause, like the 5 in OCCURS 5 or VALUE 5, has been consumed by
      // ReadClause, so digits met here are taken as a level.
      if (token.Kind == TTokenKind::Word && IsDigits(token.Text)) {
        // The next entry has begun: this one lacks its period.
        Diagnostics.Error(Tokens[Pos - 1].Line, std::string(MsgMissingPeriod));
        // Pos stays on the number, so Run starts the next entry there. This entry is still added,
        // but the recorded error refuses the copybook in ConvertCopybook.
        break;
      }
      if (!ReadClause(entry)) return;
    }
    Entries.push_back(std::move(entry));
  }

  // Reads one clause; false after a refusal (the rest of the entry is skipped).
  bool ReadClause(TEntry& entry) {
    const TToken& token = Tokens[Pos];
    const std::string& word = token.Upper;
    if (token.Kind == TTokenKind::Literal) return Fail(token, MsgUnknownWord(token.Text));
    // The clause word is consumed before the choice below, so each reader starts at the token
    // after it.
    ++Pos;
    if (word == "PIC" || word == "PICTURE") return ReadPicture(entry, token);
    if (word == "USAGE") {
      SkipOptional("IS");
      const TToken* usage = NextWord();
      if (usage == nullptr || UsageOf(usage->Upper) == TUsage::None)
        return Fail(token, MsgClauseIncomplete("USAGE"));
      return SetUsage(entry, token, *usage);
    }
    // A usage may stand without the word USAGE, as in "PIC 9(4) COMP"; the one token is then both
    // clause and usage.
    if (UsageOf(word) != TUsage::None) return SetUsage(entry, token, token);
    if (word == "SIGN" || word == "LEADING" || word == "TRAILING") return ReadSign(entry, token);
    if (word == "SYNC" || word == "SYNCHRONIZED") {
      if (entry.Sync) return Fail(token, MsgClauseTwice("SYNCHRONIZED"));
      entry.Sync = true;
      if (AtWord("LEFT") || AtWord("RIGHT")) ++Pos;
      return true;
    }
    if (word == "OCCURS") return ReadOccurs(entry, token);
    if (word == "REDEFINES") {
      if (!entry.Redefines.empty()) return Fail(token, MsgClauseTwice("REDEFINES"));
      if (!NextIsName()) return Fail(token, MsgClauseIncomplete("REDEFINES"));
      // Only the name is stored. Whether such an item exists is not checked here.
      entry.Redefines = Tokens[Pos++].Text;
      return true;
    }
    if (word == "VALUE" || word == "VALUES") return ReadValue(token);
    if (word == "BLANK") {
      SkipOptional("WHEN");
      if (AtWord("ZERO") || AtWord("ZEROS") || AtWord("ZEROES")) {
        ++Pos;
        return true;
      }
      return Fail(token, MsgClauseIncomplete("BLANK WHEN ZERO"));
    }
    if (word == "JUST" || word == "JUSTIFIED") {
      SkipOptional("RIGHT");
      return true;
    }
    if (word == "EXTERNAL" || word == "GLOBAL") return true;
    return Fail(token, MsgUnknownWord(token.Text));
  }

  bool Fail(const TToken& token, std::string message) {
    Refuse(token, std::move(message));
    return false;
  }

  bool ReadPicture(TEntry& entry, const TToken& clause) {
    if (entry.HasPicture) return Fail(clause, MsgClauseTwice("PICTURE"));
    SkipOptional("IS");
    const TToken* text = NextWord();
    if (text == nullptr) return Fail(clause, MsgClauseIncomplete("PICTURE"));
    // The entry counts as having a picture only after ParsePicture finds no fault. A fault is
    // reported on the line of the picture string, which can differ from that of the word PIC.
    switch (ParsePicture(text->Text, entry.Picture)) {
      case TPictureFault::Invalid: return Fail(*text, MsgBadPicture(text->Text));
      case TPictureFault::Scaling: return Fail(*text, std::string(MsgPictureScaling));
      case TPictureFault::None: break;
    }
    entry.HasPicture = true;
    entry.PictureText = text->Text;
    return true;
  }

  bool SetUsage(TEntry& entry, const TToken& clause, const TToken& usage) {
    // None stands for "not given yet", which is how a second usage is noticed.
    if (entry.Usage != TUsage::None) return Fail(clause, MsgClauseTwice("USAGE"));
    entry.Usage = UsageOf(usage.Upper);
    entry.UsageWord = usage.Upper;
    return true;
  }

  bool ReadSign(TEntry& entry, const TToken& clause) {
    if (entry.Sign != TSignPosition::None) return Fail(clause, MsgClauseTwice("SIGN"));
    // LEADING and TRAILING may stand without SIGN. The clause word is then itself the position,
    // and only after SIGN is another word read.
    const TToken* position = &clause;
    if (clause.Upper == "SIGN") {
      SkipOptional("IS");
      position = NextWord();
    }
    if (position == nullptr || (position->Upper != "LEADING" && position->Upper != "TRAILING"))
      return Fail(clause, MsgClauseIncomplete("SIGN"));
    entry.Sign = position->Upper == "LEADING" ? TSignPosition::Leading : TSignPosition::Trailing;
    if (AtWord("SEPARATE")) {
      ++Pos;
      entry.SignSeparate = true;
      SkipOptional("CHARACTER");
    }
    return true;
  }

  // OCCURS n [TIMES], OCCURS m TO n [TIMES] DEPENDING [ON] x, OCCURS n [TIMES] DEPENDING [ON] x,
  // then any KEY and INDEXED BY phrases.
  bool ReadOccurs(TEntry& entry, const TToken& clause) {
    if (entry.Occurs.Present) return Fail(clause, MsgClauseTwice("OCCURS"));
    const TToken* first = NextWord();
    if (first == nullptr || !IsDigits(first->Text)) return Fail(clause, MsgClauseIncomplete("OCCURS"));
    TOccurs& occurs = entry.Occurs;
    occurs.Present = true;
    // OCCURS 5 gives 5 for both ends. OCCURS 1 TO 5 first gets 1 for both, and then Max becomes 5.
    occurs.Min = occurs.Max = ReadCount(first->Text);
    bool range = false;
    if (AtWord("TO")) {
      ++Pos;
      const TToken* last = NextWord();
      if (last == nullptr || !IsDigits(last->Text)) return Fail(clause, MsgClauseIncomplete("OCCURS"));
      occurs.Max = ReadCount(last->Text);
      range = true;
    }
    SkipOptional("TIMES");
    if (AtWord("DEPENDING")) {
      ++Pos;
      SkipOptional("ON");
      // The name of the counting item is checked for form and not stored; the entry records only
      // that the count varies.
      if (!SkipQualifiedName()) return Fail(clause, MsgClauseIncomplete("OCCURS DEPENDING ON"));
      occurs.Depending = true;
    }
    if (range && !occurs.Depending) return Fail(clause, MsgClauseIncomplete("OCCURS DEPENDING ON"));
    // Refuses OCCURS 0 and 5 TO 3, while 0 TO 5 is accepted, since only the largest count must be
    // at least 1.
    if (occurs.Max < 1 || occurs.Min > occurs.Max) return Fail(clause, std::string(MsgBadOccurs));
    while (AtWord("ASCENDING") || AtWord("DESCENDING") || AtWord("INDEXED")) {
      const bool indexed = AtWord("INDEXED");
      ++Pos;
      SkipOptional(indexed ? "BY" : "KEY");
      if (!indexed) SkipOptional("IS");
      if (!SkipQualifiedName()) return Fail(clause, MsgClauseIncomplete("OCCURS"));
      // Takes the further names of a key or index list. It ends at a clause word, a number or the
      // period, none of which passes as a name.
      while (SkipQualifiedName()) {
      }
    }
    return true;
  }

  // VALUE [IS] [ALL] literal [& literal]...: read and left out.
  bool ReadValue(const TToken& clause) {
    SkipOptional("IS");
    SkipOptional("ARE");
    SkipOptional("ALL");
    // Numbers and figurative constants arrive as words and only quoted text as a literal, so both
    // kinds are tested. On false nothing is consumed.
    auto readOne = [&]() {
      if (Pos >= Tokens.size()) return false;
      const TToken& value = Tokens[Pos];
      if (value.Kind == TTokenKind::Literal ||
          (value.Kind == TTokenKind::Word && (IsNumericLiteral(value.Text) || IsFigurative(value.Upper)))) {
        ++Pos;
        return true;
      }
      return false;
    };
    if (!readOne()) return Fail(clause, MsgClauseIncomplete("VALUE"));
    while (AtWord("&")) {
      ++Pos;
      if (!readOne()) return Fail(clause, MsgClauseIncomplete("VALUE"));
    }
    return true;
  }

  const std::vector<TToken>& Tokens;
  TDiagnostics& Diagnostics;
  // Index of the next unread token. It only grows, so no token is read as part of two entries.
  std::size_t Pos = 0;
  std::vector<TEntry> Entries;
};

}  // namespace

// After errors the list lacks the refused entries, so the caller must ask diagnostics.HasErrors()
// before building on it, as ConvertCopybook does.
std::vector<TEntry> ParseEntries(const std::vector<TToken>& tokens, TDiagnostics& diagnostics) {
  return TEntryParser(tokens, diagnostics).Run();
}

}  // namespace qorv::copybook
