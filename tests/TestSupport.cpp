// Test helpers.

#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qorv::test {

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qorv-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  Root = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(Root, ignored);
}

std::string TTempDir::Write(std::string_view name, std::string_view content) const {
  const std::string path = Path(name);
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<long>(content.size()));
  return path;
}

std::string TTempDir::Write(std::string_view name, const TBytes& content) const {
  return Write(name, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

TBytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TBytes Bytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

TBytes Hex(std::string_view hex) {
  TBytes bytes;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

std::string HexString(const TBytes& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

TRun Convert(const std::string& instructions, const TBytes& input) {
  TTempDir dir;
  TRun run;
  const std::string out = dir.Path("out.dat");
  run.Status = RunConversion(out, dir.Write("in.dat", input), dir.Write("inst.txt", instructions),
                             run.Host);
  run.Output = ReadFile(out);
  return run;
}

TConvInstructions ReadText(std::string_view text, TRecordingHost& host) {
  std::string copy(text);
  std::FILE* file = ::fmemopen(copy.data(), copy.size(), "rb");
  TConvInstructions instructions;
  if (copy.empty()) {
    return instructions;
  }
  ReadInstructions(file, instructions, host);
  std::fclose(file);
  return instructions;
}

std::string SummaryText(long long read, long long written) {
  return "入力レコードは " + std::to_string(read) + "件，出力レコードは " + std::to_string(written) +
         "件でした。";
}

}  // namespace qorv::test
