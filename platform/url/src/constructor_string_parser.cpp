// The constructor string parser: splits a pattern written as one string into the
// members of a URLPatternInit, using the lenient tokenizer.
#include "canonicalize.h"
#include "pattern_tokenizer.h"
#include "url_pattern_internal.h"
#include "utf8.h"

namespace url {
namespace {

using detail::PatternToken;
using detail::TokenType;

enum class State { init, protocol, authority, username, password, hostname, port, pathname, search, hash, done };

class ConstructorStringParser {
 public:
  explicit ConstructorStringParser(std::string_view input) : input_(detail::decode_utf8(input)) {}

  bool run(std::string& error);
  UrlPatternInit& result() { return result_; }

 private:
  const PatternToken& get_a_safe_token(size_t index) const {
    if (index < token_list_.size()) return token_list_[index];
    return token_list_.back();
  }
  bool is_a_non_special_pattern_char(size_t index, std::string_view value) const {
    const PatternToken& token = get_a_safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::char_ || token.type == TokenType::escaped_char ||
           token.type == TokenType::invalid_char;
  }
  bool is_a_protocol_suffix() const { return is_a_non_special_pattern_char(token_index_, ":"); }
  bool next_is_authority_slashes() const {
    return is_a_non_special_pattern_char(token_index_ + 1, "/") && is_a_non_special_pattern_char(token_index_ + 2, "/");
  }
  bool is_an_identity_terminator() const { return is_a_non_special_pattern_char(token_index_, "@"); }
  bool is_a_password_prefix() const { return is_a_non_special_pattern_char(token_index_, ":"); }
  bool is_a_port_prefix() const { return is_a_non_special_pattern_char(token_index_, ":"); }
  bool is_a_pathname_start() const { return is_a_non_special_pattern_char(token_index_, "/"); }
  bool is_a_search_prefix() const {
    if (is_a_non_special_pattern_char(token_index_, "?")) return true;
    if (token_list_[token_index_].value != "?") return false;
    if (token_index_ == 0) return true;
    const PatternToken& previous = get_a_safe_token(token_index_ - 1);
    return !(previous.type == TokenType::name || previous.type == TokenType::regexp ||
             previous.type == TokenType::close || previous.type == TokenType::asterisk);
  }
  bool is_a_hash_prefix() const { return is_a_non_special_pattern_char(token_index_, "#"); }
  bool is_a_group_open() const { return token_list_[token_index_].type == TokenType::open; }
  bool is_a_group_close() const { return token_list_[token_index_].type == TokenType::close; }
  bool is_an_ipv6_open() const { return is_a_non_special_pattern_char(token_index_, "["); }
  bool is_an_ipv6_close() const { return is_a_non_special_pattern_char(token_index_, "]"); }

  std::string make_a_component_string() const {
    const PatternToken& token = token_list_[token_index_];
    const size_t start = get_a_safe_token(component_start_).index;
    const size_t end = token.index;
    return detail::encode_utf8(std::u32string_view(input_).substr(start, end - start));
  }
  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  void rewind_and_set_state(State state) {
    rewind();
    state_ = state;
  }
  std::optional<std::string>* member(State state) {
    switch (state) {
      case State::protocol: return &result_.protocol;
      case State::username: return &result_.username;
      case State::password: return &result_.password;
      case State::hostname: return &result_.hostname;
      case State::port: return &result_.port;
      case State::pathname: return &result_.pathname;
      case State::search: return &result_.search;
      case State::hash: return &result_.hash;
      default: return nullptr;
    }
  }
  void change_state(State new_state, size_t skip);
  bool compute_protocol_matches_a_special_scheme_flag(std::string& error);

  std::u32string input_;
  std::vector<PatternToken> token_list_;
  UrlPatternInit result_;
  size_t component_start_ = 0;
  size_t token_index_ = 0;
  size_t token_increment_ = 1;
  int group_depth_ = 0;
  int hostname_ipv6_bracket_depth_ = 0;
  bool protocol_matches_a_special_scheme_flag_ = false;
  State state_ = State::init;
};

void ConstructorStringParser::change_state(State new_state, size_t skip) {
  if (state_ != State::init && state_ != State::authority && state_ != State::done)
    *member(state_) = make_a_component_string();
  if (state_ != State::init && new_state != State::done) {
    const bool from_before_host = state_ == State::protocol || state_ == State::authority ||
                                  state_ == State::username || state_ == State::password;
    const bool from_before_path = from_before_host || state_ == State::hostname || state_ == State::port;
    if (from_before_host &&
        (new_state == State::port || new_state == State::pathname || new_state == State::search ||
         new_state == State::hash) &&
        !result_.hostname)
      result_.hostname = "";
    if (from_before_path && (new_state == State::search || new_state == State::hash) && !result_.pathname)
      result_.pathname = protocol_matches_a_special_scheme_flag_ ? "/" : "";
    if ((from_before_path || state_ == State::pathname) && new_state == State::hash && !result_.search)
      result_.search = "";
  }
  state_ = new_state;
  token_index_ += skip;
  component_start_ = token_index_;
  token_increment_ = 0;
}

bool ConstructorStringParser::compute_protocol_matches_a_special_scheme_flag(std::string& error) {
  const std::string protocol_string = make_a_component_string();
  Result<detail::PatternComponent> protocol_component =
      detail::compile_component(protocol_string, detail::canonicalize_protocol, detail::default_options);
  if (!protocol_component) {
    error = protocol_component.error();
    return false;
  }
  if (detail::protocol_component_matches_a_special_scheme(*protocol_component))
    protocol_matches_a_special_scheme_flag_ = true;
  return true;
}

bool ConstructorStringParser::run(std::string& error) {
  detail::tokenize(input_, detail::TokenizePolicy::lenient, token_list_, error);
  while (token_index_ < token_list_.size()) {
    token_increment_ = 1;
    if (token_list_[token_index_].type == TokenType::end) {
      if (state_ == State::init) {
        rewind();
        if (is_a_hash_prefix())
          change_state(State::hash, 1);
        else if (is_a_search_prefix())
          change_state(State::search, 1);
        else
          change_state(State::pathname, 0);
        token_index_ += token_increment_;
        continue;
      }
      if (state_ == State::authority) {
        rewind_and_set_state(State::hostname);
        token_index_ += token_increment_;
        continue;
      }
      change_state(State::done, 0);
      break;
    }
    if (is_a_group_open()) {
      ++group_depth_;
      token_index_ += token_increment_;
      continue;
    }
    if (group_depth_ > 0) {
      if (is_a_group_close()) {
        --group_depth_;
      } else {
        token_index_ += token_increment_;
        continue;
      }
    }
    switch (state_) {
      case State::init:
        if (is_a_protocol_suffix()) rewind_and_set_state(State::protocol);
        break;
      case State::protocol:
        if (is_a_protocol_suffix()) {
          if (!compute_protocol_matches_a_special_scheme_flag(error)) return false;
          State next_state = State::pathname;
          size_t skip = 1;
          if (next_is_authority_slashes()) {
            next_state = State::authority;
            skip = 3;
          } else if (protocol_matches_a_special_scheme_flag_) {
            next_state = State::authority;
          }
          change_state(next_state, skip);
        }
        break;
      case State::authority:
        if (is_an_identity_terminator())
          rewind_and_set_state(State::username);
        else if (is_a_pathname_start() || is_a_search_prefix() || is_a_hash_prefix())
          rewind_and_set_state(State::hostname);
        break;
      case State::username:
        if (is_a_password_prefix())
          change_state(State::password, 1);
        else if (is_an_identity_terminator())
          change_state(State::hostname, 1);
        break;
      case State::password:
        if (is_an_identity_terminator()) change_state(State::hostname, 1);
        break;
      case State::hostname:
        if (is_an_ipv6_open())
          ++hostname_ipv6_bracket_depth_;
        else if (is_an_ipv6_close())
          --hostname_ipv6_bracket_depth_;
        else if (is_a_port_prefix() && hostname_ipv6_bracket_depth_ == 0)
          change_state(State::port, 1);
        else if (is_a_pathname_start())
          change_state(State::pathname, 0);
        else if (is_a_search_prefix())
          change_state(State::search, 1);
        else if (is_a_hash_prefix())
          change_state(State::hash, 1);
        break;
      case State::port:
        if (is_a_pathname_start())
          change_state(State::pathname, 0);
        else if (is_a_search_prefix())
          change_state(State::search, 1);
        else if (is_a_hash_prefix())
          change_state(State::hash, 1);
        break;
      case State::pathname:
        if (is_a_search_prefix())
          change_state(State::search, 1);
        else if (is_a_hash_prefix())
          change_state(State::hash, 1);
        break;
      case State::search:
        if (is_a_hash_prefix()) change_state(State::hash, 1);
        break;
      case State::hash:
      case State::done:
        break;
    }
    token_index_ += token_increment_;
  }
  if (result_.hostname && !result_.port) result_.port = "";
  return true;
}

}  // namespace

Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
  if (!detail::is_valid_utf8(input)) return Result<UrlPatternInit>::failure("pattern is not valid UTF-8");
  ConstructorStringParser parser(input);
  std::string error;
  if (!parser.run(error)) return Result<UrlPatternInit>::failure(error);
  return std::move(parser.result());
}

}  // namespace url
