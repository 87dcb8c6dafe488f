/*
 * Builds a dialog in memory from a template and runs it without a window. The constructor makes
 * one control per template entry, keyed by id. show calls the handler's onInit only on the first
 * show, and runModal delivers what is waiting in the process-wide queue, then returns the result
 * that end stored. Closing goes through pressEscape, so the handler's onClose can refuse it.
 * HeadlessToolkit answers message boxes from a script and reports fixed system metrics unless a
 * test overrides them.
 */
#include "toolkit/headless/headless_dialog.h"

#include "toolkit/headless/headless_custom_control.h"
#include "toolkit/headless/post_queue.h"

namespace zaro::tk::headless {

HeadlessDialog::HeadlessDialog(const DialogTemplate& tmpl, DialogHandler& handler)
    : handler_(handler), caption_(tmpl.caption), backgroundColor_(tmpl.backgroundColor) {
    if (!tmpl.icon.empty()) icons_.push_back(tmpl.icon);
    // Template coordinates are in dialog units; a default DialogUnits converts the window and each
    // control rectangle to pixels.
    const DialogUnits du = dialogUnits();
    windowRect_ = du.toPixels(tmpl.x, tmpl.y, tmpl.width, tmpl.height);
    for (const ControlTemplate& t : tmpl.controls) {
        std::unique_ptr<Control> c;
        switch (t.kind) {
        case ControlKind::PushButton: c = std::make_unique<HeadlessButton>(*this, t); break;
        case ControlKind::Edit: {
            auto edit = std::make_unique<HeadlessEdit>(*this, t);
            edit->setUpperCase((t.style & ES_UPPERCASE) != 0);
            c = std::move(edit);
            break;
        }
        default: c = std::make_unique<HeadlessStatic>(*this, t); break;
        }
        c->setRect(du.toPixels(t.x, t.y, t.width, t.height));
        // A later template entry with the same id replaces the earlier control.
        controls_[t.id] = std::move(c);
    }
}

Control* HeadlessDialog::control(int id) {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second.get();
}

void HeadlessDialog::addControl(std::unique_ptr<Control> c) {
    const int id = c->id();
    // Replaces any control already stored under this id.
    controls_[id] = std::move(c);
}

CustomControl* HeadlessDialog::createCustomControl(int id, const RECT& rect) {
    // Unlike addControl, an id already in use makes no control and returns nullptr.
    if (controls_.count(id)) return nullptr;
    auto control = std::make_unique<HeadlessCustomControl>(*this, id, rect);
    control->showScrollBar(true);
    CustomControl* made = control.get();
    controls_[id] = std::move(control);
    return made;
}

void HeadlessDialog::show() {
    open_ = true;
    // Showing again after end reopens the dialog without a second onInit.
    if (!initialised_) {
        initialised_ = true;
        handler_.onInit(*this);
    }
}

int HeadlessDialog::runModal() {
    show();
    // Drains the whole process queue, so messages posted to other dialogs and controls are
    // delivered too; if nothing calls end, the last stored result is returned (0 before any end).
    drainPosted();
    return result_;
}

void HeadlessDialog::end(int result) {
    result_ = result;
    open_ = false;
}

std::int64_t HeadlessDialog::sendMessage(const Message& message) {
    // WM_CLOSE takes the Esc path so the handler can veto it; 0 is returned whether or not the
    // dialog closed.
    if (message.msg == WM_CLOSE) {
        pressEscape();
        return 0;
    }
    return handler_.onMessage(message).value_or(0);
}

void HeadlessDialog::postMessage(const Message& message) {
    // The entry is guarded by alive_, which dies with the dialog, so a message still queued after
    // the dialog is gone is dropped rather than run on this.
    postQueue().post(alive_, [this, message] { sendMessage(message); });
}

void HeadlessDialog::drainPosted() { postQueue().drain(); }

bool HeadlessDialog::pressEscape() {
    if (!handler_.onClose()) return false;
    end(IDCANCEL);
    return true;
}

std::unique_ptr<Dialog> HeadlessToolkit::createDialog(const DialogTemplate& tmpl, DialogHandler& handler) {
    return std::make_unique<HeadlessDialog>(tmpl, handler);
}

int HeadlessToolkit::messageBox(std::string_view caption, std::string_view text, std::uint32_t type) {
    return messageBox(nullptr, caption, text, type);
}

void HeadlessToolkit::processPendingMessages() { postQueue().drain(); }

int HeadlessToolkit::messageBox(const Dialog* owner, std::string_view caption, std::string_view text,
                                std::uint32_t type) {
    shown.push_back(ShownBox{std::string(caption), std::string(text), type, owner});
    // Only the low four bits select the button set: MB_YESNO | MB_ICONQUESTION still answers
    // IDYES, while MB_OKCANCEL answers IDOK.
    if (answers.empty()) return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

int HeadlessToolkit::systemMetric(int index) const {
    // Overrides in metrics win over the fixed values below; an index with neither returns 0.
    if (const auto it = metrics.find(index); it != metrics.end()) return it->second;
    switch (index) {
    case SM_CXSCREEN: return 1280;
    case SM_CYSCREEN: return 1024;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return 1280;
    case SM_CYFULLSCREEN: return 971;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    default: return 0;
    }
}

}  // namespace zaro::tk::headless
