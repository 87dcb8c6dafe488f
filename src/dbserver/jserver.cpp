#include "dbserver/jserver.h"

#include <algorithm>

#include "dbserver/notices.h"
#include "util/text.h"

namespace zaro::dbserver {
namespace {

// The number right-aligned in `width` characters (a wider number is kept whole).
std::string rightAligned(long long n, std::size_t width) {
    std::string s = std::to_string(n);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// "NAME       C 10 0": the name padded to 11, type, length in 2, decimals in 1.
std::string describe(const dbf::FieldDescriptor& field) {
    std::string name = field.name;
    if (name.size() < 11) name.append(11 - name.size(), ' ');
    return name + field.type + " " + rightAligned(field.length, 2) + " " + rightAligned(field.decimals, 1);
}

// Shows the deleted records for as long as it lives.
class ShowDeletedRecords {
public:
    ShowDeletedRecords() : hidden_(dbf::deletedHidden()) { dbf::setDeletedHidden(false); }
    ~ShowDeletedRecords() { dbf::setDeletedHidden(hidden_); }
    ShowDeletedRecords(const ShowDeletedRecords&) = delete;
    ShowDeletedRecords& operator=(const ShowDeletedRecords&) = delete;

private:
    bool hidden_;
};

}  // namespace

std::string structureDifferenceLine(int row, const dbf::FieldDescriptor* actual,
                                    const dbf::FieldDescriptor* expected) {
    const std::string none(18, ' ');
    return "\r\n" + rightAligned(row, 2) + ". " + (actual ? describe(*actual) : none) + " - FD : " +
           (expected ? describe(*expected) : none);
}

JServer::JServer(const std::filesystem::path& file, dbf::ShareMode share, bool readOnly, std::string driver)
    : DbServer(file, share, readOnly, std::move(driver)), readOnly_(readOnly) {
    if (isOpen()) {
        rememberedOrder_ = indexOrd();
        rememberedRecord_ = recNo();
    }
}

void JServer::setOrderDefinitions(std::vector<OrderDefinition> orders, int buildCount) {
    orders_ = std::move(orders);
    buildCount_ = buildCount;
}

int JServer::wrongKindOfOrder(const util::Value& order) {
    notify("SetOrder : Algo no esta bien procesando " + alias() + "\r" +
                                  "Se trata de pasar un tipo : " + std::string(1, order.typeLetter()));
    return 0;
}

util::Value JServer::setOrder(const util::Value& order) {
    int number = 0;
    if (order.isText()) {
        const std::string name = util::upper(order.text());
        const auto it = std::find_if(orders_.begin(), orders_.end(),
                                     [&](const OrderDefinition& d) { return d.name == name; });
        if (it != orders_.end()) {
            number = static_cast<int>(it - orders_.begin()) + 1;
        } else {
            notify("No existe el orden " + name + " en el fichero " + alias());
        }
    } else if (order.isNumber()) {
        number = static_cast<int>(order.integer());
    } else {
        number = wrongKindOfOrder(order);
    }
    return changeOrder(util::Value(number));
}

util::Value JServer::ponOrden(const util::Value& order) {
    if (order.isText() || order.isNumber()) return changeOrder(order);
    return changeOrder(util::Value(wrongKindOfOrder(order)));
}

util::Value JServer::changeOrder(const util::Value& engineArgument) {
    rememberedOrder_ = indexOrd();
    rememberedRecord_ = recNo();
    // A name is never equal to the remembered number: the engine decides.
    orderChanged_ = !(engineArgument.isNumber() && engineArgument.integer() == rememberedOrder_);
    if (!orderChanged_) return util::Value(rememberedOrder_);
    if (engineArgument.isText()) return util::Value(DbServer::setOrder(std::string_view(engineArgument.text())));
    return util::Value(DbServer::setOrder(static_cast<int>(engineArgument.integer())));
}

bool JServer::popOrder() {
    if (!orderChanged_) return true;
    // A number answers a logical when the order changes, else the number in force.
    const util::Value answer = setOrder(util::Value(rememberedOrder_));
    orderChanged_ = false;
    return !answer.isLogical() || answer.logical();
}

bool JServer::popOrderRecNo() {
    // The record of the earlier order change: popOrder remembers the present one.
    const std::int64_t record = rememberedRecord_;
    bool ok = popOrder();
    if (record > 0) ok = goTo(record) && ok;
    return ok;
}

bool JServer::reindexa() {
    const std::filesystem::path indexFile = fileSpec(".cdx");
    const int count = std::min(buildCount_, static_cast<int>(orders_.size()));
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const OrderDefinition& order = orders_[static_cast<std::size_t>(i)];
        setOrderCondition(dbf::OrderCondition{order.condition, !order.ascending});
        ok = createOrder(order.name, indexFile, order.key) && ok;
    }
    return ok;
}

bool JServer::registroACero(int firstField) {
    const dbf::Structure structure = dbStruct();
    bool ok = true;
    for (int i = std::max(firstField, 1); i <= static_cast<int>(structure.size()); ++i) {
        const dbf::FieldDescriptor& field = structure[static_cast<std::size_t>(i - 1)];
        util::Value blank;
        switch (field.type) {
        case 'N': blank = util::Value(0.0, field.decimals); break;
        case 'D': blank = util::Value(util::Date()); break;
        case 'L': blank = util::Value(false); break;
        case 'M':
        case 'C': blank = util::Value(""); break;
        default: continue;
        }
        ok = !fieldPut(util::Value(i), blank).isNil() && ok;
    }
    return ok;
}

bool JServer::borraRegistro() {
    if (recNo() <= 0 || eof()) return true;
    const bool blanked = registroACero(1);
    return deleteRecord() && blanked;
}

bool JServer::regNuevo(const util::Value& key) {
    ShowDeletedRecords showDeleted;
    return seek(key) ? recall() : append();
}

dbf::Structure JServer::listaCampos() const { return dbStruct(); }

bool JServer::compruebaFd(ListCollector& collector) {
    const dbf::Structure actual = dbStruct();
    const dbf::Structure expected = listaCampos();
    const std::size_t rows = std::max(actual.size(), expected.size());
    bool headingPending = true;
    bool reported = false;
    const auto heading = [&] {
        if (!headingPending) return;
        collector.encabezado(4, "Error en : " + name());
        collector.lista(true);
        headingPending = false;
    };
    for (std::size_t r = 0; r < rows; ++r) {
        const dbf::FieldDescriptor* a = r < actual.size() ? &actual[r] : nullptr;
        const dbf::FieldDescriptor* e = r < expected.size() ? &expected[r] : nullptr;
        if (a && e && *a == *e) continue;
        heading();
        collector.listaElem(structureDifferenceLine(static_cast<int>(r + 1), a, e));
        reported = true;
    }
    if (!isAnsi()) {
        heading();
        collector.listaElem("Es OEM y debiera ser de tipo ANSI");
        reported = true;
    }
    if (reported) collector.lista(false);
    return reported;
}

}  // namespace zaro::dbserver
