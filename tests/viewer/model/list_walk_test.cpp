/*
 * Runs the tree walkers and list primitives over a small document of two layers and checks which
 * handles are visited and in what order. SetUp builds the tree, walk sends a static callback
 * through it, and the callback appends each handle to a vector it reaches through the user
 * pointer. Some tests set links and marks by hand to produce cycles or partly selected groups, and
 * take the cycles apart again before going on. Expected sizes are counted from this one tree, so a
 * change to SetUp has to be carried into them.
 */
#include <algorithm>
#include <vector>

#include "tests/viewer/model/model_fixture.h"

namespace model_test {
namespace {

// Layer A with its contents makes 7 records (layer, path, group with two members, text box with
// one) and layer B with its path makes 2.
class ListWalkTest : public ModelTest {
 protected:
  // Standard layer "A" (first) with a path, a group holding a path and a
  // polyline, and a text box holding a path; hidden layer "B" with a path.
  void SetUp() override {
    ModelTest::SetUp();
    // Made first because layNew puts a new layer in front, which leaves A at the head.
    hidden = layNew(doc(), u"B");
    shown = layNew(doc(), u"A");
    objAs<LayerObject>(hidden)->visible = 0;
    const Point3 p{0, 0, 0}, q{1, 1, 0};
    auto path = [&] { return objNewBezierPath(&p, &p, &q, &q, nullptr, 0, kFlagCompute); };
    group = objNewGroup();
    objListInsertChildren(path(), group, false);
    objListInsertChildren(objNewLine(&p, &q, nullptr), group, false);
    box = objNewTextBox(1);
    objListInsertChildren(path(), box, false);
    // With false as the last argument children are appended, so the layer holds path, group, text
    // box in that order.
    objListInsertChildren(path(), shown, false);
    objListInsertChildren(group, shown, false);
    objListInsertChildren(box, shown, false);
    objListInsertChildren(path(), hidden, false);
  }
  // Returns a copy, so an earlier result survives the next walk in the same test.
  std::vector<Handle> walk(uint32_t flags, uint32_t mask) {
    visited.clear();
    objWalkTree(doc(), record, flags, mask, this);
    return visited;
  }
  // Static, so that it can be passed as a plain function; self brings the fixture back. After a
  // return of 1 the walk goes on.
  static uint8_t record(Handle h, uint32_t, void* self) {
    static_cast<ListWalkTest*>(self)->visited.push_back(h);
    return 1;
  }
  Handle hidden = nullptr, shown = nullptr, group = nullptr, box = nullptr;
  std::vector<Handle> visited;
};

// Paths on A: one directly, one in the group, one in the text box, so 3; the hidden layer adds a
// fourth. Without descent not even a layer's direct children are reached. A locked layer is left
// out together with its contents unless the flag asks for it.
TEST_F(ListWalkTest, KindMaskAndLayerFlagsChooseTheVisits) {
  EXPECT_EQ(walk(kWalkLive, objKindMask(ObjKindBezierPath)).size(), 3u);  // not the hidden layer's
  EXPECT_EQ(walk(kWalkLive | kWalkHiddenLayers, objKindMask(ObjKindBezierPath)).size(), 4u);
  EXPECT_EQ(walk(kWalkLive | kWalkNoDescent, objKindMask(ObjKindBezierPath)).size(), 0u);
  EXPECT_EQ(walk(kWalkLive, objKindMask(ObjKindLayer)).size(), 1u);
  objAs<LayerObject>(shown)->locked = 1;
  EXPECT_EQ(walk(kWalkLive, kAllKinds).size(), 0u);
  EXPECT_EQ(walk(kWalkLive | kWalkLockedLayers, objKindMask(ObjKindLayer)).size(), 1u);
  EXPECT_FALSE(appGetFlags() & kAppFlagWalkInProgress);
}

TEST_F(ListWalkTest, BackwardsAndPostOrder) {
  const auto forward = walk(kWalkLive | kWalkHiddenLayers, objKindMask(ObjKindLayer) | objKindMask(ObjKindGroup));
  ASSERT_EQ(forward.size(), 3u);
  EXPECT_EQ(forward[0], shown);
  // Backwards turns siblings round, but a parent still comes before its children: hidden layer,
  // its path, shown layer, text box.
  const auto back = walk(kWalkLive | kWalkHiddenLayers | kWalkBackwards, kAllKinds);
  EXPECT_EQ(back.front(), hidden);
  EXPECT_EQ(back[2], shown);
  EXPECT_EQ(back[3], box);  // the last object of the layer first
  // Post-order puts children before their parent, so the one visible layer comes last.
  const auto post = walk(kWalkLive | kWalkPostOrder, kAllKinds);
  const auto at = [&](Handle h) { return std::find(post.begin(), post.end(), h) - post.begin(); };
  EXPECT_LT(at(objRecord(group)->firstChild), at(group));
  EXPECT_EQ(post.back(), shown);
}

TEST_F(ListWalkTest, SelectedObjectsInsideUnselectedGroupsAreFound) {
  Handle inner = objRecord(group)->firstChild;
  objRecord(inner)->selection = 1;
  // Says that something inside is selected, not the group itself. The walk has to go through the
  // group without reporting it.
  objRecord(group)->selection = kSelDescendant;
  EXPECT_EQ(walk(kWalkSelected, kAllKinds & ~objKindMask(ObjKindLayer)), std::vector<Handle>{inner});
  // With true just the selected objects go: the group keeps one of its two members and the layer
  // all three children.
  objDelete(&objRecord(shown)->firstChild, true, false, false);
  EXPECT_EQ(objListCount(objRecord(group)->firstChild), 1);
  EXPECT_EQ(objListCount(objRecord(shown)->firstChild), 3);
}

TEST_F(ListWalkTest, DeletedObjectsAreSkippedUnlessAskedFor) {
  Handle first = objRecord(shown)->firstChild;
  // With true the object is marked as deleted but stays in its list, which is why a walk can still
  // ask for it.
  objDisposeObject(&first, nullptr, true);
  EXPECT_EQ(walk(kWalkLive, objKindMask(ObjKindBezierPath)).size(), 2u);
  EXPECT_EQ(walk(kWalkLive | kWalkDeleted, objKindMask(ObjKindBezierPath)).size(), 3u);
}

// Frees the visited object for good; the kind mask of the walk decides which objects those are.
// The head is passed along so that it can be updated if the first member goes. Once this returns,
// h must not be read again, neither for its children nor for its next link.
uint8_t disposeGroups(Handle h, uint32_t, void* head) {
  Handle victim = h;
  objDisposeObject(&victim, static_cast<Handle*>(head), false);
  return 1;
}

// The group goes with its two members, 3 records, and the text box with its path, 2 more, so 5 in
// all.
TEST_F(ListWalkTest, ACallbackThatFreesItsObjectIsNotFollowedInside) {
  const int32_t before = objTreeCount(layers());
  objWalkLayers(layers(), disposeGroups, kWalkLive, objKindMask(ObjKindGroup), &objRecord(shown)->firstChild);
  EXPECT_EQ(objTreeCount(layers()), before - 3);
  objWalkList(nullptr, objRecord(shown)->firstChild, disposeGroups, kWalkLive, objKindMask(ObjKindTextBox),
              &objRecord(shown)->firstChild);
  EXPECT_EQ(objTreeCount(layers()), before - 5);
}

TEST_F(ListWalkTest, CyclesEndEveryLoop) {
  Handle a = objRecord(shown)->firstChild;
  Handle c = objListLast(a);
  objRecord(c)->next = a;  // a broken chain: the last member points back to the first
  const int32_t n = objListCount(a);  // the cycle is seen within a few extra steps
  // The chain has three members, and the count may overrun by a few steps before the cycle is
  // noticed. Likewise the walk may visit the 7 records of layer A twice, but no more.
  EXPECT_GE(n, 3);
  EXPECT_LE(n, 6);
  EXPECT_LE(walk(kWalkLive, kAllKinds).size(), 2u * 7u);
  EXPECT_EQ(objFindById(layers(), 0xABCDEF), nullptr);
  // The ring is opened first, so that the next part meets a cycle through child links alone.
  objRecord(c)->next = nullptr;
  Handle inner = objRecord(group)->firstChild;
  objRecord(inner)->firstChild = group;  // a child list that holds its ancestor
  objRecord(inner)->attachments = 1;
  walk(kWalkLive | kWalkAttachments, kAllKinds);                // ends at the depth limit
  EXPECT_GT(objMaxIdInTree(layers(), 0), 0u);
  objRecord(inner)->firstChild = nullptr;
  objRecord(inner)->attachments = 0;
}

// Climbing from a would go to b and back without end. The layer search falls back to the current
// layer, and the search for the next object gives null.
TEST_F(ListWalkTest, CyclesInParentLinksAreNotFollowed) {
  Handle a = objNewGroup(), b = objNewGroup();
  objRecord(a)->parent = b;
  objRecord(b)->parent = a;
  EXPECT_EQ(layFindLayerOf(doc(), a), layGetCurrent(doc()));
  EXPECT_EQ(objNextInTree(a), nullptr);
  objRecord(a)->parent = objRecord(b)->parent = nullptr;
  objDisposeObject(&a, nullptr, false);
  objDisposeObject(&b, nullptr, false);
}

TEST_F(ListWalkTest, ListPrimitives) {
  Handle list = nullptr;
  Handle a = objNewGroup(), b = objNewGroup(), c = objNewGroup();
  objRecord(a)->parent = group;
  objListInsert(a, &list, kKeepParent, false);
  EXPECT_EQ(objRecord(a)->parent, group);  // parent -1 keeps the parents
  objListInsert(b, &list, nullptr, false);
  // True inserts before b, so the list is a, c, b. It then becomes b, a, c, next a, c, b again,
  // and reversed b, c, a.
  objListInsertAt(c, &list, b, true);
  EXPECT_EQ(objRecord(a)->next, c);
  objMoveToFront(&list, b);
  EXPECT_EQ(list, b);
  objMoveToBack(&list, b);
  EXPECT_EQ(objListLast(list), b);
  objListReverse(&list);
  EXPECT_EQ(list, b);
  objDelete(&list, false, false, false);
  EXPECT_EQ(list, nullptr);

  Handle first = objRecord(group)->firstChild;
  Handle second = objRecord(first)->next;
  // No head is given, so the group's firstChild has to be corrected through the parent link. The
  // unlinked member then belongs to the test, which frees it at the end.
  objListUnlink(first, nullptr);
  EXPECT_EQ(objRecord(group)->firstChild, second);
  EXPECT_EQ(objGetEnclosingGroup(second), group);
  EXPECT_EQ(objGetEnclosingGroup(group), nullptr);
  objDisposeObject(&first, nullptr, false);
}

// Removing the inner group leaves the outer one empty, so both must go in a single call. The
// layer's list gets shorter by one, since the group from SetUp still has members.
TEST_F(ListWalkTest, EmptyGroupsArePurged) {
  Handle outer = objNewGroup();
  objListInsertChildren(objNewGroup(), outer, false);
  objListInsertChildren(outer, shown, true);
  const int32_t before = objListCount(objRecord(shown)->firstChild);
  objPurgeEmptyGroups(doc());
  EXPECT_EQ(objListCount(objRecord(shown)->firstChild), before - 1);
  EXPECT_FALSE(objListContains(objRecord(shown)->firstChild, outer));
}

TEST_F(ListWalkTest, DeletingSelectedPointsCollectsThePieces) {
  Handle line = makePolyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  objListInsertChildren(line, shown, true);
  objRecord(line)->selection = kSelElements;
  // Marking element 1 takes out the stretch from x = 1 to x = 2, while both end points survive:
  // the original keeps 0 to 1 and the new piece starts at 2.
  static_cast<PointElement*>(objGetElement(line, 1))->mark = 1;
  Handle h = line;
  // The list head is handed over because the new piece is put in front of the original and becomes
  // the first child.
  ASSERT_EQ(objDeleteSelectedPoints(doc(), &h, &objRecord(shown)->firstChild, 0), resOk);
  EXPECT_EQ(fakeDocument().elementSelectedDelta, -1);
  Handle head = objRecord(shown)->firstChild;
  EXPECT_NE(head, line);  // the piece split off leads the list
  EXPECT_EQ(objRecord(head)->parent, shown);
  EXPECT_EQ(pointsOf(head).front().x, 2.0f);
  EXPECT_EQ(pointsOf(line).back().x, 1.0f);
  EXPECT_EQ(objRecord(line)->selection & kSelElements, 0u);
}

}  // namespace
}  // namespace model_test
