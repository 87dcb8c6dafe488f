// Where the table-file helpers send the messages meant for the user. The data
// layer shows nothing itself: start-up connects the sink to the message boxes.
#pragma once

#include <functional>
#include <string_view>

namespace zaro::dbserver {

// Receives each notice's text (Windows-1252).
using NoticeSink = std::function<void(std::string_view text)>;

// Replaces the sink; an empty one drops notices (the default, as in tests).
void setNoticeSink(NoticeSink sink);

// Hands `text` to the sink in force.
void notify(std::string_view text);

}  // namespace zaro::dbserver
