// SPDX-License-Identifier: Apache-2.0
// Fitting a font into a control's fixed height of text.
#pragma once

#include <QFont>

namespace vcl {

// The font at the largest pixel size, not above its own, whose line (ascent plus descent) fits in
// `height` pixels. The form's heights were designed for a font whose line is exactly its pixel
// size; the fonts installed here are taller at the same size, and would lose the feet of g, j, p,
// q and y.
QFont FitFontToHeight(QFont font, int height);

}  // namespace vcl
