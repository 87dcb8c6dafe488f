// JServer: a table-file server that remembers the order and record in force
// before an order change and can go back to them, looks orders up by name in
// the order definitions of its subclass, rebuilds those orders, blanks and
// recycles records, and checks the table's structure against the expected one.
// Its operations answer false when an engine call they made failed (the
// failure is then in lastError()); the booleans are those of DbServer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/db_server.h"
#include "util/value.h"

namespace zaro::dbserver {

// One index order a subclass defines: a tag of the table's compound index.
struct OrderDefinition {
    std::string name;       // upper case; the tag's name
    bool ascending = true;
    std::string key;        // key expression
    std::string condition;  // FOR expression; records that fail it stay out
};

// Receives the differences that compruebaFd finds.
class ListCollector {
public:
    virtual ~ListCollector() = default;
    virtual void encabezado(int kind, std::string_view heading) = 0;
    virtual void lista(bool open) = 0;  // true opens the list, false closes it
    virtual void listaElem(std::string_view line) = 0;
};

class JServer : public dbf::DbServer {
public:
    explicit JServer(const std::filesystem::path& file, dbf::ShareMode share = dbf::ShareMode::kDefault,
                     bool readOnly = false, std::string driver = {});

    // An order name (looked up, upper-cased, in the order definitions) or an
    // order number. Remembers the order and record in force; when the order
    // changes, the engine's answer (a logical), else the order number in force.
    // A name with no definition or another kind of value shows a message and
    // selects record order.
    util::Value setOrder(const util::Value& order);
    // As setOrder, but a name is resolved by the engine's own tags.
    util::Value ponOrden(const util::Value& order);
    // Back to the order remembered by the last order change, once; false
    // when that order could not be set.
    [[nodiscard]] bool popOrder();
    // popOrder, then back to the remembered record; false when either failed.
    [[nodiscard]] bool popOrderRecNo();
    // Rebuilds the defined orders in the table's ".cdx"; false when one
    // could not be built (the others are still tried).
    [[nodiscard]] bool reindexa();
    // Blanks the current record and deletes it (nothing without a record).
    [[nodiscard]] bool borraRegistro();
    // Blanks the fields from firstField (1-based) to the last.
    [[nodiscard]] bool registroACero(int firstField);
    // Recalls the record with `key` in the current order, deleted ones
    // included, or appends a blank record when there is none.
    [[nodiscard]] bool regNuevo(const util::Value& key);

    // The structure the table should have; here the table's own.
    virtual dbf::Structure listaCampos() const;
    // Reports the differences between the table's structure and listaCampos(),
    // and a text that is not ANSI, to the collector. True when any was reported.
    bool compruebaFd(ListCollector& collector);

    bool siOrdenCambiado() const { return orderChanged_; }
    int ordenRecordado() const { return rememberedOrder_; }
    std::int64_t registroRecordado() const { return rememberedRecord_; }
    bool siSoloLectura() const { return readOnly_; }
    const std::vector<OrderDefinition>& ordenes() const { return orders_; }

protected:
    // The orders of the table; reindexa builds the first `buildCount`.
    void setOrderDefinitions(std::vector<OrderDefinition> orders, int buildCount);

private:
    util::Value changeOrder(const util::Value& engineArgument);
    int wrongKindOfOrder(const util::Value& order);

    bool orderChanged_ = false;
    int rememberedOrder_ = 0;
    std::int64_t rememberedRecord_ = 0;
    std::vector<OrderDefinition> orders_;
    int buildCount_ = 0;
    bool readOnly_ = false;
};

// The line compruebaFd reports for row `row` of the two structures (either
// entry may be absent), with its leading CR LF.
std::string structureDifferenceLine(int row, const dbf::FieldDescriptor* actual,
                                    const dbf::FieldDescriptor* expected);

}  // namespace zaro::dbserver
