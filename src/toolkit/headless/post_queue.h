// The in-memory message queue: posted messages wait here until a test (or a
// modal loop) drains it. Each entry carries a guard of its target; entries
// whose target has gone are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace zaro::tk::headless {

class PostQueue {
public:
    // `message` is the message's number, for deliverTo.
    void post(std::weak_ptr<const void> target, std::function<void()> delivery,
              std::uint32_t message = kAnyMessage);
    // Delivers entries in order, including those posted while draining;
    // returns how many were delivered.
    int drain();
    // Delivers in order the entries of `target` whose message number is at
    // most `lastMessage`, including those posted while delivering; the
    // others keep their places. Returns how many were delivered.
    int deliverTo(const std::shared_ptr<const void>& target, std::uint32_t lastMessage);

    static constexpr std::uint32_t kAnyMessage = 0xFFFFFFFF;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::weak_ptr<const void> target;
        std::function<void()> delivery;
        std::uint32_t message = kAnyMessage;
    };
    std::deque<Entry> entries_;
};

// The process's queue, shared by every headless dialog and control.
PostQueue& postQueue();

}  // namespace zaro::tk::headless
