#include "platform/qcore/user_fields.h"

#include <functional>

#include "platform/com/guid_text.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/session.h"
#include "platform/qcore/user_store.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "UserFields";

// Calls `row` with each catalog of the user and each of the user's values
// there, until it answers true; true when one did.
bool eachValue(const CUserContext* user, const std::function<bool(Catalog&, SqlStatement&)>& row) {
  if (!user) return false;
  for (int32_t id : CatalogHub::instance().openIds()) {
    const qcore::UserContext* context = user->contextIn(id);
    if (!context || context->userId <= 0) continue;
    Catalog* c = CatalogHub::instance().catalog(id);
    if (!c) continue;
    CatalogLock lock(id);
    SqlStatement* s = c->db().prepare("SELECT field_uid, type, name, value FROM UserFieldValues WHERE user_id = ?");
    if (!s) continue;
    SqlQuery q(*s);
    q->bind(1, int64_t{context->userId});
    while (q->step())
      if (row(*c, *s)) return true;
  }
  return false;
}

GUID uidOf(const SqlStatement& s) {
  const std::vector<uint8_t> bytes = s.getBlob(0);
  return bytes.size() == 16 ? guidFromBytes(bytes.data()) : GUID{};
}

long notFound(const std::string& what, long line) {
  return qcReportStatus(fail(Error::NotFound, "the user has no field " + what), kSource, line);
}

}  // namespace

long ucFindFieldByName(const CUserContext* user, const std::string& name, GUID* uid) {
  if (eachValue(user, [&](Catalog&, SqlStatement& s) {
        if (s.getText(2) != name) return false;
        *uid = uidOf(s);
        return true;
      }))
    return 1;
  return notFound("\"" + name + "\"", __LINE__);
}

long ucGetField(const CUserContext* user, const GUID& uid, UserFieldValue* out) {
  if (eachValue(user, [&](Catalog&, SqlStatement& s) {
        if (!(uidOf(s) == uid)) return false;
        out->type = static_cast<long>(s.getInt(1));
        out->name = s.getText(2);
        out->text = s.columnType(3) == SQLITE_TEXT ? s.getText(3) : std::string();
        out->number = s.getInt(3);
        out->real = s.getReal(3);
        return true;
      }))
    return 1;
  return notFound(guidToString(uid), __LINE__);
}

long ucGetFieldEntryText(const CUserContext* user, const GUID& uid, uint8_t language, std::string* text) {
  long found = 0;
  Status st;
  const bool had = eachValue(user, [&](Catalog& c, SqlStatement& s) {
    if (!(uidOf(s) == uid)) return false;
    const int64_t entry = s.getInt(3);
    // Per list that has the entry: its text in the language, else its own (language 0).
    SqlStatement* t = c.db().prepare(
        "SELECT list_id, language, text FROM StringListTexts WHERE entry_id = ? AND language IN (?, 0) "
        "ORDER BY list_id, language = 0");
    if (!t) {
      st = c.db().storageError("cannot read the string lists");
      return true;
    }
    SqlQuery q(*t);
    q->bind(1, entry).bind(2, int64_t{language});
    int64_t list = -1;
    while (q->step()) {
      if (q->getInt(0) == list) continue;  // the list's text in the language came first
      list = q->getInt(0);
      *text = q->getText(2);
      ++found;
    }
    if (found != 1)
      st = fail(found ? Error::InvalidArgument : Error::NotFound,
                "the user's value " + std::to_string(entry) + (found ? " names an entry of several string lists"
                                                                  : " names no string-list entry"));
    return true;
  });
  if (!had) return notFound(guidToString(uid), __LINE__);
  return qcReportStatus(st, kSource, __LINE__);
}
