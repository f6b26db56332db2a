// SPDX-License-Identifier: Apache-2.0
// qorv-icon-files DIRECTORY SIZE...: writes the window's icon as DIRECTORY/SIZExSIZE/apps/qorv.png
// for each size, the layout of an icon theme. Run at build time; needs no display.

#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "FormIcon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: qorv-icon-files DIRECTORY SIZE...\n", stderr);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "qorv-icon-files: not a size: %s\n", argv[i]);
      return 2;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
    if (!QDir().mkpath(folder) || !FormIconImage(size).save(folder + QStringLiteral("/qorv.png"))) {
      std::fprintf(stderr, "qorv-icon-files: cannot write %s/qorv.png\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
