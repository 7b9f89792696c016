// URL patterns: processing a URLPatternInit, compiling the eight components, and matching.
#include <url/url_pattern.h>

#include "canonicalize.h"
#include "url_pattern_internal.h"
#include "utf8.h"

namespace url {

namespace detail {

// Runs the compiled protocol pattern against each special scheme, and one hit is enough, so a
// wildcard protocol counts as special. UrlPattern::create uses the answer to choose how the
// pathname is compiled.
bool protocol_component_matches_a_special_scheme(const PatternComponent& protocol) {
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"})
    if (component_test(protocol, scheme)) return true;
  return false;
}

}  // namespace detail

namespace {

using detail::PatternComponent;

// Tells whether the members of an init are pattern text or plain URL values to be matched.
enum class InitType { pattern, url };

template <class T>
Result<T> fail(std::string message) {
  return Result<T>::failure(std::move(message));
}

// Text from a base URL is literal, so in a pattern it is escaped to keep its characters from
// acting as pattern syntax.
std::string process_a_base_url_string(std::string_view input, InitType type) {
  if (type != InitType::pattern) return std::string(input);
  return detail::escape_pattern_string(input);
}

// A pattern may put an escape or an opening brace before its first slash, so "\/a" and "{/a}" also
// count as absolute. For URL values only a plain leading slash does.
bool is_an_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::url) return false;
  if (input.size() < 2) return false;
  return (input[0] == '\\' && input[1] == '/') || (input[0] == '{' && input[1] == '/');
}

// Each "process ... for init" step: patterns pass through, URL values are canonicalized.
bool process(std::optional<std::string>& out, std::string_view value, InitType type,
             std::optional<std::string> (*canonicalize)(std::string_view), std::string& error, const char* what) {
  if (type == InitType::pattern) {
    out = std::string(value);
    return true;
  }
  // Patterns skip this because their canonicalizers are handed to the compile step instead.
  std::optional<std::string> c = canonicalize(value);
  if (!c) {
    error = std::string("invalid ") + what + " \"" + std::string(value) + "\"";
    return false;
  }
  out = std::move(*c);
  return true;
}

// Fills the result from the base URL first, then lets the init's own members overwrite it. The
// empty argument is the starting value of the eight components: nullopt lets create see which ones
// stayed unset, while an empty string lets test and match dereference every one.
Result<UrlPatternInit> process_a_url_pattern_init(const UrlPatternInit& init, InitType type,
                                                  const std::optional<std::string>& empty) {
  UrlPatternInit result;
  result.protocol = result.username = result.password = result.hostname = empty;
  result.port = result.pathname = result.search = result.hash = empty;
  std::optional<Url> base_url;
  if (init.base_url) {
    base_url = parse(*init.base_url);
    if (!base_url) return fail<UrlPatternInit>("invalid base URL \"" + *init.base_url + "\"");
    // A component is inherited only if the init lacks it and the components checked before it. An
    // init with just a pathname takes the protocol, hostname and port from the base, but not its
    // search or hash.
    if (!init.protocol) result.protocol = process_a_base_url_string(base_url->scheme(), type);
    // Credentials are not inherited into a pattern. They stay unset there, and create turns them
    // into wildcards.
    if (type != InitType::pattern && !init.protocol && !init.hostname && !init.port && !init.username)
      result.username = process_a_base_url_string(base_url->username(), type);
    if (type != InitType::pattern && !init.protocol && !init.hostname && !init.port && !init.username &&
        !init.password)
      result.password = process_a_base_url_string(base_url->password(), type);
    if (!init.protocol && !init.hostname) result.hostname = process_a_base_url_string(base_url->hostname(), type);
    // A port is digits or empty, so there is nothing to escape.
    if (!init.protocol && !init.hostname && !init.port) result.port = std::string(base_url->port());
    if (!init.protocol && !init.hostname && !init.port && !init.pathname)
      result.pathname = process_a_base_url_string(base_url->pathname(), type);
    // A base without a query gives an empty search, so a pattern built on it requires an empty
    // query and does not accept just any.
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search)
      result.search = process_a_base_url_string(base_url->query().value_or(""), type);
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search && !init.hash)
      result.hash = process_a_base_url_string(base_url->fragment().value_or(""), type);
  }
  std::string error;
  if (init.protocol) {
    std::string_view stripped = *init.protocol;
    // Drops one colon, so "https:" and "https" mean the same.
    if (!stripped.empty() && stripped.back() == ':') stripped.remove_suffix(1);
    if (!process(result.protocol, stripped, type, detail::canonicalize_protocol, error, "protocol"))
      return fail<UrlPatternInit>(error);
  }
  if (init.username && !process(result.username, *init.username, type, detail::canonicalize_username, error, "username"))
    return fail<UrlPatternInit>(error);
  if (init.password && !process(result.password, *init.password, type, detail::canonicalize_password, error, "password"))
    return fail<UrlPatternInit>(error);
  if (init.hostname && !process(result.hostname, *init.hostname, type, detail::canonicalize_hostname, error, "hostname"))
    return fail<UrlPatternInit>(error);
  // Must be read after the protocol is settled, from the init or from the base, because the port
  // and pathname steps below depend on it.
  const std::string result_protocol_string = result.protocol.value_or("");
  if (init.port) {
    if (type == InitType::pattern) {
      result.port = *init.port;
    } else {
      std::optional<std::string> port = detail::canonicalize_port(*init.port, result_protocol_string);
      if (!port) return fail<UrlPatternInit>("invalid port \"" + *init.port + "\"");
      result.port = std::move(*port);
    }
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative pathname is resolved against the base's directory. An opaque path has no
    // directory, so the pathname is then used as it stands.
    if (base_url && !base_url->has_opaque_path() && !is_an_absolute_pathname(pathname, type)) {
      const std::string base_url_path = process_a_base_url_string(base_url->pathname(), type);
      const size_t slash_index = base_url_path.rfind('/');
      // Keeps the base path through its last slash: "/a/b" with "c" gives "/a/c". In a pattern
      // only the base part was escaped, so the syntax in the init's own pathname still works.
      if (slash_index != std::string::npos) pathname = base_url_path.substr(0, slash_index + 1) + pathname;
    }
    if (type == InitType::pattern) {
      result.pathname = std::move(pathname);
    } else {
      // With no protocol known, the pathname is treated as that of a special scheme.
      const bool special = result_protocol_string.empty() || is_special_scheme(result_protocol_string);
      std::optional<std::string> p =
          special ? detail::canonicalize_pathname(pathname) : detail::canonicalize_opaque_pathname(pathname);
      if (!p) return fail<UrlPatternInit>("invalid pathname \"" + pathname + "\"");
      result.pathname = std::move(*p);
    }
  }
  if (init.search) {
    std::string_view stripped = *init.search;
    if (!stripped.empty() && stripped.front() == '?') stripped.remove_prefix(1);
    if (!process(result.search, stripped, type, detail::canonicalize_search, error, "search"))
      return fail<UrlPatternInit>(error);
  }
  if (init.hash) {
    std::string_view stripped = *init.hash;
    if (!stripped.empty() && stripped.front() == '#') stripped.remove_prefix(1);
    if (!process(result.hash, stripped, type, detail::canonicalize_hash, error, "hash"))
      return fail<UrlPatternInit>(error);
  }
  return result;
}

// Looks only at the start of the pattern: "[", "{[" and "\[" all mean an IPv6 address.
bool hostname_pattern_is_an_ipv6_address(std::string_view input) {
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

// Skips unset members. It has to run before anything is compiled, because decode_utf8 relies on
// well-formed input.
bool all_valid_utf8(const UrlPatternInit& init) {
  for (const std::optional<std::string>* m : {&init.protocol, &init.username, &init.password, &init.hostname,
                                               &init.port, &init.pathname, &init.search, &init.hash, &init.base_url})
    if (*m && !detail::is_valid_utf8(**m)) return false;
  return true;
}

// Holds views only, so the Url or the processed init behind them must outlive it.
struct Components {
  std::string_view protocol, username, password, hostname, port, pathname, search, hash;
};

// All eight must match, so the order affects speed and not the result. The ascii_only flag is a
// promise about the input, and only test on a parsed Url makes it.
bool test_components(const detail::CompiledUrlPattern& p, const Components& c, bool ascii_only) {
  // The ones that most often decide come first.
  return detail::component_test(p.protocol, c.protocol, ascii_only) &&
         detail::component_test(p.hostname, c.hostname, ascii_only) &&
         detail::component_test(p.port, c.port, ascii_only) &&
         detail::component_test(p.pathname, c.pathname, ascii_only) &&
         detail::component_test(p.username, c.username, ascii_only) &&
         detail::component_test(p.password, c.password, ascii_only) &&
         detail::component_test(p.search, c.search, ascii_only) && detail::component_test(p.hash, c.hash, ascii_only);
}

// A missing query or fragment becomes an empty string, so patterns cannot tell it from an empty
// one.
Components components_of(const Url& url) {
  return {url.scheme(),   url.username(), url.password(),          url.hostname(),
          url.port(),     url.pathname(), url.query().value_or(""), url.fragment().value_or("")};
}

// Matches like test_components but also collects the captured groups. One component that does not
// match drops the whole result.
std::optional<UrlPatternResult> exec_components(const detail::CompiledUrlPattern& p, const Components& c,
                                                std::vector<UrlPatternInput> inputs) {
  UrlPatternResult result;
  result.inputs = std::move(inputs);
  // This array and outs are paired by index, so both must list the components in the same order.
  const std::pair<const PatternComponent*, std::string_view> parts[] = {
      {&p.protocol, c.protocol}, {&p.username, c.username}, {&p.password, c.password}, {&p.hostname, c.hostname},
      {&p.port, c.port},         {&p.pathname, c.pathname}, {&p.search, c.search},     {&p.hash, c.hash}};
  UrlPatternComponentResult* outs[] = {&result.protocol, &result.username, &result.password, &result.hostname,
                                       &result.port,     &result.pathname, &result.search,   &result.hash};
  for (size_t i = 0; i < 8; ++i) {
    auto groups = detail::component_exec(*parts[i].first, parts[i].second);
    if (!groups) return std::nullopt;
    outs[i]->input = std::string(parts[i].second);
    // Captures and group_names run in parallel: capture g belongs to name g, so there must be a
    // name for each capture.
    for (size_t g = 0; g < groups->size(); ++g)
      outs[i]->groups.emplace_back(parts[i].first->group_names[g], std::move((*groups)[g]));
  }
  return result;
}

}  // namespace

// Splits the string into an init and passes it to the other overload. Without a base URL the
// string must supply a protocol itself.
Result<UrlPattern> UrlPattern::create(std::string_view input, std::optional<std::string_view> base_url,
                                      const UrlPatternOptions& options) {
  Result<UrlPatternInit> init = parse_constructor_string(input);
  if (!init) return fail<UrlPattern>(init.error());
  if (!base_url && !init->protocol) return fail<UrlPattern>("a relative pattern needs a base URL");
  if (base_url) init->base_url = std::string(*base_url);
  return create(*init, options);
}

// Checks the encoding, applies the base URL, fills the gaps with wildcards and then compiles each
// component. The compiled pattern is handed out only if all of them succeed.
Result<UrlPattern> UrlPattern::create(const UrlPatternInit& init, const UrlPatternOptions& options) {
  if (!all_valid_utf8(init)) return fail<UrlPattern>("pattern is not valid UTF-8");
  Result<UrlPatternInit> processed_result = process_a_url_pattern_init(init, InitType::pattern, std::nullopt);
  if (!processed_result) return fail<UrlPattern>(processed_result.error());
  UrlPatternInit& processed = *processed_result;
  // What neither the init nor the base has set matches anything. Afterwards all eight hold a
  // value, which the dereferences below need.
  for (std::optional<std::string>* m : {&processed.protocol, &processed.username, &processed.password,
                                         &processed.hostname, &processed.port, &processed.pathname,
                                         &processed.search, &processed.hash})
    if (!*m) *m = "*";
  // A parsed URL drops its scheme's default port, so "https" with port "443" has to become an
  // empty port or it would not match such URLs. The protocol is compared as plain text, so a
  // protocol written with pattern syntax does not get this.
  if (is_special_scheme(*processed.protocol) && *processed.port == std::to_string(default_port(*processed.protocol)))
    processed.port = "";

  auto impl = std::make_shared<detail::CompiledUrlPattern>();
  // Prefixes the error with the component's name and assigns out only on success.
  auto compile = [](PatternComponent& out, const std::string& value, detail::EncodingCallback callback,
                    const detail::PatternOptions& opts, const char* what, std::string& error) {
    Result<PatternComponent> c = detail::compile_component(value, callback, opts);
    if (!c) {
      error = std::string(what) + ": " + c.error();
      return false;
    }
    out = std::move(*c);
    return true;
  };
  std::string error;
  // The port canonicalizer takes the protocol too; patterns compile it without one.
  auto canonicalize_port = [](std::string_view v) { return detail::canonicalize_port(v, std::nullopt); };
  const bool ipv6 = hostname_pattern_is_an_ipv6_address(*processed.hostname);
  // Serves the opaque pathname, search and hash. The components compiled just below use fixed
  // options, so ignore_case does not reach them.
  detail::PatternOptions compile_options = detail::default_options;
  compile_options.ignore_case = options.ignore_case;
  // The chain stops at the first failure, so error describes that component.
  if (!compile(impl->protocol, *processed.protocol, detail::canonicalize_protocol, detail::default_options,
               "protocol", error) ||
      !compile(impl->username, *processed.username, detail::canonicalize_username, detail::default_options,
               "username", error) ||
      !compile(impl->password, *processed.password, detail::canonicalize_password, detail::default_options,
               "password", error) ||
      !compile(impl->hostname, *processed.hostname,
               ipv6 ? detail::canonicalize_ipv6_hostname : detail::canonicalize_hostname, detail::hostname_options,
               "hostname", error) ||
      !compile(impl->port, *processed.port, canonicalize_port, detail::default_options, "port", error))
    return fail<UrlPattern>(error);
  // Needs the protocol compiled already. A match selects the pathname options with "/" as
  // delimiter and prefix, while other protocols get an opaque path with neither.
  if (detail::protocol_component_matches_a_special_scheme(impl->protocol)) {
    detail::PatternOptions path_options = detail::pathname_options;
    path_options.ignore_case = options.ignore_case;
    if (!compile(impl->pathname, *processed.pathname, detail::canonicalize_pathname, path_options, "pathname", error))
      return fail<UrlPattern>(error);
  } else if (!compile(impl->pathname, *processed.pathname, detail::canonicalize_opaque_pathname, compile_options,
                      "pathname", error)) {
    return fail<UrlPattern>(error);
  }
  if (!compile(impl->search, *processed.search, detail::canonicalize_search, compile_options, "search", error) ||
      !compile(impl->hash, *processed.hash, detail::canonicalize_hash, compile_options, "hash", error))
    return fail<UrlPattern>(error);
  return UrlPattern(std::move(impl));
}

// This getter and the ones below return references into the compiled pattern, valid only as long
// as it lives.
const std::string& UrlPattern::protocol() const { return impl_->protocol.pattern_string; }
const std::string& UrlPattern::username() const { return impl_->username.pattern_string; }
const std::string& UrlPattern::password() const { return impl_->password.pattern_string; }
const std::string& UrlPattern::hostname() const { return impl_->hostname.pattern_string; }
const std::string& UrlPattern::port() const { return impl_->port.pattern_string; }
const std::string& UrlPattern::pathname() const { return impl_->pathname.pattern_string; }
const std::string& UrlPattern::search() const { return impl_->search.pattern_string; }
const std::string& UrlPattern::hash() const { return impl_->hash.pattern_string; }

bool UrlPattern::has_regexp_groups() const {
  for (const PatternComponent* c : {&impl_->protocol, &impl_->username, &impl_->password, &impl_->hostname,
                                    &impl_->port, &impl_->pathname, &impl_->search, &impl_->hash})
    if (c->has_regexp_groups) return true;
  return false;
}

// A parsed URL's serialization is ASCII without tabs or newlines: everything else was
// percent-encoded, punycoded or removed by the parser.
bool UrlPattern::test(const Url& url) const { return test_components(*impl_, components_of(url), true); }

// A base or input that does not parse counts as no match and raises no error.
bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base_url) const {
  std::optional<Url> base;
  if (base_url) {
    base = parse(*base_url);
    if (!base) return false;
  }
  std::optional<Url> url = parse(input, base ? &*base : nullptr);
  return url && test(*url);
}

// Invalid values count as no match.
bool UrlPattern::test(const UrlPatternInit& input) const {
  if (!all_valid_utf8(input)) return false;
  // The empty string default gives all eight members a value, so they can be dereferenced below
  // without a check.
  Result<UrlPatternInit> applied = process_a_url_pattern_init(input, InitType::url, std::string());
  if (!applied) return false;
  const UrlPatternInit& a = *applied;
  return test_components(*impl_, {*a.protocol, *a.username, *a.password, *a.hostname, *a.port, *a.pathname,
                                  *a.search, *a.hash},
                         false);
}

// The recorded input is the URL's serialized form.
std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
  return exec_components(*impl_, components_of(url), {std::string(url.href())});
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input, std::optional<std::string_view> base_url) const {
  // Dereferencing without a check holds because match fails only for an init combined with a base
  // URL, and the input here is a string.
  return *match(std::string(input), base_url);
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  // No base URL is passed, so the one failing case of match cannot arise.
  return *match(input, std::nullopt);
}

// Has three outcomes: a failure when an init comes with a base URL, an empty optional when the
// input is invalid or does not match, and otherwise the result with its groups.
Result<std::optional<UrlPatternResult>> UrlPattern::match(const UrlPatternInput& input,
                                                          std::optional<std::string_view> base_url) const {
  using Out = std::optional<UrlPatternResult>;
  // Copies the input, so the result owns what it reports.
  std::vector<UrlPatternInput> inputs{input};
  if (const UrlPatternInit* init = std::get_if<UrlPatternInit>(&input)) {
    if (base_url) return Result<Out>::failure("a base URL cannot go with an init dictionary");
    if (!all_valid_utf8(*init)) return Out();
    Result<UrlPatternInit> applied = process_a_url_pattern_init(*init, InitType::url, std::string());
    if (!applied) return Out();
    const UrlPatternInit& a = *applied;
    // The views point into applied, which lives until the return, and exec_components copies what
    // it keeps.
    return exec_components(*impl_, {*a.protocol, *a.username, *a.password, *a.hostname, *a.port, *a.pathname,
                                    *a.search, *a.hash},
                           std::move(inputs));
  }
  const std::string& text = std::get<std::string>(input);
  std::optional<Url> base;
  if (base_url) {
    base = parse(*base_url);
    if (!base) return Out();
    // Added only once the base has parsed, so inputs holds the text alone or the text followed by
    // its base.
    inputs.emplace_back(std::string(*base_url));
  }
  // base is declared outside the if block so that this pointer is still valid here.
  std::optional<Url> url = parse(text, base ? &*base : nullptr);
  if (!url) return Out();
  return exec_components(*impl_, components_of(*url), std::move(inputs));
}

}  // namespace url
