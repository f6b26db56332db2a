// SPDX-License-Identifier: Apache-2.0
// Many short fields of a record converted together: a record of tens of 3-byte codes, 5-byte
// packed and 6-byte zoned fields costs a loop call, a load and a store per field and record when
// each field has its own loop. Here every input register of the record is turned once into the
// two registers its fields draw from, and every output register is drawn from them by two
// permutes, whatever the number of fields in it.
//
// For each input register of 64 bytes:
//   Primary: a text byte through its table, a copied byte as it is, a zoned byte's low nibble and a
//            packed byte's low nibble as a digit, the last byte of a packed field as its sign
//            character ("0", or "-" for a minus sign of its code);
//   High:    a packed byte's high nibble as a digit, the last byte of a zoned field as its sign
//            character ("0", or "-" for zone B or D).
// Each output register takes every lane from one of the two, through a permute of two adjacent
// input registers, or from its constants (the decimal point and the line end).
//
// At the AVX2 level, whose byte shuffles stay within 16-byte halves, the program works on the
// output side: each half of a 32-byte output register gathers its bytes from one or two windows of
// 16 input bytes by one shuffle each, then turns the lanes of number fields into digits and sign
// characters (and finds their faults) through two look-ups of 16 by the nibble that each lane
// reads. Text keeps its own loops there: a table of 256 costs a dozen shuffles per register.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kernels/Segment.h"
#include "KernelLevel.h"

namespace qorv {

// What a byte can be in a number field, one bit each, so that one table look-up per register
// answers every test of its number lanes.
enum TByteClass : std::uint8_t {
  PackedPair = 0x01,   // two digits
  PackedSign = 0x02,   // a digit over sign C, D or F: the signs of "pac"
  ZonedDigit = 0x04,   // F0 to F9, or a blank
  ZonedSign = 0x08,    // a digit under a sign zone A to F
  PackedMinus = 0x10,  // sign B or D (a "pac" field with B lacks PackedSign: the careful path's)
  ZonedMinus = 0x20,   // zone B or D
  SignedPackedSign = 0x40,    // a digit over sign A to F: the signs of "spac"
  UnsignedPackedSign = 0x80,  // a digit over sign C or F: the signs of "upac"
};

// The classes of each of the 256 byte values.
extern const std::array<std::uint8_t, 256> ByteClasses;

struct TRecordProgram {
  // The records it takes at the AVX-512 level: up to 512 bytes read and written. The AVX2 form
  // takes the fields of the whole record. Past 512 bytes the AVX-512 form does not pay: in a wide
  // record of numbers among long text, kanji and binary fields, nearly every output register holds
  // a few of its lanes, each costs its permutes and its input registers' turns per record, and the
  // number loops, four fields of a batch at a time, are faster (tried: 11 to 13% slower there).
  static constexpr int MaxRegisters = 8;

  // The lanes of one input register, by what its fields make of them.
  struct alignas(64) TInRegister {
    std::uint8_t Need[64] = {};   // the class a lane's byte must have: a fault where it has not
    std::uint8_t Minus[64] = {};  // in a sign lane, the class that makes its field negative
    std::uint64_t Text = 0;        // through the table
    std::uint64_t Low = 0;         // the low nibble as a digit: zoned bytes, packed bytes but the last
    std::uint64_t PackedLast = 0;  // a packed field's last byte: high nibble a digit, low the sign
    std::uint64_t ZonedLast = 0;   // a zoned field's last byte: the sign zone over a digit
    bool Numbers = false;          // some lane is of a number field
  };

  // One output register: lane j takes byte Index[j] of the input registers Base and Base + 1
  // (counted from InFirst).
  struct alignas(64) TOutRegister {
    std::uint8_t Index[64] = {};
    std::uint8_t Constants[64] = {};
    std::uint64_t High = 0;      // lanes taken from the High registers, not the Primary ones
    std::uint64_t Constant = 0;  // lanes taken from Constants
    std::uint64_t Lanes = 0;     // lanes the program writes (the others belong to other loops)
    int Base = 0;
  };

  // One output register of the AVX2 form: half h of it draws lane j from byte Index[w][j] of the
  // 16 input bytes from Windows[w][h] (w = 0, and 1 where TwoWindows).
  struct alignas(32) TShuffledRegister {
    std::uint8_t Index[2][32] = {};  // 0x80 where the lane takes nothing from that window
    std::uint8_t Constants[32] = {};
    std::uint8_t Lanes[32] = {};        // 0xFF where the program writes the lane
    std::uint8_t NumberLanes[32] = {};  // 0xFF on the digits and signs of number fields
    std::uint8_t HighNibble[32] = {};   // 0xFF where that digit or sign is the byte's high nibble
    std::uint8_t Need[32] = {};         // the nibble class the lane needs (NibbleDigit, ...)
    std::uint8_t ZonedDigits[32] = {};  // 0xFF where the byte must be F0 to F9 or a blank
    int Windows[2][2] = {};             // input offsets in the record, by window and half
    int OutOffset = 0;                  // in the output record
    bool TwoWindows = false;
    bool Numbers = false;
    bool Zoned = false;                 // some lane is in ZonedDigits
    bool Whole = false;                 // the program writes all 32 lanes
  };

  // The registers of the record that hold its fields: InRegisters from InFirst in the input,
  // output registers OutFirst to OutEnd.
  int InFirst = 0;
  int InRegisters = 0;
  int OutFirst = 0;
  int OutEnd = 0;
  const TDirectTable* Table = nullptr;  // of every text field it converts
  TInRegister In[MaxRegisters];
  TOutRegister Out[MaxRegisters];
  bool Covers[MaxSegments] = {};  // the segments it converts; the others keep their loops

  // The AVX2 form, over the whole record: the output registers that hold lanes of the program, in
  // rising order (run one at a time over a batch, so their masks are read once per batch).
  int ShuffledCount = 0;
  int OutputLength = 0;  // of the output record
  std::vector<TShuffledRegister> Shuffled;
};

// What the nibble that a number lane reads may be, one bit each (the AVX2 form).
enum TNibbleClass : std::uint8_t {
  NibbleDigit = 0x01,       // 0 to 9
  NibblePackedSign = 0x02,  // C, D or F: the signs of "pac"
  NibbleZonedSign = 0x04,   // A to F: the sign zones of "zon", the signs of "spac"
  NibblePlusSign = 0x08,    // C or F: the signs of "upac"
};

// Lays out the program of a plan for a kernel level (AVX2 or AVX-512); false, and a program that
// covers no segment, at the plain level, when the plan has too few short fields for it to pay, or
// when its fields do not fit it (an AVX-512 output register that draws from more than two input
// registers, an AVX2 output half from more than two windows of 16 bytes).
bool PlanRecordProgram(const TBlockPlan& plan, TKernelLevel level, TRecordProgram& program);

// Runs the program over a batch with at least a register of read-ahead (the AVX-512 level only):
// writes the lanes of the segments it covers and flags the records whose number fields hold a
// fault, after the loops of the other segments have run (theirs may store over its lanes).
void Avx512RecordProgram(const TRecordProgram& program, const TRecordBatch& batch);

// The same at the AVX2 level (at least 32 bytes of read-ahead); the others' bytes in a register it
// writes in part are read back and stored again.
void Avx2RecordProgram(const TRecordProgram& program, const TRecordBatch& batch);

}  // namespace qorv
