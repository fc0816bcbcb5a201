// SPDX-License-Identifier: GPL-2.0-or-later

#include "LcddAddress.h"

#include <Errors.h>

#include <cctype>
#include <cstring>
#include <string_view>

const char* const kLcddLocalName = "lcdproc";

namespace {

constexpr std::string_view kScheme = "lcdproc://";

// Letters, digits, '-' and '.' make a name or an IPv4 address; an IPv6 address has hex digits,
// ':' and '.' (an embedded IPv4 address), and a zone after '%'.
bool valid_host(std::string_view host, bool bracketed)
{
	if (host.empty() || host.size() > 253)
		return false;
	for (char c : host) {
		const bool allowed = isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ||
		                     (bracketed && (c == ':' || c == '%' || c == '_'));
		if (!allowed)
			return false;
	}
	return !bracketed || host.find(':') != std::string_view::npos;
}

bool parse_port(std::string_view text, uint16* port)
{
	if (text.empty() || text.size() > 5)
		return false;
	uint32 value = 0;
	for (char c : text) {
		if (!isdigit(static_cast<unsigned char>(c)))
			return false;
		value = value * 10 + uint32(c - '0');
	}
	if (value == 0 || value > 65535)
		return false;
	*port = static_cast<uint16>(value);
	return true;
}

} // namespace

bool is_lcdd_port_name(const char* portName)
{
	return portName != NULL && (strcmp(portName, kLcddLocalName) == 0 ||
	                            std::string_view(portName).substr(0, kScheme.size()) == kScheme);
}

status_t parse_lcdd_address(const char* portName, lcdd_address* address)
{
	if (!is_lcdd_port_name(portName))
		return B_BAD_VALUE;
	lcdd_address result;
	if (strcmp(portName, kLcddLocalName) == 0) {
		result.host = "localhost";
		*address = result;
		return B_OK;
	}
	std::string_view rest = std::string_view(portName).substr(kScheme.size());
	std::string_view host;
	bool bracketed = false;
	if (!rest.empty() && rest.front() == '[') {
		const size_t close = rest.find(']');
		if (close == std::string_view::npos)
			return B_BAD_VALUE;
		host = rest.substr(1, close - 1);
		rest.remove_prefix(close + 1);
		bracketed = true;
	} else {
		const size_t colon = rest.find(':');
		host = rest.substr(0, colon);
		rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
	}
	if (!valid_host(host, bracketed))
		return B_BAD_VALUE;
	if (!rest.empty() && (rest.front() != ':' || !parse_port(rest.substr(1), &result.port)))
		return B_BAD_VALUE;
	result.host = host;
	*address = result;
	return B_OK;
}

std::string lcdd_address_text(const lcdd_address& address)
{
	const bool ipv6 = address.host.find(':') != std::string::npos;
	return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}
