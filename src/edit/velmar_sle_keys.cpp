// VelmarSle: the key handling. Every step works on the edit buffer and ends
// by pushing it into the window; literal positions of the template are never
// typed over, number templates fill from the right like a calculator.
#include <algorithm>

#include "edit/picture.h"
#include "edit/velmar_sle.h"
#include "toolkit/toolkit.h"
#include "util/text.h"

namespace zaro::edit {
namespace {

using tk::Message;

bool isDateSwallowed(char c) {
    return std::string_view("+-dDmMaA* ").find(c) != std::string_view::npos;
}

int trimmedRightLength(const std::string& s) { return static_cast<int>(util::trimRight(s).size()); }
int trimmedLeftLength(const std::string& s) { return static_cast<int>(util::trimLeft(s).size()); }

// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z as the characters they type.
constexpr std::uint64_t kCtrlC = 3, kCtrlV = 22, kCtrlX = 24, kCtrlZ = 26;

}  // namespace

int VelmarSle::firstDigitSlot() const {
    std::size_t at = templ_.find('9');
    if (at == std::string::npos) at = templ_.find('#');
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

bool VelmarSle::isOverwriteModeEnabled() const {
    if (overwriteSetting_ == 2) return true;
    if (overwriteSetting_ == 1) return !tk::toolkit().isKeyToggled(tk::VK_INSERT);
    return edit_.overwrite();
}

bool VelmarSle::editingGesture(int key) {
    const bool shift = tk::toolkit().isKeyDown(tk::VK_SHIFT), ctrl = tk::toolkit().isKeyDown(tk::VK_CONTROL);
    switch (key) {
    case tk::VK_INSERT:
        if (shift && !ctrl)
            paste();
        else if (ctrl && !shift)
            copy();
        else if (!shift && !ctrl)
            edit_.setOverwrite(!edit_.overwrite());
        return true;
    case tk::VK_DELETE:
        if (shift && !ctrl) {
            cut();
            return true;
        }
        return ctrl;
    case tk::VK_BACK: return ctrl;
    default: return false;
    }
}

std::optional<std::int64_t> VelmarSle::baseDispatch(const Message&) { return std::nullopt; }

std::optional<std::int64_t> VelmarSle::dispatch(const Message& m) {
    const std::uint64_t w = m.wParam;
    if (m.msg == tk::WM_CHAR && type_ == 'D' && w < 256 && isDateSwallowed(static_cast<char>(w))) return 0;
    if (m.msg == tk::WM_GETDLGCODE && owner_) {
        if (w == tk::VK_ESCAPE) {
            if (owner_->escape()) return 0;
        } else if (w == tk::VK_RETURN || w == tk::VK_TAB) {
            if (owner_->esUltimoSle(edit_.id())) return 0;
        }
    }
    if (m.msg == tk::WM_RBUTTONDOWN) return 0;  // no context menu
    if (m.msg == tk::WM_LBUTTONDBLCLK) {
        edit_.setSelection(0, -1);
        return 0;
    }
    if (m.msg == tk::WM_SETFOCUS) {
        focusChange(true);
        return baseDispatch(m);
    }
    if (hasTemplateEditing()) {
        if (m.msg == tk::WM_KEYDOWN || m.msg == tk::WM_KEYUP || m.msg == tk::WM_CHAR) {
            const auto key = static_cast<int>(w);
            const bool isChar = m.msg == tk::WM_CHAR;
            if (m.msg == tk::WM_KEYDOWN) {
                const std::string before = buffer_;
                const int caretBefore = curPos();
                if (editingGesture(key)) {
                    if (buffer_ != before) {
                        undoBuffer_ = before;
                        undoCaret_ = caretBefore;
                    }
                    return 0;
                }
            }
            const bool selectionKey = key == tk::VK_HOME || key == tk::VK_END || key == tk::VK_LEFT || key == tk::VK_RIGHT;
            // Shift-selection is always on: the edit extends the selection.
            if (!isChar && selectionKey && tk::toolkit().isKeyDown(tk::VK_SHIFT)) return baseDispatch(m);
            if (!isChar && tk::toolkit().isKeyDown(tk::VK_CONTROL)) return baseDispatch(m);
            const std::string before = buffer_;
            const int caretBefore = curPos();
            bool consumed = true;
            switch (w) {
            case kCtrlC: copy(); break;
            case kCtrlV: paste(); break;
            case kCtrlX: cut(); break;
            case kCtrlZ: undo(); break;
            default: consumed = keyEvent(m); break;
            }
            if (w != kCtrlZ && buffer_ != before) {
                undoBuffer_ = before;
                undoCaret_ = caretBefore;
            }
            if (!consumed) return baseDispatch(m);
            return 0;
        }
        if (m.msg == tk::EM_REPLACESEL) {
            const std::string before = buffer_;
            const int caretBefore = curPos();
            const auto* text = reinterpret_cast<const std::string*>(static_cast<std::intptr_t>(m.lParam));
            const bool taken = text && pasteText(*text);
            if (buffer_ != before) {
                undoBuffer_ = before;
                undoCaret_ = caretBefore;
            }
            return taken ? 1 : 0;
        }
        if (m.msg == tk::WM_PASTE || m.msg == tk::WM_CUT || m.msg == tk::WM_UNDO) {
            const std::string before = buffer_;
            const int caretBefore = curPos();
            if (m.msg == tk::WM_PASTE) paste();
            if (m.msg == tk::WM_CUT) cut();
            if (m.msg == tk::WM_UNDO) undo();
            if (m.msg != tk::WM_UNDO && buffer_ != before) {
                undoBuffer_ = before;
                undoCaret_ = caretBefore;
            }
            return 0;
        }
    }
    return baseDispatch(m);
}

void VelmarSle::focusChange(bool gained) {
    if (!gained || templ_.empty() || type_ == 'N') return;
    const auto post = [this](int start, int end) {
        edit_.postMessage(Message{tk::EM_SETSEL, static_cast<std::uint64_t>(start), end});
    };
    if (owner_ && owner_->isDataBrowser()) {
        const auto [s, e] = edit_.selection();
        if (s == e) return;
        post(0, 0);
        post(0, trimmedRightLength(buffer_));
        return;
    }
    post(0, 0);
    post(0, type_ == 'D' ? static_cast<int>(buffer_.size()) : trimmedRightLength(buffer_));
}

void VelmarSle::moveOffLiteral() {
    if (type_ != 'N' && type_ != 'D') return;
    const int caret = curPos();
    const int dp = decimalPos();
    if (isEditPos(caret)) return;
    if (dp != 0 && caret == dp) return;
    if (dp == 0 && caret > iTemplLen()) return;
    setCurPos(nextEditPos());
}

bool VelmarSle::keyEvent(const Message& m) {
    if (m.msg == tk::WM_KEYUP) return true;
    if (m.msg == tk::WM_KEYDOWN) {
        const int caret = curPos();
        switch (static_cast<int>(m.wParam)) {
        case tk::VK_LEFT:
            if (bufAt(1) == ' ' && caret > 1)
                setCurPos(bufAt(caret - 1) == thouSep_ ? prevEditPos() : caret - 1);
            else
                setCurPos(prevEditPos());
            miraPosicion();
            return true;
        case tk::VK_RIGHT:
            if (bufAt(1) == ' ' && caret < decimalPos())
                setCurPos(bufAt(caret) == thouSep_ ? nextEditPos() : caret + 1);
            else
                setCurPos(nextEditPos());
            miraPosicion();
            return true;
        case tk::VK_HOME:
            setCurPos(nextEditPos(1));
            miraPosicion();
            return true;
        case tk::VK_END:
            setCurPos(type_ == 'C' ? trimmedRightLength(buffer_) + 1 : prevEditPos(iTemplLen()) + 1);
            miraPosicion();
            return true;
        case tk::VK_DELETE:
        case tk::VK_BACK: {
            const auto [s, e] = edit_.selection();
            if (m.wParam == tk::VK_DELETE || s != e) {
                deleteSelection(s + 1, e + 1);
            } else {
                const int p = prevEditPos();
                setCurPos(p);
                deleteChar(p);
            }
            moveOffLiteral();
            miraPosicion();
            return true;
        }
        case tk::VK_ESCAPE: return true;
        default: return false;
        }
    }
    if (m.msg != tk::WM_CHAR) return false;
    if (m.wParam > 0xFF) {
        invalidAction();
        return true;
    }
    const auto c = static_cast<char>(m.wParam);
    const auto [s, e] = edit_.selection();
    if ((c == ',' || c == '.') && type_ == 'N' && decimalPos() > 0 && !noDecimalPoint_) {
        if (s != e) deleteSelection(s + 1, e + 1);
        setCurPos(decimalPos() + 1);
        return true;
    }
    // Backspace, Tab, Esc, Enter and the other control characters type nothing.
    if (static_cast<unsigned char>(c) < 32) return true;
    if (s != e) {
        deleteSelection(s + 1, e + 1);
        moveOffLiteral();
    }
    return processChar(c);
}

void VelmarSle::sign(char c) {
    if (buffer_.find('-') != std::string::npos) {
        std::replace(buffer_.begin(), buffer_.end(), '-', ' ');
    } else if (c == '-') {
        const int f = firstNumberPosition(buffer_, templ_);
        if (f > 1) buffer_ = std::string(static_cast<std::size_t>(f - 2), ' ') + "-" + buffer_.substr(static_cast<std::size_t>(f - 1));
    }
}

void VelmarSle::ponNegativo() {
    std::replace(buffer_.begin(), buffer_.end(), '-', ' ');
    sign('-');
}

bool VelmarSle::processChar(char c) {
    const bool number = type_ == 'N';
    if (number && c == ' ') return true;
    if (number && (c == '+' || c == '-')) {
        sign(c);
        updateEditOwner();
        return true;
    }
    const int len = static_cast<int>(buffer_.size());
    const int dp = decimalPos();
    const bool overwrite = isOverwriteModeEnabled();
    int d = curPos();
    const int caretBefore = d;
    const std::string before = buffer_;  // a refused character leaves it as it was
    const bool negative = number && buffer_.find('-') != std::string::npos;
    if (number && d < dp && bufAt(d) == ' ') {
        d = firstNumberPosition(buffer_, templ_);
        if (bufAt(d) == '-' && bufAt(d + 1) == '0') {
            setBufAt(d, ' ');
            setBufAt(d + 1, '-');
            d += 2;
        } else if (bufAt(d) == '0') {
            setBufAt(d, ' ');
            d += 1;
        }
        if (overwrite) setCurPos(d);
    }
    // A digit typed at the minus sign goes after it: the sign stays in
    // front of the number.
    if (number && bufAt(d) == '-' && d < dp) {
        ++d;
        if (overwrite) setCurPos(d);
    }
    if (number && d > dp && d <= len && bufAt(d) == ' ') {
        d = trimmedRightLength(buffer_) + 1;
        setCurPos(d);
    }
    char t = tplAt(d);
    if (t == '.' || (number && noDecimalPoint_ && d > iTemplLen() && trimmedLeftLength(buffer_) < iTemplLen()))
        t = tplAt(d - 1);
    if (!matchesTemplChar(c, t)) {
        buffer_ = before;
        setCurPos(caretBefore);
        invalidAction();
        return true;
    }
    if (t == '!') c = util::upperChar(c);
    bool placed = true;
    if (!overwrite && type_ != 'D') {
        placed = insertChar(c, d);
    } else if (number && curPos() == dp && bufAt(1) == ' ') {
        placed = insertChar(c, d);
    } else {
        int p = curPos();
        if (p > len && util::trim(buffer_).empty()) p = 1;
        if (tplAt(p) == '.') ++p;
        // Never onto a literal: the next edit position, which must take c.
        if (!isEditPos(p)) p = nextEditPos(p);
        if (!isValidChar(c, p)) {
            buffer_ = before;
            setCurPos(caretBefore);
            invalidAction();
            return true;
        }
        putChar(c, p);
        if (tplAt(p + 1) == ',' || tplAt(p + 1) == '.') ++p;
        setCurPos(p);
    }
    if (!placed) {
        buffer_ = before;
        setCurPos(caretBefore);
        invalidAction();
        return true;
    }
    if (negative) ponNegativo();
    updateEditOwner();
    const int f = firstDigitSlot();
    if (f == 0 || bufAt(f) != ' ')
        setCurPos(nextEditPos());
    else if (curPos() < decimalPos())
        setCurPos(curPos() + 1);
    else
        setCurPos(nextEditPos());
    return true;
}

bool VelmarSle::insertChar(char c, int n) {
    if (n <= decimalPos()) {
        const int f = firstDigitSlot();
        if (bufAt(f) != ' ' || f >= n) {
            if (!isEditPos(n)) return false;
            putChar(c, n);
            return true;
        }
        // Shift the integer part left: digits enter at its right end.
        for (int i = f; i <= n - 1; ++i) {
            if (isEditPos(i)) {
                setBufAt(i, bufAt(nextEditPos(i + 1)));
            } else if (tplAt(i) == ',' && type_ == 'N') {
                const char before = bufAt(prevEditPos(i));
                if (before != ' ' && before != '-') setBufAt(i, thouSep_);
            }
        }
        int at = tplAt(n - 1) == ',' ? n - 2 : n - 1;
        if (!isEditPos(at)) at = prevEditPos(at);
        putChar(c, at);
        setCurPos(n - 1);
        return true;
    }
    // Decimal part (or any edit without one): shift right from n, which
    // must be an edit position that takes c.
    if (!isEditPos(n)) n = nextEditPos(n);
    if (!isValidChar(c, n)) return false;
    char carried = bufAt(n);
    putChar(c, n);
    int s = nextEditPos(n + 1);
    while (s > 0 && isValidChar(carried, s)) {
        const char next = bufAt(s);
        setBufAt(s, carried);
        carried = next;
        s = nextEditPos(s + 1);
    }
    return true;
}

void VelmarSle::putChar(char c, int n) {
    if (n < 1 || n > static_cast<int>(buffer_.size())) return;
    setBufAt(n, funcFlag('!') ? util::upperChar(c) : c);
}

void VelmarSle::deleteChar(int n) {
    if (!isEditPos(n)) {
        invalidAction();
        return;
    }
    const bool number = type_ == 'N';
    const int dp = decimalPos();
    const int start = n;
    int r = nextEditPos(n + 1);
    const std::size_t minus = buffer_.find('-');
    const bool keepMinus = number && minus != std::string::npos && static_cast<int>(minus) + 1 != n;
    if (n < dp) {
        setCurPos(n + 1);
        const int f = firstDigitSlot();
        const int stop = std::max(f, 1);
        int d = n;
        for (; d > stop; --d) {
            const int c = d - 1;
            if (isEditPos(c)) {
                setBufAt(nextEditPos(d), bufAt(c));
            } else if (tplAt(c) == ',' && number) {
                // No digit will stand left of this separator any more.
                if (bufAt(prevEditPos(prevEditPos(c) - 1)) == ' ' || prevEditPos(c) == f) setBufAt(c, ' ');
            }
        }
        n = d;
    } else if (type_ != 'D') {
        while (n != 0 && r != 0) {
            const char moving = bufAt(r);
            if (!isValidChar(moving, n, true) && !(number && moving == '*')) break;
            if (isEditPos(r)) {
                setBufAt(n, moving);
                setBufAt(r, ' ');
            } else {
                setBufAt(n, ' ');
            }
            n = r;
            r = nextEditPos(r + 1);
        }
    }
    if (isEditPos(n)) setBufAt(n, ' ');
    if (start < dp) {
        const std::size_t sep = buffer_.find(thouSep_);
        if (number && sep != std::string::npos && sep > 0 && buffer_[sep - 1] == ' ') buffer_[sep] = ' ';
    } else if (number && !buffer_.empty() && buffer_.back() == ' ' && isEditPos(iTemplLen())) {
        buffer_.back() = '0';
    }
    if (keepMinus) ponNegativo();
    updateEditOwner();
}

void VelmarSle::deleteSelection(int s, int e) {
    const int l = e <= s ? s : e - 1;
    const int dp = decimalPos();
    const bool overwrite = isOverwriteModeEnabled();
    const bool number = type_ == 'N';
    int p = s;
    if (l < dp) {
        for (int i = s; i <= l; ++i)
            if (isEditPos(i)) deleteChar(i);
        p = l + 1;
        if (overwrite && number && noDecimalPoint_ && l > s && l == static_cast<int>(buffer_.size())) p = s;
    } else if (s < dp) {
        for (int i = s; i <= dp; ++i)
            if (isEditPos(i)) deleteChar(i);
        for (int i = dp + 1; i <= l; ++i)
            if (number && isEditPos(i)) setBufAt(i, '0');
        updateEditOwner();
        p = overwrite ? s : dp;
    } else if (type_ == 'D') {
        for (int i = s; i <= l; ++i)
            if (isEditPos(i)) deleteChar(i);
        p = s == e ? s + 1 : s;
    } else if (number) {
        // From the decimal point itself: the decimals after it.
        const int first = isEditPos(s) ? s : nextEditPos(s);
        for (int i = s; i <= l; ++i)
            if (isEditPos(i)) deleteChar(first);
        p = s;
    } else {
        // Close the gap up to the next literal.
        const int len = static_cast<int>(buffer_.size());
        for (int k = 1; k <= len - s + 1; ++k) {
            const int source = l + k, target = s + k - 1;
            // Literals stay: the shift stops at one, unless nothing is
            // left to shift.
            if (!isEditPos(target)) {
                if (isEditPos(source)) break;
                continue;
            }
            if (isEditPos(source)) {
                if (!isValidChar(bufAt(source), target, true)) break;
                setBufAt(target, bufAt(source));
            } else {
                setBufAt(target, ' ');
            }
        }
        updateEditOwner();
        p = s;
    }
    setCurPos(p);
}

bool VelmarSle::cut() {
    const auto [s, e] = edit_.selection();
    if (s == e) return false;
    const auto from = static_cast<std::size_t>(std::clamp(std::min(s, e), 0, static_cast<int>(buffer_.size())));
    const auto to = static_cast<std::size_t>(std::clamp(std::max(s, e), 0, static_cast<int>(buffer_.size())));
    tk::toolkit().clipboard().setText(buffer_.substr(from, to - from));
    deleteSelection(s + 1, e + 1);
    return true;
}

bool VelmarSle::paste() {
    const std::string text = tk::toolkit().clipboard().text();
    if (text.empty()) return false;
    pasteText(text);
    return true;
}

bool VelmarSle::pasteText(std::string_view text) {
    const std::string before = buffer_;
    const auto [s, e] = edit_.selection();
    if (s != e) deleteSelection(s + 1, e + 1);
    const int caret = curPos();
    if (type_ == 'N' && (tplAt(caret) == '.' || tplAt(caret) == ',')) setCurPos(nextEditPos());
    if (type_ == 'D' && !isEditPos(caret)) setCurPos(nextEditPos());
    for (char c : text) {
        if (c == decSep_ && curPos() == decimalPos() && !noDecimalPoint_)
            setCurPos(nextEditPos());
        else
            processChar(c);
    }
    return buffer_ != before;
}

void VelmarSle::copy() {
    const auto [s, e] = edit_.selection();
    if (s == e) return;
    const std::string text = edit_.text();
    const auto from = static_cast<std::size_t>(std::clamp(std::min(s, e), 0, static_cast<int>(text.size())));
    const auto to = static_cast<std::size_t>(std::clamp(std::max(s, e), 0, static_cast<int>(text.size())));
    tk::toolkit().clipboard().setText(text.substr(from, to - from));
}

void VelmarSle::undo() {
    if (undoBuffer_.size() != buffer_.size()) return;
    std::swap(undoBuffer_, buffer_);
    const int caret = undoCaret_;
    undoCaret_ = curPos();
    edit_.setText(buffer_);
    modified_ = true;
    setCurPos(caret);
}

void VelmarSle::miraPosicion() {
    if (type_ != 'N') return;
    const int f = firstNumberPosition(buffer_, templ_);
    if (f > curPos()) setCurPos(f);
}

bool VelmarSle::setEditBuffer(std::string_view text) {
    if (text.size() != templ_.size()) {
        invalidAction();
        return false;
    }
    buffer_ = std::string(text);
    updateEditOwner();
    return true;
}

void VelmarSle::updateEditOwner() {
    const int caret = curPos();
    edit_.setText(buffer_);
    modified_ = true;
    setCurPos(caret);
}

}  // namespace zaro::edit
