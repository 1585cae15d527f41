#pragma once
// CInfoCategoriesEditor: the editor of the Categories row of record
// information - a strip of the catalog window's category tabs over the list
// of the categories every shown record has. Removing the selected ones and
// categories dropped from the window's tree are edits made in the records at
// once: the save writes them with the records, leaving without saving puts
// them back.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "application/info/info_editor.h"

class CInfoCategoryList;
class CP_TabbedView;

// The height of the tab strip over the list.
inline constexpr long kInfoCategoryTabHeight = 22;

class CInfoCategoriesEditor final : public CInfoEditor {
 public:
  explicit CInfoCategoriesEditor(CInfoItem* row) : CInfoEditor(row) {}
  ~CInfoCategoriesEditor() override = default;

  bool build(const CP_Rect& value) override;
  long load(long reread) override;
  void revert() override;
  long write(const tInfoItemRec&, const GUID&, long) override { return 1; }
  bool listen(const CP_Message& message) override;
  bool canFocus() const override { return m_categories != nullptr; }
  void focus() override;
  bool isTarget(const CP_M_Commander* target) const override;
  void written() override;

  long removeSelectedCategories();
  long dropCategories(const std::vector<uint8_t>& block, long apply);
  void showCategoriesInTree();
  CInfoCategoryList* categoryList() const { return m_categories; }
  CP_TabbedView* categoryTabs() const { return m_categoryTabs; }

 private:
  // The list again, the edits made so far kept.
  void reloadKeepingEdits();

  CInfoCategoryList* m_categories = nullptr;
  CP_TabbedView* m_categoryTabs = nullptr;
  // The removals and additions since the load (entry index, category).
  std::vector<std::pair<size_t, LONG>> m_removedCategories;
  std::vector<std::pair<size_t, LONG>> m_addedCategories;
};
