/*
 * Creates the app's windows and carries out the calls made through Window handles. A window's
 * state is shared by its handles, the core's window map and the destroy connection, so it can
 * outlive the GTK widget. Most handle methods go through on_window, which moves the work to the
 * main thread and fails once the window is gone. on_destroy makes that switch: it clears the
 * widget pointers, takes the window off the map and then tells the handlers.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/main_thread.h"
#include "core.h"

namespace app {
namespace {

const Error kClosed{"window is closed"};

// Handlers run in the order they were added; one added during the round is first called for the
// next event.
void notify(WindowImpl& w, WindowEvent event) {
  auto handlers = w.handlers;  // a handler may add another
  for (auto& h : handlers) h(event);
}

// The plain pointer stays good because the destroy connection on the same widget owns a reference
// to the state. Returning FALSE lets GTK go on with its own focus handling.
gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  notify(*static_cast<WindowImpl*>(data), WindowEvent::Focused);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  notify(*static_cast<WindowImpl*>(data), WindowEvent::Unfocused);
  return FALSE;
}

// The signal connection owns one reference to the window's state; it goes when the widget does.
void release_impl(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<WindowImpl>*>(data); }

void on_destroy(GtkWidget*, gpointer data) {
  // A local reference keeps the state alive to the end, even when the map's entry was the last
  // other one.
  auto impl = *static_cast<std::shared_ptr<WindowImpl>*>(data);
  // Cleared before the handlers run, so a handler that calls back into the window gets the closed
  // error and not a widget being torn down.
  impl->window = nullptr;
  impl->webview = nullptr;
  if (auto core = impl->app.lock()) {
    std::lock_guard lock(core->mu);
    auto it = core->windows.find(impl->label);
    // Comparing the pointers makes sure that a window removes its own entry and not another one
    // under the same label.
    if (it != core->windows.end() && it->second == impl) core->windows.erase(it);
  }
  // Called after the lock is released: a handler may open a window, which takes the same mutex,
  // and locking it twice on one thread would deadlock.
  notify(*impl, WindowEvent::Destroyed);
}

// Runs f on the main thread with the live window and returns its result, or the closed error. The
// check and f run in the same main-thread call, so the window is not found open on one thread and
// destroyed on another in between. f must return a Result, because the error is converted to its
// type.
template <class F>
auto on_window(const std::shared_ptr<WindowImpl>& impl, F&& f) {
  return run_on_main([&]() -> decltype(f(impl->window)) {
    if (!impl->window) return kClosed;
    return f(impl->window);
  });
}

void set_icon(GtkWindow* window, const std::optional<Image>& icon) {
  // Each pixel takes four bytes, so a 32 by 32 icon needs at least 4096; a shorter buffer is
  // ignored, as GTK would read past its end. The cast makes the product size_t wide.
  if (!icon || icon->rgba.size() < std::size_t(icon->width) * icon->height * 4) return;
  // The pixbuf points at the icon's own bytes and does not copy them, so they must stay in place
  // as long as the pixbuf is in use.
  GObjectPtr<GdkPixbuf> pixbuf = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_data(icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon->width), int(icon->height),
                               int(icon->width) * 4, nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

void add_script(WebKitUserContentManager* ucm, const std::string& source, WebKitUserContentInjectedFrames frames) {
  // The two null lists leave the script unrestricted by address; it runs before the document's own
  // scripts.
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                    nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  // The manager keeps its own reference to the script.
  webkit_user_script_unref(script);
}

// Places a window of this size in the middle of its monitor's work area.
Result<void> move_to_center(GtkWindow* w, int width, int height) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
  // A window that is not yet realized has no GdkWindow, so the primary monitor is used; a display
  // may name none, hence the fallback to the first.
  GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return Error{"no monitor"};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // An 800 by 600 window in a work area at (0, 27) of 1920 by 1053 goes to x = 560 and y = 27 +
  // 226 = 253. A window larger than the area sticks out on both sides.
  gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

}  // namespace

// The key directly follows the host, so it has to begin with a slash. serve_asset applies the same
// asset_key to the path of a request.
std::string app_page_uri(const AppCore& core, std::string_view path) {
  std::string key = asset_key(path);
  return core.context.config.app_scheme + "://localhost" + key;
}

Result<Window> build_window_on_main(const std::shared_ptr<AppCore>& core, const WindowOptions& options) {
  {
    std::lock_guard lock(core->mu);
    // A taken label is refused before any widget exists, so there is nothing to undo. The lock is
    // dropped again before the GTK work, so the label stays free until the insertion below only if
    // windows are built on one thread.
    if (core->windows.count(options.label)) return Error{"a window labelled \"" + options.label + "\" already exists"};
  }
  auto impl = std::make_shared<WindowImpl>();
  impl->label = options.label;
  // A weak reference, since the core's map owns the window's state and a strong one would form a
  // cycle.
  impl->app = core;

  auto ucm = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  const auto& ctx = core->context;
  if (!options.initialization_script.empty())
    add_script(ucm.get(), options.initialization_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);

  // The context and the content manager can be given to a web view only at construction, hence
  // g_object_new with properties.
  auto* webview = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", core->web_context.get(),
                                               "user-content-manager", ucm.get(), nullptr));
  GtkWidget* window = gtk_application_window_new(core->gtk_app.get());
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
  if (options.min_size) {
    GdkGeometry hints{};
    hints.min_width = options.min_size->first;
    hints.min_height = options.min_size->second;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  set_icon(GTK_WINDOW(window), ctx.window_icon);
  // The window now owns the web view, so destroying the window ends both; impl holds plain
  // pointers to them.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview));
  impl->window = GTK_WINDOW(window);
  impl->webview = webview;
  // Attached before the page starts loading, so the bridge is in place for its first calls.
  attach_bridge(core, impl);

  // The connection gets its own heap-allocated reference, which release_impl deletes with the
  // closure.
  g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroy), new std::shared_ptr<WindowImpl>(impl), release_impl,
                        GConnectFlags(0));
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), impl.get());
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), impl.get());
  {
    std::lock_guard lock(core->mu);
    // Entered before loading, so events and lookups by label can already find the window.
    core->windows.emplace(impl->label, impl);
  }

  // Asked for before the window is shown, so it can appear maximized at once.
  if (options.maximized) gtk_window_maximize(GTK_WINDOW(window));
  if (options.url.kind == WindowUrl::Kind::External)
    webkit_web_view_load_uri(webview, options.url.value.c_str());
  else
    webkit_web_view_load_uri(webview, app_page_uri(*core, options.url.value).c_str());
  // A hidden window still loads its page, and "focused" has no effect on it.
  if (options.visible) {
    gtk_widget_show_all(window);
    if (options.focused) {
      gtk_window_present(GTK_WINDOW(window));
      gtk_widget_grab_focus(GTK_WIDGET(webview));
    }
  }
  return Window(impl);
}

// Read on the calling thread: the label is set before the first handle exists and is not changed
// here afterwards.
const std::string& Window::label() const { return impl_->label; }

// The pointer changes on the main thread, so it is read there. The answer can be out of date by
// the time another thread uses it.
bool Window::alive() const {
  return run_on_main([this] { return impl_->window != nullptr; });
}

std::optional<std::string> Window::url() const {
  return run_on_main([this]() -> std::optional<std::string> {
    if (!impl_->webview) return std::nullopt;
    const char* uri = webkit_web_view_get_uri(impl_->webview);
    if (!uri) return std::nullopt;
    // Copied because the text belongs to the web view and may change with the next navigation.
    return std::string(uri);
  });
}

// fn runs on the main thread while the caller waits; it must not keep the pointer, which dies with
// the window.
Result<void> Window::with_webview(std::function<void(WebKitWebView*)> fn) const {
  return on_window(impl_, [&](GtkWindow*) -> Result<void> {
    fn(impl_->webview);
    return {};
  });
}

void Window::on_event(std::function<void(WindowEvent)> handler) const {
  auto impl = impl_;
  // Added on the main thread, where notify copies the list, so the list needs no lock.
  run_on_main([&] { impl->handlers.push_back(std::move(handler)); });
}

Result<void> Window::set_title(std::string title) const {
  return on_window(impl_, [&](GtkWindow* w) -> Result<void> {
    gtk_window_set_title(w, title.c_str());
    return {};
  });
}

Result<void> Window::maximize() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<void> {
    gtk_window_maximize(w);
    return {};
  });
}

Result<void> Window::unmaximize() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<void> {
    gtk_window_unmaximize(w);
    return {};
  });
}

Result<bool> Window::is_maximized() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<bool> { return gtk_window_is_maximized(w) != FALSE; });
}

Result<void> Window::minimize() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<void> {
    gtk_window_iconify(w);
    return {};
  });
}

Result<void> Window::set_fullscreen(bool on) const {
  return on_window(impl_, [on](GtkWindow* w) -> Result<void> {
    if (on)
      gtk_window_fullscreen(w);
    else
      gtk_window_unfullscreen(w);
    return {};
  });
}

Result<bool> Window::is_fullscreen() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<bool> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    // A window not yet realized has no state to read and counts as not fullscreen.
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  });
}

Result<void> Window::set_decorations(bool on) const {
  return on_window(impl_, [on](GtkWindow* w) -> Result<void> {
    gtk_window_set_decorated(w, on);
    return {};
  });
}

// GTK requires both sizes to be greater than zero.
Result<void> Window::set_size(int width, int height) const {
  return on_window(impl_, [=](GtkWindow* w) -> Result<void> {
    gtk_window_resize(w, width, height);
    return {};
  });
}

Result<void> Window::center() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<void> {
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    return move_to_center(w, width, height);
  });
}

// Uses the given size instead of asking GTK, so a window can be placed for a size it does not have
// yet.
Result<void> Window::center_for_size(int width, int height) const {
  return on_window(impl_, [=](GtkWindow* w) { return move_to_center(w, width, height); });
}

Result<void> Window::show() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<void> {
    gtk_widget_show_all(GTK_WIDGET(w));
    return {};
  });
}

Result<void> Window::set_focus() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<void> {
    gtk_window_present(w);
    return {};
  });
}

// GTK queues the close request, so the window can still be alive when this returns; Destroyed
// marks the actual end.
Result<void> Window::close() const {
  return on_window(impl_, [](GtkWindow* w) -> Result<void> {
    gtk_window_close(w);
    return {};
  });
}

Result<void> Window::navigate(std::string url) const {
  return on_window(impl_, [&](GtkWindow*) -> Result<void> {
    // The web view pointer is set and cleared together with the window pointer, so the check in
    // on_window covers it too. Success means that loading was requested, not that the page loaded.
    webkit_web_view_load_uri(impl_->webview, url.c_str());
    return {};
  });
}

}  // namespace app
