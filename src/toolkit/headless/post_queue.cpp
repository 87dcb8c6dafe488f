#include "toolkit/headless/post_queue.h"

#include <utility>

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
        e.delivery();
        ++delivered;
    }
    return delivered;
}

PostQueue& postQueue() {
    static PostQueue queue;
    return queue;
}

}  // namespace zaro::tk::headless
