// domain to ASCII through ICU's UTS #46 with the URL Standard's flags:
// non-transitional, CheckBidi and CheckJoiners on; CheckHyphens, UseSTD3ASCIIRules
// and VerifyDnsLength only when strict.
#include <unicode/uidna.h>

#include "host.h"
#include "utf8.h"

namespace url::detail {
namespace {

const UIDNA* uts46(bool be_strict) {
  static const UIDNA* const lenient = [] {
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                             UIDNA_NONTRANSITIONAL_TO_UNICODE;
    UIDNA* idna = uidna_openUTS46(options, &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  static const UIDNA* const strict = [] {
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                             UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_USE_STD3_RULES;
    UIDNA* idna = uidna_openUTS46(options, &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  return be_strict ? strict : lenient;
}

// ICU always reports these; they belong to CheckHyphens and VerifyDnsLength, which are off unless strict.
constexpr uint32_t lenient_ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool is_ascii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

}  // namespace

bool domain_to_ascii(std::string_view domain, bool be_strict, std::string& out) {
  const size_t begin = out.size();
  if (!be_strict && is_ascii(domain)) {
    // UTS #46 maps ASCII to its lowercase and nothing else when STD3 rules are off.
    out.reserve(begin + domain.size());
    for (char ch : domain) out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  } else {
    // Percent-decoding may have produced bytes that are not UTF-8; their U+FFFD would be disallowed.
    if (!is_valid_utf8(domain)) return false;
    const UIDNA* idna = uts46(be_strict);
    if (idna == nullptr) return false;
    size_t capacity = domain.size() * 4 + 64;
    for (int attempt = 0; attempt < 2; ++attempt) {
      out.resize(begin + capacity);
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      UErrorCode status = U_ZERO_ERROR;
      int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                              out.data() + begin, static_cast<int32_t>(capacity), &info, &status);
      if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
        capacity = static_cast<size_t>(length) + 1;
        continue;
      }
      if (U_FAILURE(status) || length < 0) {
        out.resize(begin);
        return false;
      }
      uint32_t errors = info.errors;
      if (!be_strict) errors &= ~lenient_ignored;
      if (errors != 0) {
        out.resize(begin);
        return false;
      }
      out.resize(begin + static_cast<size_t>(length));
      break;
    }
  }
  if (out.size() == begin) return false;
  if (!be_strict) {
    for (size_t i = begin; i < out.size(); ++i) {
      if (is_forbidden_domain_code_point(static_cast<unsigned char>(out[i]))) {
        out.resize(begin);
        return false;
      }
    }
  }
  return true;
}

}  // namespace url::detail
