// SPDX-License-Identifier: Apache-2.0
// The order of names in the file and directory lists.
#pragma once

#include <QStringList>

namespace vcl {

// Names sorted as a person reads them, letter case ignored ("a.txt", "B.txt", "c.txt"); names
// that differ only in case keep one fixed order, capitals first, whatever order the directory
// gave them in.
void SortNames(QStringList& names);

}  // namespace vcl
