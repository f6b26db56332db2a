// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes as a PC file, read back to the host by one of a few layouts of every code (the
// first byte chooses it). The run must end with its summary, write whole host records only, show
// and write the same on one thread and two, and be stable: its host records, taken into the PC and
// back again, come back the same.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine.h"
#include "FuzzFiles.h"
#include "FuzzHost.h"
#include "ToHost.h"

using namespace qorv;

namespace {

using fuzz::Folder;
using fuzz::ReadFile;
using fuzz::WriteFile;

// Each layout ends in a field whose PC bytes are never a line end, so a line cut at the width
// cannot end in a CR that the line's end would take.
constexpr const char* Layouts[] = {
    ("length=40\n1,4,ebc,jis\n5,8,ebck,jis\n9,12,ebca,jis\n13,16,jisk,sjis\n17,20,euck,euc\n"
     "21,24,ibmk,sjis\n25,30,ibm930,sjis\n31,33,pac,string,2\n34,36,zon,string\n37,38,bin,string,1\n"
     "39,40,ebc,jis\n"),
    ("length=36\ncode=LF\n1,2,ubin,string\n3,4,upac,string,1\n5,7,uzon,string\n8,11,ibmk,euc\n"
     "12,19,ibm939,sjis\n20,23,jisk,euc\n24,27,euck,sjis\n30,36,ebck,jis\n"),
    "length=24\ncode=CR,LF\nselect=3,3,c1\n1,12,ibm930,sjis\n13,16,pac,string,9\n17,20,ebc,jis\n",
    "length=10\ncode=CR\n1,10,ibm939,sjis\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string layout = Layouts[data[0] % std::size(Layouts)];
  const std::string instructions = Folder() + "/inst.txt";
  const std::string pc = Folder() + "/pc.txt";
  const std::string host = Folder() + "/host.dat";
  const std::string again = Folder() + "/again.txt";
  const std::string back = Folder() + "/back.dat";
  WriteFile(instructions, layout.data(), layout.size());
  WriteFile(pc, data + 1, size - 1);
  std::remove(host.c_str());

  fuzz::TFuzzHost first;
  TRunCounts counts;
  const TRunStatus status = RunToHost(host, pc, instructions, first, counts, TToHostThreads::Never);
  if (first.Messages.empty() || first.Messages.back().rfind("入力レコードは ", 0) != 0) std::abort();
  const std::string hostRecords = ReadFile(host);
  const std::size_t length = std::stoul(layout.substr(7));
  if (hostRecords.size() != static_cast<std::size_t>(counts.RecordsWritten) * length) std::abort();
  if (status == TRunStatus::Completed && counts.LeftOverBytes != 0) std::abort();
  // The second thread changes nothing the host sees.
  fuzz::TFuzzHost beside;
  TRunCounts besideCounts;
  if (RunToHost(back, pc, instructions, beside, besideCounts, TToHostThreads::Always) != status) std::abort();
  if (beside.Calls != first.Calls || ReadFile(back) != hostRecords) std::abort();

  // The host records into the PC and back: the same records, without a warning on either way.
  fuzz::TFuzzHost forward, reverse;
  if (RunConversion(again, host, instructions, forward) != TRunStatus::Completed) std::abort();
  if (forward.Messages.size() != 1) std::abort();
  if (RunToHost(back, again, instructions, reverse, counts) != TRunStatus::Completed) std::abort();
  if (reverse.Messages.size() != 1) std::abort();
  if (ReadFile(back) != hostRecords) std::abort();
  return 0;
}
