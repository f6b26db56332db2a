// SPDX-License-Identifier: Apache-2.0
// Fitting a font into a control's fixed height of text.

#include "FontFit.h"

#include <QFontMetrics>

namespace vcl {

QFont FitFontToHeight(QFont font, int height) {
  for (int size = font.pixelSize(); size > 1 && QFontMetrics(font).height() > height; --size)
    font.setPixelSize(size - 1);
  return font;
}

}  // namespace vcl
