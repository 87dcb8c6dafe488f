// JTabla: a table of rows held in memory, with typed, named columns, a record
// pointer and the navigation and field operations of a table file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/data_source.h"
#include "util/value.h"

namespace zaro::table {

// The table keeps and changes the very rows list it was given, so its creator
// sees appends, write-backs and sorts. Fields are read from and written to a
// row buffer (a copy of the current row) that moves write back.
//
// A structure is a list of field descriptors {name, type letter, length,
// decimals}; a row is a list of values in structure order. A field is
// designated by its position, its name as a Symbol or its name as text.
class JTabla : public util::DataSource {
public:
    static constexpr std::int64_t kMaxRows = 65535;

    JTabla(util::List structure, util::List rows);

    // Navigation (DataSource). Rows in memory cannot fail to be stored or
    // read: goTop, goBottom and goTo answer true (goTo past either end
    // included); skip answers false when it ends past the last row.
    bool goTop() override;
    bool goBottom() override;
    bool goTo(std::int64_t recordNumber) override;
    bool skip(std::int64_t count = 1) override;
    std::int64_t recNo() const override { return recNo_; }
    bool bof() const override { return bof_; }
    bool eof() const override { return eof_; }
    bool deleted() const override { return false; }
    std::int64_t recCount() const override { return rowCount_; }
    std::int64_t lastRec() const override { return rowCount_; }
    std::int64_t orderKeyCount() override { return rowCount_; }
    std::int64_t orderKeyNo() override { return recNo_; }
    bool orderKeyGoto(std::int64_t position) override { return goTo(position); }
    util::Value fieldGet(const util::Value& field) override;
    util::Value fieldPut(const util::Value& field, const util::Value& value) override;

    // Writing RECNO is GOTO; answers the resulting pointer.
    std::int64_t setRecNo(std::int64_t recordNumber);
    std::int64_t count() const { return rowCount_; }
    int fCount() const { return fieldCount_; }
    bool estaEnUnRegistro() const { return !eof_ && !bof_ && !deleted(); }

    bool append();  // false at kMaxRows rows
    bool commit();  // writes the buffer back
    bool close() { return commit(); }
    bool refresh();  // re-reads the current row into the buffer

    // A key value (the first column begins with / equals it) or a condition
    // (a callable given the row list, answering a logical).
    bool seek(const util::Value& keyOrCondition);
    bool sort(const util::Value& field);  // ascending by that column
    JTabla& zap();                        // a new empty rows list
    // Removes row `first` and every row after it; the pointer goes to row 1.
    // `first` 1 or less empties the table as ZAP does.
    JTabla& borraDesde(std::int64_t first);
    // Removes `count` rows from row `first` on (clipped to the table); the
    // pointer goes to the last row. Used to make room in a full table.
    void removeRows(std::int64_t first, std::int64_t count);

    const util::List& data() const { return rows_; }
    const util::List& dbStruct() const { return structure_; }

    int fieldPos(const util::Value& field) const;
    util::Value defaultValue(const util::Value& field) const;
    util::List emptyRow() const;
    std::string fieldName(const util::Value& field) const;
    int fieldLen(const util::Value& field) const;

    util::Value string2Usual(std::string_view text, int position) const;
    std::string usual2String(const util::Value& value, int position) const;

private:
    struct Column {
        util::Symbol name;
        std::string trimmedName;
        std::string type;
        int length = 0;
        int decimals = 0;
    };

    const Column* column(int position) const;
    util::Value defaultAt(int position) const;
    util::List copyOfRow(std::int64_t position) const;
    void writeBack();
    void loadRow(std::int64_t position);
    // The row buffer, copied from the row loadRow named on its first use:
    // moving through rows without reading them copies nothing.
    util::ValueList& buffer();

    util::List structure_;
    std::vector<Column> columns_;
    int fieldCount_ = 0;
    util::List rows_;
    std::int64_t rowCount_ = 0;
    std::int64_t recNo_ = 1;
    bool eof_ = false;
    bool bof_ = false;
    util::List buffer_;
    std::int64_t pendingRow_ = 0;  // the row to copy into buffer_ on its next use; 0: none
    bool bufferChanged_ = false;  // a field write since the row was loaded
    util::ValueList template_;
};

}  // namespace zaro::table
