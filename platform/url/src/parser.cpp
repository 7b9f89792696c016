// The basic URL parser. The state machine writes the serialization straight into
// the record's one buffer, component after component in serialization order, and
// notes where each component starts; base components are copied as byte ranges.
#include <url/url.h>

#include <string>

#include "host.h"
#include "percent_encode.h"
#include "utf8.h"

namespace url {

namespace {

// Lies outside the values 0 to 255 that at() returns for input bytes, so no byte can be mistaken
// for the end.
constexpr int eof = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A Windows drive letter: an ASCII alpha followed by ':' or '|'.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

// The letter pair must be a whole segment: "C:" and "C|/x" pass, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Folds ASCII letters only, which is enough for the hex digits in the dot segments below.
bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
         equals_ignore_case(s, "%2e%2e");
}

}  // namespace

// Gives -1 when the scheme has no default, "file" included. A parsed port is never negative, so
// the port state then keeps whatever port was given.
int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return -1;
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

namespace detail {

enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// Serves one parse: run() moves url_ out at the end. The reference out_ is bound to the buffer
// inside url_, so url_ must stay declared before it. Offsets are taken from the current end of
// that buffer, which is why components have to be written in serialization order and why any edit
// before the end must correct the offsets after it.
class UrlParser {
 public:
  UrlParser(std::string_view input, const Url* base) : in_(input), base_(base), out_(url_.buffer_) {
    out_.reserve(input.size() + 16);
  }

  std::optional<Url> run();

 private:
  // An index out of range on either side gives eof, so states can look ahead without checking
  // bounds.
  int at(ptrdiff_t i) const { return i >= 0 && static_cast<size_t>(i) < in_.size() ? static_cast<unsigned char>(in_[i]) : eof; }
  std::string_view remaining() const {
    size_t next = static_cast<size_t>(pointer_ + 1);
    return next < in_.size() ? in_.substr(next) : std::string_view();
  }
  uint32_t pos() const { return static_cast<uint32_t>(out_.size()); }

  void set_scheme(std::string_view lowered_scheme_source);
  void copy_base_scheme();
  void begin_authority();
  void copy_base_authority();
  void copy_base_path();
  void copy_base_query();
  void mark_path_begin();
  void begin_query();
  void begin_fragment();
  bool is_file() const { return url_.scheme() == "file"; }

  void append_userinfo(std::string_view chunk);
  void shorten_path();
  void open_segment();
  void close_segment(int c);
  void finish();

  std::string_view in_;
  const Url* base_;
  Url url_;
  std::string& out_;
  ptrdiff_t pointer_ = 0;
  State state_ = State::scheme_start;

  // authority and host state
  size_t buffer_begin_ = 0;  // input index where the state's buffer starts
  bool at_sign_seen_ = false;
  // Stays set across later '@' signs, so only the first ':' of the whole userinfo separates
  // username from password.
  bool password_token_seen_ = false;
  bool inside_brackets_ = false;
  // path state: the current segment is written after its '/', starting at segment_begin_
  bool segment_open_ = false;
  uint32_t segment_begin_ = 0;
};

void UrlParser::set_scheme(std::string_view source) {
  for (char ch : source) out_ += to_lower(ch);
  out_ += ':';
  url_.scheme_end_ = pos() - 1;
  url_.special_ = is_special_scheme(url_.scheme());
  uint32_t p = pos();
  // Each later component starts as an empty range just after the ':', so the offsets are usable
  // even when no authority follows.
  url_.username_begin_ = url_.username_end_ = url_.password_begin_ = url_.password_end_ = p;
  url_.host_begin_ = url_.host_end_ = url_.path_begin_ = p;
}

void UrlParser::copy_base_scheme() {
  // A non-empty buffer means the input had a scheme of its own. The states that get here that way
  // have already found it equal to the base's.
  if (!out_.empty()) return;  // already written by the scheme state
  set_scheme(base_->scheme());
}

// Writes the slashes and places empty userinfo and host ranges behind them. Callers then append
// the host and move host_end_ themselves.
void UrlParser::begin_authority() {
  out_ += "//";
  uint32_t p = pos();
  url_.username_begin_ = url_.username_end_ = url_.password_begin_ = url_.password_end_ = p;
  url_.host_begin_ = url_.host_end_ = p;
  url_.has_host_ = true;
}

void UrlParser::copy_base_authority() {
  if (!base_->has_host_) {
    url_.has_host_ = false;
    return;
  }
  const uint32_t from = base_->scheme_end_ + 1;
  // With a port, the range runs up to the path so that the ':' and the digits come along.
  const uint32_t to = base_->port_ >= 0 ? base_->path_begin_ : base_->host_end_;
  // Userinfo, '@', host and port are copied as one block that is already encoded, so a single
  // shift corrects all the offsets.
  const uint32_t delta = pos() - from;
  out_.append(base_->buffer_, from, to - from);
  url_.username_begin_ = base_->username_begin_ + delta;
  url_.username_end_ = base_->username_end_ + delta;
  url_.password_begin_ = base_->password_begin_ + delta;
  url_.password_end_ = base_->password_end_ + delta;
  url_.host_begin_ = base_->host_begin_ + delta;
  url_.host_end_ = base_->host_end_ + delta;
  url_.port_ = base_->port_;
  url_.has_host_ = true;
}

void UrlParser::mark_path_begin() { url_.path_begin_ = pos(); }

// Marks the start of the path itself, so the authority must be complete before the call.
void UrlParser::copy_base_path() {
  mark_path_begin();
  out_.append(base_->pathname());
  url_.opaque_path_ = base_->opaque_path_;
}

void UrlParser::copy_base_query() {
  if (base_->query_begin_ == Url::npos) return;
  // The copied range includes the leading '?' and stops before the fragment, which a relative
  // reference does not inherit.
  const uint32_t end = base_->fragment_begin_ != Url::npos ? base_->fragment_begin_ : static_cast<uint32_t>(base_->buffer_.size());
  url_.query_begin_ = pos();
  out_.append(base_->buffer_, base_->query_begin_, end - base_->query_begin_);
}

void UrlParser::begin_query() {
  url_.query_begin_ = pos();
  out_ += '?';
  state_ = State::query;
}

void UrlParser::begin_fragment() {
  url_.fragment_begin_ = pos();
  out_ += '#';
  state_ = State::fragment;
}

// Called for each '@' with the text since the previous one. For "u:p@q@h" it receives "u:p", "%40"
// and "q", which gives username "u" and password "p%40q".
void UrlParser::append_userinfo(std::string_view chunk) {
  for (char ch : chunk) {
    if (ch == ':' && !password_token_seen_) {
      password_token_seen_ = true;
      continue;
    }
    if (password_token_seen_) {
      if (url_.password_begin_ == url_.password_end_) {
        // The ':' goes in only once the password has content.
        out_ += ':';
        url_.password_begin_ = url_.password_end_ = pos();
      }
      detail::append_percent_encoded(out_, std::string_view(&ch, 1), userinfo_set);
      url_.password_end_ = pos();
    } else {
      detail::append_percent_encoded(out_, std::string_view(&ch, 1), userinfo_set);
      // The password range moves along with the end of the username, so it stays empty until a
      // password character arrives.
      url_.username_end_ = url_.password_begin_ = url_.password_end_ = pos();
    }
  }
}

// shorten a URL's path
void UrlParser::shorten_path() {
  std::string_view path(out_.data() + url_.path_begin_, out_.size() - url_.path_begin_);
  if (path.empty()) return;
  size_t last = path.rfind('/');
  // A file path that is nothing but a drive letter is kept, so ".." cannot climb above "/C:".
  if (is_file() && last == 0 && is_normalized_windows_drive_letter(path.substr(1))) return;
  // Cuts the last segment together with its '/', so "/a/b" becomes "/a" and "/a" becomes empty.
  out_.resize(url_.path_begin_ + last);
}

void UrlParser::open_segment() {
  // The path state calls this for every character; only the first call after a segment was closed
  // writes the '/'.
  if (segment_open_) return;
  out_ += '/';
  segment_begin_ = pos();
  segment_open_ = true;
}

// Settles the segment just written, where c is the delimiter that ended it. Dot segments are taken
// out of the buffer again: in "/a/b/../c" the ".." is removed together with its '/', shorten_path
// cuts "/b", and the next segment makes it "/a/c".
void UrlParser::close_segment(int c) {
  const bool slash = c == '/' || (url_.special_ && c == '\\');
  std::string_view segment(out_.data() + segment_begin_, out_.size() - segment_begin_);
  if (is_double_dot_segment(segment)) {
    out_.resize(segment_begin_ - 1);
    shorten_path();
    // After a slash the next open_segment writes the '/'. At the end of the path no segment
    // follows, so it is written here: "/a/.." becomes "/".
    if (!slash) out_ += '/';
  } else if (is_single_dot_segment(segment)) {
    out_.resize(segment_begin_ - 1);
    if (!slash) out_ += '/';
  } else if (is_file() && segment_begin_ - 1 == url_.path_begin_ && is_windows_drive_letter(segment)) {
    // The first segment of a file path is stored with ':' even if the input had '|', the form that
    // shorten_path recognizes.
    out_[segment_begin_ + 1] = ':';
  }
  segment_open_ = false;
}

void UrlParser::finish() {
  // A host-less URL whose path starts with an empty segment gets "/." so that
  // its serialization does not read back as having a host.
  if (!url_.has_host_ && !url_.opaque_path_) {
    const uint32_t end = url_.path_end();
    // For "a:/..//b" the path comes out as "//b", and the insertion makes the whole "a:/.//b".
    if (end - url_.path_begin_ >= 2 && out_[url_.path_begin_] == '/' && out_[url_.path_begin_ + 1] == '/') {
      out_.insert(url_.path_begin_, "/.");
      // The path starts after the inserted "/.", so both characters stay out of the path range.
      // The query and fragment offsets follow the text, but npos must stay as it is because it
      // marks an absent component.
      url_.path_begin_ += 2;
      if (url_.query_begin_ != Url::npos) url_.query_begin_ += 2;
      if (url_.fragment_begin_ != Url::npos) url_.fragment_begin_ += 2;
    }
  }
  if (!url_.has_host_) url_.host_begin_ = url_.host_end_ = url_.username_begin_;
}

// Each turn handles the character at pointer_ and then steps forward. A state that wants its
// successor to see the same character decrements pointer_ first. This matters at eof too: the loop
// ends once a turn leaves pointer_ at the end, so the decrement is what gives the next state its
// own turn on eof.
std::optional<Url> UrlParser::run() {
  for (;;) {
    const int c = at(pointer_);
    switch (state_) {
      case State::scheme_start:
        if (is_ascii_alpha(c)) {
          state_ = State::scheme;
        } else {
          state_ = State::no_scheme;
          --pointer_;
        }
        break;

      case State::scheme:
        if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          // the buffer is in_[0, pointer_)
        } else if (c == ':') {
          // First write to the buffer; until the ':' is found, nothing has been committed.
          set_scheme(in_.substr(0, static_cast<size_t>(pointer_)));
          if (is_file()) {
            state_ = State::file;
          } else if (url_.special_ && base_ != nullptr && base_->scheme() == url_.scheme()) {
            // The scheme repeats the base's, so "http:x" can still be a relative reference.
            state_ = State::special_relative_or_authority;
          } else if (url_.special_) {
            state_ = State::special_authority_slashes;
          } else if (remaining().substr(0, 1) == "/") {
            state_ = State::path_or_authority;
            // Steps over the '/' just seen, because begin_authority or open_segment will write it.
            ++pointer_;
          } else {
            mark_path_begin();
            url_.opaque_path_ = true;
            state_ = State::opaque_path;
          }
        } else {
          state_ = State::no_scheme;
          // The step at the end of the loop makes this 0, so the whole input is read again as a
          // reference without a scheme.
          pointer_ = -1;
        }
        break;

      case State::no_scheme:
        // Without a scheme a base is required, and a base with an opaque path can only be extended
        // by a fragment.
        if (base_ == nullptr || (base_->opaque_path_ && c != '#')) return std::nullopt;
        if (base_->opaque_path_ && c == '#') {
          copy_base_scheme();
          copy_base_path();
          copy_base_query();
          begin_fragment();
        } else if (base_->scheme() != "file") {
          state_ = State::relative;
          --pointer_;
        } else {
          copy_base_scheme();
          state_ = State::file;
          --pointer_;
        }
        break;

      case State::special_relative_or_authority:
        if (c == '/' && remaining().substr(0, 1) == "/") {
          state_ = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state_ = State::relative;
          --pointer_;
        }
        break;

      case State::path_or_authority:
        if (c == '/') {
          begin_authority();
          buffer_begin_ = static_cast<size_t>(pointer_ + 1);
          state_ = State::authority;
        } else {
          mark_path_begin();
          state_ = State::path;
          --pointer_;
        }
        break;

      case State::relative:
        // Has to come before the test below, which reads the special_ flag that set_scheme fills
        // in.
        copy_base_scheme();
        if (c == '/' || (url_.special_ && c == '\\')) {
          state_ = State::relative_slash;
        } else {
          copy_base_authority();
          copy_base_path();
          if (c == '?') {
            begin_query();
          } else if (c == '#') {
            copy_base_query();
            begin_fragment();
          } else if (c != eof) {
            // Makes room for the new last segment: "c" against "/a/b" leaves "/a", and the path
            // state adds "/c".
            shorten_path();
            state_ = State::path;
            --pointer_;
          } else {
            // An empty reference keeps the base's path and query but not its fragment.
            copy_base_query();
          }
        }
        break;

      case State::relative_slash:
        if (url_.special_ && (c == '/' || c == '\\')) {
          state_ = State::special_authority_ignore_slashes;
        } else if (c == '/') {
          begin_authority();
          buffer_begin_ = static_cast<size_t>(pointer_ + 1);
          state_ = State::authority;
        } else {
          // A reference such as "/x" keeps the base's authority and starts an empty path of its
          // own.
          copy_base_authority();
          mark_path_begin();
          state_ = State::path;
          --pointer_;
        }
        break;

      case State::special_authority_slashes:
        if (c == '/' && remaining().substr(0, 1) == "/") {
          state_ = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          // Missing slashes are tolerated, so "http:h" without an http base still reads "h" as the
          // authority.
          state_ = State::special_authority_ignore_slashes;
          --pointer_;
        }
        break;

      case State::special_authority_ignore_slashes:
        // Skips any number of slashes and backslashes. The first other character, or eof, starts
        // the authority and is read again there.
        if (c != '/' && c != '\\') {
          begin_authority();
          buffer_begin_ = static_cast<size_t>(pointer_);
          state_ = State::authority;
          --pointer_;
        }
        break;

      case State::authority:
        if (c == '@') {
          // Another '@' shows that the previous one belonged to the userinfo, so it goes in
          // encoded before the new chunk.
          if (at_sign_seen_) append_userinfo("%40");
          at_sign_seen_ = true;
          append_userinfo(in_.substr(buffer_begin_, static_cast<size_t>(pointer_) - buffer_begin_));
          buffer_begin_ = static_cast<size_t>(pointer_ + 1);
        } else if (c == eof || c == '/' || c == '?' || c == '#' || (url_.special_ && c == '\\')) {
          if (at_sign_seen_ && static_cast<size_t>(pointer_) == buffer_begin_) return std::nullopt;
          // Goes back to the text after the last '@', which was only scanned so far, so the host
          // state can read it.
          pointer_ = static_cast<ptrdiff_t>(buffer_begin_) - 1;
          if (url_.has_credentials()) out_ += '@';
          url_.host_begin_ = url_.host_end_ = pos();
          inside_brackets_ = false;
          state_ = State::host;
        }
        break;

      case State::host:
        // Inside brackets a ':' belongs to an IPv6 address and does not start a port.
        if (c == ':' && !inside_brackets_) {
          std::string_view buffer = in_.substr(buffer_begin_, static_cast<size_t>(pointer_) - buffer_begin_);
          if (buffer.empty()) return std::nullopt;
          if (!detail::parse_host(buffer, !url_.special_, out_)) return std::nullopt;
          url_.host_end_ = pos();
          buffer_begin_ = static_cast<size_t>(pointer_ + 1);
          state_ = State::port;
        } else if (c == eof || c == '/' || c == '?' || c == '#' || (url_.special_ && c == '\\')) {
          std::string_view buffer = in_.substr(buffer_begin_, static_cast<size_t>(pointer_) - buffer_begin_);
          // The buffer view above depends on pointer_, so it is taken before this step back.
          --pointer_;
          if (url_.special_ && buffer.empty()) return std::nullopt;
          if (!detail::parse_host(buffer, !url_.special_, out_)) return std::nullopt;
          url_.host_end_ = pos();
          state_ = State::path_start;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
        }
        break;

      case State::port:
        if (is_ascii_digit(c)) {
          // the buffer is in_[buffer_begin_, pointer_)
        } else if (c == eof || c == '/' || c == '?' || c == '#' || (url_.special_ && c == '\\')) {
          std::string_view buffer = in_.substr(buffer_begin_, static_cast<size_t>(pointer_) - buffer_begin_);
          if (!buffer.empty()) {
            uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<uint32_t>(d - '0');
              // Testing after every digit stops long digit strings before the 32-bit value can
              // overflow.
              if (port > 65535) return std::nullopt;
            }
            // Compares and prints the number, not its text: for http, "080" equals the default and
            // is dropped, while "08080" is written as ":8080".
            if (static_cast<int>(port) != default_port(url_.scheme())) {
              url_.port_ = static_cast<int32_t>(port);
              out_ += ':';
              out_ += std::to_string(port);
            }
          }
          state_ = State::path_start;
          --pointer_;
        } else {
          return std::nullopt;
        }
        break;

      case State::file:
        url_.has_host_ = true;
        if (c == '/' || c == '\\') {
          state_ = State::file_slash;
        } else if (base_ != nullptr && base_->scheme() == "file") {
          begin_authority();
          out_.append(base_->hostname());
          url_.host_end_ = pos();
          copy_base_path();
          if (c == '?') {
            begin_query();
          } else if (c == '#') {
            copy_base_query();
            begin_fragment();
          } else if (c != eof) {
            // A reference that brings its own drive letter replaces the base's path completely;
            // any other loses only the last segment of it.
            if (!starts_with_windows_drive_letter(in_.substr(static_cast<size_t>(pointer_))))
              shorten_path();
            else
              out_.resize(url_.path_begin_);
            state_ = State::path;
            --pointer_;
          } else {
            copy_base_query();
          }
        } else {
          begin_authority();
          mark_path_begin();
          state_ = State::path;
          --pointer_;
        }
        break;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          buffer_begin_ = static_cast<size_t>(pointer_ + 1);
          state_ = State::file_host;
        } else {
          begin_authority();
          if (base_ != nullptr && base_->scheme() == "file") {
            out_.append(base_->hostname());
            url_.host_end_ = pos();
          }
          mark_path_begin();
          if (base_ != nullptr && base_->scheme() == "file") {
            std::string_view base_path = base_->pathname();
            size_t first_end = base_path.find('/', 1);
            std::string_view first = base_path.substr(1, first_end == std::string_view::npos ? std::string_view::npos : first_end - 1);
            if (!base_path.empty() && !starts_with_windows_drive_letter(in_.substr(static_cast<size_t>(pointer_))) &&
                is_normalized_windows_drive_letter(first)) {
              out_ += '/';
              out_.append(first);
            }
          }
          state_ = State::path;
          --pointer_;
        }
        break;

      case State::file_host:
        if (c == eof || c == '/' || c == '\\' || c == '?' || c == '#') {
          std::string_view buffer = in_.substr(buffer_begin_, static_cast<size_t>(pointer_) - buffer_begin_);
          --pointer_;
          begin_authority();
          if (is_windows_drive_letter(buffer)) {
            // The drive letter quirk: the buffer becomes the first path segment.
            mark_path_begin();
            // Leaves the segment open. The path state next sees the delimiter and closes it, and
            // that is when '|' turns into ':'.
            open_segment();
            out_.append(buffer);
            state_ = State::path;
          } else {
            if (!buffer.empty()) {
              if (!detail::parse_host(buffer, false, out_)) return std::nullopt;
              // Compares the host as written by parse_host, not the raw input, and drops
              // "localhost" so that the host is empty.
              if (std::string_view(out_).substr(url_.host_begin_) == "localhost") out_.resize(url_.host_begin_);
            }
            url_.host_end_ = pos();
            state_ = State::path_start;
          }
        }
        break;

      case State::path_start:
        mark_path_begin();
        if (url_.special_) {
          state_ = State::path;
          if (c != '/' && c != '\\') --pointer_;
        } else if (c == '?') {
          begin_query();
        } else if (c == '#') {
          begin_fragment();
        } else if (c != eof) {
          state_ = State::path;
          if (c != '/') --pointer_;
        }
        break;

      case State::path:
        // Runs before the delimiter test so that empty segments get their '/' too: in "/a/" the
        // turn on eof writes the last one.
        open_segment();
        if (c == eof || c == '/' || (url_.special_ && c == '\\') || c == '?' || c == '#') {
          // Must finish before the query or fragment begins, because it inspects and truncates the
          // end of the buffer.
          close_segment(c);
          if (c == '?') begin_query();
          if (c == '#') begin_fragment();
        } else {
          const char ch = static_cast<char>(c);
          append_percent_encoded(out_, std::string_view(&ch, 1), path_set);
        }
        break;

      case State::opaque_path:
        if (c == '?') {
          begin_query();
        } else if (c == '#') {
          begin_fragment();
        } else if (c == ' ') {
          // Only the space directly before '?' or '#' is encoded, so in "a:b  ?q" the first space
          // stays and the second becomes "%20".
          int next = at(pointer_ + 1);
          if (next == '?' || next == '#')
            out_ += "%20";
          else
            out_ += ' ';
        } else if (c != eof) {
          const char ch = static_cast<char>(c);
          append_percent_encoded(out_, std::string_view(&ch, 1), c0_control_set);
        }
        break;

      case State::query: {
        // Runs to the next '#' at once: the query state's buffer is the whole run.
        size_t end = in_.find('#', static_cast<size_t>(pointer_));
        if (end == std::string_view::npos) end = in_.size();
        if (static_cast<size_t>(pointer_) < end)
          append_percent_encoded(out_, in_.substr(static_cast<size_t>(pointer_), end - static_cast<size_t>(pointer_)),
                                 url_.special_ ? special_query_set : query_set);
        // Leaves pointer_ on the '#', so the step at the end of the loop puts the fragment state
        // on the character after it.
        pointer_ = static_cast<ptrdiff_t>(end);
        if (end < in_.size()) begin_fragment();
        break;
      }

      case State::fragment:
        if (static_cast<size_t>(pointer_) < in_.size())
          append_percent_encoded(out_, in_.substr(static_cast<size_t>(pointer_)), fragment_set);
        pointer_ = static_cast<ptrdiff_t>(in_.size());
        break;
    }
    // Tested before the step forward, so pointer_ never passes the end and the substr calls in the
    // states stay in range.
    if (pointer_ >= static_cast<ptrdiff_t>(in_.size())) break;
    ++pointer_;
  }
  finish();
  return std::move(url_);
}

}  // namespace detail

namespace {

// Trims leading and trailing C0 controls and spaces and drops every tab and newline;
// only the second needs a copy, and only when one is present.
std::string_view preprocess(std::string_view input, std::string& scratch) {
  size_t b = 0, e = input.size();
  while (b < e && static_cast<unsigned char>(input[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(input[e - 1]) <= 0x20) --e;
  input = input.substr(b, e - b);
  if (input.find_first_of("\t\n\r") == std::string_view::npos) return input;
  scratch.reserve(input.size());
  for (char ch : input)
    if (ch != '\t' && ch != '\n' && ch != '\r') scratch += ch;
  // The view points into scratch, so the caller has to keep that string alive and unchanged while
  // parsing.
  return scratch;
}

}  // namespace

std::optional<Url> parse(std::string_view input, const Url* base) {
  // Offsets are 32-bit and percent-encoding can triple the input; refuse what could overflow them.
  if (input.size() > max_input_size || (base != nullptr && base->href().size() > max_input_size)) return std::nullopt;
  // The state machine works on single bytes and relies on this check for well-formed sequences.
  if (!detail::is_valid_utf8(input)) return std::nullopt;
  // Declared before the parser, which may hold a view into it until run() returns.
  std::string scratch;
  std::string_view cleaned = preprocess(input, scratch);
  detail::UrlParser parser(cleaned, base);
  return parser.run();
}

std::optional<Url> parse(std::string_view input, std::string_view base) {
  std::optional<Url> parsed_base = parse(base);
  if (!parsed_base) return std::nullopt;
  // The temporary base may go away afterwards, since everything taken from it is copied into the
  // new URL's own buffer.
  return parse(input, &*parsed_base);
}

}  // namespace url
