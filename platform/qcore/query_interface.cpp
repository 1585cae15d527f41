/*
 * Implements IQuery over a stack of queries and turns the raw values of callers into typed ones.
 * Conditions go to the top of the stack; OpenGroup pushes a level, and CloseGroup pops it and adds
 * it as one term to the level below. SetTable has to come before the first condition. The finished
 * query can be read through qcQueryOf only when every group is closed again.
 */
#include "platform/qcore/query_interface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/com/com_object.h"
#include "platform/orvik/components_factory.h"
#include "platform/qcore/utf16.h"

namespace qcore {

namespace {

class QueryObject final : public ComObject<QueryObject, Implements<IQuery, IID_IQuery>> {
 public:
  HRESULT SetTable(const char* table) override {
    if (!table) return E_POINTER;
    std::string_view t(table);
    // The table is fixed once a condition is added or a group is open, because conditions are
    // checked against it and groups copy it.
    if (!empty()) return E_UNEXPECTED;
    if (t == "AssetRecords") stack_.assign(1, {Query(TableKind::Records), Connector::And});
    else if (t == "Categories") stack_.assign(1, {Query(TableKind::Categories), Connector::And});
    else return E_INVALIDARG;
    return S_OK;
  }
  // Mode 2: the query finds nothing.
  HRESULT SetMode(LONG mode) override {
    mode_ = mode;
    stack_.front().query.setFindsNothing(mode == 2);
    return S_OK;
  }

  HRESULT AddFieldCondition(LONG connector, LONG field, LONG, LONG op, DWORD code, const void* value, ULONG size,
                            DWORD) override {
    // The cast also turns away negative numbers: -1 becomes 4294967295, far above 12.
    if (!isOperator(static_cast<uint32_t>(op)) || (connector != 0 && connector != 1)) return E_INVALIDARG;
    Value v;
    // For HasNoValue and HasValue the code, pointer and size are not looked at, and v stays a
    // default Value.
    if (operatorTakesValue(static_cast<Operator>(op))) {
      if (!value && size) return E_POINTER;
      HRESULT hr = decode(code, value, size, &v);
      // Leaving before the add keeps the query and its count as they were when a value cannot be
      // decoded.
      if (FAILED(hr)) return hr;
    }
    top().add(static_cast<Connector>(connector), FieldCondition{field, static_cast<Operator>(op), std::move(v), false});
    ++count_;
    return S_OK;
  }

  HRESULT AddCategoryCondition(LONG connector, const char*, const char*, const char*, LONG op, LONG category,
                               const char* text, DWORD) override {
    Operator o = static_cast<Operator>(op);
    const bool byName = o == Operator::Contains || o == Operator::StartsWith;
    if ((connector != 0 && connector != 1) || (!byName && o != Operator::Equal && o != Operator::NotEqual &&
                                               o != Operator::HasNoValue && o != Operator::HasValue))
      return E_INVALIDARG;
    if (byName && (!text || !*text)) return E_INVALIDARG;
    // Looking at the bottom level is enough, as each group takes its table from there.
    if (stack_.front().query.table() != TableKind::Records) return E_INVALIDARG;
    // The category is kept for Equal and NotEqual only, the text for Contains and StartsWith only.
    // Operator 11 with category -1 is therefore stored with category 0 and no name.
    CategoryCondition c{o, operatorTakesValue(o) && !byName ? category : 0, true, byName ? std::string(text) : ""};
    top().add(static_cast<Connector>(connector), std::move(c));
    ++count_;
    return S_OK;
  }

  // One group of four bounds, so that it joins the other conditions as one term.
  HRESULT AddSimilarityCondition(LONG connector, LONG meanField, LONG deviationField, const char* table, LONG op,
                                 LONG mean, LONG deviation, LONG meanRange, LONG deviationRange, DWORD) override {
    if (!table) return E_POINTER;
    if ((connector != 0 && connector != 1) || std::string_view(table) != "AssetRecords" ||
        static_cast<Operator>(op) != Operator::Equal || stack_.front().query.table() != TableKind::Records ||
        mean < 0 || deviation < 0 || meanRange < 0 || deviationRange < 0)
      return E_INVALIDARG;
    Query group(TableKind::Records);
    const auto bound = [&](LONG field, Operator o, int64_t v) {
      // The bounds are worked out in 64 bits and then clamped: mean 2147483647 with range 10 gives
      // 2147483657, stored as 2147483647 instead of wrapping to a negative bound.
      const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
      group.add(Connector::And, FieldCondition{field, o, Value{clamped}, false});
    };
    // Mean 120 with range 10 becomes "at least 110 and at most 130"; the deviation gets the same
    // pair.
    bound(meanField, Operator::GreaterEqual, int64_t{mean} - meanRange);
    bound(meanField, Operator::LessEqual, int64_t{mean} + meanRange);
    bound(deviationField, Operator::GreaterEqual, int64_t{deviation} - deviationRange);
    bound(deviationField, Operator::LessEqual, int64_t{deviation} + deviationRange);
    top().addGroup(static_cast<Connector>(connector), std::move(group));
    // The four bounds count as one condition.
    ++count_;
    return S_OK;
  }

  HRESULT OpenGroup(LONG connector) override {
    if (connector != 0 && connector != 1) return E_INVALIDARG;
    // The connector is kept with the level and used only in CloseGroup, when the group joins the
    // level below.
    stack_.push_back({Query(stack_.front().query.table()), static_cast<Connector>(connector)});
    return S_OK;
  }
  HRESULT CloseGroup() override {
    if (stack_.size() < 2) return E_UNEXPECTED;
    // Moved out first, since pop_back destroys the level; after it, top() is the level that
    // receives the group.
    Level group = std::move(stack_.back());
    stack_.pop_back();
    // An empty group is dropped together with its connector, so it leaves no term behind.
    if (!group.query.empty()) top().addGroup(group.connector, std::move(group.query));
    return S_OK;
  }
  HRESULT Clear() override {
    TableKind t = stack_.front().query.table();
    // Drops open groups too, but keeps the table.
    stack_.assign(1, {Query(t), Connector::And});
    // A new Query starts with this flag off, so mode 2 has to be applied again.
    stack_.front().query.setFindsNothing(mode_ == 2);
    count_ = 0;
    return S_OK;
  }
  // Conditions in groups still open are counted as well; the groups themselves are not.
  HRESULT CountConditions(LONG* count) override {
    if (!count) return E_POINTER;
    *count = count_;
    return S_OK;
  }
  HRESULT Reserved12() override { return E_NOTIMPL; }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  HRESULT Reserved14() override { return E_NOTIMPL; }
  HRESULT Reserved15() override { return E_NOTIMPL; }
  HRESULT Reserved16() override { return E_NOTIMPL; }
  HRESULT Reserved17() override { return E_NOTIMPL; }
  HRESULT SetOption(LONG option) override {
    option_ = option;
    return S_OK;
  }

  // The pointer leads into stack_, so it is good only while this object lives; OpenGroup, SetTable
  // and Clear may move or replace what it points to.
  const Query* query() const { return stack_.size() == 1 ? &stack_.front().query : nullptr; }

 private:
  struct Level {
    Query query;
    Connector connector;
  };

  bool empty() const { return count_ == 0 && stack_.size() == 1; }
  Query& top() { return stack_.back().query; }

  // Sizes must match the code exactly, and *out is written only on success. The numbers are copied
  // with memcpy because the caller's block need not be aligned.
  static HRESULT decode(DWORD code, const void* value, ULONG size, Value* out) {
    const auto* p = static_cast<const uint8_t*>(value);
    switch (code) {
      case kValueUnicode: {
        if (size % 2) return E_INVALIDARG;
        std::u16string w(size / 2, u'\0');
        // An empty text may come with a null pointer, which memcpy must not be given.
        if (size) std::memcpy(w.data(), p, size);
        *out = utf16ToUtf8(w);
        return S_OK;
      }
      case kValueText: {
        std::u16string w;
        // ISO 8859-1 codes equal the first 256 Unicode ones, so widening is enough: byte 0xC4
        // becomes U+00C4, in UTF-8 the bytes C3 84.
        for (ULONG i = 0; i < size; ++i) w += static_cast<char16_t>(p[i]);
        *out = utf16ToUtf8(w);
        return S_OK;
      }
      case kValueBool:
        if (size != 1) return E_INVALIDARG;
        *out = p[0] != 0;
        return S_OK;
      case kValueLong: {
        if (size != 4) return E_INVALIDARG;
        int32_t v;
        std::memcpy(&v, p, 4);
        *out = v;
        return S_OK;
      }
      case kValueDate: {
        if (size != 4) return E_INVALIDARG;
        uint32_t v;
        std::memcpy(&v, p, 4);
        *out = DateValue{v};
        return S_OK;
      }
      case kValueDouble: {
        if (size != 8) return E_INVALIDARG;
        double v;
        std::memcpy(&v, p, 8);
        *out = v;
        return S_OK;
      }
      default: return E_INVALIDARG;
    }
  }

  // Never empty: the front level is the whole query, whose own connector is unused, and each
  // further level is an open group.
  std::vector<Level> stack_{{Query(TableKind::Records), Connector::And}};
  LONG count_ = 0;
  LONG mode_ = 0;
  LONG option_ = 0;
};

}  // namespace

// Null when memory runs out, as nothrow is used.
IQuery* qcNewQuery() { return new (std::nothrow) QueryObject; }

namespace {
// The framework's components factory makes its queries here.
[[maybe_unused]] const bool g_queriesOfTheFactory = [] {
  comfSetQueryMaker([]() -> IUnknown* { return qcNewQuery(); });
  return true;
}();
}  // namespace

const Query* qcQueryOf(IQuery* query) {
  // The cast gives null for a null pointer and for an IQuery of another class.
  auto* object = dynamic_cast<QueryObject*>(query);
  return object ? object->query() : nullptr;
}

}  // namespace qcore
