#include "toolkit/headless/post_queue.h"

#include <exception>
#include <utility>

#include "toolkit/error_boundary.h"

namespace zaro::tk::headless {

void PostQueue::post(std::weak_ptr<const void> target, std::function<void()> delivery) {
    entries_.push_back(Entry{std::move(target), std::move(delivery)});
}

int PostQueue::drain() {
    int delivered = 0;
    while (!entries_.empty()) {
        Entry e = std::move(entries_.front());
        entries_.pop_front();
        if (e.target.expired()) continue;
        // A handler that throws is reported like one run by the Qt dispatch;
        // the error handler may ask for it to run again.
        for (bool again = true; again;) {
            again = false;
            try {
                e.delivery();
            } catch (...) {
                again = handleUnexpected(std::current_exception()) && !e.target.expired();
            }
        }
        ++delivered;
    }
    return delivered;
}

PostQueue& postQueue() {
    static PostQueue queue;
    return queue;
}

}  // namespace zaro::tk::headless
