// SPDX-License-Identifier: Apache-2.0
// Conversion lines, merged where the converted bytes run on, and the CSV field map.

#include "InstructionWriter.h"

#include <array>
#include <vector>

#include "CodeNames.h"
#include "Copybook.h"  // IsMixedTextCode
#include "CopybookMessages.h"
#include "Csv.h"
#include "FieldMapColumns.h"
#include "FieldWidths.h"

namespace qorv::copybook {
namespace {

struct TLine {
  std::int64_t Start;  // 0-based, inclusive
  std::int64_t End;    // 0-based, exclusive
  std::string_view From;
  std::string_view To;
  int Decimals;
  bool Mergeable;  // text and DBCS lines take the next field of their kind that follows at once
};

bool IsNumber(TFieldKind kind) {
  return kind == TFieldKind::Zoned || kind == TFieldKind::UnsignedZoned || kind == TFieldKind::Packed || kind == TFieldKind::UnsignedPacked ||
         kind == TFieldKind::Binary || kind == TFieldKind::UnsignedBinary || kind == TFieldKind::SignedText;
}

}  // namespace

// Number fields are a few bytes long (at most 38 digits), so their sizes fit the engine's widths.
std::int64_t OutputLength(TFieldKind kind, std::int64_t size, int decimals) {
  const int length = static_cast<int>(size);
  switch (kind) {
    case TFieldKind::Zoned:
    case TFieldKind::UnsignedZoned: return ZonedOutputLength(length, decimals);
    case TFieldKind::Packed:
    case TFieldKind::UnsignedPacked: return PackedStringLength(length, decimals);
    case TFieldKind::Binary: return BinaryOutputLength(length, true, decimals);
    case TFieldKind::UnsignedBinary: return BinaryOutputLength(length, false, decimals);
    default: return size;
  }
}

bool WriteInstructions(const TLayout& layout, const TWriterOptions& options, TWrittenFiles& files,
                       TDiagnostics& diagnostics) {
  std::vector<TLine> lines;
  std::string map = FieldMapHeader();
  std::int64_t input = 0;
  std::int64_t output = 0;
  for (const TField& field : layout.Fields) {
    output += field.Offset - input;  // slack bytes before the field are copied
    if (!field.Named) {  // FILLER and unnamed items: as text of the same length, or copied
      if (options.FillerAsText) {
        const bool kanji = field.Kind == TFieldKind::Dbcs;
        const std::string_view from = kanji ? options.KanjiCode : options.TextCode;
        const bool mixed = !kanji && IsMixedTextCode(from);
        const std::string_view to = kanji ? options.KanjiTarget
                                    : CodeName(mixed ? TTargetCode::Sjis : TTargetCode::Jis);
        TLine* last = lines.empty() ? nullptr : &lines.back();
        if (!mixed && last != nullptr && last->Mergeable && last->End == field.Offset && last->From == from) {
          last->End = field.Offset + field.Size;
        } else {
          lines.push_back({field.Offset, field.Offset + field.Size, from, to, 0, !mixed});
        }
      }
      output += field.Size;
      input = field.Offset + field.Size;
      continue;
    }
    const std::int64_t length = OutputLength(field.Kind, field.Size, field.Decimals);
    std::string_view from = "copy", to;
    bool mergeable = false;
    switch (field.Kind) {
      case TFieldKind::Text:
      case TFieldKind::SignedText:
        // A mixed field starts in single-byte mode: two fields in one range would carry the
        // shift state of the first into the second.
        from = options.TextCode;
        to = CodeName(IsMixedTextCode(from) ? TTargetCode::Sjis : TTargetCode::Jis);
        mergeable = !IsMixedTextCode(from);
        break;
      case TFieldKind::Dbcs: from = options.KanjiCode; to = options.KanjiTarget; mergeable = true; break;
      case TFieldKind::Zoned: from = CodeName(TSourceCode::Zon); to = CodeName(TTargetCode::String); break;
      // Read as zon; the run back to the host writes its zone F, as an unsigned field holds it.
      case TFieldKind::UnsignedZoned:
        from = CodeName(TSourceCode::Uzon);
        to = CodeName(TTargetCode::String);
        break;
      // IBM's sign rules: a packed field of a copybook holds 2n - 1 digits and its sign.
      case TFieldKind::Packed: from = CodeName(TSourceCode::Spac); to = CodeName(TTargetCode::String); break;
      case TFieldKind::UnsignedPacked:
        from = CodeName(TSourceCode::Upac);
        to = CodeName(TTargetCode::String);
        break;
      case TFieldKind::Binary: from = CodeName(TSourceCode::Bin); to = CodeName(TTargetCode::String); break;
      case TFieldKind::UnsignedBinary:
        from = CodeName(TSourceCode::Ubin);
        to = CodeName(TTargetCode::String);
        break;
      case TFieldKind::Copied: break;
    }
    if (!to.empty()) {
      TLine* last = lines.empty() ? nullptr : &lines.back();
      if (mergeable && last != nullptr && last->Mergeable && last->End == field.Offset && last->From == from) {
        last->End = field.Offset + field.Size;
      } else {
        const int decimals = IsNumber(field.Kind) && field.Kind != TFieldKind::SignedText ? field.Decimals : 0;
        lines.push_back({field.Offset, field.Offset + field.Size, from, to, decimals, mergeable});
      }
    }
    if (field.Named) {
      map += CsvField(field.Path) + "," + std::to_string(field.Offset + 1) + "," +
             std::to_string(field.Offset + field.Size) + "," + std::to_string(output + 1) + "," +
             std::to_string(output + length) + "," + std::string(from) + "," + std::string(to) + "," +
             (IsNumber(field.Kind) ? std::to_string(field.Decimals) : "") + "\n";
    }
    output += length;
    input = field.Offset + field.Size;
  }
  const int lineLimit = options.HostLimits ? HostMaxEntries : MaxEntries;
  if (lines.size() > static_cast<std::size_t>(lineLimit)) {
    diagnostics.Error(0, MsgTooManyLines(static_cast<int>(lines.size()), lineLimit));
    return false;
  }

  // The reader takes its 100th line only after "limits=host", so the line comes first.
  std::string instructions;
  const bool longRecord = layout.RecordLength > MaxRecordLength;
  const bool manyLines = lines.size() > MaxEntries;
  if (longRecord || manyLines) {
    instructions = "limits=host\n";
    diagnostics.Note(0, MsgHostLimitsWritten(layout.RecordLength, longRecord,
                                             static_cast<int>(lines.size()), manyLines));
  }
  instructions += "length=" + std::to_string(layout.RecordLength) + "\n";
  if (!options.LineEnd.empty()) instructions += "code=" + std::string(options.LineEnd) + "\n";
  if (!options.Format.empty()) instructions += "format=" + std::string(options.Format) + "\n";
  for (const TLine& line : lines) {
    instructions += std::to_string(line.Start + 1) + "," + std::to_string(line.End) + "," +
                    std::string(line.From) + "," + std::string(line.To);
    if (line.Decimals > 0) instructions += "," + std::to_string(line.Decimals);
    instructions += "\n";
  }
  files.Instructions = std::move(instructions);
  files.Map = std::move(map);
  files.LineCount = static_cast<int>(lines.size());
  return true;
}

}  // namespace qorv::copybook
