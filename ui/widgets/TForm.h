// SPDX-License-Identifier: Apache-2.0
// A fixed-size top-level window with a caption, font, icon, OnActivate, and closing.
#pragma once

#include <QIcon>
#include <QWidget>

#include "Vcl.h"

namespace vcl {

class TForm : public QWidget {
 public:
  TForm();
  void SetCaption(const QString& caption) { setWindowTitle(caption); }
  // Places the window on the screen and fixes its client area.
  void SetClientBounds(int left, int top, int clientWidth, int clientHeight);
  void SetFormFont(TFontSpec spec) { setFont(MakeFont(spec)); }
  void SetIcon(const QIcon& icon) { setWindowIcon(icon); }
  void Close() { close(); }

  // Raised when the form first shows and each time a message box of the program closes and hands
  // the activation back. The layer raises it itself, as the platform's own activation event does
  // not arrive after a modal box on every platform.
  TNotifyEvent OnActivate;
  void Activate();

  // Raised when the form is asked to close (Close, the window's ×); see TCloseQueryEvent.
  TCloseQueryEvent OnCloseQuery;

  // While a handler runs a long operation, closing from the system menu waits for its end.
  void SetBusy(bool busy) { Busy = busy; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Shown = false;
  bool Busy = false;
};

}  // namespace vcl
