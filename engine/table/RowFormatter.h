// SPDX-License-Identifier: Apache-2.0
// One row of a table from one converted output record: the fields of the map cut from it by their
// output columns, read as Unicode, trimmed, numbers without their padding, written as CSV, TSV or
// JSON Lines in UTF-8 or code page 932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TableOptions.h"

namespace qorv {

// How a field's bytes are read.
enum class TFieldForm : std::uint8_t { Jis, Sjis, Euc, Number };

struct TTableField {
  std::size_t Start = 0;   // 0-based, in the output record
  std::size_t Length = 0;
  TFieldForm Form = TFieldForm::Jis;
  std::string Key;  // JSON Lines: the field's name as a JSON string and a colon, encoded
};

// What the text loop writes for one byte that is a character of its own, in the row's format and
// code: up to 6 bytes (a control character escaped as \u00XX), and what the byte is.
struct TByteOut {
  enum : std::uint8_t { Blank = 1, Special = 2, Bad = 4, Lead = 8 };
  std::uint8_t Bytes[6] = {};
  std::uint8_t Length = 0;
  std::uint8_t Flags = 0;  // Lead: the byte leads a pair, read with the next
};

enum class TRowOutput : std::uint8_t { Utf8, Cp932, Json };

class TRowFormatter {
 public:
  // `fields` in the order of the columns, with their names.
  TRowFormatter(const TTableOptions& options, const std::vector<TTableField>& fields,
                const std::vector<std::string>& names);

  // The most bytes Row writes for one record.
  std::size_t MostRowBytes() const { return MostRow; }
  // The byte order mark and the header line, as the options ask (either may be nothing).
  const std::string& Head() const { return HeadText; }

  // Writes the row of the output record of `length` bytes at `record` to `out` (room for
  // MostRowBytes); returns the bytes written. Each field whose bytes held what cannot be read is
  // added to `faulty` by its index.
  std::size_t Row(const std::uint8_t* record, std::size_t length, std::uint8_t* out,
                  std::vector<std::uint32_t>& faulty) const;

 private:
  std::size_t PutText(const TTableField& field, const std::uint8_t* text, std::size_t size,
                      std::uint8_t* out, bool& bad) const;
  std::size_t PutNumber(const TTableField& field, const std::uint8_t* text, std::size_t size,
                        std::uint8_t* out, bool& bad) const;
  std::size_t PutEmpty(std::uint8_t* out) const;
  template <TRowOutput Output>
  std::size_t RowOf(const std::uint8_t* record, std::size_t length, std::uint8_t* out,
                    std::vector<std::uint32_t>& faulty) const;

  std::vector<TTableField> Fields;
  TTableFormat Format;
  TTableTrim Trim;
  bool Cp932;
  bool JsonNumbers;
  char Delimiter;
  TRowOutput Output;
  TByteOut ByteOut[3][256];  // by form (jis, sjis, euc) and byte
  std::size_t MostRow = 0;
  std::string HeadText;
};

}  // namespace qorv
