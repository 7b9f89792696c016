// A labelled top-level window holding one web view. The handle may be copied to any thread;
// every operation is carried out on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.h"

typedef struct _WebKitWebView WebKitWebView;

namespace app {

struct WindowImpl;

// Where a window's web view goes: a web address, or a path of the embedded pages.
struct WindowUrl {
  enum class Kind { External, App } kind = Kind::App;
  std::string value;
  static WindowUrl external(std::string url) { return {Kind::External, std::move(url)}; }
  static WindowUrl app_path(std::string path) { return {Kind::App, std::move(path)}; }
};

struct WindowOptions {
  std::string label;
  WindowUrl url;
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<std::pair<int, int>> min_size;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  // Runs before the page's own scripts on every load of the top frame, never in sub-frames.
  std::string initialization_script;
};

enum class WindowEvent { Focused, Unfocused, Destroyed };

class Window {
 public:
  explicit Window(std::shared_ptr<WindowImpl> impl) : impl_(std::move(impl)) {}

  const std::string& label() const;
  // False once the native window has been destroyed.
  bool alive() const;
  // The web view's current address, or nothing when the window is gone or shows none.
  std::optional<std::string> url() const;
  // The web-view access operation: fn runs on the main thread with the native web view.
  Result<void> with_webview(std::function<void(WebKitWebView*)> fn) const;
  void on_event(std::function<void(WindowEvent)> handler) const;

  Result<void> set_title(std::string title) const;
  Result<void> maximize() const;
  Result<void> unmaximize() const;
  Result<bool> is_maximized() const;
  Result<void> minimize() const;
  Result<void> set_fullscreen(bool on) const;
  Result<bool> is_fullscreen() const;
  Result<void> set_decorations(bool on) const;
  Result<void> set_size(int width, int height) const;
  Result<void> center() const;
  // Centres the window as it will be at this inner size: right after set_size the window manager has
  // not yet applied the new size, so center() would still measure the old one.
  Result<void> center_for_size(int width, int height) const;
  Result<void> show() const;
  Result<void> set_focus() const;
  Result<void> close() const;
  Result<void> navigate(std::string url) const;

  const std::shared_ptr<WindowImpl>& impl() const { return impl_; }

 private:
  std::shared_ptr<WindowImpl> impl_;
};

}  // namespace app
