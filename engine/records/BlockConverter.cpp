// SPDX-License-Identifier: Apache-2.0
// Segment loops over a batch, then the careful path for the records they left.

#include "records/BlockConverter.h"

#include <cstring>
#include <iterator>

#include "Messages.h"
#include "fields/IbmHostFields.h"
#include "fields/PackedDecimal.h"
#include "fields/ZonedDecimal.h"

namespace qorv {
namespace {

// Takes the messages of the careful converters for one record.
class TEventHost final : public TRunHost {
 public:
  // Keeps a reference to the caller's list, which has to outlive the host.
  TEventHost(std::vector<TFieldEvent>& events, std::uint32_t record) : Events(events), Record(record) {}
  void ShowRunMessage(std::string_view text) override {
    // The message is stored as its position in FieldMessages. The search stops at the last entry
    // without comparing it, so a text that matches none of the first four gets 4; a new message
    // must therefore be added to the array.
    std::uint16_t message = 0;
    while (message + 1u < std::size(FieldMessages) && FieldMessages[message] != text) ++message;
    Events.push_back({Record, message, Segment, BytesAt});
  }
  void SetProgress(int) override {}
  // Convert sets these two before each field, as a converter passes nothing but the text of its
  // message.
  std::uint16_t Segment = 0;
  std::uint32_t BytesAt = 0;

 private:
  std::vector<TFieldEvent>& Events;
  std::uint32_t Record;
};

// The first record from `r` on that a loop left to the careful path, or `count`: eight flags at a
// time, as faults are rare.
std::size_t NextFlagged(const std::uint8_t* flags, std::size_t r, std::size_t count) {
  // Any nonzero flag makes the word nonzero, whatever the byte order. With 20 flags and only
  // number 13 set, the first eight are skipped, the word at 8 stops the loop and the byte steps
  // below reach 13; they also cover a tail of fewer than eight.
  for (; r + 8 <= count; r += 8) {
    std::uint64_t word;
    std::memcpy(&word, flags + r, 8);
    if (word != 0) break;
  }
  while (r < count && flags[r] == 0) ++r;
  return r;
}

// Every other kind comes out as PackedToPacked, so the caller has to sort out the kinds that are
// not packed first.
TPackedKind PackedKindOf(TSegmentKind kind) {
  return kind == TSegmentKind::PackedString ? PackedToString
         : kind == TSegmentKind::PackedZone ? PackedToZone
                                            : PackedToPacked;
}

}  // namespace

// Events carry positions in this array, so changing the order changes what their numbers mean.
const std::string_view FieldMessages[5] = {MsgPackedSignInvalid, MsgPackedDigitInvalid,
                                           MsgZonedDigitInvalid, MsgIbmKanjiInvalid,
                                           MsgIbmKanjiSecondByteMissing};

std::int32_t EntryOfSegment(const TConvInstructions& instructions, const TSegment& segment) {
  // StartColumn counts from 1 and InOffset from 0: column 11 matches offset 10. The first match
  // wins, and -1 means that no entry starts there.
  for (std::int32_t i = 0; i < instructions.EntryCount; ++i)
    if (instructions.Entries[static_cast<std::size_t>(i)].StartColumn - 1 == segment.InOffset) return i;
  return -1;
}

TBlockConverter::TBlockConverter(const TConvInstructions& instructions, TKernelLevel level)
    : Loops(SegmentLoopsFor(level)), Careful(new std::uint8_t[MaxBatchRecords]) {
  // The blocks have to be planned first, since the record program is drawn from them.
  PlanBlocks(instructions, BlockPlan);
  UsesProgram = PlanRecordProgram(BlockPlan, level, Program);
  ProgramLevel = level;
}

// A copy gets a flag buffer of its own, so that two converters never mix their flags. The old
// flags need no copying, as Convert clears those it uses.
TBlockConverter::TBlockConverter(const TBlockConverter& other)
    : BlockPlan(other.BlockPlan),
      Loops(other.Loops),
      Program(other.Program),
      UsesProgram(other.UsesProgram),
      ProgramLevel(other.ProgramLevel),
      Careful(new std::uint8_t[MaxBatchRecords]) {}

void TBlockConverter::Convert(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                              std::int64_t first, const std::int64_t* numbers,
                              std::int64_t chunkFirst, std::vector<TFieldEvent>& events,
                              std::vector<std::uint8_t>* eventBytes) {
  const auto inStride = static_cast<std::size_t>(BlockPlan.RecordLength);
  const auto outStride = static_cast<std::size_t>(BlockPlan.OutputLength);
  // The loops only add flags, so one left from the last batch would send a good record down the
  // careful path. The buffer holds MaxBatchRecords flags, which is the limit for count.
  std::memset(Careful.get(), 0, count);
  TRecordBatch batch;
  batch.In = in;
  batch.InStride = inStride;
  batch.Out = out;
  batch.OutStride = outStride;
  batch.Count = count;
  // A promise to the loops, which read past a field on the strength of it: the caller's input must
  // have this much readable room after it.
  batch.InPad = BatchPad;
  batch.Careful = Careful.get();
  // The segments the record program takes are written after the others' loops, which may store
  // over them.
  for (int s = 0; s < BlockPlan.SegmentCount; ++s)
    if (!Program.Covers[s]) Loops.Run(BlockPlan.Segments[s], batch);
  // Covers is consulted above even when there is no program, so it must then be false for every
  // segment, or a covered one would never be written.
  if (UsesProgram) (ProgramLevel == TKernelLevel::Avx512 ? Avx512RecordProgram : Avx2RecordProgram)(Program, batch);
  if (!BlockPlan.HasCarefulPath) return;

  // Faults are rare: a scan of the flags, and for a flagged record every field that can hold one
  // again, in order, through the converters that show the messages.
  for (std::size_t r = NextFlagged(Careful.get(), 0, count); r < count;
       r = NextFlagged(Careful.get(), r + 1, count)) {
    // Without a list of numbers the records count on from first. The event keeps the distance from
    // chunkFirst, which must fit 32 bits: first 5000, r 3 and chunkFirst 4096 give 907.
    const std::int64_t number = numbers != nullptr ? numbers[r] : first + static_cast<std::int64_t>(r);
    TEventHost host(events, static_cast<std::uint32_t>(number - chunkFirst));
    const std::uint8_t* record = in + r * inStride;
    std::uint8_t* output = out + r * outStride;
    // The flag tells the record but not the field, so each field of a kind that can fault is
    // converted again over what the loops wrote.
    for (int s = 0; s < BlockPlan.SegmentCount; ++s) {
      const TSegment& segment = BlockPlan.Segments[s];
      const std::size_t before = events.size();
      host.Segment = static_cast<std::uint16_t>(s);
      // Taken before the conversion, at the place where the field's bytes will go if it shows a
      // message.
      if (eventBytes != nullptr) host.BytesAt = static_cast<std::uint32_t>(eventBytes->size());
      if (segment.Kind == TSegmentKind::IbmKanji) {
        ConvertIbmKanjiField(record + segment.InOffset, segment.InLength,
                             output + segment.OutOffset, *segment.IbmTable, segment.Substitute, &host);
      } else if (segment.Kind == TSegmentKind::IbmMixed) {
        ConvertIbmMixedField(record + segment.InOffset, segment.InLength,
                             output + segment.OutOffset, *segment.Table, &host);
      } else if (segment.Kind == TSegmentKind::Zoned) {
        ConvertZonedRange(record, segment.InLength, segment.InOffset, output, segment.OutOffset,
                          segment.Decimals, host);
      } else if (HasCarefulPath(segment.Kind)) {
        ConvertPackedRange(record, segment.InLength, PackedKindOf(segment.Kind), segment.InOffset,
                           output, segment.OutOffset, segment.Decimals, host, segment.PackedSigns);
      }
      // The input bytes are added once per faulty field, however many messages it showed: two
      // events from a 5-byte field share one BytesAt and one copy of 5 bytes.
      if (eventBytes != nullptr && events.size() > before) {
        const std::uint8_t* field = record + segment.InOffset;
        eventBytes->insert(eventBytes->end(), field, field + segment.InLength);
      }
    }
  }
}

}  // namespace qorv
