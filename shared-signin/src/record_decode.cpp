// Strict reading of the stored record: a key given twice, a missing key, a fraction where an
// integer belongs or anything after the value makes the text unreadable, never a guess.
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "shared_signin/record.h"

namespace shared_signin {
namespace {

using json = nlohmann::json;

// The order is load-bearing: each value is both the position in the array form and the bit number
// in seen_. FieldCount is therefore 4, and Unknown is never stored as a bit.
enum Field { V = 0, UserId, RefreshToken, UpdatedAt, FieldCount, Unknown };

// Fills a SharedRecord from parser events without building a tree. It takes an object with named
// fields or an array with the four values in enum order, such as [1, id, token, time]. Returning
// false from a callback stops the parse.
class RecordReader final : public nlohmann::json_sax<json> {
 public:
  SharedRecord record;

  // 0xF has one bit for each of the four fields, so a record that lacks one is incomplete.
  bool complete() const { return done_ && seen_ == 0xF; }

  bool null() override { return scalar(Kind::Other); }
  bool boolean(bool) override { return scalar(Kind::Other); }
  // The parser reports negative integers here and the others through number_unsigned, so assign
  // must handle both kinds.
  bool number_integer(number_integer_t v) override {
    int_value_ = v;
    return scalar(Kind::Signed);
  }
  bool number_unsigned(number_unsigned_t v) override {
    uint_value_ = v;
    return scalar(Kind::Unsigned);
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(Kind::Other); }
  bool string(string_t& v) override {
    // Borrowed for the length of this callback only; scalar uses it before returning.
    str_value_ = &v;
    return scalar(Kind::String);
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(Top::Object); }
  bool start_array(std::size_t) override { return open(Top::Array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    if (depth_ != 1) return true;  // a key inside a skipped value
    Field f = Unknown;
    if (k == "v") f = V;
    else if (k == "user_id") f = UserId;
    else if (k == "refresh_token") f = RefreshToken;
    else if (k == "updated_at") f = UpdatedAt;
    if (f != Unknown) {
      // Only known keys are checked for repeats; an unknown key may occur more than once.
      if (seen_ & (1u << f)) return false;
      seen_ |= 1u << f;
    }
    current_ = f;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Kind { Signed, Unsigned, String, Other };
  enum class Top { None, Object, Array };

  // Depth 1 is the record itself and anything deeper is being skipped. In {"x":{"v":2},"v":1} the
  // inner "v" is passed over and the outer one counts.
  bool open(Top kind) {
    if (depth_ == 0) {
      if (done_) return false;
      top_ = kind;
      depth_ = 1;
      return true;
    }
    // Only a value of an unknown object key may nest; it is skipped whole.
    if (depth_ == 1 && (top_ != Top::Object || current_ != Unknown)) return false;
    ++depth_;
    return true;
  }

  bool close() {
    if (depth_ == 0) return false;
    if (--depth_ == 0) {
      done_ = true;
      // An array must hold exactly four values. A fifth is refused in scalar, a shorter one here.
      if (top_ == Top::Array && index_ != FieldCount) return false;
    }
    return true;
  }

  // Routes a plain value to its field, by position in an array or by the last key in an object.
  // Null, booleans and fractions arrive as Kind::Other, which assign refuses for each known field.
  bool scalar(Kind kind) {
    if (depth_ == 0) return false;  // a bare scalar is no record
    if (depth_ > 1) return true;    // inside a skipped value
    Field f;
    if (top_ == Top::Array) {
      if (index_ >= FieldCount) return false;
      f = static_cast<Field>(index_++);
      seen_ |= 1u << f;
    } else {
      f = current_;
      if (f == Unknown) return true;
    }
    return assign(f, kind);
  }

  bool assign(Field f, Kind kind) {
    switch (f) {
      case V:
        // The range is checked before narrowing to eight bits; otherwise 257 would turn into 1 and
        // pass for a valid version.
        if (kind == Kind::Unsigned && uint_value_ <= 255) {
          record.v = static_cast<std::uint8_t>(uint_value_);
          return true;
        }
        if (kind == Kind::Signed && int_value_ >= 0 && int_value_ <= 255) {
          record.v = static_cast<std::uint8_t>(int_value_);
          return true;
        }
        return false;
      case UpdatedAt:
        if (kind == Kind::Signed) {
          record.updated_at = int_value_;
          return true;
        }
        // A value above the signed maximum would turn negative in the cast.
        if (kind == Kind::Unsigned && uint_value_ <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          record.updated_at = static_cast<std::int64_t>(uint_value_);
          return true;
        }
        return false;
      case UserId:
      case RefreshToken:
        if (kind != Kind::String) return false;
        (f == UserId ? record.user_id : record.refresh_token) = std::move(*str_value_);
        return true;
      default:
        return false;
    }
  }

  int depth_ = 0;
  Top top_ = Top::None;
  bool done_ = false;
  unsigned seen_ = 0;
  int index_ = 0;
  Field current_ = Unknown;
  std::int64_t int_value_ = 0;
  std::uint64_t uint_value_ = 0;
  std::string* str_value_ = nullptr;
};

}  // namespace

// Gives a record only if the syntax, the set of fields and their contents all hold; otherwise
// nullopt, with no hint at the cause.
std::optional<SharedRecord> decode_shared_record(std::string_view text) {
  // The JSON reader would skip a byte-order mark; the stored text allows only JSON white space.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  RecordReader reader;
  bool parsed = false;
  try {
    // The final true makes the parser refuse anything but white space after the value.
    parsed = json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, true);
  } catch (...) {
    return std::nullopt;
  }
  if (!parsed || !reader.complete()) return std::nullopt;
  const SharedRecord& r = reader.record;
  // The reader checks types and ranges only; the version and the two text rules are applied here.
  if (r.v != 1 || !is_user_id(r.user_id) || !is_refresh_token(r.refresh_token)) return std::nullopt;
  return reader.record;
}

}  // namespace shared_signin
