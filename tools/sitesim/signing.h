#pragma once

// Signs the module download the way the maker's server does: an Ed25519 signature over the version
// text, a line feed and the module's bytes, given on the update page as base64 (META mxSignature).
//
// The key pair is the simulator's own demo pair, made for the demo and the tests only; it signs
// nothing real. Its public half is DemoPublicKeyBase64, which the demo and the tests put into the
// program's settings.

#include <string>
#include <string_view>

namespace sitesim {

inline constexpr const char* DemoPublicKeyBase64 = "Bze8D9LzX9W+WAtiPZA/01ZE498Ic18UoTRQjRboYZM=";

// The base64 signature of version + "\n" + bytes with the demo key; empty when signing failed.
std::string signModule(std::string_view version, std::string_view bytes);

std::string base64(std::string_view bytes);

} // namespace sitesim
