#include "toolkit/headless/post_queue.h"

#include <algorithm>
#include <utility>

namespace zaro::tk::headless {

void PostQueue::post(std::weak_ptr<const void> target, std::function<void()> delivery, std::uint32_t message) {
    entries_.push_back(Entry{std::move(target), std::move(delivery), message});
}

int PostQueue::deliverTo(const std::shared_ptr<const void>& target, std::uint32_t lastMessage) {
    int delivered = 0;
    for (;;) {
        const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return e.message <= lastMessage && e.target.lock() == target;
        });
        if (it == entries_.end()) return delivered;
        Entry e = std::move(*it);
        entries_.erase(it);
        e.delivery();
        ++delivered;
    }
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
