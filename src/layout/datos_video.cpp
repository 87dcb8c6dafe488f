#include "layout/datos_video.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>

#include "dbf/file.h"

#include "toolkit/toolkit.h"
#include "dbf/table_file_name.h"
#include "util/number_format.h"
#include "util/number_helpers.h"
#include "util/text.h"

namespace zaro::layout {
namespace {

constexpr std::size_t kMaxRecords = 65535;
constexpr int kNumberFieldMin = -999;  // what an N(4, 0) field holds
constexpr int kNumberFieldMax = 9999;
constexpr char kColumnSeparator[] = "\xB7";  // "·" in Windows-1252

int floorHalf(int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

util::Value fitsNumberField(int n) { return util::Value(std::clamp(n, kNumberFieldMin, kNumberFieldMax)); }

}  // namespace

ScreenMetrics ScreenMetrics::fromToolkit() {
    const tk::Toolkit& t = tk::toolkit();
    ScreenMetrics m;
    m.maxX = t.systemMetric(tk::SM_CXSCREEN);
    m.maxY = t.systemMetric(tk::SM_CYSCREEN);
    m.bordeX = t.systemMetric(tk::SM_CXDLGFRAME);
    m.bordeY = t.systemMetric(tk::SM_CYDLGFRAME);
    m.maxClX = t.systemMetric(tk::SM_CXFULLSCREEN);
    m.maxClY = t.systemMetric(tk::SM_CYFULLSCREEN);
    m.vScrollX = t.systemMetric(tk::SM_CXVSCROLL);
    m.vScrollY = t.systemMetric(tk::SM_CYVSCROLL);
    m.cabeceraY = t.systemMetric(tk::SM_CYCAPTION);
    m.cabeceraX = t.systemMetric(tk::SM_CXSIZE);
    return m;
}

const dbf::Structure& videoStructure() {
    static const dbf::Structure structure{
        {"SECUENCIA", 'C', 60, 0}, {"X", 'N', 4, 0}, {"Y", 'N', 4, 0}, {"NUMREGS", 'N', 4, 0}, {"CAMPOS", 'M', 10, 0}};
    return structure;
}

std::string columnListText(const GridLayout& grid) {
    std::string text;
    for (const auto& [name, pixels] : grid.columns) {
        const long long tenths = static_cast<long long>(pixels) * 10;
        const long long whole = grid.tam10x > 0 ? tenths / grid.tam10x : 0;
        const long long remainder = grid.tam10x > 0 ? tenths % grid.tam10x : 0;
        text += name + kColumnSeparator + std::to_string(whole) + "." + std::to_string(remainder) + "\r\n";
    }
    return text;
}

DatosVideo::DatosVideo(const std::filesystem::path& file) {
    const std::string name(util::trimRight(file.string()));
    fileName_ = dbf::findTableFile(std::filesystem::path(name + ".dbf"));
    load();
    metrics_ = ScreenMetrics::fromToolkit();
}

bool DatosVideo::fail(const dbf::DbError& error) {
    error_ = error;
    return false;
}

void DatosVideo::load() {
    if (!recover()) {
        unreadable_ = true;  // the layouts of a save half taken into place are not lost
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(fileName_, ec)) {
        // A table that exists but cannot be read is never replaced.
        dbf::DbError error;
        if (!dbf::DbServer::createTable(fileName_, videoStructure(), {}, &error)) fail(error);
        return;
    }
    dbf::DbServer server(fileName_);
    if (!server.isOpen()) {
        unreadable_ = true;
        fail(server.lastError());
        return;
    }
    bool moved = server.goTop();
    while (moved && !server.eof() && records_.size() < kMaxRecords) {
        LayoutRecord record;
        record.secuencia = std::string(util::trimRight(server.fieldGet(util::Value("SECUENCIA")).text()));
        record.x = static_cast<int>(server.fieldGet(util::Value("X")).integer());
        record.y = static_cast<int>(server.fieldGet(util::Value("Y")).integer());
        record.numRegs = static_cast<int>(server.fieldGet(util::Value("NUMREGS")).integer());
        record.campos = server.fieldGet(util::Value("CAMPOS")).text();
        records_.push_back(std::move(record));
        moved = server.skip(1);
    }
    if (server.lastError().genCode != dbf::GenCode::kNone) {
        unreadable_ = true;
        fail(server.lastError());
    }
    if (!server.close() && !unreadable_) fail(server.lastError());  // nothing was changed: the layouts read stand
}

int DatosVideo::buscaSecuencia() const {
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [&](const LayoutRecord& r) { return r.secuencia == secuencia_; });
    return it == records_.end() ? 0 : static_cast<int>(it - records_.begin()) + 1;
}

void DatosVideo::agrega(const tk::Dialog& window, int rows, std::string columns) {
    modified_ = true;
    const WindowRect rect = miraPosWindow(window);
    int position = buscaSecuencia();
    if (position == 0) {
        LayoutRecord record;
        record.secuencia = secuencia_;
        records_.push_back(std::move(record));
        position = static_cast<int>(records_.size());
    }
    LayoutRecord& record = records_[static_cast<std::size_t>(position - 1)];
    record.x = rect.left;
    record.y = rect.top;
    record.numRegs = rows;
    record.campos = std::move(columns);
}

void DatosVideo::agregaVentana(const tk::Dialog& window) { agrega(window, 0, {}); }

void DatosVideo::agregaGrid(const tk::Dialog& window, const GridLayout& grid) {
    agrega(window, grid.rowCount, columnListText(grid));
}

namespace {

// The files of one save: the new table is built beside the old one under
// names of its own, then takes the old one's place (see grabar()).
struct SaveFiles {
    std::filesystem::path table, memo;          // the store's own
    std::filesystem::path newTable, newMemo;    // being built
    std::filesystem::path readyTable;           // built and synced: the save goes ahead
    explicit SaveFiles(const std::filesystem::path& tableFile) {
        table = tableFile;
        const std::filesystem::path folder = tableFile.parent_path();
        const std::string stem = tableFile.stem().string();
        memo = dbf::findTableFile(folder / (stem + ".fpt"));
        newTable = folder / (stem + "~.dbf");
        newMemo = folder / (stem + "~.fpt");
        readyTable = folder / (stem + "~ok.dbf");
    }
};

dbf::DbError fileError(int e, const std::filesystem::path& path) {
    return dbf::DbError{dbf::GenCode::kWrite, static_cast<std::uint32_t>(e), path.string(), std::strerror(e), "RENAME"};
}

// Takes a ready save to its end: its memo, then its table, over the old ones.
// Each step is kept on the disk before the next, so an end at any moment
// leaves either the old pair or one this finishes.
int finishSave(const SaveFiles& files) {
    std::error_code ec;
    if (std::filesystem::exists(files.newMemo, ec)) {
        if (int e = dbf::renameFile(files.newMemo, files.memo)) return e;
        if (int e = dbf::syncFolder(files.table.parent_path())) return e;
    }
    if (int e = dbf::renameFile(files.readyTable, files.table)) return e;
    return dbf::syncFolder(files.table.parent_path());
}

}  // namespace

bool DatosVideo::recover() {
    const SaveFiles files(fileName_);
    std::error_code ec;
    if (std::filesystem::exists(files.readyTable, ec)) {
        if (int e = finishSave(files)) return fail(fileError(e, files.readyTable));
        return true;
    }
    // A save that ended before it was ready: the old table is whole.
    std::filesystem::remove(files.newTable, ec);
    std::filesystem::remove(files.newMemo, ec);
    return true;
}

// The new layouts are written to a table of their own, synced, and put in
// place of the old one by renames (finishSave), never written over it: a
// save cut short at any moment leaves the old layouts or the new ones.
bool DatosVideo::grabar() {
    if (!modified_) return true;
    if (unreadable_) return false;  // lastError() still tells why
    std::error_code ec;
    // Held open (exclusive) until the save is done: a table another program
    // holds is not replaced under it.
    std::optional<dbf::DbServer> old;
    if (std::filesystem::exists(fileName_, ec)) {
        old.emplace(fileName_);
        if (!old->isOpen()) return fail(old->lastError());
    }
    if (!recover()) return false;
    const SaveFiles files(fileName_);
    dbf::DbError error;
    if (!dbf::DbServer::createTable(files.newTable, videoStructure(), {}, &error)) return fail(error);
    {
        dbf::DbServer server(files.newTable);
        if (!server.isOpen()) return fail(server.lastError());
        for (const LayoutRecord& record : records_) {
            if (!server.append()) return fail(server.lastError());
            // X and Y hold what an N(4) field can; a window far off screen is kept at its edge.
            const bool stored = !server.fieldPut(util::Value("SECUENCIA"), util::Value(record.secuencia)).isNil() &&
                                !server.fieldPut(util::Value("X"), fitsNumberField(record.x)).isNil() &&
                                !server.fieldPut(util::Value("Y"), fitsNumberField(record.y)).isNil() &&
                                !server.fieldPut(util::Value("NUMREGS"), fitsNumberField(record.numRegs)).isNil() &&
                                !server.fieldPut(util::Value("CAMPOS"), util::Value(record.campos)).isNil();
            if (!stored) return fail(server.lastError());
        }
        if (!server.close()) return fail(server.lastError());
    }
    if (int e = dbf::renameFile(files.newTable, files.readyTable)) return fail(fileError(e, files.readyTable));
    if (int e = dbf::syncFolder(fileName_.parent_path())) return fail(fileError(e, fileName_.parent_path()));
    if (int e = finishSave(files)) return fail(fileError(e, fileName_));
    return true;
}

void DatosVideo::pushSecuencia(std::string_view part) {
    std::string piece(part.size() > 3 ? part.substr(part.size() - 3) : part);
    piece.insert(0, 3 - piece.size(), '0');
    secuencia_ += piece;
}

DatosVideo& DatosVideo::popSecuencia() {
    secuencia_.resize(secuencia_.size() > 3 ? secuencia_.size() - 3 : 0);
    return *this;
}

WindowRect DatosVideo::onScreen(const LayoutRecord& record, int width, int height) const {
    // The table is shared: a place kept on a larger screen must not lose the window.
    WindowRect rect{record.x, record.y, width, height};
    if (metrics_.maxX > 0) rect.left = std::min(rect.left, metrics_.maxX - width);
    if (metrics_.maxY > 0) rect.top = std::min(rect.top, metrics_.maxY - height);
    return rect;
}

void DatosVideo::situaOrigen(tk::Dialog& window) {
    const int position = buscaSecuencia();
    if (position == 0) return;
    const WindowRect present = miraPosWindow(window);
    WindowRect rect = onScreen(records_[static_cast<std::size_t>(position - 1)], present.width, present.height);
    ponPosWindow(window, rect);
}

void DatosVideo::colocaWindow(tk::Dialog& window, int width, int height) {
    const int position = buscaSecuencia();
    WindowRect rect = position != 0
                          ? onScreen(records_[static_cast<std::size_t>(position - 1)], width, height)
                          : WindowRect{floorHalf(metrics_.maxClX - width), floorHalf(metrics_.maxClY - height),
                                       width, height};
    ponPosWindow(window, rect);
}

void DatosVideo::centraWindow(tk::Dialog& window, const tk::Dialog* owner, int width, int height) {
    const WindowRect area = owner ? miraPosWindow(*owner) : WindowRect{0, 0, metrics_.maxClX, metrics_.maxClY};
    WindowRect rect{std::max(area.left + floorHalf(area.width - width), 0),
                    std::max(area.top + floorHalf(area.height - height), 0), width, height};
    if (rect.left + width > metrics_.maxClX) rect.left = 0;
    if (rect.top + height > metrics_.maxClY) rect.top = 0;
    ponPosWindow(window, rect);
}

std::vector<std::pair<std::string, std::string>> DatosVideo::listaCampos() const {
    std::vector<std::pair<std::string, std::string>> columns;
    const int position = buscaSecuencia();
    if (position == 0) return columns;
    for (const std::string& line : util::adivPalabras(records_[static_cast<std::size_t>(position - 1)].campos, "\r\n")) {
        if (line.empty()) continue;
        const std::vector<std::string> pieces = util::split(line, kColumnSeparator);
        if (pieces.size() != 2 || pieces[0].empty() || !(util::textToNumber(pieces[1]) > 0)) continue;
        columns.emplace_back(std::string(util::trimRight(pieces[0])), pieces[1]);
    }
    return columns;
}

int DatosVideo::numRegs(int defaultRows) const {
    const int position = buscaSecuencia();
    return position == 0 ? defaultRows : records_[static_cast<std::size_t>(position - 1)].numRegs;
}

DatosVideo& DatosVideo::zap() {
    records_.clear();
    modified_ = false;
    unreadable_ = false;  // emptied on purpose: nothing left to lose
    dbf::DbServer server(fileName_);
    if (!server.isOpen() || !server.zap() || !server.close()) fail(server.lastError());
    return *this;
}

bool centraCursor(const DatosVideo& video, int x, int y) {
    tk::toolkit().setCursorPos(tk::POINT{x + floorHalf(video.metrics().maxClX), y + floorHalf(video.metrics().maxClY)});
    return true;
}

namespace {
std::unique_ptr<DatosVideo>& processStore() {
    static std::unique_ptr<DatosVideo> store;
    return store;
}
}  // namespace

DatosVideo* video() { return processStore().get(); }
void setVideo(std::unique_ptr<DatosVideo> store) { processStore() = std::move(store); }

bool centraCursor(int x, int y) { return video() && centraCursor(*video(), x, y); }

}  // namespace zaro::layout
