// SPDX-License-Identifier: Apache-2.0
// Offsets as IBM compilers give them: items follow one another, a redefinition starts where the
// item it redefines starts, a synchronized binary item gets slack bytes before it up to its
// boundary counted from the record's start, and each occurrence of a table that holds such items
// is rounded up to a multiple of their largest boundary.

#include "Layout.h"

#include <algorithm>

#include "CopybookMessages.h"

namespace qorv::copybook {
namespace {

// Sizes stop here: far beyond any record, far below overflow.
constexpr std::int64_t SizeLimit = std::int64_t{1} << 40;

std::int64_t AlignUp(std::int64_t position, int boundary) {
  return (position + boundary - 1) / boundary * boundary;
}

std::int64_t Times(std::int64_t size, std::int64_t count) {
  return size != 0 && count > SizeLimit / size ? SizeLimit : std::min(SizeLimit, size * count);
}

class TLayoutBuilder {
 public:
  TLayoutBuilder(TRecord& record, bool variableLength, TDiagnostics& diagnostics)
      : Items(record.Items), VariableLength(variableLength), Diagnostics(diagnostics) {}

  bool Run(const std::vector<std::string>& redefines, TLayout& layout, std::int64_t maxRecordBytes) {
    ComputeAlignments(0);
    Place(0, 0, -1);
    CheckRedefinitionSizes();
    if (Diagnostics.HasErrors()) return false;
    layout.RecordLength = Items[0].TotalSize;
    if (layout.RecordLength > maxRecordBytes) {
      Diagnostics.Error(0, layout.RecordLength < SizeLimit
                               ? MsgRecordTooLong(layout.RecordLength, maxRecordBytes)
                               : MsgRecordFarTooLong(maxRecordBytes));
      return false;
    }
    ChooseRedefinitions(redefines);
    if (Diagnostics.HasErrors()) return false;
    Report(0);
    if (Items[0].IsGroup()) {
      for (const int child : Items[0].Children)
        if (Items[child].Active) Flatten(child, 0, "", layout.Fields);
    } else {
      Flatten(0, 0, "", layout.Fields);
    }
    return true;
  }

 private:
  void ComputeAlignments(int index) {
    TItem& item = Items[index];
    if (!item.IsGroup()) {
      item.LeadAlignment = item.MaxAlignment = item.Alignment;
      return;
    }
    item.MaxAlignment = 1;
    for (const int child : item.Children) {
      ComputeAlignments(child);
      item.MaxAlignment = std::max(item.MaxAlignment, Items[child].MaxAlignment);
    }
    item.LeadAlignment = Items[item.Children.front()].LeadAlignment;
  }

  // Whether a table of groups inside item `index` (or the item itself) ends at `position`: slack
  // bytes there would belong to the last element of every occurrence or to none, and the
  // compiler's choice is not certain.
  bool EndsWithTable(int index, std::int64_t position) const {
    const TItem& item = Items[index];
    if (!item.IsGroup()) return false;
    if (item.Occurs.Present && item.Offset + item.TotalSize == position) return true;
    return std::any_of(item.Children.begin(), item.Children.end(),
                       [&](int child) { return EndsWithTable(child, position); });
  }

  // Places item `index` at `position` or at the next boundary its first byte needs; returns the
  // end of its last occurrence.
  std::int64_t Place(int index, std::int64_t position, int previousSibling) {
    TItem& item = Items[index];
    const std::int64_t start = AlignUp(position, item.LeadAlignment);
    if (start != position) {
      if (item.Redefines >= 0) {
        Diagnostics.Error(item.Line, MsgSyncAtRedefines(item.Name));
      } else if (previousSibling >= 0 && EndsWithTable(previousSibling, position)) {
        Diagnostics.Error(item.Line, MsgSyncAfterTable(item.Name));
      }
    }
    item.Offset = start;
    std::int64_t occurrence = item.Size;
    if (item.IsGroup()) {
      std::int64_t end = start;
      int previous = -1;
      for (const int child : item.Children) {
        const int base = Items[child].Redefines;
        const std::int64_t childEnd = Place(child, base >= 0 ? Items[base].Offset : end, previous);
        end = std::max(end, childEnd);
        previous = child;
      }
      occurrence = end - start;
    }
    if (item.Occurs.Present && item.MaxAlignment > 1)
      occurrence = AlignUp(occurrence, item.MaxAlignment);  // slack at the end of each occurrence
    item.OccurrenceSize = occurrence;
    item.TotalSize = Times(occurrence, item.Occurs.Present ? item.Occurs.Max : 1);
    return std::min(SizeLimit, start + item.TotalSize);
  }

  void CheckRedefinitionSizes() {
    for (const TItem& item : Items) {
      if (item.Redefines < 0) continue;
      const TItem& base = Items[item.Redefines];
      if (item.TotalSize > base.TotalSize)
        Diagnostics.Error(item.Line, MsgRedefinesLarger(item.Name, item.TotalSize, base.Name, base.TotalSize));
    }
  }

  // The names of the item's ancestors below the record and its own, joined by ".".
  std::string PlainPath(int index) const {
    std::string path = Items[index].Name;
    for (int up = Items[index].Parent; up > 0; up = Items[up].Parent) path = Items[up].Name + "." + path;
    return path;
  }

  // Marks the chosen member of each redefinition chain active and the others not.
  void ChooseRedefinitions(const std::vector<std::string>& names) {
    std::vector<int> chosen(Items.size(), -1);  // by the first item of a chain
    for (const std::string& name : names) {
      bool found = false;
      for (std::size_t i = 0; i < Items.size(); ++i) {
        const TItem& item = Items[i];
        if (item.Redefines < 0 || !(SameName(item.Name, name) || SameName(PlainPath(static_cast<int>(i)), name)))
          continue;
        found = true;
        int& pick = chosen[item.Redefines];
        if (pick >= 0 && pick != static_cast<int>(i)) {
          Diagnostics.Error(0, MsgRedefinesConflict(Items[pick].Name, item.Name));
        } else {
          pick = static_cast<int>(i);
        }
      }
      if (!found) Diagnostics.Error(0, MsgRedefinesNotFound(name));
    }
    for (std::size_t i = 0; i < Items.size(); ++i) {
      TItem& item = Items[i];
      item.Active = item.Redefines >= 0 ? chosen[item.Redefines] == static_cast<int>(i) : chosen[i] < 0;
    }
  }

  // Notes on redefinitions and warnings on what is not converted as it stands, in the order of
  // the copybook, once per item however often it occurs.
  void Report(int index) {
    const TItem& item = Items[index];
    if (item.Occurs.Depending && !VariableLength) Diagnostics.Warning(item.Line, MsgLargestOccurs(item.Name, item.Occurs.Max));
    if (!item.IsGroup() && item.Kind == TFieldKind::Copied && item.Named)
      Diagnostics.Warning(item.Line, MsgCopiedUnchanged(item.Name, item.UsageWord));
    for (const int child : item.Children) {
      const TItem& member = Items[child];
      if (member.Redefines >= 0) {
        const TItem& base = Items[member.Redefines];
        if (member.Active) {
          Diagnostics.Note(member.Line, MsgRedefinesPicked(member.Name, base.Name));
        } else if (base.Active) {
          Diagnostics.Note(member.Line, MsgRedefinesSkipped(member.Name, base.Name, PlainPath(child)));
        }
      }
      if (member.Active) Report(child);
    }
  }

  void Flatten(int index, std::int64_t shift, const std::string& prefix, std::vector<TField>& fields) const {
    const TItem& item = Items[index];
    const std::int64_t count = item.Occurs.Present ? item.Occurs.Max : 1;
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t occurrenceShift = shift + k * item.OccurrenceSize;
      std::string path = prefix.empty() ? item.Name : prefix + "." + item.Name;
      if (item.Occurs.Present) path += "(" + std::to_string(k + 1) + ")";
      if (!item.IsGroup()) {
        fields.push_back({std::move(path), item.Named, item.Offset + occurrenceShift, item.Size,
                          item.Kind, item.Digits, item.Decimals});
        continue;
      }
      for (const int child : item.Children)
        if (Items[child].Active) Flatten(child, occurrenceShift, path, fields);
    }
  }

  std::vector<TItem>& Items;
  bool VariableLength;
  TDiagnostics& Diagnostics;
};

}  // namespace

bool LayOutRecord(TRecord& record, const std::vector<std::string>& redefines, bool variableLength,
                  TLayout& layout, TDiagnostics& diagnostics, std::int64_t maxRecordBytes) {
  layout = TLayout{};
  return TLayoutBuilder(record, variableLength, diagnostics).Run(redefines, layout, maxRecordBytes);
}

}  // namespace qorv::copybook
