#include "dbserver/notices.h"

#include <utility>

namespace zaro::dbserver {

namespace {
NoticeSink& sink() {
    static NoticeSink instance;
    return instance;
}
}  // namespace

void setNoticeSink(NoticeSink newSink) { sink() = std::move(newSink); }

void notify(std::string_view text) {
    if (sink()) sink()(text);
}

}  // namespace zaro::dbserver
