// The "next" of the hand-off address: where the platform sends the page once the ticket is taken.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The path, query and fragment of the start address as the URL parser reads it, so that what the
// platform redirects to is the address the window would have shown. The raw text could hide another
// host from the path cut ("/\host", a tab between slashes) that a browser then resolves off the
// platform; a start address that does not parse is cut as it is.
std::string handoff_next(std::string_view start_address);

}  // namespace shell
