// The data-source operations shared by the in-memory table and the servers
// of the table-file engine; the grid reads rows only through them.
#pragma once

#include <cstdint>

#include "util/value.h"

namespace zaro::util {

// Record positions are 1-based. A field is designated by its position (a
// number), its name as a Symbol or its name as text.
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
