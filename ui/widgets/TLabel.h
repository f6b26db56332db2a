// SPDX-License-Identifier: Apache-2.0
// Static text: caption, font, fixed size, word wrap and background colour.
#pragma once

#include <QWidget>

#include "Vcl.h"

namespace vcl {

class TLabel : public QWidget {
 public:
  explicit TLabel(QWidget* parent);
  QString Caption() const { return CaptionText; }
  void SetCaption(const QString& caption);
  void SetWordWrap(bool wrap);
  // Fills the label with the button-face colour of the style, as the status lines are.
  void SetButtonFaceColor();
  // The caption as it is laid out, one entry per line (for tests and the wrapped prompts).
  QStringList Lines() const;
  // The font the caption is drawn in: the label's own, fitted to the label's height.
  QFont LayoutFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList WrapLines(const QFont& layoutFont) const;
  QString CaptionText;
  bool WordWrap = false;
  bool FillBackground = false;
};

}  // namespace vcl
