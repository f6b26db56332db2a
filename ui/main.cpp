// SPDX-License-Identifier: Apache-2.0
// qorv: the application start.

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "qorvUnit1.h"
#include "widgets/TApplication.h"

namespace {

constexpr const char* Usage =
    "usage: qorv [--help | --version]\n"
    "\n"
    "Opens the qorv window, in which an instruction file and an input file are chosen\n"
    "and converted into an output file. qorv-convert does the same from the command line.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the application object exists, so they need no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("qorv " QORV_VERSION "\n", stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(Usage, stdout);
    return 0;
  }
  std::unique_ptr<vcl::TApplication> application;
  try {
    application = std::make_unique<vcl::TApplication>(argc, argv);
    application->CreateForm(qorvmainform);
    application->Run();
  } catch (const std::exception& error) {
    if (application) application->ShowException(error);
  }
  return 0;
}
