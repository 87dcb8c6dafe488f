// A shell for tests: it answers from a script and records what it was asked.
#pragma once

#include <deque>
#include <map>

#include "toolkit/shell.h"

namespace zaro::tk::headless {

class ScriptedShell : public Shell {
public:
    // Every menu is recorded; an empty script returns nullopt as if the menu were dismissed, and a
    // scripted nullopt does the same.
    std::optional<std::size_t> popupMenu(const Dialog*, const std::vector<MenuItem>& items) override {
        menus.push_back(items);
        if (menuAnswers.empty()) return std::nullopt;
        const std::optional<std::size_t> answer = menuAnswers.front();
        menuAnswers.pop_front();
        return answer;
    }
    // Only the offered types are kept, replacing earlier ones; the same saveAnswer is returned
    // each time rather than consumed.
    std::optional<SaveChoice> saveFileName(const Dialog*, std::string_view, const std::vector<FileType>& types) override {
        offeredTypes = types;
        return saveAnswer;
    }
    // Each document is recorded, and every print gets printAnswer, which is Printed unless a test
    // changes it.
    PrintOutcome print(const Dialog*, const PrintDocument& document) override {
        printed.push_back(document);
        return printAnswer;
    }

    void setAccessibleName(Control& control, std::string_view name) override {
        // Keyed by the control's address; naming a control again replaces its name.
        accessibleNames[&control] = std::string(name);
    }
    // Only the most recent table is kept, whatever control it was set for.
    void setAccessibleTable(CustomControl&, std::shared_ptr<AccessibleTable> t) override { table = std::move(t); }
    void announce(Control&, std::string_view text) override { announced.emplace_back(text); }

    std::deque<std::optional<std::size_t>> menuAnswers;  // next menu choices
    std::vector<std::vector<MenuItem>> menus;             // every menu shown
    std::optional<SaveChoice> saveAnswer;
    std::vector<FileType> offeredTypes;
    PrintOutcome printAnswer = PrintOutcome::Printed;
    std::vector<PrintDocument> printed;
    std::map<const Control*, std::string> accessibleNames;
    std::shared_ptr<AccessibleTable> table;
    std::vector<std::string> announced;
};

}  // namespace zaro::tk::headless
