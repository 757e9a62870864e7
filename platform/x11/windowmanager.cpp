// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/windowmanager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcWm, "zelmo.wm", QtWarningMsg)

namespace vcl::wm {

namespace {

xcb_connection_t* connection()
{
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> known;
    const auto it = known.find(name);
    if (it != known.end()) return it->second;
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    known.emplace(name, a);
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t w)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> out;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // left, right, top, bottom
        out = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(reply);
    return out;
}

xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t out = XCB_WINDOW_NONE;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        out = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return out;
}

// The check window of the window manager that runs now, or none. A window
// manager that died (or was replaced by one that sets no list) leaves its
// _NET_SUPPORTED behind on the root window; only a check window that still
// exists and names itself tells that the list is a living one's.
xcb_window_t livingWindowManager(xcb_connection_t* c)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t w = windowProperty(c, rootOf(c), check);
    if (w == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
    return windowProperty(c, w, check) == w ? w : xcb_window_t(XCB_WINDOW_NONE);
}

// A window manager that once let a frame request go unanswered is not
// waited for again; its frames still arrive through the change notices.
xcb_window_t silentWindowManager = XCB_WINDOW_NONE;

// The living window manager's list of hints, read once and read again only
// when the root window's list or check window changes, or the check window
// goes: the forms ask at every show and activation, and three round trips
// to the X server each time add up on a slow link.
class SupportedHints : public QAbstractNativeEventFilter {
public:
    bool contains(xcb_connection_t* c, xcb_atom_t hint)
    {
        if (!known_) read(c);
        return std::binary_search(hints_.begin(), hints_.end(), hint);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == root_ && (notify->atom == supported_ || notify->atom == check_)) known_ = false;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == manager_) known_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void read(xcb_connection_t* c)
    {
        if (!watching_) {
            root_ = rootOf(c);
            supported_ = atom(c, "_NET_SUPPORTED");
            check_ = atom(c, "_NET_SUPPORTING_WM_CHECK");
            // Added to what Qt already hears of the root window, not in
            // place of it: the event mask is the connection's, and Qt's own.
            addEvents(c, root_, XCB_EVENT_MASK_PROPERTY_CHANGE);
            QCoreApplication::instance()->installNativeEventFilter(this);
            watching_ = true;
        }
        known_ = true;
        hints_.clear();
        // Heard of before it is checked, so that a window manager that ends
        // in between is noticed.
        const xcb_window_t named = windowProperty(c, root_, check_);
        if (named != XCB_WINDOW_NONE) addEvents(c, named, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        manager_ = livingWindowManager(c);
        if (manager_ == XCB_WINDOW_NONE) return;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root_, supported_, XCB_ATOM_ATOM, 0, 4096), nullptr);
        if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            hints_.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
            std::sort(hints_.begin(), hints_.end());
        }
        std::free(reply);
    }

    static void addEvents(xcb_connection_t* c, xcb_window_t w, uint32_t events)
    {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        if (!attributes) return; // gone already
        const uint32_t mask = attributes->your_event_mask | events;
        std::free(attributes);
        // Checked, so that a window gone meanwhile costs a refused request
        // rather than an error message.
        std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &mask)));
    }

    bool watching_ = false;
    bool known_ = false;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t manager_ = XCB_WINDOW_NONE;
    xcb_atom_t supported_ = XCB_ATOM_NONE;
    xcb_atom_t check_ = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> hints_;
};

SupportedHints& supportedHints()
{
    // Lives as long as the program's event dispatcher may call it.
    static auto* hints = new SupportedHints;
    return *hints;
}

// Waits until the X server sends something or the deadline passes. Qt's
// reader thread may take what came before this thread looks, so the wait
// is also cut into short slices.
void waitForServer(xcb_connection_t* c, const QDeadlineTimer& deadline)
{
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&fd, 1, int(std::min<qint64>(deadline.remainingTime(), 20)));
}

} // namespace

bool supports(const char* hint)
{
    xcb_connection_t* c = connection();
    if (!c) return false;
    return supportedHints().contains(c, atom(c, hint));
}

std::optional<QMargins> frameExtents(QWidget* window, bool ask)
{
    xcb_connection_t* c = connection();
    if (!c || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window->winId());
    if (auto known = readExtents(c, w)) return known;
    if (!ask || !supports("_NET_REQUEST_FRAME_EXTENTS")) return std::nullopt;

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = w;
    request.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    const xcb_window_t manager = livingWindowManager(c);
    if (manager == silentWindowManager) return std::nullopt;
    // A living window manager answers by setting the property, usually
    // within a millisecond; a busy machine gets a generous bound. Without an
    // answer the window is placed again once its frame is set.
    const QDeadlineTimer deadline(500);
    while (!deadline.hasExpired()) {
        if (auto answer = readExtents(c, w)) return answer;
        waitForServer(c, deadline);
    }
    silentWindowManager = manager;
    qCInfo(lcWm, "the window manager (check window 0x%x) gave no frame estimate within 500 ms; "
                 "windows are placed again once their frames are set", unsigned(manager));
    return std::nullopt;
}

void activate(QWidget* window)
{
    window->activateWindow();
    xcb_connection_t* c = connection();
    if (!c || !window->isVisible() || !window->testAttribute(Qt::WA_WState_Created)) return;
    if (livingWindowManager(c) != XCB_WINDOW_NONE) return;
    // Checked, so that a window not yet viewable costs a refused request
    // rather than an error message.
    std::free(xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT,
                                                               static_cast<xcb_window_t>(window->winId()),
                                                               XCB_CURRENT_TIME)));
}

namespace {

// The X server stamps a property change with its time of now: a change of
// nothing on the window to activate brings the time stamp for the request.
class FocusReclaimer : public QAbstractNativeEventFilter {
public:
    explicit FocusReclaimer(xcb_atom_t stamp) : stamp_(stamp) {}
    void request(xcb_window_t w) { pending_.insert(w); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->atom != stamp_ || pending_.erase(notify->window) == 0) return false;
        xcb_connection_t* c = connection();
        if (!c) return false;
        const QWindow* focus = QGuiApplication::focusWindow();
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = notify->window;
        request.type = atom(c, "_NET_ACTIVE_WINDOW");
        request.data.data32[0] = 1; // from an application
        request.data.data32[1] = notify->time;
        request.data.data32[2] = focus ? static_cast<uint32_t>(focus->winId()) : uint32_t(XCB_WINDOW_NONE);
        xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(c);
        return false;
    }

private:
    xcb_atom_t stamp_;
    std::set<xcb_window_t> pending_;
};

} // namespace

void reclaimFocus(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window->isVisible() || !window->testAttribute(Qt::WA_WState_Created) ||
        livingWindowManager(c) == XCB_WINDOW_NONE || !supports("_NET_ACTIVE_WINDOW")) {
        activate(window);
        return;
    }
    static FocusReclaimer* reclaimer = nullptr;
    const xcb_atom_t stamp = atom(c, "_ZELMO_TIME_STAMP");
    if (!reclaimer) {
        // Lives as long as the program's event dispatcher may call it.
        reclaimer = new FocusReclaimer(stamp);
        QCoreApplication::instance()->installNativeEventFilter(reclaimer);
    }
    const auto w = static_cast<xcb_window_t>(window->winId());
    reclaimer->request(w);
    // Qt listens for property changes on its windows.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
}

namespace {

class FrameWatcher : public QAbstractNativeEventFilter {
public:
    FrameWatcher(xcb_atom_t extents, std::function<void(WId)> changed)
        : extents_(extents), changed_(std::move(changed))
    {
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->atom == extents_) changed_(WId(notify->window));
        return false;
    }

private:
    xcb_atom_t extents_;
    std::function<void(WId)> changed_;
};

} // namespace

void watchFrameExtents(std::function<void(WId)> changed)
{
    xcb_connection_t* c = connection();
    static FrameWatcher* watcher = nullptr;
    if (!c || watcher) return;
    // Lives as long as the program's event dispatcher may call it.
    watcher = new FrameWatcher(atom(c, "_NET_FRAME_EXTENTS"), std::move(changed));
    QCoreApplication::instance()->installNativeEventFilter(watcher);
}

} // namespace vcl::wm
