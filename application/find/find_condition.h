#pragma once
// One condition row of a find window (CFindCondition): connector, field,
// operator and value. The three first are popup combo boxes; the value is a
// text field for typed values and a combo box for truth values and string
// lists. The row keeps its value in a typed record (tConditionValue), reads
// it from the editor, checks it before a search, and writes itself in its
// two text forms (the stored line and the query language).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/condition_operators.h"

class CFindComboBox;
class CFindValueEdit;
class CFindWindow;
class CP_Pane;

// One field a find window offers.
struct tFieldDesc {
  GUID uid{};
  uint32_t type = 0;
  uint32_t interpretation = 0;
  uint32_t indexKinds = 0;  // or-ed over the catalogs: bit 1 comparisons, bit 2 words
};

// The value of a condition.
struct tConditionValue {
  CXString text;
  uint8_t boolean = 0;
  int32_t integer = 0;
  double real = 0.0;
  uint32_t dateTime = 0;
  int32_t listItemId = -1;
  CXString thumbnailName;
  int32_t thumbnailMean = -1;
  int32_t thumbnailDeviation = -1;
  CXString categoryText;
  int32_t categoryCatalogId = -1;
  int32_t categoryId = -1;
  CXString categoryPath;
};

// Messages a row broadcasts to its window.
enum : long { kFindMsgRowTargeted = -103, kFindMsgRowUntargeted = -104 };

class CFindCondition : public CP_M_Commander, public CP_M_Broadcaster, public CP_M_Listener {
 public:
  // The panes are the places of the connector, field, operator and value.
  CFindCondition(CP_Pane* parent, CFindWindow* window, const CP_Rect panes[4],
                 const std::vector<tFieldDesc>* fieldDescs, const std::vector<CXString>* fieldNames);
  ~CFindCondition() override;
  // Whether every control of the row was made; a row that is not complete is
  // destroyed by its window.
  bool isComplete() const { return m_complete; }

  CP_M_Commander* getFirstTarget();
  CP_M_Commander* getLastTarget();

  void setConnector(long connector);
  long getConnector() const { return m_connector; }
  // Chooses a field by its index in the window's list; 0 for an index outside it.
  long setField(unsigned long index);
  unsigned long getField() const { return m_fieldIndex; }
  void setOperator(long op);
  long getOperator() const { return m_operatorId; }
  void setValue(const tConditionValue& value);
  const tConditionValue* getValue() const { return &m_value; }
  long hasTimePart() const { return m_hasTimePart; }
  const tFieldDesc* fieldDesc() const;

  // Reads the value from the editor (cleared first when asked); false with
  // *expected (what the value must look like) when the text does not read as
  // a value of the field's type.
  bool readValue(bool clearFirst, std::string* expected = nullptr);
  // Shows the value in the editor that fits the field's type.
  void updateValueEditor();
  // 1 when the row can be searched; 0 after a beep, with the value editor as
  // the target and *expected saying what the value must look like.
  long validate(std::string* expected = nullptr);

  void setFirstRow(bool first);
  bool isFirstRow() const { return m_isFirstRow; }
  void setVisible(bool show);
  void moveBy(long distance);

  // The row's text: stored line (false) or query language (true).
  std::string getQueryText(bool queryLanguage);
  // Restores the row from a stored line; false with *error naming the part
  // that does not fit.
  bool setFromStoredText(const std::string& line, std::string* error);

  // Takes the thumbnail statistics of the first record of the collection
  // with this name that has both; 1 when the search ran without error.
  long lookupThumbnailReference(const CXString& name);

  // Drops on the value editor. A category fits the categories field and
  // text fields (which take its name); a record gives its value of the row's
  // field (the thumbnail row: its likeness statistics). 1 when the row took
  // it; a record without a value there beeps.
  bool canAcceptCategoryDrop() const;
  long acceptCategoryDrop(int32_t catalogId, int32_t categoryId);
  bool canAcceptRecordDrop() const { return fieldDesc() != nullptr; }
  long acceptRecordDrop(int32_t catalogId, int32_t recordId);

  // What the value field offers to choose from: for the format field the
  // format names of the filters, for other text fields the values searched
  // for before (newest first, at most 20 per field); empty for other fields.
  std::vector<CXString> valueChoices() const;
  // Keeps a searched text of a text field among its remembered values.
  void rememberValue(const GUID& field, const CXString& text);

  // The label of operator entry k.
  bool getOperatorLabel(uint32_t k, uint32_t type, std::string* out) const;
  // The value shown in the value editor as text.
  CXString valueText() const;

  CFindComboBox* connectorBox() const { return m_connectorBox; }
  CFindComboBox* fieldBox() const { return m_fieldBox; }
  CFindComboBox* operatorBox() const { return m_operatorBox; }
  CFindComboBox* valueList() const { return m_valueBox; }
  CFindValueEdit* valueEdit() const { return m_valueEdit; }

  void ListenForMessage(const CP_Message& message) override;
  bool CanBecomeTarget() override { return false; }

 private:
  bool parseConnector(const std::string& label);
  bool parseField(const std::string& name);
  bool parseOperator(const std::string& label, uint32_t type);
  bool usesValueList() const;
  std::string storedValueText() const;

  CFindWindow* m_window;
  bool m_isFirstRow = false;
  bool m_complete = false;
  const std::vector<tFieldDesc>* m_fieldDescs;
  const std::vector<CXString>* m_fieldNames;
  long m_connector = 0;
  unsigned long m_fieldIndex = static_cast<unsigned long>(-1);
  long m_operatorId = -1;
  tConditionValue m_value;
  long m_hasTimePart = 0;
  const qcore::SFindOpMapping* m_operators = nullptr;
  uint32_t m_operatorCount = 0;
  CFindComboBox* m_connectorBox = nullptr;
  CFindComboBox* m_fieldBox = nullptr;
  CFindComboBox* m_operatorBox = nullptr;
  CFindComboBox* m_valueBox = nullptr;
  CFindValueEdit* m_valueEdit = nullptr;
};

// Values in the text the value editor shows and the stored line holds.
// Dates: "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (UTC).
bool findParseDate(const std::string& text, uint32_t* seconds, bool* timePart);
std::string findFormatDate(uint32_t seconds, bool timePart);
bool findParseInteger(const std::string& text, int32_t* out);
bool findParseReal(const std::string& text, double* out);
std::string findFormatReal(double value);
