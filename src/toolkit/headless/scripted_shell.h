// A shell for tests: it answers from a script and records what it was asked.
#pragma once

#include <deque>

#include "toolkit/shell.h"

namespace zaro::tk::headless {

class ScriptedShell : public Shell {
public:
    std::optional<std::size_t> popupMenu(const Dialog*, const std::vector<MenuItem>& items) override {
        menus.push_back(items);
        if (menuAnswers.empty()) return std::nullopt;
        const std::optional<std::size_t> answer = menuAnswers.front();
        menuAnswers.pop_front();
        return answer;
    }
    std::optional<SaveChoice> saveFileName(const Dialog*, std::string_view, const std::vector<FileType>& types) override {
        offeredTypes = types;
        return saveAnswer;
    }
    PrintOutcome print(const Dialog*, const PrintDocument& document) override {
        printed.push_back(document);
        return printAnswer;
    }

    std::deque<std::optional<std::size_t>> menuAnswers;  // next menu choices
    std::vector<std::vector<MenuItem>> menus;             // every menu shown
    std::optional<SaveChoice> saveAnswer;
    std::vector<FileType> offeredTypes;
    PrintOutcome printAnswer = PrintOutcome::Printed;
    std::vector<PrintDocument> printed;
};

}  // namespace zaro::tk::headless
