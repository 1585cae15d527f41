// The view tools of the pointer requests in one process: a document window
// of a frame of the test process, a requester window beside it, requests
// through the frame's message path, and the redlining store played by the test.

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/user/user.h"
#include "tests/viewer/requests/request_builder.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/global_state.h"
#include "viewer/app/request_message.h"
#include "viewer/app/window_procs.h"
#include "viewer/appstate/app_callbacks.h"
#include "viewer/appstate/viewer_state.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/identity.h"
#include "viewer/model/object.h"
#include "viewer/port/port.h"
#include "viewer/redlining/redlining.h"
#include "viewer/render/hotspots.h"
#include "viewer/requests/api_view.h"
#include "viewer/requests/dispatcher.h"
#include "viewer/requests/pointer_requests.h"
#include "viewer/requests/shared_map.h"
#include "viewer/requests/redlining_tools.h"
#include "viewer/requests/request_record.h"
#include "viewer/requests/request_view.h"
#include "viewer/requests/tool_strip.h"

namespace {

struct Store {
  HWND document = nullptr;
  Handle layer = nullptr;
} g_store;

std::vector<std::vector<uint8_t>> g_printed;

LRESULT requesterProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(h, msg, w, l); }

class RequestTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    appClearGlobals();
    tblInitDefaultTables();
    gpInitSharedFonts();
    geoSetResolution(96);
    vwClearWindowGlobals();
    ASSERT_TRUE(vwRegisterWindowClasses(nullptr));
    WindowGlobals* g = vwGetWindowGlobals();
    g->frame = CreateWindowExA(0, kFrameClassName, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    CLIENTCREATESTRUCT create{nullptr, 1};
    g->mdiClient = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, g->frame,
                                   nullptr, nullptr, &create);
    ASSERT_NE(g->mdiClient, nullptr);
    docInstallModelNeighbours();
    vwInstallDocumentWindows();
    vwInstallCallbacks();
    WNDCLASSA cls{};
    cls.lpfnWndProc = requesterProc;
    cls.lpszClassName = "ToolsRequester";
    RegisterClassA(&cls);
  }
  static void TearDownTestSuite() {
    while (HWND w = vwFirstWindowOfKind(kWindowDocument)) appCloseDocumentView(w, 0);
    DestroyWindow(vwGetWindowGlobals()->frame);
  }

  void SetUp() override {
    vwSetViewerStateDefaults(appGetViewerState(), {}, {}, u"Test Sans");
    requester_ = CreateWindowExA(0, "ToolsRequester", "requester", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                                 nullptr, nullptr, nullptr);
    view_ = rndOpenDocumentWindow(nullptr);
    ASSERT_NE(view_, nullptr);
    // The drawing: 200 mm square, its corners marked.
    const StrokeAttributes stroke{1, 1, -256};
    Handle layer = layFindStandardLayer(view_);
    for (auto [a, b] : {std::pair{Point3{0, 200, 0}, Point3{4, 200, 0}}, std::pair{Point3{196, 0, 0}, Point3{200, 0, 0}}}) {
      Handle h = objNewLine(&a, &b, &stroke);
      objUpdateBounds(h);
      objListInsertChildren(h, layer, true);
    }
    // The markup layer with one line from (50,50) to (150,150).
    g_store = Store{};
    g_store.document = view_;
    g_store.layer = layNew(nullptr, u"__Redlining__");
    const Point3 a{50, 50, 0}, b{150, 150, 0};
    Handle mark = objNewLine(&a, &b, &stroke);
    objUpdateBounds(mark);
    objListInsertChildren(mark, g_store.layer, true);
    objUpdateBounds(g_store.layer);
    Handle layers = nullptr;
    docGetLayerList(view_, &layers);
    objListPushFront(g_store.layer, &layers);
    docSetLayerList(view_, layers);
    reqInstallRedliningStore();
    reqFitDocumentInView(view_, rect_);
    g_printed.clear();
    reqInstallPrintHandler([](const uint8_t* r, size_t n) {
      g_printed.emplace_back(r, r + n);
      return 1;
    });
    SetCursorPos(-100, -100);
  }
  void TearDown() override {
    reqSetRedliningTools({});
    reqInstallPrintHandler(nullptr);
    appCloseDocumentView(view_, 0);
    DestroyWindow(requester_);
  }

  std::vector<uint8_t> press(DevicePoint p, uint32_t toolWord) const {
    std::vector<uint8_t> r = reqtest::header(3, hwndToWire(view_));
    r.resize(kRequestHeaderSize + 12, 0);
    reqPutWord(r.data(), kReqOffRecordSize, static_cast<uint32_t>(r.size()));
    reqPutWord(r.data(), kReqOffRequester, hwndToWire(requester_));
    reqPutWord(r.data(), kReqOffRect + 8, static_cast<uint32_t>(rect_.bottom));
    reqPutWord(r.data(), kReqOffRect + 12, static_cast<uint32_t>(rect_.right));
    reqPutWord(r.data(), kReqOffToolWord, toolWord);
    reqPutWord(r.data(), kReqOffToolSet, 0x7FFF);
    reqPutWord(r.data(), kReqOffToolMask, 0x7FFF);
    reqPutWord(r.data(), kReqOffArguments, static_cast<uint32_t>(p.x));
    reqPutWord(r.data(), kReqOffArguments + 4, static_cast<uint32_t>(p.y));
    r[38] = 1;
    return r;
  }
  LRESULT send(const std::vector<uint8_t>& r) const {
    COPYDATASTRUCT data{REQ_MOUSE_DOWN, static_cast<DWORD>(r.size()), const_cast<uint8_t*>(r.data())};
    LRESULT result = 0;
    EXPECT_TRUE(vwHandleRequestMessage(vwGetFrameWindow(), 0, &data, &result));
    return result;
  }
  // The device point of a world point in the request rectangle.
  DevicePoint at(double x, double y) const {
    reqApplyRequestMapping(view_, rect_);
    return DevicePoint{geoWorldToDeviceX(x), geoWorldToDeviceY(y)};
  }
  void pointerAt(DevicePoint p) const {
    POINT s{p.x, p.y};
    ClientToScreen(requester_, &s);
    SetCursorPos(s.x, s.y);
  }

  const DeviceRect rect_{0, 0, 400, 400};
  HWND requester_ = nullptr;
  HWND view_ = nullptr;
};

constexpr uint32_t kPen = kToolRedlining | kToolMarker;

int32_t childCount(Handle layer) {
  int32_t n = 0;
  for (Handle h = objRecord(layer)->firstChild; h; h = objRecord(h)->next) ++n;
  return n;
}

// Strokes through the redlining store: a pointer that never leaves a 5-pixel
// box around the press stores the first point alone and makes no path; 5
// pixels make a Bezier path on "__Redlining__".
TEST_F(RequestTools, AStrokeLandsOnTheMarkupLayerOnceItMovesFivePixels) {
  const DevicePoint start{100, 300};
  ASSERT_EQ(redMarkupLayerOf(view_), g_store.layer);
  pointerAt({start.x + 4, start.y + 4});
  EXPECT_EQ(send(press(start, kPen)), static_cast<LRESULT>(kPen));
  EXPECT_EQ(childCount(g_store.layer), 1);
  pointerAt({start.x + 5, start.y});
  send(press(start, kPen));
  ASSERT_EQ(childCount(g_store.layer), 2);
  Handle path = objRecord(g_store.layer)->firstChild;
  EXPECT_EQ(objRecord(path)->kind, ObjKindBezierPath);
  reqApplyRequestMapping(view_, rect_);
  EXPECT_NEAR(objRecord(path)->bounds.xMin, geoDeviceToWorldX(start.x), 0.01);
  EXPECT_NEAR(objRecord(path)->bounds.xMax, geoDeviceToWorldX(start.x + 5), 0.01);
  // Without the Redlining tool the marker does not draw.
  pointerAt({start.x + 50, start.y});
  send(press(start, kToolMarker));
  EXPECT_EQ(childCount(g_store.layer), 2);
}

TEST_F(RequestTools, TheDeleteToolDeletesTheMarkupObjectUnderThePoint) {
  const uint32_t tool = kToolRedlining | kToolDelete;
  send(press(at(20, 180), tool));  // empty space: nothing goes
  ASSERT_NE(objRecord(g_store.layer)->firstChild, nullptr);
  send(press(at(100, 100), tool));
  EXPECT_EQ(objRecord(g_store.layer)->firstChild, nullptr);
}

TEST_F(RequestTools, ThePrintToolHandsAPrintRequestOn) {
  std::vector<uint8_t> r = press({200, 200}, kToolPrint);
  r.resize(80, 0);
  reqPutWord(r.data(), kReqOffRecordSize, 80);
  reqPutWord(r.data(), 72, 0xABCD);
  send(r);
  ASSERT_EQ(g_printed.size(), 1u);
  const std::vector<uint8_t>& p = g_printed[0];
  ASSERT_EQ(p.size(), 1388u);
  EXPECT_EQ(reqGetWord(p.data(), kReqOffRecordSize), 1388u);
  EXPECT_EQ(reqGetWord(p.data(), kReqOffArgCount), 6u);
  EXPECT_EQ(reqGetWord(p.data(), kReqOffView), hwndToWire(view_));
  EXPECT_EQ(reqGetWord(p.data(), kRequestHeaderSize), 0xABCDu);  // from offset 72 of the request
  EXPECT_EQ(reqGetWord(p.data(), kRequestHeaderSize + 4), 0u);
}

TEST_F(RequestTools, TheRedliningButtonShowsItsToolsAndTheHomeButtonFits) {
  // The Redlining button of the strip: on, the enabled redlining tools join the set.
  std::vector<uint8_t> r = press({0, 0}, kToolHand);
  reqPutWord(r.data(), kReqOffToolSet, 0x01FF);
  reqPutWord(r.data(), kReqOffToolMask, 0x7FFF);
  reqPutWord(r.data(), kReqOffToolFlags, 0x81000000);
  const DevicePoint redlining{kToolStripInset + 8 * kToolButtonWidth + 13, rect_.bottom - kToolStripInset - 9};
  reqPutWord(r.data(), kReqOffArguments, static_cast<uint32_t>(redlining.x));
  reqPutWord(r.data(), kReqOffArguments + 4, static_cast<uint32_t>(redlining.y));
  pointerAt(redlining);
  EXPECT_EQ(send(r), static_cast<LRESULT>(kToolHand | kToolRedlining));
  ViewRecord before{};
  docGetViewRect(view_, &before);
  ViewRecord moved = before;
  moved.originX += 50;
  moved.scale *= 3;
  docSetViewRect(view_, &moved);
  const DevicePoint home{kToolStripInset + 5 * kToolButtonWidth + 13, redlining.y};
  reqPutWord(r.data(), kReqOffArguments, static_cast<uint32_t>(home.x));
  pointerAt(home);
  send(r);
  ViewRecord after{};
  docGetViewRect(view_, &after);
  EXPECT_FLOAT_EQ(after.scale, before.scale);
  EXPECT_FLOAT_EQ(after.originX, before.originX);
}

// The more-tools button of a strip too narrow for every tool: its list holds
// the tools that do not fit, stays open until the next press and chooses the
// tool whose button that press is released on.
TEST_F(RequestTools, TheMoreToolsListOffersTheToolsThatDoNotFit) {
  auto strip = [&](DevicePoint p) {
    std::vector<uint8_t> r = press(p, kToolZoomIn);
    reqPutWord(r.data(), kReqOffToolFlags, 0x81000000);
    return r;
  };
  auto centre = [](const DeviceRect& r) { return DevicePoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  auto listed = [&] { return reqMoreToolsButtons(view_, requester_); };
  constexpr DWORD kWhite = 0xFFFFFF;
  // 15 tools in 400 pixels: 13 and the more-tools button (378 pixels); Import
  // and Preferences do not fit.
  const DevicePoint more{kToolStripInset + 13 * kToolButtonWidth + 13, rect_.bottom - kToolStripInset - 9};
  auto open = [&] {
    pointerAt(more);
    EXPECT_EQ(send(strip(more)), static_cast<LRESULT>(kToolZoomIn));
  };
  ASSERT_TRUE(listed().empty());
  open();
  const std::vector<MoreToolsButton> list = listed();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].tool, kToolImport);
  EXPECT_EQ(list[1].tool, kToolPreferences);
  // A column rising from the more-tools button.
  const int32_t moreLeft = kToolStripInset + 13 * kToolButtonWidth, moreTop = rect_.bottom - kToolStripInset - 18;
  EXPECT_EQ(list[0].rect.left, moreLeft);
  EXPECT_EQ(list[0].rect.bottom, moreTop);
  EXPECT_EQ(list[1].rect.left, moreLeft);
  EXPECT_EQ(list[1].rect.bottom, list[0].rect.top);
  EXPECT_EQ(list[1].rect.bottom - list[1].rect.top, kToolButtonHeight);
  const DevicePoint preferences = centre(list[1].rect);
  EXPECT_NE(usrWindowPixel(requester_, preferences.x, preferences.y), kWhite);  // drawn over the view

  // Released on Preferences: chosen, the list closes and the view comes back.
  pointerAt(preferences);
  EXPECT_EQ(send(strip(preferences)), static_cast<LRESULT>(kToolZoomIn | kToolPreferences));
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(usrWindowPixel(requester_, preferences.x, preferences.y), kWhite);

  // A press in the view while the list is open only closes it: no zoom.
  open();
  ASSERT_EQ(listed().size(), 2u);
  ViewRecord before{};
  docGetViewRect(view_, &before);
  pointerAt({200, 200});
  EXPECT_EQ(send(strip({200, 200})), static_cast<LRESULT>(kToolZoomIn));
  ViewRecord after{};
  docGetViewRect(view_, &after);
  EXPECT_FLOAT_EQ(after.scale, before.scale);
  EXPECT_TRUE(listed().empty());

  // A press on a listed button released outside it chooses nothing.
  open();
  pointerAt({200, 200});
  EXPECT_EQ(send(strip(preferences)), static_cast<LRESULT>(kToolZoomIn));
  EXPECT_TRUE(listed().empty());

  // Escape closes it; a list is its view's and requester's only.
  open();
  EXPECT_TRUE(reqMoreToolsButtons(view_, nullptr).empty());
  std::vector<uint8_t> key = strip({0, 0});
  reqPutWord(key.data(), kReqOffArguments + 8, 0x1B);
  COPYDATASTRUCT data{REQ_KEY_DOWN, static_cast<DWORD>(key.size()), key.data()};
  LRESULT result = 0;
  ASSERT_TRUE(vwHandleRequestMessage(vwGetFrameWindow(), 0, &data, &result));
  EXPECT_EQ(result, static_cast<LRESULT>(kToolHand));
  EXPECT_TRUE(listed().empty());

  // Every tool fits: the button is not there and nothing opens.
  std::vector<uint8_t> few = strip(more);
  reqPutWord(few.data(), kReqOffToolSet, 0x0FFF);
  pointerAt(more);
  send(few);
  EXPECT_TRUE(listed().empty());
}

}  // namespace

namespace {

// The renderer's own hotspot presses report to the client being served.
TEST_F(RequestTools, ARendererHotspotPressReportsToTheServedClient) {
  ASSERT_NE(reqCreateSharedMutex(kSharedMutexName), nullptr);
  ASSERT_TRUE(reqCreateSharedMap());
  const Point3 a{20, 20, 0}, b{80, 80, 0};
  const StrokeAttributes stroke{1, 1, -256};
  Handle hotspot = objNewLine(&a, &b, &stroke);
  objUpdateBounds(hotspot);
  ASSERT_EQ(objNewIdentityBlock(&objRecord(hotspot)->identity), resOk);
  objSetIdString(objRecord(hotspot)->identity, u"h7");
  objIdentityRecord(objRecord(hotspot)->identity)->flags |= kHotspot;
  objListInsertChildren(hotspot, layFindStandardLayer(view_), true);
  reqInstallHotspotPressHooks();
  rndSetHotspotTracking(true, 1);
  uint8_t* record = reqGetSharedView() + kHotspotOffset;
  reqPutWord(record, 0, 0);
  const WorldPoint on{50, 50};
  // Outside a request nobody is told.
  rndTrackHotspot(view_, &on);
  EXPECT_EQ(reqGetWord(record, 0), 0u);
  const std::vector<uint8_t> request = press({0, 0}, kToolHand);
  appGetViewerState()->currentRequest = request.data();
  EXPECT_TRUE(rndTrackHotspot(view_, &on));
  appGetViewerState()->currentRequest = nullptr;
  rndSetHotspotTracking(false, 0);
  EXPECT_EQ(reqGetWord(record, 0), 4u + 8 + 4 + 4 + 4);  // "h7", no name
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record + 8), 2), u"h7");
  reqCloseSharedMap();
}

// A client's press on a hotspot: the link is followed when the button comes up
// on the hotspot, not at the press, and not when it comes up elsewhere.
std::vector<std::u16string> g_followed;

TEST_F(RequestTools, AHotspotsLinkIsFollowedOnlyWhenTheButtonComesUpOnIt) {
  ASSERT_NE(reqCreateSharedMutex(kSharedMutexName), nullptr);
  ASSERT_TRUE(reqCreateSharedMap());
  const Point3 a{20, 20, 0}, b{80, 80, 0};
  const StrokeAttributes stroke{1, 1, -256};
  Handle hotspot = objNewLine(&a, &b, &stroke);
  objUpdateBounds(hotspot);
  Handle identity = nullptr;
  ASSERT_EQ(objNewIdentityBlock(&identity), resOk);
  objRecord(hotspot)->identity = identity;
  objIdentityRecord(identity)->flags |= kHotspot;
  const std::u16string link = u"other.dyo#dyovp_1";
  NamedAttribute entry{};
  std::memcpy(entry.name, u"linkuri", 16);
  entry.type = kAttrLink;
  ASSERT_EQ(memNewHandle(&entry.value.handle, static_cast<uint32_t>((link.size() + 1) * 2)), resOk);
  std::memcpy(memHandleData(entry.value.handle), link.c_str(), (link.size() + 1) * 2);
  ASSERT_EQ(objAddNamedAttribute(identity, &entry), resOk);
  objListInsertChildren(hotspot, layFindStandardLayer(view_), true);
  rndSetHotspotLinkFollower([](HWND, const NamedAttribute* e) -> HWND {
    g_followed.emplace_back(memHandleAs<char16_t>(e->value.handle));
    return nullptr;
  });
  g_followed.clear();
  const struct {
    DevicePoint release;
    size_t followed;
  } cases[] = {{at(150, 30), 0}, {at(50, 50), 1}, {at(79, 79), 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.followed);
    pointerAt(c.release);  // the button is up: this is where it came up
    send(press(at(50, 50), kToolHand));
    ASSERT_EQ(g_followed.size(), c.followed);
  }
  EXPECT_EQ(g_followed.back(), link);
  rndSetHotspotLinkFollower(nullptr);
  reqCloseSharedMap();
}

}  // namespace
