// What the Qt toolkit tests share: one QApplication for the whole run, a
// recording dialog handler, and a small test dialog template.
#pragma once

#include <QApplication>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/dialog.h"

namespace zaro::tk::qt::test {

QApplication& application();

class RecordingHandler : public DialogHandler {
public:
    void onInit(Dialog& d) override { dialog = &d; events.push_back("init"); }
    void onCommand(int id) override { events.push_back("command " + std::to_string(id)); }
    bool onClose() override {
        events.push_back("close");
        return allowClose;
    }
    void onDefaultAction() override { events.push_back("default"); }
    std::optional<std::int64_t> onMessage(const Message& m) override {
        events.push_back("message " + std::to_string(m.msg));
        if (onMessageHook) onMessageHook(m);
        return std::nullopt;
    }

    Dialog* dialog = nullptr;
    std::vector<std::string> events;
    bool allowClose = true;
    std::function<void(const Message&)> onMessageHook;
};

// Ids of the test dialog's controls.
constexpr int kGrid = 100, kEntry = 101, kEight = 103, kMemory = 128, kOther = 150, kSalir = 125;

// A dialog laid out like the calculator's upper left corner: a bordered
// custom control of 208 x 105 units, an edit, buttons and a sunken static.
DialogTemplate testTemplate();

}  // namespace zaro::tk::qt::test
