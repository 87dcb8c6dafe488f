// The in-memory message queue: posted messages wait here until a test (or a
// modal loop) drains it. Each entry carries a guard of its target; entries
// whose target has gone are dropped.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace zaro::tk::headless {

class PostQueue {
public:
    void post(std::weak_ptr<const void> target, std::function<void()> delivery);
    // Delivers entries in order, including those posted while draining;
    // returns how many were delivered.
    int drain();
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::weak_ptr<const void> target;
        std::function<void()> delivery;
    };
    std::deque<Entry> entries_;
};

// The process's queue, shared by every headless dialog and control.
PostQueue& postQueue();

}  // namespace zaro::tk::headless
