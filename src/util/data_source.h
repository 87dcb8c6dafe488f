// The data-source operations shared by the in-memory table and the servers
// of the table-file engine; the grid reads rows only through them.
#pragma once

#include <cstdint>

#include "util/value.h"

namespace zaro::util {

// Record positions are 1-based. A field is designated by its position (a
// number), its name as a Symbol or its name as text.
//
// What the booleans mean. False from goTop, goBottom, goTo, skip or
// orderKeyGoto always covers a failure of the source: it could not store the
// change pending on the record it leaves (the pointer then stays) or read
// the record it goes to; the source's own error report says which. Besides:
// a table file (dbf::DbServer) answers false from goTo and orderKeyGoto for
// a position outside the table, and true from skip that reaches either end;
// the in-memory table (table::JTabla), which cannot fail, answers true from
// goTop, goBottom and goTo and false from skip when it ends past the last
// row. bof() and eof() tell the ends either way. fieldPut answers the value
// stored, nil when none was.
class DataSource {
public:
    virtual ~DataSource() = default;

    virtual bool goTop() = 0;
    virtual bool goBottom() = 0;
    virtual bool goTo(std::int64_t recordNumber) = 0;
    virtual bool skip(std::int64_t count = 1) = 0;
    virtual std::int64_t recNo() const = 0;
    virtual bool bof() const = 0;
    virtual bool eof() const = 0;
    virtual bool deleted() const = 0;
    virtual std::int64_t recCount() const = 0;
    virtual std::int64_t lastRec() const = 0;
    virtual std::int64_t orderKeyCount() = 0;
    virtual std::int64_t orderKeyNo() = 0;
    virtual bool orderKeyGoto(std::int64_t position) = 0;
    virtual Value fieldGet(const Value& field) = 0;
    virtual Value fieldPut(const Value& field, const Value& value) = 0;
};

}  // namespace zaro::util
