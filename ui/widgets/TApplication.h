// SPDX-License-Identifier: Apache-2.0
// The application object: start, the main form, the message loop, and the exception box.
#pragma once

#include <QApplication>
#include <exception>
#include <memory>

#include "TForm.h"

namespace vcl {

class TApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication();

  // Creates a form; the first one created is the main form, shown by Run.
  template <typename TFormClass>
  void CreateForm(TFormClass*& reference) {
    reference = new TFormClass();
    if (MainForm == nullptr) MainForm = reference;
  }
  // Shows the main form and handles messages until it is closed.
  void Run();
  void ShowException(const std::exception& error);

  TForm* MainForm = nullptr;

 private:
  std::unique_ptr<QApplication> Qt;
};

// Maps the form's font family onto the Japanese gothic fonts that may be installed.
void InstallFontSubstitutes();

}  // namespace vcl
