// SPDX-License-Identifier: Apache-2.0
// The rows of a table, field by field.

#include "table/RowFormatter.h"

#include <algorithm>
#include <cstring>

#include "Csv.h"
#include "table/TableNumber.h"
#include "table/UnicodeText.h"

namespace qorv {
namespace {

// A character written into a JSON string: the quote, the backslash and the controls escaped.
int PutJsonEscaped(char32_t code, std::uint8_t* out) {
  static constexpr char Hex[] = "0123456789abcdef";
  // Codes from 20 up need no escape apart from the quote and the backslash, so 7F is written as it
  // is.
  if (code >= 0x20 && code != '"' && code != '\\') return PutUtf8(code, out);
  out[0] = '\\';
  switch (code) {
    case '"': out[1] = '"'; return 2;
    case '\\': out[1] = '\\'; return 2;
    case '\b': out[1] = 'b'; return 2;
    case '\f': out[1] = 'f'; return 2;
    case '\n': out[1] = 'n'; return 2;
    case '\r': out[1] = 'r'; return 2;
    case '\t': out[1] = 't'; return 2;
    default:
      std::memcpy(out + 1, "u00", 3);
      out[4] = static_cast<std::uint8_t>(Hex[code >> 4]);
      out[5] = static_cast<std::uint8_t>(Hex[code & 15]);
      return 6;
  }
}

// The key is built once with its quotes and its colon, so that a row can copy it in one piece. An
// empty name gives "": as its key.
std::string JsonKey(const std::string& name) {
  std::string key = "\"";
  const auto* text = reinterpret_cast<const std::uint8_t*>(name.data());
  for (std::size_t i = 0; i < name.size();) {
    const TDecoded read = DecodeUtf8(text + i, name.size() - i);
    std::uint8_t put[8];
    key.append(reinterpret_cast<const char*>(put), static_cast<std::size_t>(PutJsonEscaped(read.Code, put)));
    i += static_cast<std::size_t>(read.Used);
  }
  return key + "\":";
}

// A field name of the header line in code page 932.
std::string Cp932Name(const std::string& name) {
  std::string text;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  for (std::size_t i = 0; i < name.size();) {
    const TDecoded read = DecodeUtf8(bytes + i, name.size() - i);
    std::uint8_t put[4];
    text.append(reinterpret_cast<const char*>(put), static_cast<std::size_t>(PutCp932(read.Code, put)));
    i += static_cast<std::size_t>(read.Used);
  }
  return text;
}

// The form is fixed at compile time, so the character loop does not test it again for each
// character.
template <TFieldForm Form>
TDecoded Decode(const std::uint8_t* text, std::size_t left) {
  if constexpr (Form == TFieldForm::Sjis) return DecodeSjis(text, left);
  if constexpr (Form == TFieldForm::Euc) return DecodeEuc(text, left);
  return DecodeJis(text, left);
}

// The choice at run time, for filling the byte tables; Put is its compile-time twin for characters
// read in the row loop. Both must write the same bytes for a code, or single bytes and pairs would
// come out differently within one field.
int PutFor(TRowOutput output, char32_t code, std::uint8_t* out) {
  switch (output) {
    case TRowOutput::Cp932: return PutCp932(code, out);
    case TRowOutput::Json: return PutJsonEscaped(code, out);
    default: return PutUtf8(code, out);
  }
}

template <TRowOutput Output>
int Put(char32_t code, std::uint8_t* out) {
  if constexpr (Output == TRowOutput::Cp932) return PutCp932(code, out);
  if constexpr (Output == TRowOutput::Json) return PutJsonEscaped(code, out);
  return PutUtf8(code, out);
}

// The bytes of one field's text read as Unicode, trimmed as asked and written to `out`; `special`
// set when a character that needs quotes in a CSV or TSV field was written, `bad` when a byte
// could not be read. A byte that is a character of its own is written from its entry of `bytes`
// without a branch; a byte that leads a pair is read with the next. A space byte (20) is a space
// in every code: no trail byte is below 40.
template <TFieldForm Form, TRowOutput Output>
std::size_t PutCharacters(const std::uint8_t* text, std::size_t size, TTableTrim trim, const TByteOut* bytes,
                          std::uint8_t* out, bool& special, bool& bad) {
  if (trim != TTableTrim::None) {
    // Trailing spaces go eight at a time, then singly: 20 of them are two words and four single
    // bytes. All bytes of the word are equal, so byte order does not matter.
    constexpr std::uint64_t Spaces = 0x2020202020202020;
    std::uint64_t word;
    while (size >= 8 && (std::memcpy(&word, text + size - 8, 8), word == Spaces)) size -= 8;
    while (size > 0 && text[size - 1] == ' ') --size;
  }
  std::size_t i = 0;
  if (trim == TTableTrim::Both) {
    while (i < size) {
      // Leading blanks are decoded and not compared as bytes, because the wide space (3000) can
      // take two bytes.
      const TDecoded read = Decode<Form>(text + i, size - i);
      if (read.Code != 0x20 && read.Code != 0x3000) break;
      i += static_cast<std::size_t>(read.Used);
    }
  }
  std::uint8_t* p = out;
  // `kept` is the end of the last character that trimming must keep. Blanks are written past it
  // and cut off by the returned length: in A, wide space, B, wide space, the first wide space
  // stays because B moves `kept` beyond it, and the last is dropped.
  std::uint8_t* kept = out;
  // Without trimming the mask is 0, so no entry counts as blank and `kept` follows every byte
  // written.
  const std::uint8_t trimmed = trim == TTableTrim::None ? 0 : TByteOut::Blank;
  std::uint8_t flags = 0;
  while (i < size) {
    const TByteOut& entry = bytes[text[i]];
    if ((entry.Flags & TByteOut::Lead) != 0) {
      const TDecoded read = Decode<Form>(text + i, size - i);
      i += static_cast<std::size_t>(read.Used);
      bad |= read.Bad;
      p += Put<Output>(read.Code, p);
      if (read.Code != 0x3000 || trimmed == 0) kept = p;
      continue;
    }
    // The whole entry is copied whatever its Length, as a fixed size needs no branch; the next
    // character overwrites the surplus. The buffer therefore needs room beyond the text itself.
    std::memcpy(p, entry.Bytes, sizeof entry.Bytes);
    p += entry.Length;
    kept = (entry.Flags & trimmed) != 0 ? kept : p;
    flags |= entry.Flags;
    ++i;
  }
  special |= (flags & TByteOut::Special) != 0;
  bad |= (flags & TByteOut::Bad) != 0;
  return static_cast<std::size_t>(kept - out);
}

// The index into `bytes` must match the order of `forms` in the constructor: JIS 0, Shift JIS 1,
// EUC 2.
template <TRowOutput Output>
std::size_t PutForm(TFieldForm form, const std::uint8_t* text, std::size_t size, TTableTrim trim,
                    const TByteOut (*bytes)[256], std::uint8_t* out, bool& special, bool& bad) {
  switch (form) {
    case TFieldForm::Sjis:
      return PutCharacters<TFieldForm::Sjis, Output>(text, size, trim, bytes[1], out, special, bad);
    case TFieldForm::Euc:
      return PutCharacters<TFieldForm::Euc, Output>(text, size, trim, bytes[2], out, special, bad);
    default:
      return PutCharacters<TFieldForm::Jis, Output>(text, size, trim, bytes[0], out, special, bad);
  }
}

// Whether `byte` leads a character of more than one byte in `form`.
bool LeadsPair(TFieldForm form, int byte) {
  if (form == TFieldForm::Sjis) return Cp932LeadRows[static_cast<std::size_t>(byte)] >= 0;
  // 8E and 8F are the single shifts of EUC, and A1 to FE start its two-byte characters. In the JIS
  // form no byte leads, so each one is written from its table entry.
  if (form == TFieldForm::Euc) return byte == 0x8E || byte == 0x8F || (byte >= 0xA1 && byte <= 0xFE);
  return false;
}

}  // namespace

// Settles all that depends on the options alone, so that a row costs little more than table
// lookups. JSON lines are never written in code page 932, whatever encoding was asked for.
TRowFormatter::TRowFormatter(const TTableOptions& options, const std::vector<TTableField>& fields,
                             const std::vector<std::string>& names)
    : Fields(fields),
      Format(options.Format),
      Trim(options.Trim),
      Cp932(options.Encoding == TTableEncoding::Sjis && options.Format != TTableFormat::JsonLines),
      JsonNumbers(options.JsonNumbers),
      Delimiter(options.Format == TTableFormat::Tsv ? '\t' : ',') {
  const bool json = Format == TTableFormat::JsonLines;
  Output = json ? TRowOutput::Json : Cp932 ? TRowOutput::Cp932 : TRowOutput::Utf8;
  const TFieldForm forms[3] = {TFieldForm::Jis, TFieldForm::Sjis, TFieldForm::Euc};
  for (int form = 0; form < 3; ++form) {
    for (int byte = 0; byte < 256; ++byte) {
      TByteOut& entry = ByteOut[form][byte];
      if (LeadsPair(forms[form], byte)) {
        entry.Flags = TByteOut::Lead;
        continue;
      }
      const auto b = static_cast<std::uint8_t>(byte);
      // A high EUC byte that leads nothing has no meaning alone, so its entry holds the
      // replacement character and is marked bad. The other single bytes, those of the JIS form
      // included, are read as Shift JIS.
      const TDecoded read = forms[form] == TFieldForm::Euc && byte >= 0x80 ? TDecoded{Replacement, 1, true}
                                                                            : DecodeSjis(&b, 1);
      std::uint8_t put[8];
      entry.Length = static_cast<std::uint8_t>(PutFor(Output, read.Code, put));
      std::memcpy(entry.Bytes, put, entry.Length);
      if (read.Code == 0x20) entry.Flags |= TByteOut::Blank;
      // JSON entries already hold their escapes, so only CSV and TSV need the mark that leads to
      // quoting.
      if (!json && read.Code < 0x80 && IsCsvSpecial(static_cast<unsigned char>(read.Code), Delimiter))
        entry.Flags |= TByteOut::Special;
      if (read.Bad) entry.Flags |= TByteOut::Bad;
    }
  }
  // The text loop stores 8 bytes for each byte it writes.
  MostRow = 4 + 8;
  // MostRow adds up the most a row can take. A field of 10 bytes with a key of 5 adds 60 + 5 + 8 =
  // 73.
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    if (json) Fields[i].Key = JsonKey(i < names.size() ? names[i] : std::string());
    // Six bytes at most for each byte: a control character escaped as \u00XX.
    MostRow += Fields[i].Length * 6 + Fields[i].Key.size() + 8;
  }
  if (json) return;
  // Set before the header is considered, so a table without a header line still starts with its
  // byte order mark.
  if (options.Encoding == TTableEncoding::Utf8Bom) HeadText = "\xEF\xBB\xBF";
  if (!options.Header) return;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) HeadText += Delimiter;
    HeadText += CsvField(Cp932 ? Cp932Name(names[i]) : names[i], Delimiter);
  }
  HeadText += "\r\n";
}

// An empty value is a bare null in JSON, without quotes even where numbers are quoted, and no
// bytes at all in CSV and TSV.
std::size_t TRowFormatter::PutEmpty(std::uint8_t* out) const {
  if (Format != TTableFormat::JsonLines) return 0;
  std::memcpy(out, "null", 4);
  return 4;
}

// The way for a number field that holds no number; RowOf writes ordinary text fields itself. In
// JSON the text starts one byte in, leaving room for the quote. In CSV the need for quotes is
// known only after writing, so they are added in place.
std::size_t TRowFormatter::PutText(const TTableField& field, const std::uint8_t* text, std::size_t size,
                                   std::uint8_t* out, bool& bad) const {
  bool special = false;
  if (Format == TTableFormat::JsonLines) {
    out[0] = '"';
    const std::size_t length = PutForm<TRowOutput::Json>(field.Form, text, size, Trim, ByteOut, out + 1, special, bad);
    out[length + 1] = '"';
    return length + 2;
  }
  const std::size_t length = Cp932 ? PutForm<TRowOutput::Cp932>(field.Form, text, size, Trim, ByteOut, out, special, bad)
                                   : PutForm<TRowOutput::Utf8>(field.Form, text, size, Trim, ByteOut, out, special, bad);
  return special ? QuoteCsvFieldInPlace(out, length) : length;
}

std::size_t TRowFormatter::PutNumber(const TTableField& field, const std::uint8_t* text, std::size_t size,
                                     std::uint8_t* out, bool& bad) const {
  const bool json = Format == TTableFormat::JsonLines;
  const bool quoted = json && !JsonNumbers;
  // Where quotes are wanted the digits start one byte in, so nothing has to be moved: a number of
  // 3 characters takes 5 bytes.
  const TNumberText number = NormaliseNumber(text, size, out + (quoted ? 1 : 0));
  if (number.Form == TNumberForm::Blank) return PutEmpty(out);
  if (number.Form == TNumberForm::NotANumber) {
    // A copy, because the field's own form is Number and names no character code. PutText reads
    // the record's bytes again and writes over whatever NormaliseNumber left in `out`.
    TTableField asText = field;
    asText.Form = TFieldForm::Jis;
    return PutText(asText, text, size, out, bad);
  }
  if (!quoted) return number.Length;
  out[0] = '"';
  out[number.Length + 1] = '"';
  return number.Length + 2;
}

// Writes one row with its line end and returns its length. Indexes are appended to `faulty`
// without clearing it, so the caller decides when it starts empty.
template <TRowOutput Output>
std::size_t TRowFormatter::RowOf(const std::uint8_t* record, std::size_t length, std::uint8_t* out,
                                 std::vector<std::uint32_t>& faulty) const {
  constexpr bool json = Output == TRowOutput::Json;
  std::uint8_t* p = out;
  if constexpr (json) *p++ = '{';
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    const TTableField& field = Fields[i];
    if (i > 0) *p++ = static_cast<std::uint8_t>(json ? ',' : Delimiter);
    if constexpr (json) {
      std::memcpy(p, field.Key.data(), field.Key.size());
      p += field.Key.size();
    }
    bool bad = false;
    // A field past the end of a short record is empty, and a number the record cuts too; a text
    // field the record ends inside holds the bytes it has.
    if (field.Form == TFieldForm::Number) {
      p += field.Start + field.Length > length ? PutEmpty(p)
                                               : PutNumber(field, record + field.Start, field.Length, p, bad);
    } else if (field.Start >= length) {
      p += PutEmpty(p);
    } else {
      // The branch above has ruled out a start at or past the end, so the subtraction cannot wrap.
      // A field at 10 of length 8 in a record of 14 bytes gives 4 bytes.
      const std::size_t size = std::min(field.Length, length - field.Start);
      bool special = false;
      if constexpr (json) {
        *p = '"';
        const std::size_t written =
            PutForm<Output>(field.Form, record + field.Start, size, Trim, ByteOut, p + 1, special, bad);
        p[written + 1] = '"';
        p += written + 2;
      } else {
        const std::size_t written =
            PutForm<Output>(field.Form, record + field.Start, size, Trim, ByteOut, p, special, bad);
        p += special ? QuoteCsvFieldInPlace(p, written) : written;
      }
    }
    // One entry for a field however many of its bytes were bad, in field order.
    if (bad) faulty.push_back(static_cast<std::uint32_t>(i));
  }
  // JSON lines end in a line feed alone, CSV and TSV rows in carriage return and line feed.
  if constexpr (json) {
    *p++ = '}';
  } else {
    *p++ = '\r';
  }
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

std::size_t TRowFormatter::Row(const std::uint8_t* record, std::size_t length, std::uint8_t* out,
                               std::vector<std::uint32_t>& faulty) const {
  // The output is chosen once for a row, so the loop over its fields runs in code made for that
  // output.
  switch (Output) {
    case TRowOutput::Json: return RowOf<TRowOutput::Json>(record, length, out, faulty);
    case TRowOutput::Cp932: return RowOf<TRowOutput::Cp932>(record, length, out, faulty);
    default: return RowOf<TRowOutput::Utf8>(record, length, out, faulty);
  }
}

}  // namespace qorv
