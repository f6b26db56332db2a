// SPDX-License-Identifier: Apache-2.0
// The stages in order, each refusal stopping the run before the next stage.

#include "Copybook.h"

#include "CodeNames.h"
#include "CopybookMessages.h"
#include "Entries.h"
#include "InstructionWriter.h"
#include "ItemTree.h"
#include "Layout.h"
#include "SourceText.h"
#include "Tokens.h"

namespace qorv::copybook {

// Judges the option values and takes a copybook from source bytes to finished texts.
// ConvertCopybook passes the data along as source text, tokens, entries, record, layout and
// written files, with one TDiagnostics gathering the messages of all stages. The small predicates
// are shared with the command line, so both accept the same values. Nothing is written to disk
// here; the texts go back in the result.
bool IsTextCode(std::string_view code) {
  return IsSingleByteSource(ParseSourceCode(code)) || IsMixedTextCode(code);
}
bool IsMixedTextCode(std::string_view code) { return IsIbmMixedSource(ParseSourceCode(code)); }
bool IsKanjiCode(std::string_view code) {
  const TSourceCode source = ParseSourceCode(code);
  return IsKanjiSource(source) || source == TSourceCode::Ibmk;
}
bool IsKanjiTarget(std::string_view code) {
  const TTargetCode target = ParseTargetCode(code);
  return target == TTargetCode::Sjis || target == TTargetCode::Euc;
}
bool IsRecordFormat(std::string_view format) {
  return format == "fixed" || format == "rdw" || format == "bdw";
}
bool IsLimits(std::string_view limits) { return limits == "host" || limits == "spec"; }

bool IsFillerMode(std::string_view mode) { return mode == "text" || mode == "copy"; }

// An empty value with a true return means "none", so callers must look at the return value and not
// at whether the string is empty. "cr,lf" gives "CR,LF"; on false, value is left as it was.
bool LineEndValue(std::string_view end, std::string& value) {
  const std::string upper = ToUpper(end);
  if (upper == "NONE") {
    value.clear();
    return true;
  }
  if (upper == "CR" || upper == "LF" || upper == "CR,LF") {
    value = upper;
    return true;
  }
  return false;
}

namespace {

// Records after descriptor words are as long as their data: a table of OCCURS ... DEPENDING ON
// at the record's end ends where the record ends.
bool VariableLength(std::string_view format) { return format == "rdw" || format == "bdw"; }

}  // namespace

// Checks the options again, because a caller of the library need not have gone through
// ParseCommandLine. Unlike there, all bad options are reported in one run.
TCopybookResult ConvertCopybook(std::string_view source, const TCopybookOptions& options) {
  TCopybookResult result;
  TDiagnostics diagnostics;
  TWrittenFiles files;
  TWriterOptions writer;
  std::string lineEnd;
  if (!IsTextCode(options.TextCode)) diagnostics.Error(0, MsgBadOptionValue("--text", options.TextCode));
  if (!IsKanjiCode(options.KanjiCode)) diagnostics.Error(0, MsgBadOptionValue("--kanji", options.KanjiCode));
  if (!IsKanjiTarget(options.KanjiTarget))
    diagnostics.Error(0, MsgBadOptionValue("--kanji-to", options.KanjiTarget));
  if (!LineEndValue(options.LineEnd, lineEnd)) diagnostics.Error(0, MsgBadOptionValue("--line-end", options.LineEnd));
  // An empty format is valid and means that no format= line is wanted.
  if (!options.Format.empty() && !IsRecordFormat(options.Format))
    diagnostics.Error(0, MsgBadOptionValue("--format", options.Format));
  if (!IsLimits(options.Limits)) diagnostics.Error(0, MsgBadOptionValue("--limits", options.Limits));
  if (!IsFillerMode(options.Filler)) diagnostics.Error(0, MsgBadOptionValue("--filler", options.Filler));
  writer.TextCode = options.TextCode;
  writer.KanjiCode = options.KanjiCode;
  writer.KanjiTarget = options.KanjiTarget;
  writer.LineEnd = lineEnd;
  writer.Format = options.Format;
  writer.HostLimits = options.Limits == "host";
  writer.FillerAsText = options.Filler != "copy";

  if (!diagnostics.HasErrors()) {
    const TSourceText text = ReadSourceText(source, options.FreeForm, options.Encoding, diagnostics);
    const std::vector<TEntry> entries = ParseEntries(Tokenize(text), diagnostics);
    TRecord record;
    TLayout layout;
    // The order matters, as each stage fills what the next one reads and && stops at the first
    // that returns false. HasErrors is asked first because ParseEntries reports its refusals only
    // through diagnostics. With host limits the layout may reach 32760 bytes, otherwise 5000.
    result.Written = !diagnostics.HasErrors() && BuildRecord(entries, options.Record, record, diagnostics) &&
                     LayOutRecord(record, options.Redefines, VariableLength(options.Format), layout, diagnostics,
                                  writer.HostLimits ? HostMaxRecordLength : MaxRecordLength) &&
                     WriteInstructions(layout, writer, files, diagnostics);
    // The texts are moved only on success, so a refused copybook leaves Instructions and Map
    // empty.
    if (result.Written) {
      result.Instructions = std::move(files.Instructions);
      result.Map = std::move(files.Map);
      diagnostics.Note(0, MsgWritten(layout.RecordLength, files.LineCount));
    }
  }
  // This comes before Lines() is called, which makes it the closing line.
  if (!result.Written) diagnostics.Note(0, std::string(MsgNotWritten));
  result.Messages = diagnostics.Lines();
  return result;
}

}  // namespace qorv::copybook
