/*
 * These tests cover message delivery in the headless dialog. sendMessage reaches the handler at
 * once, while postMessage waits in the process-wide postQueue until drainPosted or
 * processPendingMessages runs. A drain also delivers any message posted during that drain. Posts
 * addressed to a destroyed dialog or its controls are dropped. A posted WM_KEYDOWN to an edit also
 * produces a WM_CHAR that types the character, unless the edit's filter consumes the key. Each
 * test clears the shared queue first, so posts left by an earlier test cannot leak in.
 */
#include <gtest/gtest.h>

#include "toolkit/headless/headless_dialog.h"
#include "toolkit/headless/post_queue.h"

namespace zaro::tk::headless {
namespace {

// Keeps every message code in the order the handler receives it, and returns no result for any of
// them. The optional hook lets a test act in the middle of a delivery.
class Recorder : public DialogHandler {
public:
    std::optional<std::int64_t> onMessage(const Message& m) override {
        seen.push_back(m.msg);
        if (onMessageHook) onMessageHook(m);
        return std::nullopt;
    }
    std::vector<std::uint32_t> seen;
    std::function<void(const Message&)> onMessageHook;
};

DialogTemplate oneEdit() {
    DialogTemplate t;
    t.controls = {{7, ControlKind::Edit, "E", "", 0, 0, 50, 12, WS_VISIBLE}};
    return t;
}

TEST(HeadlessMessages, PostedArriveWhenDrainedInOrderSentAtOnce) {
    postQueue().clear();
    Recorder r;
    HeadlessDialog d(oneEdit(), r);
    r.onMessageHook = [&](const Message& m) {
        // This post happens while WM_USER + 1 is being delivered. The second expectation shows it
        // is still delivered in the same drain, after WM_USER + 2.
        if (m.msg == WM_USER + 1) d.postMessage(Message{WM_USER + 3});
    };
    d.postMessage(Message{WM_USER + 1});
    d.postMessage(Message{WM_USER + 2});
    // The send was issued after both posts, yet it is the only message seen before the drain.
    d.sendMessage(Message{WM_USER});
    EXPECT_EQ(r.seen, (std::vector<std::uint32_t>{WM_USER}));
    d.drainPosted();
    EXPECT_EQ(r.seen, (std::vector<std::uint32_t>{WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_TRUE(postQueue().empty());
}

TEST(HeadlessMessages, MessagesToAGoneDialogAreDropped) {
    postQueue().clear();
    Recorder r;
    auto d = std::make_unique<HeadlessDialog>(oneEdit(), r);
    d->postMessage(Message{WM_USER + 1});
    d->edit(7)->postMessage(Message{WM_CHAR, 'x', 0});
    // Destroying the dialog leaves one post for it and one for its edit in the queue; neither may
    // reach the handler.
    d.reset();
    EXPECT_EQ(postQueue().drain(), 0);
    EXPECT_TRUE(r.seen.empty());
}

TEST(HeadlessMessages, PostedKeyToAnEditTypesItsCharacterUnlessConsumed) {
    postQueue().clear();
    Recorder r;
    HeadlessDialog d(oneEdit(), r);
    EditControl* e = d.edit(7);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> seen;
    bool consumeKeys = false;
    e->setMessageFilter([&](const Message& m) -> std::optional<std::int64_t> {
        seen.push_back({m.msg, m.wParam});
        if (consumeKeys && m.msg == WM_KEYDOWN) return 1;
        return std::nullopt;
    });
    // The final argument 1 is passed as lParam. Nothing reaches the filter until the pending
    // messages are processed.
    e->postMessage(Message{WM_KEYDOWN, '5', 1});
    EXPECT_TRUE(seen.empty());
    HeadlessToolkit().processPendingMessages();
    // The filter sees the key first and then the character made from it, both carrying '5' in
    // wParam.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{{WM_KEYDOWN, '5'}, {WM_CHAR, '5'}}));
    EXPECT_EQ(e->text(), "5");

    // From here on the filter returns 1 for WM_KEYDOWN, so no WM_CHAR follows and the text stays
    // "5".
    consumeKeys = true;
    e->postMessage(Message{WM_KEYDOWN, '6', 1});
    d.drainPosted();
    EXPECT_EQ(e->text(), "5");
    // A WM_CHAR sent directly still types, because the filter passes it on; the edit's answer is
    // 0.
    EXPECT_EQ(e->sendMessage(Message{WM_CHAR, '9', 0}), 0);
    EXPECT_EQ(e->text(), "59");
}

}  // namespace
}  // namespace zaro::tk::headless
