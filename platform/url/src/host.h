// The host parser: domains, IPv4 and IPv6 addresses and opaque hosts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

// The host parser. Appends the serialized host to out; false on failure.
bool parse_host(std::string_view input, bool is_opaque, std::string& out);

// The opaque-host parser.
bool parse_opaque_host(std::string_view input, std::string& out);

// The IPv6 parser on the text between the brackets.
bool parse_ipv6(std::string_view input, uint16_t (&address)[8]);
void serialize_ipv6(const uint16_t (&address)[8], std::string& out);

// The IPv4 parser; nullopt on failure.
std::optional<uint32_t> parse_ipv4(std::string_view input);
void serialize_ipv4(uint32_t address, std::string& out);

// The ends-in-a-number checker.
bool ends_in_a_number(std::string_view input);

// domain to ASCII. Appends the result to out; false on failure.
bool domain_to_ascii(std::string_view domain, bool be_strict, std::string& out);

bool is_forbidden_host_code_point(unsigned char c);
bool is_forbidden_domain_code_point(unsigned char c);

}  // namespace url::detail
