// WHATWG URL: the basic URL parser, the serializer, the origin and the getters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace url {

namespace detail {
class UrlParser;
}

// A parsed URL record. The serialization is held in one buffer; each component
// is a range of it, so every getter is a view and parsing allocates once.
class Url {
 public:
  std::string_view href() const { return buffer_; }
  std::string_view protocol() const { return {buffer_.data(), scheme_end_ + 1u}; }
  std::string_view scheme() const { return {buffer_.data(), scheme_end_}; }
  std::string_view username() const { return range(username_begin_, username_end_); }
  std::string_view password() const { return range(password_begin_, password_end_); }
  // hostname[:port], "" when the host is null.
  std::string_view host() const { return has_host_ ? range(host_begin_, port_ >= 0 ? path_begin_ : host_end_) : ""; }
  // The serialized host, "" when the host is null.
  std::string_view hostname() const { return range(host_begin_, host_end_); }
  std::string_view port() const { return port_ >= 0 ? range(host_end_ + 1, path_begin_) : std::string_view(); }
  std::string_view pathname() const { return range(path_begin_, path_end()); }
  // "?" + query, or "" when the query is null or empty; likewise hash with "#".
  std::string_view search() const;
  std::string_view hash() const;

  // The query and fragment without their leading delimiter; nullopt when null.
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;

  bool has_host() const { return has_host_; }
  bool has_port() const { return port_ >= 0; }
  // The port number, -1 when null.
  int port_number() const { return port_; }
  bool has_credentials() const { return username_end_ > username_begin_ || password_end_ > password_begin_; }
  bool is_special() const { return special_; }
  bool has_opaque_path() const { return opaque_path_; }

  // The ASCII serialization of the origin; "null" for an opaque origin.
  std::string origin() const;

  friend bool operator==(const Url& a, const Url& b) { return a.buffer_ == b.buffer_; }

 private:
  friend class detail::UrlParser;
  static constexpr uint32_t npos = UINT32_MAX;

  std::string_view range(uint32_t b, uint32_t e) const { return {buffer_.data() + b, e - b}; }
  uint32_t path_end() const {
    if (query_begin_ != npos) return query_begin_;
    if (fragment_begin_ != npos) return fragment_begin_;
    return static_cast<uint32_t>(buffer_.size());
  }

  std::string buffer_;
  uint32_t scheme_end_ = 0;  // index of ':'
  uint32_t username_begin_ = 0, username_end_ = 0;
  uint32_t password_begin_ = 0, password_end_ = 0;
  uint32_t host_begin_ = 0, host_end_ = 0;
  uint32_t path_begin_ = 0;         // after any "/." that keeps a host-less "//" path from reading as a host
  uint32_t query_begin_ = npos;     // index of '?'
  uint32_t fragment_begin_ = npos;  // index of '#'
  int32_t port_ = -1;
  bool has_host_ = false;
  bool special_ = false;
  bool opaque_path_ = false;
};

// Longest input parse() accepts (256 MiB); longer input is a failure.
inline constexpr size_t max_input_size = size_t{1} << 28;

// The basic URL parser on UTF-8 input. nullopt on failure, malformed UTF-8 included.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// Parses input against a base given as text (the base is parsed first; its failure fails).
std::optional<Url> parse(std::string_view input, std::string_view base);

// The standard's "domain to ASCII" on a UTF-8 domain.
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

// The default port of a special scheme, or -1.
int default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace url
