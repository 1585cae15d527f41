#pragma once
// Record view sets: the fields a record list shows in its row view and in its
// thumbnail view. The default set shows name, format, size, modified and the
// categories as rows, and thumbnail and name as cells.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/standard_fields.h"

namespace qcore {

struct ViewSetField {
  GUID uid{};
  std::string name;      // found by name in catalogs without the UID
  long displayKind = 2;  // 1, 2 or 3
  long size = 100;       // pixels; a stored 0 reads as 128
  bool operator==(const ViewSetField&) const = default;
};

// How a view of a set looks: its font and colours (0xRRGGBB).
struct ViewSetLook {
  std::string fontName;  // empty: the framework's small system font
  long fontSize = 0;     // points; 0: the view's own size
  long fontFace = 0;     // style bits
  uint32_t textColour = 0x000000;
  uint32_t background = 0x808080;
  bool operator==(const ViewSetLook&) const = default;
};

struct RecordViewSet {
  std::vector<ViewSetField> rows;
  std::vector<ViewSetField> thumbnails;
};

// The keys of the record list's view kinds 0 (rows), 1 (thumbnails) and 2
// (thumbnails in palette mode).
inline constexpr const char* kRecordListViewKeys[3] = {"com.orvik.recordviewsets.views.DetailsView",
                                                       "com.orvik.recordviewsets.views.ThumbnailView",
                                                       "com.orvik.recordviewsets.views.PaletteMode"};
// The name of the set there is when the user has made none.
inline constexpr char kDefaultRecordViewSetName[] = "Standard";

// A list of named view sets in the preferences: one pack per set, {'Name',
// 'View': list of {'Name': view key, 'Flds': list of {'FUID', 'Name', 'DKnd',
// 'Size'}, and the look}}.
class CViewSetList {
 public:
  // The sets by name, in their stored order; the default set alone when
  // none is stored.
  std::vector<std::string> names() const;
  bool has(const std::string& name) const;
  // The fields a set gives a view kind; false when the set says nothing of it.
  bool getViewFields(const std::string& set, const char* viewKey, std::vector<ViewSetField>* out) const;
  // Adds the set when missing; nonzero on success (listeners of the path hear of it).
  long setViewFields(const std::string& set, const char* viewKey, const std::vector<ViewSetField>& fields);
  // The look a set gives a view kind; false when it names none.
  bool getViewLook(const std::string& set, const char* viewKey, ViewSetLook* out) const;
  // Keeps the view's fields; adds the set and the view when missing.
  long setViewLook(const std::string& set, const char* viewKey, const ViewSetLook& look);

 protected:
  CViewSetList(const char* path, const char* defaultName) : m_path(path), m_defaultName(defaultName) {}

 private:
  const char* m_path;
  const char* m_defaultName;
};

// The record view sets every user shares, kept under "/SSET/RCVW".
class CRecordViewSets : public CViewSetList {
 public:
  CRecordViewSets() : CViewSetList("/SSET/RCVW", kDefaultRecordViewSetName) {}
};

// The category view sets, kept under "/SSET/CTVW" in the same form. A set
// belongs to a category tab by name: "$All" to the tab of all categories,
// otherwise the tab's own name.
inline constexpr char kAllCategoriesViewSetName[] = "$All";
class CCategoryViewSets : public CViewSetList {
 public:
  CCategoryViewSets() : CViewSetList("/SSET/CTVW", kAllCategoriesViewSetName) {}
};

// The information views: the pane of a catalog window and the information
// windows. Of their fields the display kind is the number of text lines a
// row shows (1 to 3) and the size the height of a picture.
inline constexpr char kInfoViewKey[] = "com.orvik.recordviewsets.views.InfoView";
inline constexpr char kInfoWindowKey[] = "com.orvik.recordviewsets.views.InfoWindow";

struct InfoFieldDescriptor {
  GUID uid{};
  std::string name;  // found by name in catalogs without the UID
  long lines = 1;
  long pictureHeight = 64;
  bool ownLook = false;  // the view names its font and colours
  ViewSetLook look;
};

// The fields the information view of `set` shows (the window's with `window`,
// else the pane's), the defaults when the set names none, and the view's
// background (0xRRGGBB) in `colour`. False when `out` is null.
bool getInfoViewSettings(const std::string& set, bool window, std::vector<InfoFieldDescriptor>* out,
                         uint32_t* colour);

// The category information: the view of a category view set, its fields
// read from the catalogs' category tables.
inline constexpr char kCategoryInfoViewKey[] = "com.orvik.categoryviewsets.views.InfoWindow";

// The fields the category information shows for the category view set
// `set`, the defaults when it names none, and its background in `colour`
// (grey 0x808080 when it names none). False when `out` is null.
bool getInfoViewColors(const std::string& set, std::vector<InfoFieldDescriptor>* out, uint32_t* colour);

inline RecordViewSet defaultRecordViewSet() {
  return {{{kFieldRecordName, "Name", 2, 200},
           {kFieldFormat, "Format", 2, 100},
           {kFieldFileSize, "Size", 3, 100},
           {kFieldFileModified, "Modified", 2, 100},
           {kFieldCategories, "Categories", 2, 180}},
          {{kFieldThumbnail, "Thumbnail", 2, 128}, {kFieldRecordName, "Name", 1, 128}}};
}

// What the category information shows when its set names no fields.
inline std::vector<ViewSetField> defaultCategoryInfoFields() { return {{kFieldCategoryName, "Category Name", 1, 64}}; }

// What an information view shows when its set names no fields.
inline std::vector<ViewSetField> defaultInfoViewFields() {
  return {{kFieldRecordName, "Name", 1, 64}, {kFieldThumbnail, "Thumbnail", 1, 64}, {kFieldFormat, "Format", 1, 64},
          {kFieldFileSize, "Size", 1, 64},   {kFieldFileModified, "Modified", 1, 64}, {kFieldCategories, "Categories", 2, 64}};
}

}  // namespace qcore
