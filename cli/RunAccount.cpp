// The report's rows, the counts of faults and the table of a check.

#include "RunAccount.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Csv.h"
#include "InstructionLines.h"

namespace qorv {
namespace {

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

// The lines of an instruction file as its reader takes them.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return InstructionLines(content);
}

const char* KindName(TPlaceKind kind) {
  switch (kind) {
    case TPlaceKind::Instruction: return "check";
    case TPlaceKind::Field: return "field";
    case TPlaceKind::Tail: return "tail";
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
  InstructionLines = ReadLines(instructionPath);
  static constexpr std::string_view Header = "kind,line,record,offset,columns,field,code,bytes,message\n";
  ReportFailed = std::fwrite(Header.data(), 1, Header.size(), Report) != Header.size();
  return true;
}

bool TRunAccount::CloseReport() {
  if (Report == nullptr) return true;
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
  if (Report != nullptr) WriteRow(text, place);
  if (place.Kind != TPlaceKind::Field) return;
  ++WarningCount;
  const TConvEntry* entry = place.Entry;
  const std::int32_t start = entry != nullptr ? entry->StartColumn : 0;
  const std::int32_t end = entry != nullptr ? entry->EndColumn : 0;
  const auto same = [&](const TFaultCount& fault) {
    return fault.StartColumn == start && fault.EndColumn == end && fault.Message == text;
  };
  const auto found = std::find_if(Faults.begin(), Faults.end(), same);
  if (found != Faults.end()) {
    ++found->Count;
  } else {
    Faults.push_back({start, end, entry != nullptr ? entry->FromCode : "", std::string(text), 1});
  }
}

std::string TRunAccount::FieldName(const TConvEntry* entry) const {
  return Map != nullptr && entry != nullptr ? Map->FieldOf(entry->StartColumn, entry->EndColumn)
                                            : std::string();
}

std::string TRunAccount::LineText(std::int32_t line) const {
  const auto index = static_cast<std::size_t>(line - 1);
  return line >= 1 && index < InstructionLines.size() ? InstructionLines[index] : std::string();
}

void TRunAccount::WriteRow(std::string_view text, const TMessagePlace& place) {
  std::string row = KindName(place.Kind);
  row += ',';
  if (place.Kind == TPlaceKind::Instruction && place.Line > 0) row += std::to_string(place.Line);
  row += ',';
  // A field whose loop gave no place is known by its message alone.
  const bool inInput = (place.Kind == TPlaceKind::Field || place.Kind == TPlaceKind::Tail) && place.Record > 0;
  if (inInput) row += std::to_string(place.Record);
  row += ',';
  if (inInput) row += std::to_string(place.Offset);
  row += ',';
  if (place.Entry != nullptr)
    row += std::to_string(place.Entry->StartColumn) + "-" + std::to_string(place.Entry->EndColumn);
  row += ',' + CsvField(FieldName(place.Entry)) + ',';
  if (place.Entry != nullptr) row += CsvField(place.Entry->FromCode);
  row += ',';
  if (place.Kind == TPlaceKind::Instruction) {
    row += CsvField(LineText(place.Line));
  } else if (place.Bytes != nullptr) {
    row += HexBytes(place.Bytes, place.ByteCount);
  }
  row += ',' + CsvField(text) + '\n';
  if (std::fwrite(row.data(), 1, row.size(), Report) != row.size()) ReportFailed = true;
}

void TRunAccount::WriteFaultTable(std::FILE* to, const TRunCounts& counts) const {
  std::vector<TFaultCount> faults = Faults;
  std::stable_sort(faults.begin(), faults.end(), [](const TFaultCount& a, const TFaultCount& b) {
    return a.StartColumn < b.StartColumn;
  });
  std::string table = "columns\tfield\tcode\tfaults\tmessage\n";
  for (const TFaultCount& fault : faults) {
    TConvEntry entry;
    entry.StartColumn = fault.StartColumn;
    entry.EndColumn = fault.EndColumn;
    table += std::to_string(fault.StartColumn) + "-" + std::to_string(fault.EndColumn) + "\t" +
             FieldName(&entry) + "\t" + fault.Code + "\t" + std::to_string(fault.Count) + "\t" +
             fault.Message + "\n";
  }
  table += "records\t" + std::to_string(counts.RecordsRead) + "\n";
  table += "bytes left over\t" + std::to_string(counts.LeftOverBytes) + "\n";
  std::fwrite(table.data(), 1, table.size(), to);
}

}  // namespace qorv
