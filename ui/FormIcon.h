// SPDX-License-Identifier: Apache-2.0
// The window's icon, drawn at start; the same drawing at any size for the desktop's icon theme.
#pragma once

#include <QIcon>
#include <QImage>

// The icon drawn at size x size pixels.
QImage FormIconImage(int size);

// The window's own 32 x 32 icon.
QIcon FormIcon();
