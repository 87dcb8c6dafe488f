#include "edit_fixture.h"

#include "toolkit/headless/post_queue.h"
#include "util/settings.h"

namespace zaro::util {
void PrintTo(const Value& v, std::ostream* os) {
    switch (v.typeLetter()) {
    case 'U': *os << "nil"; break;
    case 'C': *os << "\"" << v.text() << "\""; break;
    case 'N': *os << v.number() << (v.isFloat() ? " (float, " + std::to_string(v.decimals()) + " decimals)" : " (integer)"); break;
    case 'D': *os << "date " << v.date().toDtos(); break;
    case 'L': *os << (v.logical() ? ".T." : ".F."); break;
    default: *os << "value of type " << v.typeLetter(); break;
    }
}
}  // namespace zaro::util

namespace zaro::edit::test {

void EditFixture::SetUp() {
    tk::setToolkit(&toolkit_);
    util::setSeparators({'.', ','});
    util::setDateFormat("DD/MM/YYYY");
    tk::DialogTemplate t;
    t.name = "TEST";
    t.controls.push_back(tk::ControlTemplate{kEditId, tk::ControlKind::Edit, "EDIT", "", 0, 0, 80, 12});
    dialog_ = toolkit_.createDialog(t, handler_);
}

void EditFixture::TearDown() {
    sle_.reset();
    dialog_.reset();
    tk::headless::postQueue().clear();
    tk::setToolkit(nullptr);
}

VelmarSle& EditFixture::makeEdit(char type, const std::string& picture) {
    sle_.reset();
    sle_ = std::make_unique<VelmarSle>(window());
    sle_->setType(type);
    sle_->setPicture(picture);
    return *sle_;
}

void EditFixture::show(const std::string& buffer, int caret) {
    ASSERT_TRUE(sle_->setEditBuffer(buffer));
    sle_->setCurPos(caret);
}

void EditFixture::key(int virtualKey) { window().pressKey(virtualKey); }

void EditFixture::type(std::string_view text) {
    for (char c : text) window().deliver(tk::Message{tk::WM_CHAR, static_cast<unsigned char>(c), 0});
}

}  // namespace zaro::edit::test
