// The resolved access-control tables handed to the framework with the application context.
#pragma once

#include <access/access_tables.h>

namespace context {

// Every granted command key gets four grants, to the windows "main", "ravlo-battle-*" and "private-*":
// on local pages, and on https pages of the web-app host, of the second service host and of any
// sub-domain of the platform domain. A built-in pattern that does not compile ends the process.
acl::AccessControlTables build_access_control_tables();

}  // namespace context
