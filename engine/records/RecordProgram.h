// Many short fields of a record converted together: a record of tens of 3-byte codes, 5-byte
// packed and 6-byte zoned fields costs a loop call, a load and a store per field and record when
// each field has its own loop. Here every input register of the record is turned once into the
// two registers its fields draw from, and every output register is drawn from them by two
// permutes, whatever the number of fields in it.
//
// For each input register of 64 bytes:
//   Primary: a text byte through its table, a copied byte as it is, a zoned byte's low nibble and a
//            packed byte's low nibble as a digit, the last byte of a packed field as its sign
//            character ("0", or "-" for D);
//   High:    a packed byte's high nibble as a digit, the last byte of a zoned field as its sign
//            character ("0", or "-" for zone B or D).
// Each output register takes every lane from one of the two, through a permute of two adjacent
// input registers, or from its constants (the decimal point and the line end).
#pragma once

#include <array>
#include <cstdint>

#include "records/BlockPlan.h"

namespace qorv {

// What a byte can be in a number field, one bit each, so that one table look-up per register
// answers every test of its number lanes.
enum TByteClass : std::uint8_t {
  PackedPair = 0x01,   // two digits
  PackedSign = 0x02,   // a digit over sign C, D or F
  ZonedDigit = 0x04,   // F0 to F9, or a blank
  ZonedSign = 0x08,    // a digit under a sign zone A to F
  PackedMinus = 0x10,  // sign D
  ZonedMinus = 0x20,   // zone B or D
};

// The classes of each of the 256 byte values.
extern const std::array<std::uint8_t, 256> ByteClasses;

struct TRecordProgram {
  // The records it takes: up to 512 bytes read and written.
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
};

// Lays out the program of a plan; false, and a program that covers no segment, when the plan has
// too few short fields for it to pay, or its fields do not fit it (output registers that draw
// from more than two input registers).
bool PlanRecordProgram(const TBlockPlan& plan, TRecordProgram& program);

// Runs the program over a batch with at least a register of read-ahead (the AVX-512 level only):
// writes the lanes of the segments it covers and flags the records whose number fields hold a
// fault, after the loops of the other segments have run (theirs may store over its lanes).
void Avx512RecordProgram(const TRecordProgram& program, const TRecordBatch& batch);

}  // namespace qorv
