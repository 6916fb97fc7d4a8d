// Texts of the wizard frame and the About box.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Frame()
{
    static constexpr StringEntry entries[] = {
        {101, "&About Vantrel..."},
        {107, "&Next"},
        {108, "&Back"},
        {109, "E&xit"},
        {110, "&Finish"},
        {112, "Do you want to exit the application?"},
        {113, "Confirm"},
        {114, "Orvanta Developer Certificate Request Wizard Version v2.1"},
        {166, "Vantrel v2.1 by the Orvanta Developer Program"},
        {175, "&Close"},
        {273, "&Start"},
        {291, "The wizard could not prepare its pages: the request template "
              "\"SSLStoreDefault.txt\" or the country table \"AppStore.txt\" in the working "
              "folder could not be read or written. Check that the folder may be written, "
              "then start the wizard again."},
    };
    return entries;
}

} // namespace resources::parts
