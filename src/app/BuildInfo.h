// What this build is: the project version and, when built from a checkout, its commit.
#pragma once

namespace app {

// The version of the project ("0.1.0").
const char* build_version();
// The commit the build was made from ("1a2b3c4d5e6f", "-dirty" appended for uncommitted changes);
// empty when not built from a checkout.
const char* build_commit();

}  // namespace app
