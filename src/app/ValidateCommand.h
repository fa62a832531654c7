// `dravik validate`: every resource of a content tree checked, and everything `play` needs to start
// (the main scene, the default phrase table, the game configuration, the first level, the services
// settings, the shipped scripts). One line per problem on standard output, "file: /pointer: message"
// ("file:line: message" for scripts); one line saying so when there is none.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace app {

// Every problem of the content tree, in file order.
[[nodiscard]] std::vector<std::string> validate_content(const std::filesystem::path& content_dir,
                                                        const std::string& scene);

// Prints the problems; exit status 0 when there are none, 1 otherwise.
int run_validate(const std::filesystem::path& content_dir, const std::string& scene = "Scenes/Main");

}  // namespace app
