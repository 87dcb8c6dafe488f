#include "params/rpargen.h"

#include <algorithm>

#include "util/pick_result.h"
#include "params/fpargen.h"
#include "util/currency.h"
#include "util/number_format.h"
#include "util/number_helpers.h"
#include "util/text.h"

namespace zaro::params {
namespace {

constexpr int kLabelCount = 99;
constexpr std::string_view kLabelSeparator = "\xB7";  // "·" in Windows-1252
constexpr char kDefaultMoneda0[] = "Pesetas";
constexpr char kDefaultMoneda2[] = "Euros";
constexpr util::Float kDefaultCambio{166.386, 3};

}  // namespace

RParGen& RParGen::leer(const std::filesystem::path& sharedFolder) {
    {
        FParGen server(sharedFolder);
        if (!server.isOpen()) {
            error_ = server.lastError();
        } else {
            if (server.goTop() && !server.eof()) {
                const std::string otros = server.otros();
                if (!util::isEmptyText(otros)) comandosLeer(otros);
            }
            if (server.lastError().genCode != dbf::GenCode::kNone) error_ = server.lastError();
            if (!server.close()) error_ = server.lastError();
        }
    }
    moneda0 = leerComando("MONEDA0");
    if (util::isEmptyText(moneda0)) moneda0 = kDefaultMoneda0;
    moneda2 = leerComando("MONEDA2");
    if (util::isEmptyText(moneda2)) moneda2 = kDefaultMoneda2;
    const std::string cambio = leerComando("CAMBIO02");
    if (util::isEmptyText(cambio)) {
        cambio02 = kDefaultCambio;
    } else {
        const util::Value rate = util::Value::fromNumber(util::textToNumber(cambio));
        cambio02 = util::Float{rate.number(), rate.decimals()};
    }
    util::monedas(moneda0, moneda2, cambio02.value);
    return *this;
}


RParGen& RParGen::comandosLeer(std::string_view text) {
    commands_.clear();
    for (const std::string& line : util::adivPalabras(text, "\r\n")) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        commands_.emplace_back(util::upper(std::string_view(line).substr(0, equals)),
                               std::string(util::trim(std::string_view(line).substr(equals + 1))));
    }
    return *this;
}

std::string RParGen::comandosGrabar() const {
    std::string text;
    for (const auto& [key, value] : commands_)
        if (!util::isEmptyText(value)) text += key + "=" + value + "\r\n";
    return text;
}

int RParGen::buscarComando(std::string_view key) const {
    const std::string wanted = util::upper(util::trim(key));
    const auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.first == wanted; });
    return it == commands_.end() ? 0 : static_cast<int>(it - commands_.begin()) + 1;
}

std::string RParGen::leerComando(std::string_view key) const {
    const int position = buscarComando(key);
    return position == 0 ? std::string() : commands_[static_cast<std::size_t>(position - 1)].second;
}

RParGen& RParGen::escribirComando(std::string_view key, std::string value) {
    if (const int position = buscarComando(key); position != 0)
        commands_[static_cast<std::size_t>(position - 1)].second = std::move(value);
    else
        commands_.emplace_back(std::string(key), std::move(value));
    return *this;
}

std::string RParGen::etiquetaKey(int number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return "_G" + digits;
}

const std::vector<std::pair<std::string, std::string>>& RParGen::etiquetas() {
    labels_.clear();
    for (int i = 1; i <= kLabelCount; ++i) {
        const std::string key = etiquetaKey(i);
        const std::string value = leerComando(key);
        if (value.empty()) continue;
        const std::size_t separator = value.find(kLabelSeparator);
        labels_.emplace_back(separator == std::string::npos ? "Etiqueta " + std::to_string(i)
                                                            : value.substr(0, separator),
                             key);
    }
    return labels_;
}

const std::vector<std::string>& RParGen::todasEtiquetas() {
    allLabels_.clear();
    for (int i = 1; i <= kLabelCount; ++i) allLabels_.push_back(leerComando(etiquetaKey(i)));
    return allLabels_;
}

std::string RParGen::leerEtiqueta(std::string_view key) const {
    const std::string value = leerComando(key);
    const std::size_t separator = value.find(kLabelSeparator);
    return separator == std::string::npos ? value : value.substr(separator + 1);
}

std::string RParGen::leerClaveEtiqueta(std::string_view key) const {
    const std::string value = leerComando(key);
    const std::size_t separator = value.find(kLabelSeparator);
    if (separator != std::string::npos) return value.substr(0, separator);
    return "Etiqueta " + std::string(key.size() > 2 ? key.substr(2) : std::string_view());
}

bool RParGen::buscarClaveEtiqueta(std::string_view name) const {
    for (int i = 1; i <= kLabelCount; ++i) {
        const std::string value = leerComando(etiquetaKey(i));
        if (util::isEmptyText(value)) continue;
        if (util::upper(std::string_view(value).substr(0, std::min(name.size(), value.size()))) != name) continue;
        const std::string picked = name.size() + 1 < value.size() ? value.substr(name.size() + 1) : std::string();
        util::grResultado() = util::Value::makeList({util::Value(picked)});
        return true;
    }
    return false;
}

}  // namespace zaro::params
