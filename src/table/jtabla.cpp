#include "table/jtabla.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "util/number_format.h"
#include "util/number_helpers.h"
#include "util/text.h"

namespace zaro::table {
namespace {

using util::List;
using util::Value;
using util::ValueList;

// Order of values for SORT: by kind first (nil, logical, number, date, text,
// anything else), then by content; a strict weak order for any mix.
int kindRank(const Value& v) {
    if (v.isNil()) return 0;
    if (v.isLogical()) return 1;
    if (v.isNumber()) return 2;
    if (v.isDate()) return 3;
    if (v.isText()) return 4;
    return 5;
}

bool lessValue(const Value& a, const Value& b) {
    const int ra = kindRank(a), rb = kindRank(b);
    if (ra != rb) return ra < rb;
    switch (ra) {
    case 1: return !a.logical() && b.logical();
    case 2: {
        const double x = a.number(), y = b.number();
        if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
        return x < y;
    }
    case 3: return a.date() < b.date();
    case 4: return a.text() < b.text();  // byte order of Windows-1252 text
    default: return false;
    }
}

// The soft equality of SEEK: a text begins with the key text; numbers, dates
// and logicals are equal. Values of different kinds never match.
bool softEquals(const Value& v, const Value& key) {
    if (v.isText() && key.isText()) return v.text().compare(0, key.text().size(), key.text()) == 0;
    if (v.isNumber() && key.isNumber()) return v.number() == key.number();
    if (v.isDate() && key.isDate()) return v.date() == key.date();
    if (v.isLogical() && key.isLogical()) return v.logical() == key.logical();
    return false;
}

std::string fitted(std::string text, int length) {
    text.resize(static_cast<std::size_t>(std::max(length, 0)), ' ');
    return text;
}


}  // namespace

JTabla::JTabla(List structure, List rows)
    : structure_(structure ? std::move(structure) : std::make_shared<ValueList>()),
      rows_(rows ? std::move(rows) : std::make_shared<ValueList>()) {
    for (const Value& descriptor : *structure_) {
        Column c;
        const List& d = descriptor.list();
        const auto at = [&d](std::size_t i) { return d && d->size() > i ? (*d)[i] : Value(); };
        c.trimmedName = std::string(util::trimRight(at(0).text()));
        c.name = util::Symbol(c.trimmedName);
        c.type = at(1).text();
        c.length = static_cast<int>(std::clamp<std::int64_t>(at(2).integer(), 0, 1 << 20));
        c.decimals = static_cast<int>(std::clamp<std::int64_t>(at(3).integer(), 0, 64));
        columns_.push_back(std::move(c));
    }
    fieldCount_ = static_cast<int>(columns_.size());
    for (int i = 1; i <= fieldCount_; ++i) template_.push_back(defaultAt(i));
    rowCount_ = static_cast<std::int64_t>(rows_->size());
    recNo_ = 1;
    if (rowCount_ > 0) {
        buffer_ = copyOfRow(1);
    } else {
        eof_ = bof_ = true;
        buffer_ = std::make_shared<ValueList>(template_);
    }
}

const JTabla::Column* JTabla::column(int position) const {
    return position >= 1 && position <= fieldCount_ ? &columns_[static_cast<std::size_t>(position - 1)]
                                                    : nullptr;
}

List JTabla::copyOfRow(std::int64_t position) const {
    if (position >= 1 && position <= static_cast<std::int64_t>(rows_->size())) {
        const List& row = (*rows_)[static_cast<std::size_t>(position - 1)].list();
        if (row) return std::make_shared<ValueList>(*row);
    }
    return std::make_shared<ValueList>(template_);
}

// A buffer no field write has touched still holds the stored row, so moving
// off it needs no copy back.
void JTabla::writeBack() {
    if (!bufferChanged_ || eof_ || recNo_ < 1 || recNo_ > static_cast<std::int64_t>(rows_->size())) return;
    (*rows_)[static_cast<std::size_t>(recNo_ - 1)] = Value(std::make_shared<ValueList>(*buffer_));
    bufferChanged_ = false;
}

void JTabla::loadRow(std::int64_t position) {
    pendingRow_ = position;
    bufferChanged_ = false;
}

ValueList& JTabla::buffer() {
    if (pendingRow_ != 0) {
        buffer_ = copyOfRow(pendingRow_);
        pendingRow_ = 0;
    }
    return *buffer_;
}

bool JTabla::commit() {
    writeBack();
    return true;
}

bool JTabla::refresh() {
    if (!eof_) loadRow(recNo_);
    return true;
}

bool JTabla::append() {
    if (rowCount_ >= kMaxRows) return false;
    writeBack();
    // The new row goes at position row count + 1 even when the creator has
    // changed the list's length: a shorter list is padded, and rows the
    // creator added stay after it.
    const auto at = static_cast<std::size_t>(rowCount_);
    if (rows_->size() < at) rows_->resize(at, Value(std::make_shared<ValueList>(template_)));
    rows_->insert(rows_->begin() + static_cast<std::ptrdiff_t>(at), Value(std::make_shared<ValueList>(template_)));
    ++rowCount_;
    recNo_ = rowCount_;
    eof_ = bof_ = false;
    buffer_ = std::make_shared<ValueList>(template_);
    pendingRow_ = 0;
    bufferChanged_ = false;
    return true;
}

bool JTabla::goTop() {
    if (rowCount_ == 0) return true;
    writeBack();
    recNo_ = 1;
    eof_ = bof_ = false;
    loadRow(recNo_);
    return true;
}

bool JTabla::goBottom() {
    if (rowCount_ == 0) return true;
    writeBack();
    recNo_ = rowCount_;
    eof_ = bof_ = false;
    loadRow(recNo_);
    return true;
}

bool JTabla::goTo(std::int64_t n) {
    if (rowCount_ == 0) return true;
    writeBack();
    if (n < 1) {
        recNo_ = 1;
        bof_ = true;
        loadRow(1);
    } else if (n > rowCount_) {
        recNo_ = rowCount_ + 1;
        eof_ = true;
    } else {
        recNo_ = n;
        loadRow(n);
        eof_ = bof_ = false;
    }
    return true;
}

std::int64_t JTabla::setRecNo(std::int64_t n) {
    goTo(n);
    return recNo_;
}

bool JTabla::skip(std::int64_t n) {
    if (rowCount_ > 0) {
        writeBack();
        eof_ = bof_ = false;
        if (n == 0) {
            refresh();
        } else if (n > 0) {
            recNo_ = n > rowCount_ ? rowCount_ + 1 : std::min(recNo_ + n, rowCount_ + 1);
            if (recNo_ > rowCount_) {
                recNo_ = rowCount_ + 1;
                eof_ = true;
            }
        } else {
            recNo_ = n < -rowCount_ ? 0 : recNo_ + n;
            if (recNo_ < 1) {
                recNo_ = 1;
                bof_ = true;
            }
        }
    }
    if (!eof_ && recNo_ > 0) loadRow(recNo_);
    return !eof_;
}

int JTabla::fieldPos(const Value& field) const {
    if (field.isNumber()) {
        const std::int64_t n = field.isInteger() ? field.integer() : field.integer();
        return n >= 1 && n <= fieldCount_ ? static_cast<int>(n) : 0;
    }
    if (field.isSymbol()) {
        for (int i = 0; i < fieldCount_; ++i)
            if (columns_[static_cast<std::size_t>(i)].name == field.symbol()) return i + 1;
        return 0;
    }
    if (field.isText()) {
        const std::string_view wanted = util::trimRight(field.text());
        for (int i = 0; i < fieldCount_; ++i)
            if (columns_[static_cast<std::size_t>(i)].trimmedName == wanted) return i + 1;
        return 0;
    }
    return 0;
}

Value JTabla::defaultAt(int position) const {
    const Column* c = column(position);
    if (!c) return Value();
    if (c->type == "C" || c->type == "M") return Value(std::string());
    if (c->type == "N") return Value(0);
    if (c->type == "D") return Value(util::Date());
    if (c->type == "L") return Value(false);
    return Value();
}

Value JTabla::defaultValue(const Value& field) const { return defaultAt(fieldPos(field)); }

List JTabla::emptyRow() const {
    auto row = std::make_shared<ValueList>(template_);
    for (int i = 1; i <= fieldCount_; ++i) {
        const Column* c = column(i);
        if (c->type == "C") (*row)[static_cast<std::size_t>(i - 1)] = Value(std::string(static_cast<std::size_t>(c->length), ' '));
    }
    return row;
}

Value JTabla::fieldGet(const Value& field) {
    const int pos = fieldPos(field);
    if (pos == 0 || eof_) return defaultAt(pos);
    const auto i = static_cast<std::size_t>(pos - 1);
    const ValueList& row = buffer();
    return i < row.size() ? row[i] : defaultAt(pos);
}

Value JTabla::fieldPut(const Value& field, const Value& value) {
    const int pos = fieldPos(field);
    if (pos == 0 || eof_) return defaultAt(pos);
    const auto i = static_cast<std::size_t>(pos - 1);
    ValueList& row = buffer();
    if (row.size() <= i) row.resize(i + 1);
    row[i] = value;
    bufferChanged_ = true;
    return value;
}

std::string JTabla::fieldName(const Value& field) const {
    const int pos = fieldPos(field);
    if (pos == 0) return std::string();
    const List& d = (*structure_)[static_cast<std::size_t>(pos - 1)].list();
    return d && !d->empty() ? (*d)[0].text() : std::string();
}

int JTabla::fieldLen(const Value& field) const {
    const Column* c = column(fieldPos(field));
    return c ? c->length : 0;
}

bool JTabla::seek(const Value& keyOrCondition) {
    if (rowCount_ == 0) return !eof_;
    writeBack();
    const util::Condition& condition = keyOrCondition.condition();
    std::int64_t found = 0;
    const auto rows = std::min<std::int64_t>(rowCount_, static_cast<std::int64_t>(rows_->size()));
    for (std::int64_t r = 1; r <= rows && found == 0; ++r) {
        const Value& row = (*rows_)[static_cast<std::size_t>(r - 1)];
        bool passes = false;
        if (condition) {
            const Value arg[1] = {row};
            passes = (*condition)(arg).logical();
        } else {
            const List& values = row.list();
            passes = values && !values->empty() && softEquals((*values)[0], keyOrCondition);
        }
        if (passes) found = r;
    }
    if (found == 0) {
        recNo_ = rowCount_ + 1;
        eof_ = true;
        return false;
    }
    recNo_ = found;
    loadRow(found);
    eof_ = bof_ = false;
    return true;
}

bool JTabla::sort(const Value& field) {
    const int pos = fieldPos(field);
    if (rowCount_ == 0 || pos == 0) return true;
    writeBack();
    const auto i = static_cast<std::size_t>(pos - 1);
    const auto cell = [i](const Value& row) -> Value {
        const List& values = row.list();
        return values && values->size() > i ? (*values)[i] : Value();
    };
    std::stable_sort(rows_->begin(), rows_->end(),
                     [&](const Value& a, const Value& b) { return lessValue(cell(a), cell(b)); });
    recNo_ = 1;
    eof_ = bof_ = false;
    loadRow(1);
    return true;
}

JTabla& JTabla::zap() {
    rows_ = std::make_shared<ValueList>();
    rowCount_ = 0;
    recNo_ = 1;
    eof_ = bof_ = true;
    return *this;
}

JTabla& JTabla::borraDesde(std::int64_t first) {
    if (first <= 1) return zap();
    goTop();
    const std::int64_t keep = first - 1;
    if (keep < rowCount_) {
        rows_->resize(static_cast<std::size_t>(std::min<std::int64_t>(keep, static_cast<std::int64_t>(rows_->size()))));
        rowCount_ = keep;
    }
    return *this;
}

void JTabla::removeRows(std::int64_t first, std::int64_t count) {
    if (rowCount_ == 0 || first < 1 || first > rowCount_ || count <= 0) return;
    writeBack();
    count = std::min(count, rowCount_ - first + 1);
    const auto size = static_cast<std::int64_t>(rows_->size());
    if (first <= size) {
        const auto from = rows_->begin() + (first - 1);
        rows_->erase(from, from + std::min(count, size - first + 1));
    }
    rowCount_ -= count;
    if (rowCount_ == 0) {
        zap();
        return;
    }
    recNo_ = rowCount_;
    eof_ = bof_ = false;
    loadRow(recNo_);
}

Value JTabla::string2Usual(std::string_view text, int position) const {
    const Column* c = column(position);
    if (!c) return Value();
    if (c->type == "C") return Value(fitted(std::string(text), c->length));
    if (c->type == "N") return Value::fromNumber(util::textToNumber(text));
    if (c->type == "D") return Value(util::Date::fromText(text));
    if (c->type == "L") return Value(!text.empty() && std::string_view("Y:y:T:t").find(text) != std::string_view::npos);
    if (c->type == "M") return Value(std::string(text));
    return Value();
}

std::string JTabla::usual2String(const Value& value, int position) const {
    const Column* c = column(position);
    if (!c) return std::string();
    if (c->type == "C") return fitted(value.isNumber() ? util::nTrimInterno(value.number()) : value.text(), c->length);
    if (c->type == "N") return util::formatNumber(value.number(), c->length, c->decimals);
    if (c->type == "D") return value.date().toDtos();
    if (c->type == "L") return value.logical() ? "T" : "F";
    if (c->type == "M") return value.text();
    return std::string();
}

}  // namespace zaro::table
