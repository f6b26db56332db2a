// SPDX-License-Identifier: Apache-2.0
// The reference conversion of one record.

#include "records/PlainRecord.h"

#include <cstring>

#include "fields/BinaryNumber.h"
#include "kernels/ByteKernels.h"
#include "fields/IbmHostFields.h"
#include "fields/PackedDecimal.h"
#include "fields/ZonedDecimal.h"
#include "Messages.h"

namespace qorv {
namespace {

// The first `length` bytes of a character range (all of them, or those the record has) through
// the plain loops; returns the new output position.
int ConvertPlainCharRange(const TRangePlan& plan, int length, const std::uint8_t* record,
                          std::uint8_t* output, int outputPos) {
  const std::uint8_t* in = record + plan.Start;
  std::uint8_t* out = output + outputPos;
  const auto bytes = static_cast<std::size_t>(length);
  switch (plan.Kind) {
    case TRangeKind::SingleByte:
      TranslateBytesPlain(in, bytes, out, *plan.Table);
      return outputPos + length;
    case TRangeKind::Kanji:
      if (plan.Kanji.ToSjis) {
        JisToSjisBytesPlain(in, bytes & ~std::size_t{1}, out, plan.Kanji.InputMask);
      } else {
        for (std::size_t i = 0; i < (bytes & ~std::size_t{1}); ++i)
          out[i] = (in[i] & plan.Kanji.InputMask) ^ 0x80;  // JisToEuc
      }
      // Half a pair: the record ends inside the range (whole ranges are of whole pairs).
      if (bytes % 2 != 0) out[bytes - 1] = length < plan.Length ? 0x20 : in[bytes - 1];
      return outputPos + length;
    default:
      return outputPos;  // an EBCDIC range into any target but "jis" writes nothing
  }
}

}  // namespace

int ConvertPlainRecord(const TRangePlan* plans, int count, const std::uint8_t* record, int length,
                       std::uint8_t* out, TRunHost& host, const TConvEntry* entries,
                       TMessagePlace* place) {
  int in = 0;
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    const TRangePlan& plan = plans[i];
    if (plan.Start >= length) break;  // this range and the ones after it lie past the end
    const int gap = plan.Start - in;
    if (gap > 0) {
      std::memcpy(out + pos, record + in, static_cast<std::size_t>(gap));
      pos += gap;
      in = plan.Start;
    }
    const int have = length - plan.Start;
    if (place != nullptr) {
      place->Entry = entries + i;
      place->Bytes = record + in;
      place->ByteCount = static_cast<std::size_t>(have < plan.Length ? have : plan.Length);
    }
    if (have < plan.Length) {
      // The record ends inside this range.
      if (plan.Kind == TRangeKind::Packed || plan.Kind == TRangeKind::Zoned ||
          plan.Kind == TRangeKind::Binary) {
        host.ShowRunWarning(MsgRecordEndsInNumber);
      } else if (plan.Kind == TRangeKind::IbmKanji) {
        // The pairs it has; half a pair is written as a space, as in the other kanji ranges.
        ConvertIbmKanjiField(record + in, have & ~1, out + pos, *plan.IbmTable, plan.Substitute, &host);
        if (have % 2 != 0) out[pos + have - 1] = 0x20;
        pos += have;
      } else if (plan.Kind == TRangeKind::IbmMixed) {
        ConvertIbmMixedField(record + in, have, out + pos, *plan.Table, &host);
        pos += have;
      } else {
        pos = ConvertPlainCharRange(plan, have, record, out, pos);
      }
      return pos;
    }
    switch (plan.Kind) {
      case TRangeKind::Packed:
        pos = ConvertPackedRange(record, plan.Length, plan.PackedKind, in, out, pos, plan.Decimals,
                                 host, plan.PackedSigns);
        break;
      case TRangeKind::Zoned:
        pos = ConvertZonedRange(record, plan.Length, in, out, pos, plan.Decimals, host);
        break;
      case TRangeKind::Binary:
        pos = ConvertBinaryRange(record, plan.Length, plan.BinarySigned, in, out, pos,
                                 plan.Decimals);
        break;
      case TRangeKind::IbmKanji:
        ConvertIbmKanjiField(record + in, plan.Length, out + pos, *plan.IbmTable, plan.Substitute, &host);
        pos += plan.Length;
        break;
      case TRangeKind::IbmMixed:
        ConvertIbmMixedField(record + in, plan.Length, out + pos, *plan.Table, &host);
        pos += plan.Length;
        break;
      default:
        pos = ConvertPlainCharRange(plan, plan.Length, record, out, pos);
        break;
    }
    in += plan.Length;
  }
  const int rest = length - in;
  if (rest > 0) {
    std::memcpy(out + pos, record + in, static_cast<std::size_t>(rest));
    pos += rest;
  }
  return pos;
}

}  // namespace qorv
