// JGride: the screen window of rows read from the source, the cell-text
// cache, and the refresh operations owners call after changing the data.
#include "grid/cell_text.h"
#include "grid/jgride.h"

namespace zaro::grid {

bool JGride::readPage(std::int64_t first, std::int64_t select) {
    util::DataSource* src = servidor_;
    if (!src) return false;
    const std::int64_t saved = src->recNo();
    if (siLeyendo_ || !siPintar_) return false;
    siLeyendo_ = true;
    filasLeidas_ = 0;
    if (first == 0) {
        first = src->recNo();
        filaActual_ = 1;
    }
    if (first != 0) {
        src->goTo(first);
        src->skip(-1);
        siPrincipio_ = src->bof();
        src->goTo(first);
    } else {
        src->goTop();
        siPrincipio_ = true;
    }
    siFinal_ = false;
    filasVista_ = 0;
    bool retried = false;
    if (src->eof()) {
        siFinal_ = true;
    } else {
        int i = 0;
        for (;;) {
            if (i == kMaxPageRows) break;
            ++i;
            ++filasVista_;
            aRecVista_[i] = src->recNo();
            bufferLeeDbf(i);
            src->skip(1);
            if (i == rowCount_) {
                if (src->eof()) siFinal_ = true;
                break;
            }
            if (!src->eof()) continue;
            siFinal_ = true;
            // The page would show the last record alone: read the last full
            // page instead. Without a capacity there is no page to fill.
            if (i == 1 && !retried && rowCount_ > 0) {
                src->skip(-rowCount_);
                retried = true;
                i = 0;
                filasVista_ = 0;
                continue;
            }
            break;
        }
        if (retried) filaActual_ = filasLeidas_;
    }
    if (select >= 1) {
        for (int j = 1; j <= filasLeidas_; ++j) {
            if (aRecVista_[j] == select) {
                filaActual_ = j;
                break;
            }
        }
    }
    if (src->recNo() != saved && saved >= 1) src->goTo(saved);
    return true;
}

bool JGride::shiftPageDown() {
    util::DataSource* src = servidor_;
    const int n = filasVista_;
    if (!src || siLeyendo_ || !siPintar_ || n < 2 || n != rowCount_ || filasLeidas_ != n) return false;
    src->goTo(aRecVista_[n]);
    src->skip(1);
    if (src->eof()) return false;
    const std::int64_t next = src->recNo();
    siLeyendo_ = true;
    cache_.newGeneration();
    for (int i = 1; i < n; ++i) {
        aRecVista_[i] = aRecVista_[i + 1];
        const int s = aRanuraVista_[i] = aRanuraVista_[i + 1];
        if (s >= 1 && s <= SlotCache::kSlots && cache_.record(s) == aRecVista_[i]) {
            cache_.touch(s);
        } else {  // a row whose slot was given up since: read again
            src->goTo(aRecVista_[i]);
            bufferLeeDbf(i);
            src->goTo(next);
        }
    }
    aRecVista_[n] = next;
    bufferLeeDbf(n);
    src->skip(1);
    siFinal_ = src->eof();
    siPrincipio_ = false;
    src->goTo(aRecVista_[1]);
    return true;
}

int JGride::bufferLeeDbf(int row) {
    if (rowCount_ > 0 && row > rowCount_ + 1) return row;
    if (!validRow(row)) return 0;
    const std::int64_t rec = aRecVista_[row];
    filasLeidas_ = row;
    if (row == 1) cache_.newGeneration();
    if (const int hit = cache_.find(rec); hit != 0) {
        cache_.touch(hit);
        aRanuraVista_[row] = hit;
        return hit;
    }
    const int s = cache_.victim();
    aRanuraVista_[row] = s;
    cache_.assign(s, rec, aCols_.size());
    std::vector<util::Value>& values = cache_.values(s);
    for (int c = 1; c <= numCols(); ++c) {
        const GridField* d = fieldOf(c);
        util::Value& value = values[static_cast<std::size_t>(c - 1)];
        if (!d)
            value = util::Value();
        else if (d->kind == kKindOwner)
            value = owner_.columna(d->name);
        else
            value = cellContent(servidor_->fieldGet(util::Value(d->name)), d->kind);
    }
    return s;
}

const util::Value& JGride::cellRef(int row, int column) const {
    static const util::Value empty{std::string()};
    if (row > filasLeidas_ || !validRow(row)) return empty;
    const int s = aRanuraVista_[row];
    if (s < 1 || s > SlotCache::kSlots) return empty;
    const auto& values = cache_.values(s);
    if (column < 1 || column > static_cast<int>(values.size())) return empty;
    return values[static_cast<std::size_t>(column - 1)];
}

JGride& JGride::bufferReset() {
    cache_.reset();
    filasLeidas_ = 0;
    return *this;
}

bool JGride::updateRec(std::int64_t rec) {
    util::DataSource* src = servidor_;
    if (!src) return false;
    int n = filaActual_;
    std::int64_t start = 0;
    if (rec != 0) {
        src->goTo(rec);
        start = rec;
        if (n > 1 && src->lastRec() > 0) {
            while (n > 1) {
                if (!src->skip(-1)) break;
                start = src->recNo();
                if (src->bof() || src->eof()) break;
                --n;
            }
        }
    } else {
        src->goTop();
        start = src->recNo();
        rec = start;
    }
    filaActual_ = 0;
    if (readPage(start, rec)) {
        invalidateAll();
        return true;
    }
    return false;
}

JGride& JGride::refresh(RefreshKind mode) {
    util::DataSource* src = servidor_;
    if (!src) return *this;
    bool full = mode == RefreshKind::kAll;
    std::int64_t rec = src->recNo();
    if (rec == 0 || src->eof() || src->deleted() || src->bof()) {
        rec = getCurRec();
        if (rec > 0 && rec <= src->recCount()) {
            src->goTo(rec);
            if (src->deleted()) {
                src->skip(0);
                full = true;
            }
        } else {
            src->goBottom();
            rec = src->recNo();
            full = true;
        }
    }
    if (!full) {
        bool found = false;
        if (mode == RefreshKind::kCurrentRecord) {
            if (const int s = cache_.find(rec); s != 0) cache_.release(s);
            for (int j = 1; j <= filasLeidas_; ++j) {
                if (aRecVista_[j] == rec) {
                    filaActual_ = j;
                    found = true;
                    break;
                }
            }
        } else if (mode == RefreshKind::kFollowSource) {
            for (int j = 1; j <= filasLeidas_; ++j) {
                if (aRecVista_[j] == rec) {
                    updateRow(filaActual_);
                    filaActual_ = j;
                    updateRow(j);
                    return *this;
                }
            }
        }
        if (!found) full = true;
    }
    if (full) bufferReset();
    updateRec(rec);
    if (full) actualiza(RefreshKind::kCurrentRecord);
    return *this;
}

JGride& JGride::actualiza(RefreshKind mode) {
    util::DataSource* src = servidor_;
    if (mode != RefreshKind::kCurrentRecord || !src) return *this;
    if (filasLeidas_ <= 0) {
        readPage(0, 0);
        return *this;
    }
    src->goTop();
    siPrincipio_ = src->recNo() == aRecVista_[1];
    src->goBottom();
    siFinal_ = src->recNo() == aRecVista_[filasLeidas_];
    // A current row outside the page (a refused read) is put right at the
    // next paint; until then the source stays on the last row read.
    const int row = (filaActual_ >= 1 && filaActual_ <= filasLeidas_) ? filaActual_ : filasLeidas_;
    src->goTo(aRecVista_[row]);
    ajustaScroll(row);
    return *this;
}

JGride& JGride::refrescaCRow() {
    if (!servidor_) return *this;
    // A current row beyond the rows read has no slot to refill: the page is
    // rebuilt around the source's record.
    if (!validRow(filaActual_) || filaActual_ > filasLeidas_) return refresh(RefreshKind::kFollowSource);
    if (const int s = aRanuraVista_[filaActual_]; s >= 1 && s <= SlotCache::kSlots) cache_.release(s);
    aRanuraVista_[filaActual_] = 0;
    const int kept = filasLeidas_;
    bufferLeeDbf(filaActual_);
    filasLeidas_ = kept;
    return refresh(RefreshKind::kFollowSource);
}

bool JGride::updateRow(int row) {
    if (row == 0) row = filaActual_;
    tk::RECT r;
    if (!getRowRect(row, r)) return false;
    control_.invalidate(&r);
    return true;
}

std::int64_t JGride::getCurRec() const {
    if (filasVista_ == 0 || !validRow(filaActual_)) return 0;
    return aRecVista_[filaActual_];
}

}  // namespace zaro::grid
