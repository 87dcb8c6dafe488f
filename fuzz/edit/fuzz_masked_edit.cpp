// Types random keys, characters, selections and pastes into a masked edit
// with a random picture and type. After every step the buffer is as long as
// the template, the window shows it, and no literal position was typed
// over (a number's literals may only be blanked, take the minus sign or a
// separator); committing never throws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "edit/picture.h"
#include "edit/velmar_sle.h"
#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/post_queue.h"
#include "util/settings.h"

namespace {

using namespace zaro;

// Cursor over the fuzz bytes; next() returns 0 past the end, so a short input still sets up a type
// and a picture.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
};

// Repeating 9 and # makes digit positions the likeliest picture characters: 9 is 5 of 26.
constexpr std::string_view kPictureChars = "99999####XXXANL!Y.,-/() $*";
constexpr std::string_view kFunctions = "BCDERXZ(!A";
constexpr int kKeys[] = {tk::VK_LEFT, tk::VK_RIGHT, tk::VK_HOME, tk::VK_END, tk::VK_DELETE,
                         tk::VK_BACK, tk::VK_ESCAPE, tk::VK_INSERT};

// An odd head byte adds an @ clause of (head >> 1) % 3 + 1 function letters and a space: head 0x05
// gives 3 letters; then 0 to 15 picture characters follow.
std::string makePicture(Input& in) {
    std::string p;
    const std::uint8_t head = in.next();
    if (head & 1) {
        p = "@";
        for (int i = 0; i < (head >> 1) % 3 + 1; ++i) p += kFunctions[in.next() % kFunctions.size()];
        p += ' ';
    }
    const int length = in.next() % 16;
    for (int i = 0; i < length; ++i) p += kPictureChars[in.next() % kPictureChars.size()];
    return p;
}

// An empty template always passes; otherwise the buffer must match the template's length, and a
// position that is no edit character must keep its literal, except that a numeric edit may put a
// blank, minus, decimal or thousands separator there.
bool literalsKept(const edit::VelmarSle& e) {
    const std::string& t = e.templ();
    const std::string& b = e.editBuffer();
    if (t.empty()) return true;
    if (b.size() != t.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (edit::isEditTemplChar(t[i]) || b[i] == t[i]) continue;
        if (e.type() != 'N') return false;
        const char c = b[i];
        if (c != ' ' && c != '-' && c != e.decSepChar() && c != e.thouSepChar()) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The toolkit is static and outlives each input, while separators and date format are set
    // again on every run.
    static tk::headless::HeadlessToolkit toolkit;
    tk::setToolkit(&toolkit);
    util::setSeparators({'.', ','});
    util::setDateFormat("DD/MM/YYYY");
    tk::DialogHandler handler;
    tk::DialogTemplate t;
    t.controls.push_back(tk::ControlTemplate{1, tk::ControlKind::Edit, "E", "", 0, 0, 50, 10});
    auto dialog = toolkit.createDialog(t, handler);
    auto& window = *dynamic_cast<tk::headless::HeadlessEdit*>(dialog->control(1));

    Input in{data, size};
    edit::VelmarSle sle(window);
    sle.setType("CNDL"[in.next() % 4]);
    sle.setPicture(makePicture(in));
    while (in.more()) {
        const std::uint8_t op = in.next();
        // Ops 0 to 2 send a character, so a third of steps type; 3 presses one of the eight keys,
        // 4 and 5 place the cursor or selection within 0 to 19, 6 pastes up to five bytes, 7
        // changes the overwrite setting, with the high bit holding Insert toggled, and 8 commits.
        switch (op % 9) {
        case 0:
        case 1:
        case 2: window.deliver(tk::Message{tk::WM_CHAR, in.next(), 0}); break;
        case 3: window.pressKey(kKeys[in.next() % 8]); break;
        case 4: sle.setCurPos(in.next() % 20); break;
        case 5: window.setSelection(in.next() % 20, in.next() % 20); break;
        case 6: {
            std::string text;
            for (int i = in.next() % 6; i > 0; --i) text += static_cast<char>(in.next());
            toolkit.clipboard().setText(text);
            window.deliver(tk::Message{tk::WM_PASTE, 0, 0});
            break;
        }
        case 7:
            sle.setOverwriteSetting(in.next() % 3);
            if (op & 0x80) toolkit.keysToggled.insert(tk::VK_INSERT); else toolkit.keysToggled.clear();
            break;
        case 8: sle.setModified(true); sle.update(); break;
        }
        if (!literalsKept(sle)) __builtin_trap();
        // The window text must equal the buffer only when a template exists.
        if (!sle.templ().empty() && window.text() != sle.editBuffer()) __builtin_trap();
    }
    // Messages this input queued are dropped, so none reach the next input on the shared toolkit.
    tk::headless::postQueue().clear();
    return 0;
}
