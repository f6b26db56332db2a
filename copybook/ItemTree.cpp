// SPDX-License-Identifier: Apache-2.0
// Records, the item tree by level numbers, REDEFINES targets, and the kind and size of each
// elementary item.

#include "ItemTree.h"

#include <algorithm>

#include "CopybookMessages.h"

namespace qorv::copybook {
namespace {

// Picks one record out of the flat entry list and turns it into a tree held in a single vector,
// where items refer to each other by index and parents stand before their children. FindRecords
// cuts the list into spans, BuildRecord chooses one, and TTreeBuilder nests its entries by level
// number, then classifies them from the top down, then links redefinitions. Errors are collected
// while the walk goes on, so one run can report several. The tree is fit for use only when
// BuildRecord returns true.
constexpr int MaxDisplayDigits = 38;
// The widest binary item has 8 bytes, and eighteen nines still fit a signed 64-bit number.
constexpr int MaxBinaryDigits = 18;

bool IsRecordLevel(int level) { return level == 1; }
// Level 77 passes neither this test nor the one above, so it ends the span before it.
bool IsSubordinateLevel(int level) { return level >= 2 && level <= 49; }

// A span of entries that makes one record: an 01 entry and what follows it, or the leading
// entries of a copybook that has no 01 above them.
struct TSpan {
  std::size_t First;
  // One past the last entry.
  std::size_t End;
  bool Implicit;
};

// Levels 05 05 01 05 77 05 give the implicit span 0 to 2 and the span 2 to 4; the 77 is skipped
// and the last 05 is an error, reported once for its whole run.
std::vector<TSpan> FindRecords(const std::vector<TEntry>& entries, TDiagnostics& diagnostics) {
  std::vector<TSpan> spans;
  std::size_t i = 0;
  auto spanEnd = [&](std::size_t from) {
    while (from < entries.size() && IsSubordinateLevel(entries[from].Level)) ++from;
    return from;
  };
  if (!entries.empty() && IsSubordinateLevel(entries[0].Level)) {
    spans.push_back({0, spanEnd(0), true});
    i = spans.back().End;
  }
  while (i < entries.size()) {
    if (IsRecordLevel(entries[i].Level)) {
      spans.push_back({i, spanEnd(i + 1), false});
      i = spans.back().End;
    } else if (IsSubordinateLevel(entries[i].Level)) {
      diagnostics.Error(entries[i].Line, std::string(MsgNoRecordAbove));  // after a 77 item
      i = spanEnd(i);
    } else {
      ++i;  // a 77 item: not part of any record
    }
  }
  return spans;
}

// What a group passes down to the items below it.
struct TInherited {
  TUsage Usage = TUsage::None;
  // A view into the entry's own string once a usage is given, so the entries must outlive the
  // walk.
  std::string_view UsageWord = "DISPLAY";
  TSignPosition Sign = TSignPosition::None;
  bool SignSeparate = false;
  bool Sync = false;
};

class TTreeBuilder {
 public:
  TTreeBuilder(TRecord& record, TDiagnostics& diagnostics)
      : Items(record.Items), Diagnostics(diagnostics) {}

  void Build(const std::vector<TEntry>& entries, const TSpan& span) {
    TItem root;
    std::size_t next = span.First;
    if (span.Implicit) {
      root.Name = "";
      // Keeps Entries in step with Items, index for index; this root stays at level 0.
      Entries.push_back(nullptr);
    } else {
      const TEntry& entry = entries[next++];
      root.Name = entry.Name.empty() ? "FILLER" : entry.Name;
      root.Named = !entry.Name.empty();
      root.Line = entry.Line;
      root.Level = entry.Level;
      Entries.push_back(&entry);
    }
    Items.push_back(std::move(root));

    // The path from the record to the latest item. With 01, 05 A, 10 B, 05 C, the second 05 pops B
    // and A, so C hangs under the record. The record itself is never popped.
    std::vector<int> open = {0};
    for (; next < span.End; ++next) {
      const TEntry& entry = entries[next];
      while (open.size() > 1 && Items[open.back()].Level >= entry.Level) open.pop_back();
      const int parent = open.back();
      // Zero means no child yet. After 05 A and 10 B, a 07 C pops B but stays under A, whose
      // children are at 10, so it is reported and still attached.
      if (Items[parent].ChildLevel == 0) {
        Items[parent].ChildLevel = entry.Level;
      } else if (Items[parent].ChildLevel != entry.Level) {
        Diagnostics.Error(entry.Line, MsgLevelMismatch(entry.Level));
      }
      TItem item;
      item.Name = entry.Name.empty() ? "FILLER" : entry.Name;
      item.Named = !entry.Name.empty();
      item.Line = entry.Line;
      item.Level = entry.Level;
      item.Parent = parent;
      item.Occurs = entry.Occurs;
      const int index = static_cast<int>(Items.size());
      // This may move the whole vector, so the parent is reached by index and no reference to an
      // item is held across it.
      Items.push_back(std::move(item));
      Entries.push_back(&entry);
      Items[parent].Children.push_back(index);
      open.push_back(index);
    }
    if (Entries[0] != nullptr && Entries[0]->Occurs.Present)
      Diagnostics.Error(Items[0].Line, MsgOccursAtTop(Items[0].Name));
    // Whether an item is a group shows only once all children are attached. Items no longer grows
    // from here on, which keeps the references taken below valid.
    Classify(0, TInherited{});
    ResolveRedefines();
  }

 private:
  void Classify(int index, const TInherited& inherited) {
    const TEntry* entry = Entries[index];
    TItem& item = Items[index];
    TInherited own = inherited;
    if (entry != nullptr) {
      if (entry->Usage != TUsage::None) {
        // Only a different usage conflicts; a child may repeat that of its group.
        if (inherited.Usage != TUsage::None && entry->Usage != inherited.Usage)
          Diagnostics.Error(item.Line, MsgUsageConflict(item.Name));
        own.Usage = entry->Usage;
        own.UsageWord = entry->UsageWord;
      }
      // Both values are replaced together: a child's own SIGN clause without SEPARATE drops the
      // SEPARATE of its group.
      if (entry->Sign != TSignPosition::None) {
        own.Sign = entry->Sign;
        own.SignSeparate = entry->SignSeparate;
      }
    }
    // An implicit record has no entry and takes the group path; it has at least one child, as its
    // span starts with a subordinate entry.
    if (!item.IsGroup() && entry != nullptr) {
      ClassifyElementary(item, *entry, own, inherited.Sync || entry->Sync);
      return;
    }
    if (entry != nullptr) {
      if (entry->HasPicture) Diagnostics.Error(item.Line, MsgGroupWithPicture(item.Name));
      if (entry->Sync && item.Level != 1) Diagnostics.Error(item.Line, MsgSyncOnGroup(item.Name));
      own.Sync = inherited.Sync || entry->Sync;
    }
    for (const int child : item.Children) Classify(child, own);
  }

  void ClassifyElementary(TItem& item, const TEntry& entry, const TInherited& attributes, bool sync) {
    const TUsage usage = attributes.Usage == TUsage::None ? TUsage::Display : attributes.Usage;
    item.Usage = usage;
    item.UsageWord = attributes.UsageWord;
    const std::string_view usageWord = attributes.UsageWord;
    // Only a clause on the item itself can be misplaced; one inherited from a group is ignored by
    // items it doesn't suit.
    const bool ownSign = entry.Sign != TSignPosition::None;
    if (usage == TUsage::Float4 || usage == TUsage::Float8 || usage == TUsage::Index ||
        usage == TUsage::Pointer) {
      if (entry.HasPicture) return Refuse(item, MsgUsageMismatch(item.Name, usageWord));
      if (ownSign) return Refuse(item, MsgSignMisplaced(item.Name));
      item.Kind = TFieldKind::Copied;
      item.Size = usage == TUsage::Float8 ? 8 : 4;
      // A synchronized Float8 gets boundary 8, unlike an 8-byte binary item, which gets 4.
      item.Alignment = sync ? static_cast<int>(item.Size) : 1;
      return;
    }
    if (!entry.HasPicture) return Refuse(item, MsgMissingPicture(item.Name));
    const TPicture& picture = entry.Picture;
    item.Digits = picture.Digits;
    item.Decimals = picture.Decimals;
    const bool numeric = picture.Class == TPictureClass::Numeric;
    if (ownSign && (usage != TUsage::Display || !numeric || !picture.Signed))
      return Refuse(item, MsgSignMisplaced(item.Name));
    if (numeric && picture.Digits > MaxDisplayDigits)
      return Refuse(item, MsgTooManyDigits(item.Name, picture.Digits));

    switch (usage) {
      case TUsage::Display:
        if (picture.Class == TPictureClass::Dbcs) {
          item.Kind = TFieldKind::Dbcs;
          item.Size = 2 * picture.Positions;
        } else if (!numeric) {
          item.Kind = TFieldKind::Text;
          item.Size = picture.Positions;
        } else if (picture.Signed && attributes.SignSeparate) {
          item.Kind = TFieldKind::SignedText;
          item.Size = picture.Digits + 1;
        } else if (picture.Signed && attributes.Sign == TSignPosition::Leading) {
          return Refuse(item, MsgSignLeading(item.Name));
        } else {
          item.Kind = picture.Signed ? TFieldKind::Zoned : TFieldKind::UnsignedZoned;
          item.Size = picture.Digits;
        }
        return;
      case TUsage::Display1:
      case TUsage::National:
        if (picture.Class != TPictureClass::Dbcs)
          return Refuse(item, MsgUsageMismatch(item.Name, usageWord));
        item.Kind = TFieldKind::Dbcs;
        item.Size = 2 * picture.Positions;
        return;
      case TUsage::Packed:
        if (!numeric) return Refuse(item, MsgUsageMismatch(item.Name, usageWord));
        item.Kind = picture.Signed ? TFieldKind::Packed : TFieldKind::UnsignedPacked;
        // Half a byte for each digit and one for the sign, rounded up to whole bytes: 5 digits and
        // 4 digits both take 3.
        item.Size = picture.Digits / 2 + 1;
        return;
      default:  // the binary usages
        if (!numeric) return Refuse(item, MsgUsageMismatch(item.Name, usageWord));
        if (picture.Digits > MaxBinaryDigits)
          return Refuse(item, MsgBinaryTooManyDigits(item.Name, picture.Digits));
        item.Kind = picture.Signed ? TFieldKind::Binary : TFieldKind::UnsignedBinary;
        // 4 digits take 2 bytes, 5 to 9 take 4, and 10 to 18 take 8.
        item.Size = picture.Digits <= 4 ? 2 : picture.Digits <= 9 ? 4 : 8;
        // A synchronized halfword sits on a halfword boundary; fullwords and doublewords on a
        // fullword boundary.
        item.Alignment = sync ? (picture.Digits <= 4 ? 2 : 4) : 1;
        return;
    }
  }

  void Refuse(const TItem& item, std::string message) { Diagnostics.Error(item.Line, std::move(message)); }

  // A REDEFINES names the item just before it at the same level, or the item that the items
  // between them redefine. It may also name one of those items (C REDEFINES B where B REDEFINES
  // A): IBM's compilers take that as one more redefinition of the area that A defined, and so does
  // this reader, so every redefinition of an area is one choice among them.
  void ResolveRedefines() {
    for (const TItem& group : Items) {
      for (std::size_t place = 0; place < group.Children.size(); ++place) {
        const int index = group.Children[place];
        const TEntry* entry = Entries[index];
        if (entry->Redefines.empty()) continue;
        int base = -1;
        // Siblings are resolved in order, so the previous one already points at the first of its
        // chain: for A, B REDEFINES A, C REDEFINES B, the base of C is A.
        if (place > 0) {
          const int previous = group.Children[place - 1];
          base = Items[previous].Redefines >= 0 ? Items[previous].Redefines : previous;
        }
        TItem& item = Items[index];
        if (!NamesItemOfArea(group, place, base, entry->Redefines)) {
          Diagnostics.Error(item.Line, MsgRedefinesTarget(item.Name, entry->Redefines));
          // Redefines stays -1, so the next sibling takes this item as a base of its own.
          continue;
        }
        item.Redefines = base;
      }
    }
  }

  // Whether `name` is `base` or one of its redefinitions that stand between it and `place`.
  bool NamesItemOfArea(const TItem& group, std::size_t place, int base, std::string_view name) const {
    if (base < 0) return false;
    for (std::size_t q = place; q-- > 0;) {
      const TItem& member = Items[group.Children[q]];
      if (member.Named && SameName(member.Name, name)) return true;
      if (group.Children[q] == base) break;
    }
    return false;
  }

  std::vector<TItem>& Items;
  std::vector<const TEntry*> Entries;  // the entry of each item; nullptr for an implicit record
  TDiagnostics& Diagnostics;
};

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  // Folds ASCII letters only, whatever the locale.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

bool BuildRecord(const std::vector<TEntry>& entries, std::string_view recordName, TRecord& record,
                 TDiagnostics& diagnostics) {
  const std::vector<TSpan> spans = FindRecords(entries, diagnostics);
  const TSpan* chosen = nullptr;
  if (recordName.empty()) {
    if (!spans.empty()) chosen = &spans.front();
    if (chosen == nullptr) diagnostics.Error(0, std::string(MsgNoRecord));
  } else {
    for (const TSpan& span : spans) {
      // The first match wins when names repeat; an implicit record can't be asked for by name.
      if (!span.Implicit && SameName(entries[span.First].Name, recordName)) {
        chosen = &span;
        break;
      }
    }
    if (chosen == nullptr) diagnostics.Error(0, MsgRecordNotFound(recordName));
  }
  // An error already in diagnostics, even about another record, stops the build here.
  if (chosen == nullptr || diagnostics.HasErrors()) return false;
  if (chosen->Implicit) diagnostics.Note(entries[chosen->First].Line, std::string(MsgImplicitRecord));
  // The root must land at index 0.
  record.Items.clear();
  TTreeBuilder(record, diagnostics).Build(entries, *chosen);
  return !diagnostics.HasErrors();
}

}  // namespace qorv::copybook
