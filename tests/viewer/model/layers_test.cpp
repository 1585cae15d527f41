/*
 * Exercises a document's layers: the standard and background layers, the current layer, copy
 * names, merging of inserted layers, name lists and bounds. Layers and objects that join the
 * document are not freed here, while loose lists, name lists and stray objects are disposed by the
 * test that made them. The last test swaps in neighbour hooks that store what they receive in two
 * globals, and the steps after a swap depend on it.
 */
#include <string>

#include "viewer/base/geometry/mapping.h"

#include "tests/viewer/model/model_fixture.h"

namespace model_test {
namespace {

class LayersTest : public ModelTest {
 protected:
  // Copies the name into a string, so that expectations compare characters and not addresses.
  std::u16string nameOf(Handle layer) { return objAs<LayerObject>(layer)->name; }
};

// Order matters: the standard layer leads the list and is current, the background ends it and does
// not print. Asking to delete the standard layer leaves both in place.
TEST_F(LayersTest, ANewDocumentHasTheStandardAndBackgroundLayers) {
  ASSERT_TRUE(layCreateDefaultLayers(doc()));
  EXPECT_EQ(layCountLayers(doc()), 2);
  Handle first = layers();
  EXPECT_EQ(nameOf(first), u"Standard layer");
  EXPECT_EQ(layGetCurrent(doc()), first);
  Handle last = objListLast(layers());
  EXPECT_EQ(nameOf(last), u"Background");
  EXPECT_EQ(objAs<LayerObject>(last)->printable, 0);
  EXPECT_EQ(layFindBackgroundLayer(doc()), last);
  layDelete(doc(), first);
  EXPECT_EQ(layCountLayers(doc()), 2);
}

// For visibility, -1 means toggle: 1 to 0, then back to 1. A layer made current loses its lock,
// and the former current layer loses its mark. Deleting the current layer hands the role to the
// standard layer, so the document still has one.
TEST_F(LayersTest, SettersToggleAndCurrentMoves) {
  layCreateDefaultLayers(doc());
  Handle extra = layNew(doc(), u"Plan");
  // Read again after later calls, so the test relies on the layer's record staying where it is.
  auto* l = objAs<LayerObject>(extra);
  laySetVisible(doc(), extra, -1);
  EXPECT_EQ(l->visible, 0);
  laySetVisible(doc(), extra, -1);
  EXPECT_EQ(l->visible, 1);
  l->locked = 1;
  laySetCurrent(doc(), extra);
  EXPECT_EQ(l->locked, 0);
  EXPECT_EQ(layGetCurrent(doc()), extra);
  EXPECT_EQ(objAs<LayerObject>(layFindStandardLayer(doc()))->current, 0);
  layDelete(doc(), extra);
  EXPECT_EQ(layGetCurrent(doc()), layFindStandardLayer(doc()));
}

// layMakeCopyName takes the wanted name from the buffer and writes the free one back into it, so
// each round starts with a fresh buffer of full layer name length. The first two results are then
// added as layers, which forces the next suffix.
TEST_F(LayersTest, CopyNamesAreFree) {
  layNew(doc(), u"Plan");
  char16_t name[kLayerNameLength] = u"Plan";
  layMakeCopyName(layers(), name);
  EXPECT_EQ(std::u16string(name), u"Plan Copy");
  layNew(doc(), u"Plan Copy");
  char16_t again[kLayerNameLength] = u"Plan";
  layMakeCopyName(layers(), again);
  EXPECT_EQ(std::u16string(again), u"Plan Copy 1");
  layNew(doc(), u"Plan Copy 1");
  char16_t third[kLayerNameLength] = u"Plan";
  layMakeCopyName(layers(), third);
  EXPECT_EQ(std::u16string(third), u"Plan Copy 2");
}

TEST_F(LayersTest, ReadLayersGetTheProgramsNamesAndTheBackgroundLast) {
  Handle list = nullptr;
  Handle background = layNew(nullptr, u"Hintergrund");
  objAs<LayerObject>(background)->type = kLayerBackground;
  // The background starts at the head. The call has to move it behind Other and put the absent
  // standard layer just before it, giving Other, standard, background.
  objListInsert(background, &list, nullptr, false);
  objListInsert(layNew(nullptr, u"Other"), &list, nullptr, false);
  layEnsureStandardLayers(&list, false);
  EXPECT_EQ(nameOf(background), u"Background");
  EXPECT_EQ(objListLast(list), background);
  EXPECT_EQ(objListCount(list), 3);
  EXPECT_EQ(objAs<LayerObject>(objRecord(background)->previous)->type, kLayerStandard);
  objDelete(&list, false, false, false);
}

// The inserted Plan clashes with the document's in both name and id, so it arrives at the head as
// a copy with a new id. The inserted standard layer does not stay a layer: its group goes to the
// document's own standard layer. That makes 2 + 1 + 1 = 4 layers.
TEST_F(LayersTest, InsertedLayersMerge) {
  layCreateDefaultLayers(doc());
  Handle plan = layNew(doc(), u"Plan");
  objRecord(plan)->id = 900;
  Handle inserted = nullptr;
  objListInsert(layNew(nullptr, u"Plan"), &inserted, nullptr, false);
  Handle standard = layNew(nullptr, u"Standard layer");
  objAs<LayerObject>(standard)->type = kLayerStandard;
  objListInsertChildren(objNewGroup(), standard, true);
  objListInsert(standard, &inserted, nullptr, false);
  objRecord(inserted)->id = 900;
  EXPECT_EQ(layMergeInsertedLayers(doc(), inserted), 1);
  EXPECT_EQ(layCountLayers(doc()), 4);
  Handle copy = layers();
  EXPECT_EQ(nameOf(copy), u"Plan Copy");
  EXPECT_EQ(objAs<LayerObject>(copy)->type, kLayerOrdinary);
  EXPECT_NE(objRecord(copy)->id, 900u);
  EXPECT_EQ(objListCount(objRecord(layFindStandardLayer(doc()))->firstChild), 1);
}

TEST_F(LayersTest, NameListsAndObjectsOnLayers) {
  layCreateDefaultLayers(doc());
  Handle list = nullptr;
  // With 2 as the last argument the list takes in just the standard layer of the two. Lookups
  // return the index of an entry, or -1 for a name that is not listed.
  ASSERT_EQ(layBuildNameList(layers(), &list, 2), resOk);
  ASSERT_EQ(memGetHandleSize(list), sizeof(LayerNameEntry));
  EXPECT_EQ(std::u16string(memHandleAs<LayerNameEntry>(list)->name), u"Standard layer");
  EXPECT_EQ(memHandleAs<LayerNameEntry>(list)->mark, -1);
  EXPECT_EQ(layFindNameInList(u"Standard layer", list), 0);
  EXPECT_EQ(layFindNameInList(u"Background", list), -1);
  memDisposeHandle(list);

  Handle line = makePolyline({{0, 0}, {3, 4}});
  // The standard layer is current, so it receives the line, and its bounds must already cover the
  // line when the call returns.
  layAddObjectToCurrent(doc(), line);
  EXPECT_EQ(layFindLayerOf(doc(), line), layFindStandardLayer(doc()));
  EXPECT_EQ(objRecord(layFindStandardLayer(doc()))->bounds.xMax, 3.0f);
  Box3 box;
  objGetDocumentBoundingBox(layers(), &box, 4);
  EXPECT_EQ(box.yMax, 4.0f);
  objGetDocumentBoundingBox(layers(), &box, 0);
  EXPECT_EQ(box.yMax, 4.0f);
}

TEST_F(LayersTest, PolygonPointsJoinAPointList) {
  Handle target = makePolyline({{0, 0}, {1, 0}});
  objRecord(target)->kind = ObjKindPointList;
  Handle touching = makePolyline({{1.005f, 0}, {2, 0}, {3, 0}});
  objListInsertChildren(objNewGroup(), touching, false);
  objRecord(touching)->attachments = 1;
  // elementCount runs one below the number of points: 2 points and 3 more with one shared make 4,
  // hence 3. The line further off shares none, so its 2 points make 6, hence 5.
  ASSERT_EQ(objAppendPolygonPoints(target, touching), resOk);
  EXPECT_EQ(objRecord(target)->elementCount, 3);  // the start coincides with the last point
  EXPECT_EQ(objRecord(target)->attachments, 1);
  EXPECT_EQ(objListCount(objRecord(target)->firstChild), 1);
  Handle apart = makePolyline({{5, 5}, {6, 6}});
  ASSERT_EQ(objAppendPolygonPoints(target, apart), resOk);
  EXPECT_EQ(objRecord(target)->elementCount, 5);
  EXPECT_EQ(pointsOf(target).back().x, 6.0f);
  // The last point at 6 plus 2.6 for the marker.
  EXPECT_FLOAT_EQ(objRecord(target)->bounds.xMax, 8.6f);  // point lists add their marker size
  // None of the three joined the document, and appending does not use up the source lines, so all
  // are freed here.
  for (Handle* h : {&target, &touching, &apart}) objDisposeObject(h, nullptr, false);
}

TEST_F(LayersTest, TheDocumentWindowOfAnObjectIsFoundById) {
  layCreateDefaultLayers(doc());
  Handle line = makePolyline({{0, 0}, {1, 1}});
  layAddObjectToCurrent(doc(), line);
  EXPECT_EQ(objFindDocumentWindow(line), doc());
  // A group on no layer belongs to no window, and this test alone has to free it.
  Handle stray = objNewGroup();
  EXPECT_EQ(objFindDocumentWindow(stray), nullptr);
  objDisposeObject(&stray, nullptr, false);
}

// The hooks below capture nothing, so they report through these globals. Values persist between
// steps and are reset before each check.
DeviceRect gViewRect;
int gFontCalls = 0;

TEST_F(LayersTest, SelectionAreasFontsAndClosing) {
  layCreateDefaultLayers(doc());
  mdlNeighbours().rndSetViewRect = [](const DeviceRect* r) { gViewRect = *r; };
  mdlNeighbours().tblRegisterDocumentFonts = [](Handle, void*) { ++gFontCalls; };
  geoSetResolution(72);
  geoSetMapping(0, 100, 1);
  Handle line = makePolyline({{10, 20}, {30, 40}});
  objRecord(line)->selection = 1;
  layAddObjectToCurrent(doc(), line);
  gViewRect = {};
  // With the origin at (0, 100) and scale 1 the line covers x 10 to 30 and y 60 to 80 on the
  // device. The expected edges lie 10 pixels further out: left 10 - 10 = 0, right 30 + 10 = 40,
  // top 60 - 10 = 50.
  objInvalidateSelectionArea(layers(), true);
  EXPECT_EQ(gViewRect.left, 0);
  EXPECT_EQ(gViewRect.right, 40);
  EXPECT_EQ(gViewRect.top, 50);  // world y 40 lies 60 pixels below the origin at y 100
  // While this flag is set the view rectangle is not touched, so the zeroed one stays. The flag
  // has to be cleared again before the later steps.
  appSetFlagBits(kAppFlagDeletingList);
  gViewRect = {};
  objInvalidateSelectionArea(layers(), true);
  EXPECT_EQ(gViewRect.right, 0);
  appClearFlagBits(kAppFlagDeletingList);

  Handle text = objAllocate(ObjKindText, 0);
  layAddObjectToCurrent(doc(), text);
  Handle names = nullptr;
  layBuildNameList(layers(), &names, 0);
  gFontCalls = 0;
  layRegisterListedLayerFonts(layers(), names, nullptr);
  EXPECT_EQ(gFontCalls, 1);
  memDisposeHandle(names);

  EXPECT_FALSE(docCloseCurrent(nullptr, 0));  // the view of the first document window did not close
  // Replaces the hook for the rest of the test, so the case with an open window has to come first.
  mdlNeighbours().vwFirstWindowOfKind = [](uint32_t) { return HWND{}; };
  EXPECT_TRUE(docCloseCurrent(nullptr, 0));  // no window at all
}

}  // namespace
}  // namespace model_test
