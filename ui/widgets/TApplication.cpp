// SPDX-License-Identifier: Apache-2.0
// Application start, message loop and exception box.

#include "TApplication.h"

#include "TMessageForm.h"

namespace vcl {

void InstallFontSubstitutes() {
  const QStringList gothics = {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                               QStringLiteral("IPAGothic"), QStringLiteral("VL PGothic"),
                               QStringLiteral("Noto Sans CJK JP")};
  QFont::insertSubstitutions(DesignFontFamily, gothics);
  QFont::insertSubstitutions(QStringLiteral("MS PGothic"), gothics);
}

TApplication::TApplication(int& argc, char** argv) : Qt(std::make_unique<QApplication>(argc, argv)) {
  InstallFontSubstitutes();
  QApplication::setFont(MakeFont({-12, false, false}));
}

TApplication::~TApplication() { delete MainForm; }

void TApplication::Run() {
  if (MainForm == nullptr) return;
  MainForm->setAttribute(Qt::WA_QuitOnClose);
  MainForm->show();
  QApplication::exec();
}

void TApplication::ShowException(const std::exception& error) {
  TMessageForm::ShowMessage(MainForm, QString::fromLocal8Bit(error.what()));
}

}  // namespace vcl
