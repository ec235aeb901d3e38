// Watches an X server from outside the programs that draw on it: prints
// the monotonic clock when a top-level window is mapped and when anything
// is drawn on the screen (the DAMAGE extension, on the root window, which
// reports drawing into every window of the screen). The start-up benchmark
// reads a program's first paint and later paints from it without any help
// from the program.
//   bench_x11_paints        (DISPLAY names the server)
// Prints READY once watching, then lines
//   MAP <ns> <x> <y> <width> <height>      a top-level window shown
//   DAMAGE <ns> <x> <y> <width> <height>   drawn, in screen coordinates
// until the server goes away or it is killed.
#include "BenchClock.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <poll.h>
#include <sys/uio.h>

namespace {

// The DAMAGE extension's requests, sent as they are on the wire: the
// development package of its client library is not needed for three
// requests.
xcb_extension_t DamageExtension = {"DAMAGE", 0};
constexpr std::uint8_t DamageQueryVersion = 0;
constexpr std::uint8_t DamageCreate = 1;
constexpr std::uint8_t ReportRawRectangles = 0;

struct QueryVersionRequest {
    std::uint8_t MajorOpcode, MinorOpcode;
    std::uint16_t Length;
    std::uint32_t Major, Minor;
};

struct CreateRequest {
    std::uint8_t MajorOpcode, MinorOpcode;
    std::uint16_t Length;
    std::uint32_t Damage, Drawable;
    std::uint8_t Level, Pad[3];
};

struct NotifyEvent {
    std::uint8_t ResponseType, Level;
    std::uint16_t Sequence;
    std::uint32_t Drawable, Damage, Timestamp;
    xcb_rectangle_t Area, Geometry;
};

template <typename TRequest>
unsigned sendRequest(xcb_connection_t* connection, std::uint8_t opcode, TRequest& request,
                     bool reply) {
    const xcb_protocol_request_t info{1, &DamageExtension, opcode, std::uint8_t(reply ? 0 : 1)};
    iovec parts[3]{}; // the library uses the two before the request
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    return xcb_send_request(connection, 0, parts + 2, &info);
}

// Starts reporting every rectangle drawn on root; the first event code of
// the extension, or -1 when the server has none.
int watchDamage(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &DamageExtension);
    if (extension == nullptr || !extension->present)
        return -1;
    QueryVersionRequest version{0, DamageQueryVersion, 0, 1, 1};
    const unsigned sequence = sendRequest(connection, DamageQueryVersion, version, true);
    std::free(xcb_wait_for_reply(connection, sequence, nullptr));
    CreateRequest create{0,    DamageCreate,        0, xcb_generate_id(connection),
                         root, ReportRawRectangles, {}};
    sendRequest(connection, DamageCreate, create, false);
    return extension->first_event;
}

struct X11Window {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool OverrideRedirect = false;
};

} // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_x11_paints: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    const int damageNotify = watchDamage(connection, root);
    if (damageNotify < 0) {
        std::fprintf(stderr, "bench_x11_paints: the server has no DAMAGE extension\n");
        return 1;
    }
    xcb_flush(connection);
    std::printf("READY\n");
    std::fflush(stdout);

    std::map<xcb_window_t, X11Window> windows; // the children of root
    for (;;) {
        pollfd waiting{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (::poll(&waiting, 1, -1) < 0)
            continue;
        // Everything read in one go arrived together.
        const long long now = monotonicNanoseconds();
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(connection)) != nullptr) {
            const int type = event->response_type & 0x7F;
            if (type == damageNotify) {
                const auto* damage = reinterpret_cast<const NotifyEvent*>(event);
                std::printf("DAMAGE %lld %d %d %d %d\n", now, damage->Area.x, damage->Area.y,
                            damage->Area.width, damage->Area.height);
            } else if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
                if (created->parent == root)
                    windows[created->window] = {created->x, created->y, created->width,
                                                created->height, bool(created->override_redirect)};
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto* configured =
                    reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                const auto window = windows.find(configured->window);
                if (window != windows.end())
                    window->second = {configured->x, configured->y, configured->width,
                                      configured->height, bool(configured->override_redirect)};
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                const auto window = windows.find(mapped->window);
                if (window != windows.end() && !window->second.OverrideRedirect)
                    std::printf("MAP %lld %d %d %d %d\n", now, window->second.X, window->second.Y,
                                window->second.Width, window->second.Height);
            } else if (type == XCB_DESTROY_NOTIFY) {
                windows.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            }
            std::free(event);
        }
        std::fflush(stdout);
        if (xcb_connection_has_error(connection))
            return 0;
    }
}
