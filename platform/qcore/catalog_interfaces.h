/*
 * Declares the binary contract for working with a catalog: COM interfaces of pure virtual methods,
 * the ids to ask for them, and two plain structs and a callback type that carry data across. A
 * caller starts at ICatalog and gets from it the database, the properties, the category tree and
 * the table layouts; a layout leads on to string lists, and the tree to lists of IDs. IUnknown
 * fills slots 0 to 2, so the first method of each interface is slot 3, and declaration order alone
 * fixes the rest. Inserting, removing or moving a method shifts the later slots and breaks callers
 * that go by number.
 */
#pragma once
// Interfaces of a catalog, its database, properties, users, table layouts,
// string lists and categories, in slot order (see interface_slots.h). The
// slots that callers use by number sit at their numbers; the others hold the
// remaining operations of the object. Out strings are framework strings
// (uString) that the caller frees with uStringDispose.

#include "platform/com/unknown.h"
#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/query_interface.h"

namespace qcore {

// {97532055-A700-4082-8F07-84FF752C9198}
constexpr IID IID_ITableLayout2 = {0x97532055, 0xA700, 0x4082, {0x8F, 0x07, 0x84, 0xFF, 0x75, 0x2C, 0x91, 0x98}};
// {459FD45C-2AA5-407D-A9D5-470371A9963C}
constexpr IID IID_ICategories2 = {0x459FD45C, 0x2AA5, 0x407D, {0xA9, 0xD5, 0x47, 0x03, 0x71, 0xA9, 0x96, 0x3C}};
// {F0B69340-A1EB-4FD1-B14F-CB653AEC0430}
constexpr IID IID_ICatalog4 = {0xF0B69340, 0xA1EB, 0x4FD1, {0xB1, 0x4F, 0xCB, 0x65, 0x3A, 0xEC, 0x04, 0x30}};
// Ids of this library for the interfaces whose ids no caller names.
constexpr IID IID_ICatalog = {0x6B1E3C30, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
// This run of ids differs only in its first part, which counts from 0x6B1E3C30 (ICatalog) to
// 0x6B1E3C38 (IMasterCategories). A new interface needs a value of its own: with a duplicate,
// QueryInterface could not tell the two apart and would hand out the wrong slot table.
constexpr IID IID_IDatabase = {0x6B1E3C31, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
constexpr IID IID_ICatalogProperties = {0x6B1E3C32, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
constexpr IID IID_IUserInfo = {0x6B1E3C33, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
constexpr IID IID_ITableLayout = {0x6B1E3C34, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
constexpr IID IID_IStringListTable = {0x6B1E3C35, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
constexpr IID IID_ICategories = {0x6B1E3C36, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
constexpr IID IID_IEnterpriseCategories = {0x6B1E3C37, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
constexpr IID IID_IMasterCategories = {0x6B1E3C38, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
// {3F0C9A41-7B62-4E1D-8A35-C2D96E4B7A10}
constexpr IID IID_IIdList = {0x3F0C9A41, 0x7B62, 0x4E1D, {0x8A, 0x35, 0xC2, 0xD9, 0x6E, 0x4B, 0x7A, 0x10}};

// Declared ahead because ICatalog's methods name these types before they are defined; a pointer to
// an incomplete type is enough for that.
struct ITableLayout;
struct ICategories;
struct ICatalogProperties;
struct IDatabase;

// One field of a table layout, as ITableLayout slot 14 describes it.
struct tFieldDesc {
  // The caller provides the storage and the callee fills it, so the layout is part of the
  // contract: a member added here would make the callee write past the end of a struct that a
  // caller laid out in the old way.
  GUID uid;
  // The catalog's own number for the field. Stored values refer to a field by this number rather
  // than by its GUID (see the short_id conditions in catalog_maintenance.cpp); ITableLayout slot
  // 13 turns it back into the GUID.
  LONG shortId;
  DWORD type;            // 0-8
  // Has a meaning for integer fields only, so look at type first.
  DWORD interpretation;  // integer sub-type 4, 5 or 6
  DWORD flags;           // the field's flag word
  DWORD indexKinds;
};

// Values are addressed by a record ID and a field GUID, not by the field's short ID. By the COM
// rule, each interface pointer handed out through an out parameter carries a reference that the
// caller must release.
struct ICatalog : IUnknown {
  virtual HRESULT Open() = 0;                                                              // 3
  virtual HRESULT GetName(WCHAR** name) = 0;                                               // 4
  virtual HRESULT GetID(LONG* id) = 0;                                                     // 5
  virtual HRESULT GetRecordLayout(ITableLayout** layout) = 0;                              // 6
  // Only the new record's ID comes back; its values are then set one by one through the Set calls
  // below.
  virtual HRESULT NewRecord(LONG* recordId) = 0;                                           // 7
  virtual HRESULT DeleteRecord(LONG recordId) = 0;                                         // 8
  virtual HRESULT CountRecords(LONG* count) = 0;                                           // 9
  // Answers through the out parameter, not through the HRESULT. It is the way to tell a field that
  // holds 0 or an empty text from one that holds no value at all.
  virtual HRESULT HasValue(LONG recordId, REFGUID field, LONG* has) = 0;                   // 10
  virtual HRESULT DeleteValue(LONG recordId, REFGUID field) = 0;                           // 11
  // Values pass through three typed pairs: integer, real and string. ITableLayout slot 12 tells a
  // field's type when the caller does not know which pair fits.
  virtual HRESULT GetInteger(LONG recordId, REFGUID field, LONG* value) = 0;               // 12
  virtual HRESULT SetInteger(LONG recordId, REFGUID field, LONG value) = 0;                // 13
  virtual HRESULT GetReal(LONG recordId, REFGUID field, double* value) = 0;                // 14
  virtual HRESULT SetReal(LONG recordId, REFGUID field, double value) = 0;                 // 15
  virtual HRESULT GetString(LONG recordId, REFGUID field, WCHAR** text) = 0;               // 16
  virtual HRESULT SetString(LONG recordId, REFGUID field, const WCHAR* text) = 0;          // 17
  // Hands back only the number of hits, not their record IDs.
  virtual HRESULT Find(IQuery* query, LONG method, LONG* count) = 0;                       // 18
  // Typed as plain IUnknown here and in slot 20, so the caller has to ask the object for the
  // interface it needs before using it.
  virtual HRESULT GetUserList(IUnknown** packList) = 0;                                    // 19
  virtual HRESULT SetUserList(IUnknown* packList) = 0;                                     // 20
  virtual HRESULT GetCategories(ICategories** categories) = 0;                             // 21
  // The layout of the category fields, separate from the record layout of slot 6. A field looked
  // up in one need not exist in the other.
  virtual HRESULT GetCategoryLayout(ITableLayout** layout) = 0;                            // 22
  virtual HRESULT CountUsers(LONG* count) = 0;                                             // 23
  virtual HRESULT GetProperties(ICatalogProperties** properties) = 0;                      // 24
  virtual HRESULT GetOptionWord(DWORD* options) = 0;                                       // 25 (bit 0x8000)
  virtual HRESULT GetOption(LONG which, LONG* value) = 0;                                  // 26
  virtual HRESULT GetCounter(LONG* counter) = 0;                                           // 27
  virtual HRESULT IsAdministrable(LONG* yes) = 0;                                          // 28
  virtual HRESULT IsServerCatalog(LONG* yes) = 0;                                          // 29
  // Takes a progress object, which the Maintain of IDatabase (slot 9) does not.
  virtual HRESULT Maintain(LONG operation, IUnknown* progress) = 0;                        // 30
  virtual HRESULT GetState(LONG* state) = 0;                                               // 31
  virtual HRESULT Reestablish() = 0;                                                       // 32
  virtual HRESULT Close() = 0;                                                             // 33
  virtual HRESULT GetFlag(LONG* flag) = 0;                                                 // 34
  virtual HRESULT GetFileName(WCHAR** path) = 0;                                           // 35
  virtual HRESULT GetDatabase(IDatabase** database) = 0;                                   // 36
  virtual HRESULT GetFlags(DWORD* flags) = 0;                                              // 37 (bit 8 clear: access mode 3)

 protected:
  // Protected and not virtual: deleting through an interface pointer does not compile, so an
  // object's life is governed by Release alone. A virtual destructor would also add entries to the
  // slot table. The other interfaces here do the same.
  ~ICatalog() = default;
};

// Reached from ICatalog slot 36. Names such as GetState, GetName, Maintain and Close occur in both
// interfaces but at other slots: Close is 33 there and 41 here. A pointer of one kind must
// therefore never be cast to the other.
struct IDatabase : IUnknown {
  virtual HRESULT IsAvailable(LONG* available) = 0;                       // 3
  virtual HRESULT IsReadOnly(LONG* readOnly) = 0;                         // 4
  virtual HRESULT GetState(LONG* state) = 0;                              // 5
  virtual HRESULT GetConnectionState(LONG* state) = 0;                    // 6
  virtual HRESULT IsWriteProtected(LONG* yes) = 0;                        // 7
  virtual HRESULT IsFlagged(LONG* yes) = 0;                               // 8
  virtual HRESULT Maintain(LONG operation) = 0;                           // 9
  virtual HRESULT GetPath(WCHAR** path) = 0;                              // 10
  virtual HRESULT GetName(WCHAR** name) = 0;                              // 11
  // Takes a char path, while GetPath gives WCHAR text, so a path from there has to be converted
  // before it can be used here.
  virtual HRESULT Backup(const char* path) = 0;                           // 12
  virtual HRESULT Compress() = 0;                                         // 13
  virtual HRESULT GetSchemaVersion(LONG* version) = 0;                    // 14
  // A 64-bit count, since a file can pass the 4 GB that a DWORD can express; do not narrow it.
  virtual HRESULT GetSize(ULONGLONG* bytes) = 0;                          // 15
  virtual HRESULT HasPreferences(LONG* has) = 0;                          // 16
  virtual HRESULT ShowPreferences(LONG flags) = 0;                        // 17
  // 18-40: operations of server databases; a local database answers E_NOTIMPL.
  virtual HRESULT ServerOperation18() = 0;  // 18
  // The placeholders from 18 to 40 hold 23 places in the slot table. With the 15 methods before
  // them (3 to 17) they bring Close to slot 41; dropping one of them would move Close to 40.
  virtual HRESULT ServerOperation19() = 0;  // 19
  virtual HRESULT ServerOperation20() = 0;  // 20
  virtual HRESULT ServerOperation21() = 0;  // 21
  virtual HRESULT ServerOperation22() = 0;  // 22
  virtual HRESULT ServerOperation23() = 0;  // 23
  virtual HRESULT ServerOperation24() = 0;  // 24
  virtual HRESULT ServerOperation25() = 0;  // 25
  virtual HRESULT ServerOperation26() = 0;  // 26
  virtual HRESULT ServerOperation27() = 0;  // 27
  virtual HRESULT ServerOperation28() = 0;  // 28
  virtual HRESULT ServerOperation29() = 0;  // 29
  virtual HRESULT ServerOperation30() = 0;  // 30
  virtual HRESULT ServerOperation31() = 0;  // 31
  virtual HRESULT ServerOperation32() = 0;  // 32
  virtual HRESULT ServerOperation33() = 0;  // 33
  virtual HRESULT ServerOperation34() = 0;  // 34
  virtual HRESULT ServerOperation35() = 0;  // 35
  virtual HRESULT ServerOperation36() = 0;  // 36
  virtual HRESULT ServerOperation37() = 0;  // 37
  virtual HRESULT ServerOperation38() = 0;  // 38
  virtual HRESULT ServerOperation39() = 0;  // 39
  virtual HRESULT ServerOperation40() = 0;  // 40
  // Must stay the last method, behind the whole run of placeholders, to keep its number.
  virtual HRESULT Close() = 0;  // 41

 protected:
  ~IDatabase() = default;
};

// A database on a server: what the catalog is there. Offered by the
// database of a catalog opened from a server, and only by it.
// {1BE320D1-4BB9-11D2-A7F0-0000C000CDD3}
constexpr IID IID_IRemoteDatabase = {0x1BE320D1, 0x4BB9, 0x11D2, {0xA7, 0xF0, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// Not derived from IDatabase, although both have IsAvailable: it is slot 3 there and slot 4 here.
// Ask the database object for it with QueryInterface; a refusal tells that the catalog was not
// opened from a server.
struct IRemoteDatabase : IUnknown {
  // The server's number of the catalog (its ID among the server's catalogs).
  virtual HRESULT GetCatalogNumber(LONG* number) = 0;                     // 3
  // Nonzero while the catalog is open from its server.
  virtual HRESULT IsAvailable(LONG* available) = 0;                       // 4
  // Readies the catalog's file before the server closes it to its users:
  // every change written into the file itself. Both arguments are 0.
  virtual HRESULT Prepare(LONG, LONG) = 0;                                // 5

 protected:
  ~IRemoteDatabase() = default;
};

// Most settings come as a Get and Set pair next to each other. Some have one side only: slot 5 has
// no setter, and the value of slot 14 cannot be read back through this interface.
struct ICatalogProperties : IUnknown {
  virtual HRESULT GetUpdateOnOpen(LONG* value) = 0;                       // 3 ('UPON')
  virtual HRESULT SetUpdateOnOpen(LONG value) = 0;                        // 4
  virtual HRESULT IsReadOnly(LONG* readOnly) = 0;                         // 5
  virtual HRESULT GetUniqueCategoryNames(LONG* unique) = 0;               // 6
  virtual HRESULT SetUniqueCategoryNames(LONG unique) = 0;                // 7
  // There is no matching getter, because a hash cannot be turned back into the password; slot 9
  // can only compare a candidate with it.
  virtual HRESULT SetWritePassword(const WCHAR* password) = 0;            // 8 (kept as a salted hash)
  // Has no out parameter, so the verdict lies in the HRESULT itself. Look at the exact code:
  // S_FALSE counts as success for the SUCCEEDED macro.
  virtual HRESULT CheckWritePassword(const WCHAR* password) = 0;          // 9
  virtual HRESULT GetKeepDeleted(LONG* keep) = 0;                         // 10
  virtual HRESULT SetKeepDeleted(LONG keep) = 0;                          // 11
  virtual HRESULT GetName(WCHAR** name) = 0;                              // 12
  virtual HRESULT SetName(const WCHAR* name) = 0;                         // 13
  virtual HRESULT SetRecoverValue(LONG value) = 0;                        // 14 ('RECV')
  virtual HRESULT GetThumbnailSize(LONG* pixels) = 0;                     // 15
  virtual HRESULT SetThumbnailSize(LONG pixels) = 0;                      // 16 ('THSZ')
  virtual HRESULT GetUnknownKeywords(LONG* value) = 0;                    // 17
  virtual HRESULT SetUnknownKeywords(LONG value) = 0;                     // 18 ('UKWN')
  virtual HRESULT GetCatalogingFolderMode(LONG* mode) = 0;                // 19
  virtual HRESULT SetCatalogingFolderMode(LONG mode) = 0;                 // 20
  // The folder is an asset object and not a path. The one handed out here is a counted reference
  // that the caller releases.
  virtual HRESULT GetCatalogingFolder(IAsset** folder) = 0;               // 21
  virtual HRESULT SetCatalogingFolder(IAsset* folder) = 0;                // 22
  // Slots 23 and 24 form a readable and settable pair, apart from the query-only IsReadOnly of
  // slot 5. Do not take one for the other by their names.
  virtual HRESULT GetReadOnly(LONG* readOnly) = 0;                        // 23
  virtual HRESULT SetReadOnly(LONG readOnly) = 0;                         // 24
  virtual HRESULT Revert() = 0;                                           // 25
  virtual HRESULT Store() = 0;                                            // 26

 protected:
  ~ICatalogProperties() = default;
};

// Each of the three names is a separate framework string, so a caller that reads all three has
// three strings to free.
struct IUserInfo : IUnknown {
  virtual HRESULT GetUserName(WCHAR** name) = 0;  // 3
  virtual HRESULT GetLoginName(WCHAR** name) = 0;  // 4
  virtual HRESULT GetDisplayName(WCHAR** name) = 0;  // 5

 protected:
  ~IUserInfo() = default;
};

// Declared ahead for ITableLayout slot 16, which hands out a table before its type is defined
// below.
struct IStringListTable;

// A field can be reached by its place (slot 5), its GUID (most slots) or its short ID (slot 13). A
// place only serves for walking from 0 to the count less one; keep the GUID to refer to a field
// later, as adding or removing fields can change the places.
struct ITableLayout : IUnknown {
  // S_FALSE is a success code, so SUCCEEDED is true for both answers. Compare with S_OK; a plain
  // success test would find every field present.
  virtual HRESULT HasField(REFGUID uid) = 0;                                          // 3: S_OK or S_FALSE
  virtual HRESULT CountFields(LONG* count) = 0;                                       // 4
  virtual HRESULT GetFieldAt(LONG index, tFieldDesc* field) = 0;                      // 5
  virtual HRESULT GetFieldName(REFGUID uid, BYTE language, WCHAR** name) = 0;         // 6
  virtual HRESULT SetFieldName(REFGUID uid, BYTE language, const WCHAR* name) = 0;    // 7
  // Takes the type but neither an interpretation nor flags. Flags can follow through slot 11; for
  // the interpretation this interface has a reader (slot 12) but no setter.
  virtual HRESULT AddField(REFGUID uid, DWORD type, const WCHAR* name, LONG* shortId) = 0;  // 8
  virtual HRESULT RemoveField(REFGUID uid) = 0;                                       // 9
  virtual HRESULT GetFieldFlags(REFGUID uid, DWORD* flags) = 0;                       // 10
  virtual HRESULT SetFieldFlags(REFGUID uid, DWORD flags) = 0;                        // 11
  virtual HRESULT GetFieldType(REFGUID uid, DWORD* type, DWORD* interpretation) = 0;  // 12
  virtual HRESULT GetFieldUID(LONG shortId, GUID* uid) = 0;                           // 13
  // Fills the same struct as slot 5, but finds the field by its GUID instead of its place.
  virtual HRESULT LookupField(REFGUID uid, tFieldDesc* field) = 0;                    // 14
  virtual HRESULT GetFieldProperties(REFGUID uid, IUnknown** pack) = 0;               // 15
  // Entries of a string list are shared choices that a field offers, so a change made through the
  // table shows in every record that uses the entry.
  virtual HRESULT GetStringListTable(REFGUID uid, IStringListTable** table) = 0;      // 16

 protected:
  ~ITableLayout() = default;
};

// Derives from IUnknown and not from ITableLayout, in spite of its name: slot 3 is CountNames here
// and HasField there. Get it with QueryInterface, never with a cast.
struct ITableLayout2 : IUnknown {
  virtual HRESULT CountNames(LONG* count) = 0;                                           // 3
  // Tells a missing name apart from a failed call: the HRESULT speaks of the call and found speaks
  // of the name. Read uid only when found is nonzero.
  virtual HRESULT FindByName(const WCHAR* name, BYTE language, LONG* found, GUID* uid) = 0;  // 4

 protected:
  ~ITableLayout2() = default;
};

// Entries have an ID and, for each language, a text. To walk a list, take Count, turn each index
// from 0 to count less one into an ID with GetIDAt, then ask for texts by that ID. An index is not
// an ID: after removals a list of two entries may well hold the IDs 1 and 5.
struct IStringListTable : IUnknown {
  virtual HRESULT Count(LONG* count) = 0;                                                   // 3
  virtual HRESULT GetIDAt(LONG index, LONG* id) = 0;                                        // 4
  // A language without a text is reported through found, so that it is not mistaken for a failure
  // of the call.
  virtual HRESULT GetText(LONG id, BYTE language, WCHAR** text, LONG* found) = 0;           // 5
  virtual HRESULT FindText(const WCHAR* text, BYTE language, LONG* id) = 0;                 // 6
  virtual HRESULT GetName(WCHAR** name) = 0;                                                // 7
  // Takes an ID, not an index. When removing during a walk, collect the IDs first, because each
  // removal changes the count the walk relies on.
  virtual HRESULT Remove(LONG id) = 0;                                                      // 8
  virtual HRESULT Replace(LONG id, BYTE language, const WCHAR* text) = 0;                   // 9
  virtual HRESULT CountLanguages(LONG id, LONG* count) = 0;                                 // 10
  // Here the table chooses the ID and returns it; in slot 13 the caller dictates it, as is needed
  // when entries must keep the IDs that records already hold.
  virtual HRESULT Append(BYTE language, const WCHAR* text, LONG* id) = 0;                   // 11
  virtual HRESULT Store() = 0;                                                              // 12
  virtual HRESULT AddWithID(BYTE language, const WCHAR* text, LONG id) = 0;                 // 13

 protected:
  ~IStringListTable() = default;
};

// A list of IDs an interface hands out: ICategories slot 19 (the related
// categories of one) and slot 24 (the records of one).
struct IIdList : IUnknown {
  // An empty list is valid and has count 0, so even At(0) fails on it.
  virtual HRESULT Count(LONG* count) = 0;          // 3
  // With three IDs, the indexes 0, 1 and 2 work and At(3) gives E_INVALIDARG. The list does not
  // say what its IDs stand for; that depends on the slot it came from.
  virtual HRESULT At(LONG index, LONG* id) = 0;   // 4: E_INVALIDARG outside 0 .. count - 1

 protected:
  ~IIdList() = default;
};

// One node of the category tree as ICategories slot 12 gives it.
struct tCategoryNode {
  // The lasting handle of the node: the other slots of ICategories take this ID, while NodeAtRow
  // alone starts from a row.
  LONG id;
  // 0 stands for no parent, so it cannot serve as the ID of a category.
  LONG parent;     // 0 at the top
  // A place in the tree as it is folded at the moment. Expanding or collapsing a category moves
  // the rows below it, so do not keep a row across such a call. NodeAtRow (slot 13) goes the other
  // way, from row to node.
  LONG row;        // visible row, -1 when folded away
  LONG level;      // 1 at the catalog's top
  DWORD flags;
  // Stored inline, so there is nothing to free, but there is room for only 255 WCHARs and the
  // terminator. GetName (slot 32) hands out a string of its own, without this fixed size.
  WCHAR name[256];
};

// Called for each node by ICategories::Enumerate; nonzero goes on.
using tCategoryVisitor = LONG (*)(const tCategoryNode* node, void* context);

// Works on one tree shared by all slots, including which nodes are unfolded. Categories are named
// by ID; names, paths and rows are translated to IDs by slots 13, 20, 21, 34 and 38.
struct ICategories : IUnknown {
  // The visitor's result is not an HRESULT: nonzero goes on and 0 stops. A visitor that returns
  // S_OK, which is 0, would end the walk after its first node.
  virtual HRESULT Enumerate(LONG from, LONG flags, LONG count, tCategoryVisitor visit, void* context) = 0;  // 3
  virtual HRESULT Create(LONG parent, const WCHAR* name, LONG* id) = 0;                                    // 4
  // The new category stands under parent but points to origin, which GetOrigin reads back. If the
  // origin vanishes from the file, the link has no target, and the check in
  // catalog_maintenance.cpp removes such a category.
  virtual HRESULT CreateRelated(LONG parent, LONG origin, const WCHAR* name, LONG* id) = 0;                // 5
  virtual HRESULT CreateFolder(LONG parent, const WCHAR* volume, const WCHAR* directory, const WCHAR* name,
                               LONG* id) = 0;                                                             // 6
  virtual HRESULT CreateWithPath(LONG parent, const WCHAR* path, const WCHAR* name, LONG* id) = 0;         // 7
  virtual HRESULT CreateText(LONG parent, DWORD kind, const WCHAR* text, LONG* id) = 0;                    // 8 (kinds 0x10, 0x20)
  virtual HRESULT CreateValuePair(LONG parent, const WCHAR* name, LONG value, LONG* id) = 0;               // 9 (kind 0x8)
  virtual HRESULT CountVisible(LONG* count) = 0;                                                           // 10
  virtual HRESULT CountNodes(LONG flags, LONG* count) = 0;                                                 // 11
  virtual HRESULT ReadNode(LONG id, tCategoryNode* node) = 0;                                              // 12
  virtual HRESULT NodeAtRow(LONG row, tCategoryNode* node) = 0;                                            // 13
  virtual HRESULT Rename(LONG id, const WCHAR* name) = 0;                                                  // 14
  virtual HRESULT Delete(LONG id) = 0;                                                                     // 15
  // A category must not land under itself or one of its descendants. That would close a loop which
  // never reaches the top level, the very state the check in catalog_maintenance.cpp has to break.
  virtual HRESULT Reparent(LONG id, LONG newParent) = 0;                                                   // 16
  // Asks about a move without making it. The answer can only be in the HRESULT, as there is no out
  // parameter; the same goes for Exists in slot 22.
  virtual HRESULT CanPlace(LONG id, LONG newParent) = 0;                                                   // 17
  virtual HRESULT GetOrigin(LONG id, LONG* origin) = 0;                                                    // 18
  // The object is typed as IUnknown, so ask it for IID_IIdList before calling Count and At; slot
  // 24 needs the same step.
  virtual HRESULT GetRelated(LONG id, IUnknown** list) = 0;  // 19: IIdList of its related categories, in tree order
  virtual HRESULT FindByName(DWORD flags, const WCHAR* name, LONG* ids, LONG* count) = 0;                  // 20 (flags 0x81)
  // Searches under one given parent, unlike slot 20, which takes no parent and can return several
  // IDs.
  virtual HRESULT LookupName(LONG parent, const WCHAR* name, LONG* id) = 0;                                // 21
  virtual HRESULT Exists(LONG id) = 0;                                                                     // 22
  virtual HRESULT GetTopLevel(LONG* id) = 0;                                                               // 23
  // Can be shorter than the number CountRecords gives. For a category with 3 records of its own
  // and 5 others in a sub-category, this list has 3 IDs, while slot 41 with sub-categories
  // included covers the other 5 too.
  virtual HRESULT GetRecords(LONG id, IUnknown** records) = 0;  // 24: IIdList of its records (not of sub-categories), by ID
  virtual HRESULT CountChildren(LONG id, LONG* count) = 0;                                                 // 25
  virtual HRESULT GetTooltip(LONG id, WCHAR** text) = 0;                                                   // 26
  virtual HRESULT ChildAt(LONG id, LONG index, LONG* child) = 0;                                           // 27
  virtual HRESULT GetParent(LONG id, LONG* parent) = 0;                                                    // 28
  virtual HRESULT ParentChanged(LONG id) = 0;                                                              // 29
  virtual HRESULT GetFlags(LONG id, DWORD* flags) = 0;                                                     // 30
  virtual HRESULT SetFlags(LONG id, DWORD flags) = 0;                                                      // 31
  virtual HRESULT GetName(LONG id, WCHAR** name) = 0;                                                      // 32
  virtual HRESULT GetPath(LONG id, WCHAR** path) = 0;                                                      // 33
  virtual HRESULT FindByPath(const WCHAR* path, LONG* id) = 0;                                             // 34
  virtual HRESULT GetLevel(LONG id, LONG* level) = 0;                                                      // 35
  virtual HRESULT GetDisplayText(LONG id, WCHAR** text) = 0;                                               // 36
  // Hands out two strings, and both have to be freed. FindFolder in slot 38 takes the same pair to
  // find the category again.
  virtual HRESULT GetFolder(LONG id, WCHAR** volume, WCHAR** directory) = 0;                               // 37
  virtual HRESULT FindFolder(const WCHAR* volume, const WCHAR* directory, LONG* id) = 0;                   // 38
  virtual HRESULT Assign(LONG record, LONG id) = 0;                                                        // 39
  virtual HRESULT Unassign(LONG record, LONG id) = 0;                                                      // 40
  virtual HRESULT CountRecords(LONG id, LONG withSubcategories, LONG* count) = 0;                          // 41
  virtual HRESULT IsExpanded(LONG id, LONG* expanded) = 0;                                                 // 42
  // Reserved43 to Reserved48 keep six places so that Collapse stays at slot 49; Reserved53 to
  // Reserved55 do the same for Save at 56.
  virtual HRESULT Reserved43() = 0;                                                                        // 43-48
  virtual HRESULT Reserved44() = 0;
  virtual HRESULT Reserved45() = 0;
  virtual HRESULT Reserved46() = 0;
  virtual HRESULT Reserved47() = 0;
  virtual HRESULT Reserved48() = 0;
  virtual HRESULT Collapse(LONG id) = 0;                                                                   // 49
  virtual HRESULT CollapseAll() = 0;                                                                       // 50
  virtual HRESULT Expand(LONG id) = 0;                                                                     // 51
  virtual HRESULT ExpandAll() = 0;                                                                         // 52
  virtual HRESULT Reserved53() = 0;                                                                        // 53-55
  virtual HRESULT Reserved54() = 0;
  virtual HRESULT Reserved55() = 0;
  virtual HRESULT Save() = 0;                                                                              // 56
  virtual HRESULT LetGo() = 0;  // 57: the tree lets go of its state

 protected:
  ~ICategories() = default;
};

// An interface of its own, not an extension of ICategories: GetFlags is slot 3 here and slot 30
// there. It has to be asked for by its id.
struct ICategories2 : IUnknown {
  virtual HRESULT GetFlags(LONG id, DWORD* flags) = 0;  // 3
  virtual HRESULT SetMark(LONG id, LONG mark) = 0;      // 4: mark 0 or 1

 protected:
  ~ICategories2() = default;
};

// Its Delete is slot 4, where ICategories has Create, so calling through a pointer of the wrong
// kind would run another operation.
struct IEnterpriseCategories : IUnknown {
  virtual HRESULT Query(IQuery* query, LONG* ids, LONG* count) = 0;  // 3
  virtual HRESULT Delete(LONG id) = 0;                               // 4

 protected:
  ~IEnterpriseCategories() = default;
};

// The enterprise view of a categories object (asked of its ICategories).
struct IMasterCategories : IUnknown {
  // Reports what an earlier query left behind and takes no query itself, so the query has to run
  // before this call for the number to mean anything.
  virtual HRESULT CountEnterprise(LONG* count) = 0;                    // 3: found by the last query without a name
  virtual HRESULT SetMasterQuery(IQuery* query, const WCHAR* name) = 0;  // 4

 protected:
  ~IMasterCategories() = default;
};

}  // namespace qcore
