// Whole attribute table sets.

#include "viewer/doc/table_set.h"

#include <cstring>

#include "viewer/base/globals.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_prune.h"
#include "viewer/doc/table_refs.h"
#include "viewer/model/record.h"

namespace {

void disposeTable(Handle* table) {
  if (*table) memDisposeHandle(*table);
  *table = nullptr;
}

void setNewObjectAttributes(AttributeTableSet* set) {
  set->currentPen = 1;
  set->currentLineStyle = 1;
  set->currentDash = kNoDash;
  set->currentRef = 1;
  objInitFill(&set->currentFill);
}

// Copies the seven tables of source into copies[7]; on failure frees what was
// made and gives the code.
Result copyTables(const AttributeTableSet* source, Handle copies[7]) {
  for (int i = 0; i < 7; ++i) copies[i] = nullptr;
  Result r = resOk;
  if (r == resOk && source->pens) r = memDuplicateHandle(source->pens, &copies[0]);
  if (r == resOk && source->lineStyles) r = memDuplicateHandle(source->lineStyles, &copies[1]);
  if (r == resOk && source->dashes) r = memDuplicateHandle(source->dashes, &copies[2]);
  if (r == resOk && source->colours) r = memDuplicateHandle(source->colours, &copies[3]);
  if (r == resOk) r = tblDuplicateHatchTable(source->hatches, &copies[4]);
  if (r == resOk) r = tblDuplicatePatternTable(source->patterns, &copies[5]);
  if (r == resOk) r = tblDuplicateNamedEntryTable(source->namedEntries, &copies[6]);
  if (r != resOk) {
    for (int i = 0; i < 4; ++i) disposeTable(&copies[i]);
    tblFreeHatchTable(copies[4]);
    tblFreePatternTable(copies[5]);
    tblFreeNamedEntryTable(copies[6]);
    for (int i = 0; i < 7; ++i) copies[i] = nullptr;
  }
  return r;
}

Handle* tableWords(AttributeTableSet* set) { return &set->pens; }

}  // namespace

void tblInitTableSet(AttributeTableSet* set) {
  if (!set) return;
  std::memset(set, 0, sizeof *set);
  const DefaultTables* d = appGetDefaultTables();
  const Handle* from[] = {&d->pens, &d->lineStyles, &d->dashes, &d->colours};
  Handle* to[] = {&set->pens, &set->lineStyles, &set->dashes, &set->colours};
  Result r = resOk;
  for (int i = 0; i < 4 && r == resOk; ++i)
    if (*from[i]) r = memDuplicateHandle(*from[i], to[i]);
  if (r == resOk) r = tblDuplicateHatchTable(d->hatches, &set->hatches);
  if (r == resOk) r = tblDuplicatePatternTable(d->patterns, &set->patterns);
  if (r == resOk) r = tblDuplicateNamedEntryTable(d->namedEntries, &set->namedEntries);
  if (r != resOk) objNoteNegativeError(r, "tblInitTableSet");
  setNewObjectAttributes(set);
}

void tblFreeTableSet(AttributeTableSet* set) {
  if (!set) return;
  disposeTable(&set->pens);
  disposeTable(&set->lineStyles);
  disposeTable(&set->dashes);
  disposeTable(&set->colours);
  tblFreeHatchTable(set->hatches);
  set->hatches = nullptr;
  tblFreePatternTable(set->patterns);
  set->patterns = nullptr;
  tblFreeNamedEntryTable(set->namedEntries);
  set->namedEntries = nullptr;
}

bool tblCopyTableSet(const AttributeTableSet* source, AttributeTableSet* out) {
  if (!source || !out) return false;
  Handle copies[7];
  if (copyTables(source, copies) != resOk) return false;
  tblFreeTableSet(out);
  objResetFill(&out->currentFill);
  *out = *source;
  objInitFill(&out->currentFill);
  objCopyFill(&source->currentFill, &out->currentFill);
  std::memcpy(tableWords(out), copies, sizeof copies);
  return true;
}

void tblPruneTableSet(Handle tree, const AttributeTableSet* source, AttributeTableSet* result) {
  if (!source || !result) return;
  *result = *source;
  result->pens = result->lineStyles = result->dashes = result->colours = result->namedEntries = nullptr;
  result->hatches = result->patterns = nullptr;
  objInitFill(&result->currentFill);
  objCopyFill(&source->currentFill, &result->currentFill);

  Handle list = tblListUsedNamedEntries(source->namedEntries, tree);
  result->namedEntries = tblCompactNamedEntries(source->namedEntries, list);
  if (list) memDisposeHandle(list);

  list = tblListUsedPens(source->pens, tree, result);
  result->pens = tblCompactPens(source->pens, list);
  if (list) memDisposeHandle(list);

  list = tblListUsedLineStyles(source->lineStyles, tree, result);
  result->lineStyles = tblCompactLineStyles(source->lineStyles, list);
  if (list) memDisposeHandle(list);

  list = tblListUsedDashes(source->dashes, tree, result);
  result->dashes = tblCompactDashes(source->dashes, list);
  if (list) memDisposeHandle(list);

  list = tblListUsedColours(source->colours, tree, result);
  result->colours = tblCompactColours(source->colours, list);
  if (list) memDisposeHandle(list);

  list = tblListUsedHatches(source->hatches, tree);
  result->hatches = tblCompactHatches(source->hatches, list);
  if (list) memDisposeHandle(list);

  list = tblListUsedPatterns(source->patterns, tree);
  result->patterns = tblCompactPatterns(source->patterns, list);
  if (list) memDisposeHandle(list);
}

void tblPruneTableSetEx(const AttributeTableSet* source, Handle tree, Handle* pens, Handle* lineStyles,
                        Handle* dashes, Handle* colours, Handle* namedEntries) {
  AttributeTableSet pruned{};
  tblPruneTableSet(tree, source, &pruned);
  *pens = pruned.pens;
  *lineStyles = pruned.lineStyles;
  *dashes = pruned.dashes;
  *colours = pruned.colours;
  if (namedEntries)
    *namedEntries = pruned.namedEntries;
  else
    tblFreeNamedEntryTable(pruned.namedEntries);
  tblFreeHatchTable(pruned.hatches);
  tblFreePatternTable(pruned.patterns);
  objResetFill(&pruned.currentFill);
}

void tblAdoptTableSet(AttributeTableSet* source, AttributeTableSet* destination, Handle tree) {
  if (!source || !destination) return;
  tblResetTableCounts();
  tblAdoptColours(source, destination, tree);
  tblAdoptDashes(source, destination, tree);
  tblAdoptLineStyles(source, destination, tree);
  tblAdoptPens(source, destination, tree);
  tblAdoptHatches(source, destination, tree);
  tblAdoptPatterns(source, destination, tree);
  tblAdoptNamedEntries(source, destination, tree);
}

void tblScaleTableSet(AttributeTableSet* set, Handle tree, double factor, uint32_t mask) {
  if (!set) return;
  const auto scaled = [factor](float v) { return static_cast<float>(v * factor); };
  if (mask & 1) {
    const uint32_t n = tblEntryCount<PenEntry>(set->pens);
    for (uint32_t i = 0; i < n; ++i) {
      PenEntry& p = tblEntries<PenEntry>(set->pens)[i];
      if (!tree || objTreeUsesAttributeRef(tree, p.id)) p.width = scaled(p.width);
    }
  }
  if (mask & 2) {
    const uint32_t n = tblEntryCount<LineStyleEntry>(set->lineStyles);
    for (uint32_t i = 0; i < n; ++i) {
      LineStyleEntry& s = tblEntries<LineStyleEntry>(set->lineStyles)[i];
      if (!tree || tblLineStyleInTree(tree, s.id))
        for (float& v : s.lengths) v = scaled(v);
    }
  }
  if (mask & 4) {
    const uint32_t n = tblEntryCount<DashEntry>(set->dashes);
    for (uint32_t i = 0; i < n; ++i) {
      DashEntry& d = tblEntries<DashEntry>(set->dashes)[i];
      if (d.width > 0.0f && (!tree || tblDashInTree(tree, d.id))) d.width = scaled(d.width);
    }
  }
  if (mask & 8) {
    const uint32_t n = tblEntryCount<NamedEntry>(set->namedEntries);
    for (uint32_t i = 0; i < n; ++i) {
      NamedEntry& e = tblEntries<NamedEntry>(set->namedEntries)[i];
      if (tree && !tblNamedEntryInTree(tree, e.id)) continue;
      // The size values of a text-box format.
      e.reals[0] = scaled(e.reals[0]);
      e.reals[1] = scaled(e.reals[1]);
      e.realB = scaled(e.realB);
    }
  }
}

void tblResetTableCounts() {
  appSetPenCount(0);
  appSetLineStyleCount(0);
  appSetDashCount(0);
  appSetColourCount(0);
}

void tblPublishTableCounts(HWND document) {
  tblResetTableCounts();
  AttributeTableSet tables{};
  if (!docGetTables(document, &tables)) return;
  appSetPenCount(tblCountPens(tables.pens));
  appSetLineStyleCount(tblCountLineStyles(tables.lineStyles));
  appSetDashCount(tblCountDashes(tables.dashes));
  appSetColourCount(tblCountColours(tables.colours));
}
