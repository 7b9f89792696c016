// Runs in the web process. For every frame's script context it defines the page-global API natively, so
// that what reaches the UI process (the frame's address, whether it is the top frame) comes from the
// engine and never from what the page says.
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <vector>

namespace {

struct Config {
  std::string object_name;
  std::vector<std::string> scripts;  // each an expression giving function(send, objectName)
};

Config* g_config = nullptr;

// One per frame script context. Each new document of a frame gets a new generation; a call or an answer
// whose document has gone (navigated away, frame detached) is dropped, never given to the new document.
struct FrameBinding {
  WebKitWebPage* page = nullptr;
  WebKitFrame* frame = nullptr;
  guint64 generation = 0;
  // The frame's address when this document got its script context. Once a navigation has committed, the
  // frame already reports the next document's address while the old document's scripts may still run.
  std::string document_uri;
};

constexpr const char kGenerationKey[] = "platform-document-generation";
guint64 g_next_generation = 0;

guint64 frame_generation(WebKitFrame* frame) {
  auto* g = static_cast<guint64*>(g_object_get_data(G_OBJECT(frame), kGenerationKey));
  return g ? *g : 0;
}

void binding_free(gpointer data) {
  auto* b = static_cast<FrameBinding*>(data);
  if (b->page) g_object_remove_weak_pointer(G_OBJECT(b->page), reinterpret_cast<gpointer*>(&b->page));
  if (b->frame) g_object_remove_weak_pointer(G_OBJECT(b->frame), reinterpret_cast<gpointer*>(&b->frame));
  delete b;
}

// The binding still speaks for the document that made the call.
bool binding_current(const FrameBinding* b) {
  return b->page && b->frame && frame_generation(b->frame) == b->generation;
}

bool same_text(const char* a, const char* b) { return g_ascii_strcasecmp(a ? a : "", b ? b : "") == 0; }

// Scheme, host and port, as far as they decide who a page is.
bool same_origin(const char* a, const char* b) {
  g_autoptr(GUri) ua = g_uri_parse(a, G_URI_FLAGS_NONE, nullptr);
  g_autoptr(GUri) ub = g_uri_parse(b, G_URI_FLAGS_NONE, nullptr);
  if (!ua || !ub) return false;
  return same_text(g_uri_get_scheme(ua), g_uri_get_scheme(ub)) && same_text(g_uri_get_host(ua), g_uri_get_host(ub)) &&
         g_uri_get_port(ua) == g_uri_get_port(ub);
}

// The address a call is judged by: the frame's present one (it follows the document's own history changes),
// unless it already belongs to another origin, which only the next document can have. Null then.
const char* calling_document_uri(const FrameBinding* b) {
  const char* uri = webkit_frame_get_uri(b->frame);
  if (!uri) return nullptr;
  if (b->document_uri == uri || same_origin(b->document_uri.c_str(), uri)) return uri;
  return nullptr;
}

// Shared by the context's send function and every call in flight; the last one frees it.
struct BindingRef {
  FrameBinding* binding;
  gint refs;
};

void unref_binding(gpointer data) {
  auto* holder = static_cast<BindingRef*>(data);
  if (g_atomic_int_dec_and_test(&holder->refs)) {
    binding_free(holder->binding);
    delete holder;
  }
}

struct PendingCall {
  BindingRef* holder;
  JSCValue* callback;
};

void free_pending(gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  g_object_unref(call->callback);
  unref_binding(call->holder);
  delete call;
}

void answer(JSCValue* callback, bool ok, const char* json) {
  JSCValue* result = jsc_value_function_call(callback, G_TYPE_BOOLEAN, ok, G_TYPE_STRING, json, G_TYPE_NONE);
  if (result) g_object_unref(result);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (binding_current(call->holder->binding)) {
    GVariant* params = reply ? webkit_user_message_get_parameters(reply) : nullptr;
    if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(bs)"))) {
      gboolean ok = FALSE;
      const char* json = nullptr;
      g_variant_get(params, "(b&s)", &ok, &json);
      answer(call->callback, ok, json);
    } else {
      answer(call->callback, false, "\"the application did not answer the call\"");
    }
  }
  if (error) g_error_free(error);
  if (reply) g_object_unref(reply);
  free_pending(call);
}

// A call refused here is answered from the main loop, never from inside send(): a page that calls again from
// the answer would otherwise keep the loop from ever running the navigation that replaces it.
gboolean answer_gone(gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  if (binding_current(call->holder->binding)) answer(call->callback, false, "\"the calling document is gone\"");
  return G_SOURCE_REMOVE;
}

gboolean answer_malformed(gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  if (binding_current(call->holder->binding)) answer(call->callback, false, "\"a call needs a command and its arguments\"");
  return G_SOURCE_REMOVE;
}

// send(command, argsJson, callback(ok, json)): the only native entry point, closed over by the API script.
void native_send(const char* command, const char* args_json, JSCValue* callback, gpointer data) {
  auto* holder = static_cast<BindingRef*>(data);
  FrameBinding* b = holder->binding;
  if (!callback || !jsc_value_is_function(callback)) return;
  const char* uri = binding_current(b) ? calling_document_uri(b) : nullptr;
  g_atomic_int_inc(&holder->refs);
  auto* call = new PendingCall{holder, JSC_VALUE(g_object_ref(callback))};
  if (!command || !args_json) {
    g_idle_add_full(G_PRIORITY_DEFAULT, answer_malformed, call, free_pending);
    return;
  }
  if (!uri) {
    g_idle_add_full(G_PRIORITY_DEFAULT, answer_gone, call, free_pending);
    return;
  }
  GVariant* params = g_variant_new("(sssb)", command, args_json, uri, webkit_frame_is_main_frame(b->frame));
  WebKitUserMessage* message = webkit_user_message_new("invoke", params);
  webkit_web_page_send_message_to_view(b->page, message, nullptr, on_reply, call);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!g_config) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* generation = new guint64(++g_next_generation);
  g_object_set_data_full(G_OBJECT(frame), kGenerationKey, generation, [](gpointer p) { delete static_cast<guint64*>(p); });
  const char* uri = webkit_frame_get_uri(frame);
  auto* binding = new FrameBinding{page, frame, *generation, uri ? uri : ""};
  g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&binding->page));
  g_object_add_weak_pointer(G_OBJECT(frame), reinterpret_cast<gpointer*>(&binding->frame));
  auto* holder = new BindingRef{binding, 1};

  JSCValue* send = jsc_value_new_function(context, nullptr, G_CALLBACK(native_send), holder, unref_binding,
                                          G_TYPE_NONE, 3, G_TYPE_STRING, G_TYPE_STRING, JSC_TYPE_VALUE);
  for (const std::string& script : g_config->scripts) {
    JSCValue* factory =
        jsc_context_evaluate_with_source_uri(context, script.data(), gssize(script.size()), "platform:global-api", 1);
    if (factory && jsc_value_is_function(factory)) {
      JSCValue* done = jsc_value_function_call(factory, JSC_TYPE_VALUE, send, G_TYPE_STRING,
                                               g_config->object_name.c_str(), G_TYPE_NONE);
      if (done) g_object_unref(done);
    } else {
      g_warning("a global API script did not give a function");
    }
    if (factory) g_object_unref(factory);
  }
  g_object_unref(send);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*,
                                                                              const GVariant* user_data) {
  auto* data = const_cast<GVariant*>(user_data);
  if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(sas)"))) return;
  const char* name = nullptr;
  GVariantIter* iter = nullptr;
  g_variant_get(data, "(&sas)", &name, &iter);
  auto* config = new Config{name ? name : "", {}};
  const char* script = nullptr;
  while (g_variant_iter_loop(iter, "&s", &script)) config->scripts.emplace_back(script);
  g_variant_iter_free(iter);
  if (config->object_name.empty() || config->scripts.empty()) {
    delete config;
    return;
  }
  g_config = config;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
