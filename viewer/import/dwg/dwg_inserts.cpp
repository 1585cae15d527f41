// Inserts and dimensions: the entities of a block converted into a group,
// then moved into place, once or as a rectangular array.

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "viewer/import/common/conversion_log.h"
#include "viewer/import/dwg/dwg_context.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/duplicate.h"
#include "viewer/model/list.h"

namespace {

// Converts the entities of a block; true when its end was reached, with
// the converted objects (possibly none) in *group.
bool convertBlockBody(DwgImportContext* c, const KitBlockHeader* block, Handle* group, Point3* base) {
  c->block.blockOutput = nullptr;
  c->block.blockBase = Point3{0, 0, 0};
  KitEntityList list = kitStartEntityList(block);
  bool ended = false;
  while (const KitEntityHeader* header = kitNextEntity(&list)) {
    ++c->entityNumber;
    if (header->type == kitTypeBlock) {
      if (c->block.blockOutput) continue;  // one group per block body
      ++c->block.blockDepth;
      KitEntityData* data = kitReadEntityData(c->drawing, header);
      const KitBlockData* b = data ? data->as<KitBlockData>() : nullptr;
      c->block.blockBase = dwgScaled(b ? b->base : block->base, c->scale);
      kitFreeEntityData(data);
      c->block.blockOutput = objNewGroup();
      if (!c->block.blockOutput) {
        --c->block.blockDepth;
        return false;
      }
      continue;
    }
    if (header->type == kitTypeEndBlock) {
      ended = true;
      break;
    }
    if (!c->block.blockOutput) continue;
    KitEntityData* data = kitReadEntityData(c->drawing, header);
    if (!data) continue;
    KitEntityHeader copy = *header;
    dwgConvertEntity(c, &copy, data);
    kitFreeEntityData(data);
  }
  *group = c->block.blockOutput;
  *base = c->block.blockBase;
  if (c->block.blockOutput) --c->block.blockDepth;
  if (!ended) {
    dwgDeleteList(group);
    return false;
  }
  return true;
}

// Sets what the block hands down from the inserting entity, converts the
// block and restores the outer state. Null when nothing was built.
Handle convertBlockFor(DwgImportContext* c, const KitEntityHeader* h, KitHandle blockHandle,
                       const std::string& blockName, Point3* base) {
  const KitBlockHeader* block = blockHandle ? kitBlockHeaderByHandle(c->drawing, blockHandle) : nullptr;
  if (!block && !blockName.empty()) block = kitFindBlockHeader(c->drawing, blockName);
  // A layer the table does not list is no reason to leave the block out:
  // such layers are made when first used.
  if (!block) return nullptr;
  // A block that is being converted is not entered again, and nesting stops.
  if (std::find(c->openBlocks.begin(), c->openBlocks.end(), block) != c->openBlocks.end() ||
      c->block.blockDepth >= kDwgMaxBlockDepth) {
    dwgReportFaultyEntity(c, "Insert");
    return nullptr;
  }
  const DwgBlockState saved = c->block;
  DwgBlockState& b = c->block;
  b.inheritedColour = dwgResolveEntityColour(c, h);
  if (h->colour == 0) b.inheritedTrueColour = saved.inheritedTrueColour;
  else if (h->trueColour >= 0) b.inheritedTrueColour = h->trueColour;
  else b.inheritedTrueColour = -1;
  if (h->lineweight != -2) b.inheritedLineweight = h->lineweight;
  std::string lineType = h->lineType;
  for (char& ch : lineType) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (lineType != "BYBLOCK") {
    if (lineType.empty() || lineType == "BYLAYER") {
      const KitLayer* layer = kitFindLayer(c->drawing, h->layer);
      lineType = layer ? layer->lineType : "";
    }
    b.inheritedLineType = lineType;
  }
  if (saved.blockDepth < 1 || h->layer != "0") b.inheritedLayer = h->layer;
  c->openBlocks.push_back(block);
  Handle group = nullptr;
  const bool ok = convertBlockBody(c, block, &group, base);
  c->openBlocks.pop_back();
  c->block = saved;
  if (!ok) return nullptr;
  Handle children = objRecord(group)->firstChild;
  if (!children) {
    dwgDeleteList(&group);
    return nullptr;
  }
  if (!objNext(children)) {  // one child takes the group's place
    objListUnlink(children, &objRecord(group)->firstChild);
    objClearLinks(children);
    dwgDeleteList(&group);
    return children;
  }
  objUpdateBounds(group);
  return group;
}

// The objects of a list and of the groups in it.
int64_t objectsIn(Handle list, int depth = 0) {
  int64_t n = 0;
  for (Handle h = list; h; h = objNext(h)) {
    ++n;
    if (depth < kDwgMaxBlockDepth + 8) n += objectsIn(objRecord(h)->firstChild, depth + 1);
  }
  return n;
}

Handle groupOf(Handle list) {
  if (!list || !objNext(list)) return list;
  Handle group = objNewGroup();
  if (!group) return nullptr;
  objListInsertChildren(list, group, true);
  objUpdateBounds(group);
  return group;
}

}  // namespace

void dwgConvertInsert(DwgImportContext* c, const KitEntityHeader* h, const KitInsertData* d) {
  const int64_t rows = d->rowCount, columns = d->columnCount;
  const int64_t n = rows * columns;
  // The SEQEND after the INSERT's own attributes is swallowed; it is counted
  // once the block is converted, so that the SEQENDs of the block's
  // polylines still close them.
  struct CountSeqend {
    DwgImportContext* c;
    bool follows;
    ~CountSeqend() {
      if (follows) ++c->pendingSeqends;
    }
  } countSeqend{c, d->attributesFollow != 0};
  if (rows < 1 || columns < 1) return;
  Point3 base{};
  const int64_t budget = c->insertBudget;
  Handle block = convertBlockFor(c, h, d->block, d->blockName, &base);
  if (!block) return;
  // The block's objects come out of the drawing's budget (those the INSERTs
  // inside it made are paid already), and so do those of every further copy.
  const int64_t objects = std::max<int64_t>(1, objectsIn(block));
  const int64_t own = std::max<int64_t>(0, objects - (budget - c->insertBudget));
  if (own > c->insertBudget) {
    dwgDeleteList(&block);
    dwgReportFaultyEntity(c, "Insert");
    return;
  }
  c->insertBudget -= own;
  const Point3 p = dwgScaled(d->insertion, c->scale);
  const Matrix4 m = dwgMultiply(dwgMultiply(dwgMultiply(dwgTranslation(-base.x, -base.y, -base.z),
                                                        dwgScaling(d->scaleX, d->scaleY, d->scaleZ)),
                                            dwgRotationZ(d->rotation)),
                                dwgTranslation(p.x, p.y, p.z));
  Handle result = nullptr;
  if (n == 1) {
    dwgTransformList(c->document, &block, m);
    result = block;
  } else {
    // The converted block pays for the first copy.
    const int64_t copies = std::min({n, kDwgMaxArrayCopies, 1 + c->insertBudget / objects});
    c->insertBudget -= (copies - 1) * objects;
    if (copies < n) {
      char text[96];
      std::snprintf(text, sizeof text, "Faulty element, name: Insert, %lld of %lld copies left out",
                    static_cast<long long>(n - copies), static_cast<long long>(n));
      cfgLogMessage(0, text, 0, 1, 0);
    }
    int64_t made = 0;
    for (int64_t r = 0; r < rows && made < copies; ++r)
      for (int64_t col = 0; col < columns && made < copies; ++col, ++made) {
        Handle copy = nullptr;
        if (objDuplicate(block, &copy) != resOk || !copy) {
          dwgDeleteList(&result);
          dwgDeleteList(&block);
          return;
        }
        const Matrix4 placed = dwgMultiply(
            m, dwgTranslation(col * d->columnSpacing * c->scale, r * d->rowSpacing * c->scale, 0));
        dwgTransformList(c->document, &copy, placed);
        while (copy) {  // a transformation may leave several objects
          Handle o = copy;
          objListUnlink(o, &copy);
          objClearLinks(o);
          dwgPush(o, &result);
        }
      }
    dwgDeleteList(&block);
  }
  Handle placed = groupOf(result);
  if (!placed) return dwgDeleteList(&result);
  dwgApplyOcs(c, h, &placed);
  dwgAddObject(c, h, placed);
}

void dwgConvertDimension(DwgImportContext* c, const KitEntityHeader* h, const KitDimensionData* d) {
  Point3 base{};
  Handle block = convertBlockFor(c, h, d->block, d->blockName, &base);
  if (!block) return;
  const Point3 p = dwgScaled(d->blockInsertion, c->scale);
  dwgTransformList(c->document, &block, dwgTranslation(p.x - base.x, p.y - base.y, p.z - base.z));
  Handle placed = groupOf(block);
  if (!placed) return dwgDeleteList(&block);
  dwgApplyOcs(c, h, &placed);
  dwgAddObject(c, h, placed);
}
