#pragma once

#include <stdexcept>
#include <string>

namespace quelvo {

// A JSON document that cannot be read, or a value that cannot be written, with the path of the
// offending value ("$.segments[2].durationSeconds") and what is wrong with it.
class JsonError : public std::runtime_error {
  public:
    JsonError(std::string path, std::string problem)
        : std::runtime_error(path + ": " + problem),
          path_(std::move(path)),
          problem_(std::move(problem)) {}

    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }

  private:
    std::string path_;
    std::string problem_;
};

}  // namespace quelvo
