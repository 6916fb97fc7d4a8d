// Texts of the wizard frame and the About box.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Frame()
{
    // Labels mark their keyboard access key with an ampersand before the letter, as in E&xit.
    // IDS_PAGES_FAILED names the two working-folder files by their literal names,
    // SSLStoreDefault.txt and AppStore.txt, so it must change with them.
    static constexpr StringEntry entries[] = {
        {IDS_ABOUTBOX, "&About Vantrel..."},
        {IDS_NEXT, "&Next"},
        {IDS_BACK, "&Back"},
        {IDS_EXIT, "E&xit"},
        {IDS_FINISH, "&Finish"},
        {IDS_EXIT_QUESTION, "Do you want to exit the application?"},
        {IDS_CONFIRM, "Confirm"},
        {IDS_CAPTION, "Orvanta Developer Certificate Request Wizard Version v2.1"},
        {IDS_MAKER, "Vantrel v2.1 by the Orvanta Developer Program"},
        {IDS_CLOSE, "&Close"},
        {IDS_START, "&Start"},
        {IDS_PAGES_FAILED,
         "The wizard could not prepare its pages: the request template "
         "\"SSLStoreDefault.txt\" or the country table \"AppStore.txt\" in the working "
         "folder could not be read or written. Check that the folder may be written, "
         "then start the wizard again."},
    };
    return entries;
}

} // namespace resources::parts
