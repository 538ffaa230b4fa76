// Program entry: the command line becomes the launch options, and the
// application runs until its window closes.
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/run_app.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  quillmere::app::run_app(quillmere::app::parse_launch_options(args, std::cerr));
  return 0;
}
