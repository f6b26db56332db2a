// SPDX-License-Identifier: Apache-2.0
// The order of names in the file and directory lists.

#include "NameOrder.h"

#include <algorithm>

namespace vcl {

void SortNames(QStringList& names) {
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
  });
}

}  // namespace vcl
