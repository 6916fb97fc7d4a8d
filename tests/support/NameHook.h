// Something that happens just as the program gives a file its name: while a NameHook lives,
// the program's next rename(2), renameat2(2) or link(2) to `name` first runs `action` (once).
// A key that another program writes at that very moment is made this way, without a sleep.
//
// Only in test programs built with vantrel_name_hooks() (tests/CMakeLists.txt): they are
// linked with --wrap=rename, --wrap=renameat2 and --wrap=link, which pass those calls of the
// project's code through support/NameHook.cpp.
#pragma once

#include <functional>
#include <string>

namespace vantrel_test {

class NameHook {
public:
    NameHook(std::string name, std::function<void()> action);
    ~NameHook();
    NameHook(const NameHook&) = delete;
    NameHook& operator=(const NameHook&) = delete;

    // True once the action has run.
    bool Ran() const;
};

} // namespace vantrel_test
