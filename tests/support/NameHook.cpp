/*
 * Runs a test's action just before the program renames or links a file to a chosen name, then lets
 * the real call go ahead. The wrapped rename, renameat2 and link all report their target to one
 * shared hook. A NameHook arms it when made and clears it when destroyed; Ran reports whether it
 * fired. Making a second NameHook replaces the first.
 */
#include "support/NameHook.h"

#include <utility>

extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __real_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                                unsigned flags);
extern "C" int __real_link(const char* from, const char* to);
extern "C" int __wrap_rename(const char* from, const char* to);
extern "C" int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                                unsigned flags);
extern "C" int __wrap_link(const char* from, const char* to);

namespace {

// The one hook armed; tests run one at a time.
struct ArmedHook {
    std::string name;
    std::function<void()> action;
    bool ran = false;
};

ArmedHook g_hook;

void BeforeNameIsTaken(const char* name)
{
    // The name must match the target string exactly, so a relative path does not match the
    // absolute path of the same file.
    if (g_hook.action && name != nullptr && g_hook.name == name) {
        g_hook.ran = true;
        // The action is emptied before it is called, so it runs once, even if it renames to the
        // same name itself.
        std::exchange(g_hook.action, nullptr)();
    }
}

} // namespace

extern "C" int __wrap_rename(const char* from, const char* to)
{
    BeforeNameIsTaken(to);
    return __real_rename(from, to);
}

extern "C" int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                                unsigned flags)
{
    BeforeNameIsTaken(to);
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
}

extern "C" int __wrap_link(const char* from, const char* to)
{
    BeforeNameIsTaken(to);
    return __real_link(from, to);
}

namespace vantrel_test {

NameHook::NameHook(std::string name, std::function<void()> action)
{
    g_hook = {std::move(name), std::move(action), false};
}

NameHook::~NameHook()
{
    g_hook = {};
}

bool NameHook::Ran() const
{
    return g_hook.ran;
}

} // namespace vantrel_test
