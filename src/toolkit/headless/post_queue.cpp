/*
 * Keeps posted deliveries in one process-wide first-in, first-out queue. drain runs them all,
 * while deliverTo runs only one target's. Each delivery is guarded so that a throw reaches the
 * error handler, and entries whose target has expired are never run.
 */
#include "toolkit/headless/post_queue.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "toolkit/error_boundary.h"

namespace zaro::tk::headless {
namespace {

// A handler that throws is reported like one run by the Qt dispatch; the
// error handler may ask for it to run again.
void deliverGuarded(const std::weak_ptr<const void>& target, const std::function<void()>& delivery) {
    for (bool again = true; again;) {
        again = false;
        try {
            delivery();
        } catch (...) {
            // The delivery runs again only if the error handler asks and its target is still
            // alive.
            again = handleUnexpected(std::current_exception()) && !target.expired();
        }
    }
}

}  // namespace

void PostQueue::post(std::weak_ptr<const void> target, std::function<void()> delivery, std::uint32_t message) {
    entries_.push_back(Entry{std::move(target), std::move(delivery), message});
}

int PostQueue::deliverTo(const std::shared_ptr<const void>& target, std::uint32_t lastMessage) {
    int delivered = 0;
    for (;;) {
        // The search restarts from the front after each delivery, so entries posted meanwhile are
        // found; an entry posted with the default kAnyMessage matches only when lastMessage is
        // kAnyMessage.
        const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return e.message <= lastMessage && e.target.lock() == target;
        });
        if (it == entries_.end()) return delivered;
        Entry e = std::move(*it);
        entries_.erase(it);
        deliverGuarded(e.target, e.delivery);
        ++delivered;
    }
}

int PostQueue::drain() {
    int delivered = 0;
    while (!entries_.empty()) {
        Entry e = std::move(entries_.front());
        // Popped before delivery, so anything the delivery posts is appended and run by this same
        // loop; expired entries are discarded uncounted.
        entries_.pop_front();
        if (e.target.expired()) continue;
        deliverGuarded(e.target, e.delivery);
        ++delivered;
    }
    return delivered;
}

PostQueue& postQueue() {
    static PostQueue queue;
    return queue;
}

}  // namespace zaro::tk::headless
