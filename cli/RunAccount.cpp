// SPDX-License-Identifier: Apache-2.0
// The report's rows, the counts of faults and the table of a check.

#include "RunAccount.h"

#include <algorithm>

#include "Csv.h"

namespace qorv {
namespace {

// Passes each message of a run on to the host that shows it and, in the same call, writes its
// report row and counts it when it concerns a field. ShowRunMessage and ShowRunWarning build a
// place and end in ShowPlacedMessage, which finds the field name once and gives it to WriteRow and
// to the Faults list. FaultFieldName remembers the last fault between calls, so messages must come
// in the order of the run. OpenReport precedes the messages that need rows, CloseReport follows
// the last.
std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) hex += ' ';
    hex += Digits[bytes[i] >> 4];
    hex += Digits[bytes[i] & 0x0F];
  }
  return hex;
}

const char* KindName(TPlaceKind kind) {
  switch (kind) {
    case TPlaceKind::Instruction: return "check";
    case TPlaceKind::Field: return "field";
    case TPlaceKind::Tail: return "tail";
    case TPlaceKind::Framing: return "framing";
    default: return "run";
  }
}

}  // namespace

TRunAccount::~TRunAccount() {
  if (Report != nullptr) std::fclose(Report);
}

bool TRunAccount::OpenReport(const std::string& path, const std::string& instructionPath) {
  Report = std::fopen(path.c_str(), "wb");
  if (Report == nullptr) return false;
  InstructionLines.Read(instructionPath);
  static constexpr std::string_view Header = "kind,line,record,offset,columns,field,code,bytes,message\n";
  // A header that cannot be written does not stop the run: the flag is kept, and CloseReport gives
  // the failure back at the end.
  ReportFailed = std::fwrite(Header.data(), 1, Header.size(), Report) != Header.size();
  return true;
}

bool TRunAccount::CloseReport() {
  if (Report == nullptr) return true;
  // fclose writes out what is still buffered, so a full disk may show only here. Report is then
  // cleared so that the destructor does not close it again and later messages write no row.
  const bool closed = std::fclose(Report) == 0;
  Report = nullptr;
  return closed && !ReportFailed;
}

void TRunAccount::ShowRunMessage(std::string_view text) {
  ShowPlacedMessage(text, TMessagePlace{});
}

void TRunAccount::ShowRunWarning(std::string_view text) {
  TMessagePlace place;
  place.Kind = TPlaceKind::Field;
  ShowPlacedMessage(text, place);
}

void TRunAccount::ShowPlacedMessage(std::string_view text, const TMessagePlace& place) {
  if (place.Kind == TPlaceKind::Field)
    Shown.ShowRunWarning(text);
  else
    Shown.ShowRunMessage(text);
  // The field at fault, by the map: named once for the row and the table.
  const std::string field = Map != nullptr ? FaultFieldName(text, place) : std::string();
  if (Report != nullptr) WriteRow(text, place, field);
  if (place.Kind != TPlaceKind::Field) return;
  ++WarningCount;
  const TConvEntry* entry = place.Entry;
  // A warning without an entry is counted under columns 0-0.
  const std::int32_t start = entry != nullptr ? entry->StartColumn : 0;
  const std::int32_t end = entry != nullptr ? entry->EndColumn : 0;
  // Range, field and message must all agree. The record is left out, so the same fault in 3
  // records is one entry with Count 3.
  const auto same = [&](const TFaultCount& fault) {
    return fault.StartColumn == start && fault.EndColumn == end && fault.Field == field && fault.Message == text;
  };
  const auto found = std::find_if(Faults.begin(), Faults.end(), same);
  if (found != Faults.end()) {
    ++found->Count;
  } else {
    Faults.push_back({start, end, field, entry != nullptr ? entry->FromCode : "", std::string(text), 1});
  }
}

std::string TRunAccount::FieldName(const TConvEntry* entry) const {
  return Map != nullptr && entry != nullptr ? Map->FieldOf(entry->StartColumn, entry->EndColumn)
                                            : std::string();
}

std::string TRunAccount::FaultFieldName(std::string_view text, const TMessagePlace& place) {
  // The faults of one range of one record come one after another: the n-th of them is the n-th
  // place the range's bytes give for its message.
  const bool sameRange = place.Kind == TPlaceKind::Field && place.Entry == LastFault.Entry &&
                         place.Record == LastFault.Record && text == LastFault.Text;
  // Suppose a range gives the same message twice in record 5: the first sets Nth to 0, the second
  // matches LastFault and sets 1, which picks offsets[1] below. A message of another kind between
  // them clears Entry, and the count starts again.
  LastFault.Nth = sameRange ? LastFault.Nth + 1 : 0;
  LastFault.Entry = place.Kind == TPlaceKind::Field ? place.Entry : nullptr;
  LastFault.Record = place.Record;
  LastFault.Text = text;
  std::string name = FieldName(place.Entry);
  // A range merged from adjacent fields lies in no one field: the fault's own byte names it.
  if (!name.empty() || Map == nullptr || place.Kind != TPlaceKind::Field || place.Entry == nullptr) return name;
  const std::vector<std::size_t> offsets = FaultOffsets(*place.Entry, place.Bytes, place.ByteCount, text);
  // With fewer places than messages the name stays empty instead of being read past the end.
  if (LastFault.Nth >= offsets.size()) return name;
  // An offset of 3 in a range that starts at column 11 asks the map for column 14.
  return Map->FieldAt(place.Entry->StartColumn + static_cast<std::int64_t>(offsets[LastFault.Nth]));
}

void TRunAccount::WriteRow(std::string_view text, const TMessagePlace& place, const std::string& field) {
  // A column with nothing to say still gets its comma, so that the later ones stay under their
  // headings. A fault in record 5 at offset 400, columns 1-10, begins "field,,5,400,1-10,".
  std::string row = KindName(place.Kind);
  row += ',';
  if (place.Kind == TPlaceKind::Instruction && place.Line > 0) row += std::to_string(place.Line);
  row += ',';
  // A field whose loop gave no place is known by its message alone.
  const bool inInput = (place.Kind == TPlaceKind::Field || place.Kind == TPlaceKind::Tail ||
                        place.Kind == TPlaceKind::Framing) && place.Record > 0;
  if (inInput) row += std::to_string(place.Record);
  row += ',';
  if (inInput) row += std::to_string(place.Offset);
  row += ',';
  if (place.Entry != nullptr)
    row += std::to_string(place.Entry->StartColumn) + "-" + std::to_string(place.Entry->EndColumn);
  row += ',' + CsvField(field) + ',';
  if (place.Entry != nullptr) row += CsvField(place.Entry->FromCode);
  row += ',';
  if (place.Kind == TPlaceKind::Instruction) {
    row += CsvField(InstructionLines.Text(place.Line));
  } else if (place.Bytes != nullptr) {
    row += HexBytes(place.Bytes, place.ByteCount);
  }
  row += ',' + CsvField(text) + '\n';
  if (std::fwrite(row.data(), 1, row.size(), Report) != row.size()) ReportFailed = true;
}

void TRunAccount::WriteFaultTable(std::FILE* to, const TRunCounts& counts) const {
  std::vector<TFaultCount> faults = Faults;
  // The sort is stable, so faults that start in the same column stay in the order in which they
  // first came.
  std::stable_sort(faults.begin(), faults.end(), [](const TFaultCount& a, const TFaultCount& b) {
    return a.StartColumn < b.StartColumn;
  });
  std::string table = "columns\tfield\tcode\tfaults\tmessage\n";
  for (const TFaultCount& fault : faults) {
    table += std::to_string(fault.StartColumn) + "-" + std::to_string(fault.EndColumn) + "\t" + fault.Field + "\t" +
             fault.Code + "\t" + std::to_string(fault.Count) + "\t" + fault.Message + "\n";
  }
  table += "records\t" + std::to_string(counts.RecordsRead) + "\n";
  table += "bytes left over\t" + std::to_string(counts.LeftOverBytes) + "\n";
  std::fwrite(table.data(), 1, table.size(), to);
}

}  // namespace qorv
