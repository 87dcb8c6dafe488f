// Times a program's start on an X display without polling it: connects
// first, listens on the root window for new top-level windows, then starts
// the program and reports, in microseconds from just before its exec, when
// its window titled TITLE was created, mapped, and first drawn into (the
// first Damage report: its first paint reaching the screen). The program is
// then ended. Exits 1 when the program ends or the time runs out first.
//   window_watch TITLE TIMEOUT_MS program [args...]
//   prints: created <us> mapped <us> painted <us> faults <n> user <us> system <us>
// the last three being the program's page faults and processor time from
// its start to its end, just after the first paint.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

using Clock = std::chrono::steady_clock;

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

class Watch {
public:
    Watch(xcb_connection_t* c, std::string title)
        : c_(c), title_(std::move(title)), netName_(atom(c, "_NET_WM_NAME")) {}

    // Whether the window's title (either property) is the one watched for.
    bool titled(xcb_window_t w) {
        for (const xcb_atom_t property : {netName_, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
            const Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
            if (!r) continue;
            const std::string_view value(static_cast<const char*>(xcb_get_property_value(r.get())),
                                         static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
            if (value == title_) return true;
        }
        return false;
    }

    // A new top-level window: its title and map are watched, its drawing
    // reported. It may have its title already.
    void created(xcb_window_t w, long long now) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(c_, xcb_generate_id(c_), w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        untitled_.insert(w);
        propertyChanged(w, now);
    }

    void propertyChanged(xcb_window_t w, long long now) {
        if (untitled_.count(w) && titled(w)) {
            untitled_.erase(w);
            titledAt_.emplace(w, now);
        }
    }

    // When a window with the title was given it; -1 for another window.
    long long titledAt(xcb_window_t w) const {
        const auto found = titledAt_.find(w);
        return found == titledAt_.end() ? -1 : found->second;
    }

private:
    xcb_connection_t* c_;
    std::string title_;
    xcb_atom_t netName_;
    std::unordered_set<xcb_window_t> untitled_;
    // A program may have more than one window with its title (a hidden
    // helper, say): the one timed is the first that is mapped.
    std::unordered_map<xcb_window_t, long long> titledAt_;
};

long long microsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_watch TITLE TIMEOUT_MS program [args...]\n");
        return 2;
    }
    const int timeoutMs = std::atoi(argv[2]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "window_watch: cannot connect to the display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "window_watch: the display has no Damage extension\n");
        return 2;
    }
    // The extension answers nothing else before its version is asked.
    const Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    Watch watch(c, argv[1]);
    xcb_flush(c);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        std::perror("window_watch: exec");
        _exit(127);
    }
    xcb_window_t window = XCB_NONE;  // the one timed, once mapped
    long long created = -1, mapped = -1, painted = -1;
    const int fd = xcb_get_file_descriptor(c);
    while (painted < 0) {
        const long long left = timeoutMs - microsSince(start) / 1000;
        int status = 0;
        if (left <= 0 || waitpid(child, &status, WNOHANG) == child) break;
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left < 50 ? left : 50));
            continue;
        }
        const std::unique_ptr<xcb_generic_event_t, Free> owned(event);
        const uint8_t type = event->response_type & 0x7f;
        const long long now = microsSince(start);
        if (type == XCB_CREATE_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == root) watch.created(e->window, now);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            watch.propertyChanged(reinterpret_cast<xcb_property_notify_event_t*>(event)->window, now);
        } else if (type == XCB_MAP_NOTIFY) {
            const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            if (window == XCB_NONE && watch.titledAt(w) >= 0) {
                window = w;
                created = watch.titledAt(w);
                mapped = now;
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            if (reinterpret_cast<xcb_damage_notify_event_t*>(event)->drawable == window && window != XCB_NONE)
                painted = now;
        }
        xcb_flush(c);
    }
    kill(child, SIGTERM);
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    xcb_disconnect(c);
    if (painted < 0) {
        std::fprintf(stderr, "window_watch: no window titled \"%s\" was drawn\n", argv[1]);
        return 1;
    }
    const auto cpuMicros = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; };
    std::printf("created %lld mapped %lld painted %lld faults %ld user %lld system %lld\n", created, mapped, painted,
                usage.ru_minflt + usage.ru_majflt, cpuMicros(usage.ru_utime), cpuMicros(usage.ru_stime));
    return 0;
}
