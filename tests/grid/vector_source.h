// A small data source over a vector of rows, with the record pointer rules
// of a table file (EOF on the phantom record after the last, BOF when moved
// before the first), counting every field read.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "util/data_source.h"

namespace zaro::grid::testing {

class VectorSource : public util::DataSource {
public:
    VectorSource(std::vector<std::string> fields, std::vector<std::vector<util::Value>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}

    // n rows: TEXTO "R1".."Rn", NUMERO 1..n, SI true on odd rows.
    static VectorSource numbered(int n) {
        std::vector<std::vector<util::Value>> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back({util::Value("R" + std::to_string(i) + "   "), util::Value(i), util::Value(i % 2 == 1)});
        return VectorSource({"TEXTO", "NUMERO", "SI"}, std::move(rows));
    }

    std::int64_t size() const { return static_cast<std::int64_t>(rows_.size()); }

    bool goTop() override { return place(1); }
    bool goBottom() override { return place(size() == 0 ? 1 : size()); }
    bool goTo(std::int64_t r) override {
        ++moves;
        bof_ = false;
        if (r < 1 || r > size()) {
            pos_ = size() + 1;
            return false;
        }
        pos_ = r;
        return true;
    }
    bool skip(std::int64_t n = 1) override {
        ++moves;
        bof_ = false;
        if (size() == 0) {
            bof_ = n < 0;
            return false;
        }
        const std::int64_t to = pos_ + n;
        if (to < 1) {
            pos_ = 1;
            bof_ = true;
            return false;
        }
        pos_ = std::min(to, size() + 1);
        return pos_ <= size();
    }
    std::int64_t recNo() const override { return pos_; }
    bool bof() const override { return bof_; }
    bool eof() const override { return pos_ > size(); }
    bool deleted() const override { return deletedRows.count(pos_) != 0; }
    std::int64_t recCount() const override { return size(); }
    std::int64_t lastRec() const override { return size(); }
    std::int64_t orderKeyCount() override { return size(); }
    std::int64_t orderKeyNo() override { return eof() ? 0 : pos_; }
    bool orderKeyGoto(std::int64_t k) override {
        if (k < 1 || k > size()) return false;
        return goTo(k);
    }
    util::Value fieldGet(const util::Value& field) override {
        ++fieldGets;
        const int c = column(field);
        if (c < 0 || eof()) return util::Value();
        return rows_[static_cast<std::size_t>(pos_ - 1)][static_cast<std::size_t>(c)];
    }
    util::Value fieldPut(const util::Value& field, const util::Value& value) override {
        const int c = column(field);
        if (c < 0 || eof()) return util::Value();
        return rows_[static_cast<std::size_t>(pos_ - 1)][static_cast<std::size_t>(c)] = value;
    }

    int fieldGets = 0;
    int moves = 0;
    std::set<std::int64_t> deletedRows;

private:
    bool place(std::int64_t r) {
        ++moves;
        bof_ = false;
        pos_ = size() == 0 ? 1 : r;
        return size() != 0;
    }
    int column(const util::Value& field) const {
        const std::string& name = field.isSymbol() ? field.symbol().name() : field.text();
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i] == name) return static_cast<int>(i);
        return -1;
    }

    std::vector<std::string> fields_;
    std::vector<std::vector<util::Value>> rows_;
    std::int64_t pos_ = 1;
    bool bof_ = false;
};

}  // namespace zaro::grid::testing
