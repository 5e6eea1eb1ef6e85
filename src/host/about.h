// SPDX-License-Identifier: GPL-2.0-or-later
// What --version and the window's About view say: the licence, where the complete source is,
// and the components of the build with their versions and licences (generated from
// dist/licenses.json when the program is built).
#pragma once

#include <string>

namespace host {

extern const char* const kAboutSource;
extern const char* const kAboutComponents;  // a line each: "  NAME VERSION: LICENCE"

// The whole text: version, licence, source, components, and where their notices are.
std::string about_text();

}  // namespace host
